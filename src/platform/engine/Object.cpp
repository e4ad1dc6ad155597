/*
 * Gives objects their instance ids, names and readable type names, and ends their lives.
 * Destruction is either queued with the World, delayed through Loop and then queued, or carried
 * out at once; each path ignores null or dead objects and refuses a Transform.
 */
#include "platform/engine/Object.h"

#include <cxxabi.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <typeinfo>

#include "platform/engine/EngineInternal.h"
#include "platform/engine/Loop.h"
#include "platform/engine/Transform.h"

namespace Engine {
namespace {
// Atomic, so objects constructed on different threads still get distinct ids.
std::atomic<int> g_nextInstanceId{1};

void CheckDestroyable(Object* obj) {
    if (dynamic_cast<Transform*>(obj))
        throw std::invalid_argument(
            "Destroying the transform component is not permitted. Destroy the SceneObject instead.");
}
}  // namespace

Object::Object() : _instanceId(g_nextInstanceId++) {}
Object::Object(std::string name) : _name(std::move(name)), _instanceId(g_nextInstanceId++) {}
Object::~Object() = default;

const std::string& Object::name() const { return _name; }
void Object::SetName(std::string name) { _name = std::move(name); }

std::string Object::TypeName() const {
    const char* raw = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    std::string full = status == 0 && demangled ? demangled : raw;
    std::free(demangled);
    // Strip namespaces, but not inside template arguments.
    auto cut = full.find('<');
    // Searching backwards from the first '<' turns Engine::Box<Engine::Mesh> into
    // Box<Engine::Mesh>.
    auto colon = full.rfind("::", cut == std::string::npos ? std::string::npos : cut);
    return colon == std::string::npos ? full : full.substr(colon + 2);
}

void Object::CheckAlive() const {
    if (!_alive)
        throw DestroyedObjectError("this " + TypeName() + " has been destroyed and can no longer be used");
}

void Object::DestroyNow() { MarkDead(); }

void Object::Destroy(Object* obj) {
    if (!obj || !obj->_alive) return;
    CheckDestroyable(obj);
    detail::World::Get().QueueDestroy(*obj);
}

void Object::Destroy(Object* obj, float seconds) {
    // Tested first because NaN also fails seconds > 0 and would otherwise count as no delay.
    if (std::isnan(seconds)) throw std::invalid_argument("Destroy: the delay is NaN");
    if (!obj || !obj->_alive) return;
    CheckDestroyable(obj);
    if (!(seconds > 0)) {
        Destroy(obj);
        return;
    }
    auto self = obj->weak_from_this().lock();
    if (!self) throw std::invalid_argument("Destroy: the object is not owned by a std::shared_ptr");
    // The callback holds a weak pointer, so a pending delay does not keep the object alive. If it
    // is gone or already dead when the time comes, Destroy does nothing.
    std::weak_ptr<Object> weak = self;
    Loop::CallLater(seconds, [weak] { Destroy(weak.lock()); }, self);
}

void Object::DestroyNow(Object* obj) {
    if (!obj || !obj->_alive) return;
    CheckDestroyable(obj);
    auto keep = obj->weak_from_this().lock();  // the object outlives its own destruction
    obj->DestroyNow();
}

}  // namespace Engine
