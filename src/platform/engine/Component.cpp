#include "platform/engine/Component.h"

#include <stdexcept>

#include "platform/engine/EngineInternal.h"

namespace Engine {

using detail::World;

std::shared_ptr<GameObject> Component::gameObject() const {
    if (auto go = _gameObject.lock()) return go;
    if (_seq == 0) throw std::logic_error("The " + TypeName() + " component has not been added to a game object.");
    throw MissingReferenceException(
        "The object of type 'GameObject' has been destroyed but you are still trying to access it.");
}

std::shared_ptr<Transform> Component::transform() const { return gameObject()->transform(); }

const std::string& Component::name() const {
    // Another owner holds the object while the lock succeeds, so the reference stays valid.
    if (auto go = _gameObject.lock()) return go->name();
    return Object::name();
}

void Component::SetName(std::string name) {
    if (auto go = _gameObject.lock())
        go->SetName(std::move(name));
    else
        Object::SetName(std::move(name));
}

void Component::DestroyNow() { World::Get().DestroyComponentNow(*this); }

void Behaviour::SetEnabled(bool value) {
    CheckAlive();
    if (_enabled == value) return;
    _enabled = value;
    World::Get().SyncEnable(*this);
}

bool Behaviour::isActiveAndEnabled() const {
    if (!IsAlive() || !_enabled) return false;
    auto go = _gameObject.lock();
    return go && go->activeInHierarchy();
}

MonoBehaviour::~MonoBehaviour() {
    auto list = _routines;
    for (auto& t : list) World::Get().StopTask(t);
}

Coroutine MonoBehaviour::StartCoroutine(Routine routine) {
    CheckAlive();
    if (!routine.valid()) throw std::invalid_argument("StartCoroutine: empty routine");
    auto go = gameObject();
    if (!go->activeInHierarchy() || _destroying) {
        PlatformLog::Error("Coroutine couldn't be started because the game object '" + go->name() +
                           "' is inactive!");
        return {};
    }
    return Coroutine(World::Get().StartTask(*this, std::move(routine)));
}

void MonoBehaviour::StopCoroutine(const Coroutine& routine) {
    auto task = routine._task.lock();
    if (!task || task->host.lock().get() != this) return;
    World::Get().StopTask(task);
}

void MonoBehaviour::StopAllCoroutines() { World::Get().StopRoutinesOf(*this); }

}  // namespace Engine
