#pragma once
// Base of every engine object: name, instance id and the alive flag.
// Objects are owned through std::shared_ptr; a destroyed object stays a valid C++ object
// that reports IsAlive() == false, and scene operations on it raise DestroyedObjectError.
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

namespace Engine {

namespace detail {
struct World;
}

// Raised when a destroyed object is used.
class DestroyedObjectError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Object : public std::enable_shared_from_this<Object> {
public:
    Object();
    explicit Object(std::string name);
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    virtual const std::string& name() const;
    virtual void SetName(std::string name);
    int GetObjectId() const { return _instanceId; }
    bool IsAlive() const { return _alive; }
    // The dynamic type's name without its namespace ("SceneObject", "Transform", ...).
    std::string TypeName() const;

    // Destroys the object at the end of the current frame (the next one when called between
    // frames). A scene object takes its children and components with it. Null and already
    // destroyed objects are ignored; a transform cannot be destroyed on its own.
    static void Destroy(Object* obj);
    static void Destroy(const std::shared_ptr<Object>& obj) { Destroy(obj.get()); }
    static void Destroy(std::nullptr_t) {}
    // Destroys the object `seconds` of scaled time from now (at once, at the end of the frame,
    // when not above 0); nothing happens when it is gone by then. NaN throws invalid_argument.
    static void Destroy(Object* obj, float seconds);
    static void Destroy(const std::shared_ptr<Object>& obj, float seconds) { Destroy(obj.get(), seconds); }
    // Destroys the object now, running its disable and destroy moments before returning.
    static void DestroyNow(Object* obj);
    static void DestroyNow(const std::shared_ptr<Object>& obj) { DestroyNow(obj.get()); }
    static void DestroyNow(std::nullptr_t) {}

protected:
    // Throws DestroyedObjectError when the object has been destroyed.
    void CheckAlive() const;
    // The destruction proper; the base marks the object dead.
    virtual void DestroyNow();
    void MarkDead() { _alive = false; }

private:
    friend struct detail::World;
    std::string _name;
    int _instanceId;
    bool _alive = true;
    bool _destroyQueued = false;
};

}  // namespace Engine
