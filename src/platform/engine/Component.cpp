/*
 * Links components to their scene object and passes enabling, destruction and routines on to the
 * World. A component holds its object weakly, so each use locks the link first, and an expired
 * link leads to an exception, a fallback or a false result depending on the method.
 */
#include "platform/engine/Component.h"

#include <stdexcept>

#include "platform/engine/EngineInternal.h"

namespace Engine {

using detail::World;

std::shared_ptr<SceneObject> Component::sceneObject() const {
    if (auto go = _sceneObject.lock()) return go;
    // Sequence 0 marks a component that was never added; any other value means the object existed
    // and is gone.
    if (_seq == 0) throw std::logic_error("The " + TypeName() + " component has not been added to a scene object.");
    throw DestroyedObjectError(
        "this Engine.SceneObject has been destroyed and can no longer be used");
}

std::shared_ptr<Transform> Component::transform() const { return sceneObject()->transform(); }

const std::string& Component::name() const {
    // Another owner holds the object while the lock succeeds, so the reference stays valid.
    if (auto go = _sceneObject.lock()) return go->name();
    return Object::name();
}

void Component::SetName(std::string name) {
    if (auto go = _sceneObject.lock())
        go->SetName(std::move(name));
    else
        Object::SetName(std::move(name));
}

void Component::DestroyNow() { World::Get().DestroyComponentNow(*this); }

// The flag changes before SyncEnable, so the World sees the new value; setting the same value
// again does nothing.
void Behaviour::SetEnabled(bool value) {
    CheckAlive();
    if (_enabled == value) return;
    _enabled = value;
    World::Get().SyncEnable(*this);
}

bool Behaviour::enabledInScene() const {
    if (!IsAlive() || !_enabled) return false;
    auto go = _sceneObject.lock();
    return go && go->activeInScene();
}

Behaviour::~Behaviour() {
    // Iterates over a copy, so the loop stays valid even if stopping a task changes _routines.
    auto list = _routines;
    for (auto& t : list) World::Get().StopTask(t);
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    CheckAlive();
    if (!routine.valid()) throw std::invalid_argument("StartRoutine: empty routine");
    auto go = sceneObject();
    // The empty handle returned here is harmless to pass to StopRoutine, which ignores a handle
    // whose task is gone.
    if (!go->activeInScene() || _destroying) {
        PlatformLog::Error("routine not started: the scene object '" + go->name() + "' is inactive");
        return {};
    }
    return RoutineHandle(World::Get().StartTask(*this, std::move(routine)));
}

void Behaviour::StopRoutine(const RoutineHandle& routine) {
    auto task = routine._task.lock();
    // Compares the task's host with this component, so a handle from another component stops
    // nothing.
    if (!task || task->host.lock().get() != this) return;
    World::Get().StopTask(task);
}

void Behaviour::StopAllRoutines() { World::Get().StopRoutinesOf(*this); }

}  // namespace Engine
