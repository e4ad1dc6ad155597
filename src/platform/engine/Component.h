#pragma once
// Components and their life cycle.
//
// Moments, as the loop delivers them:
//   Awake      once, when the component is added to an active object, or at the object's
//              first activation; runs whether or not the component is enabled.
//   OnEnable   after Awake, and whenever the component becomes enabled and its object
//              active in the hierarchy; OnDisable is its exact counterpart.
//   Start      once, at the start of the first frame in which it is enabled and active,
//              before any of its fixed, frame or late callbacks.
//   FixedUpdate, Update, LateUpdate  each frame (see Loop.h for the order).
//   OnDestroy  once, when destroyed, after OnDisable; only if Awake ran.
//   OnPause/Focus/Quit    the application moments (Loop::SetPaused, ...).
// An exception escaping any of them is caught by the loop and logged as an exception.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace Engine {

class SceneObject;
class Transform;

class Component : public Object {
public:
    // The owner; DestroyedObjectError once it no longer exists, logic_error before
    // the component is added to an object.
    std::shared_ptr<SceneObject> sceneObject() const;
    std::shared_ptr<Transform> transform() const;
    // A component's name is its object's name.
    const std::string& name() const override;
    void SetName(std::string name) override;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

protected:
    void DestroyNow() override;

private:
    friend struct detail::World;
    friend class SceneObject;
    friend class Behaviour;
    virtual bool enabledFlag() const { return true; }

    std::weak_ptr<SceneObject> _sceneObject;
    std::uint64_t _seq = 0;       // creation order
    bool _awoken = false;         // Awake ran
    bool _enableNotified = false; // OnEnable delivered and not yet undone by OnDisable
    bool _destroying = false;
    bool _destroyNotified = false;  // OnDestroy delivered (at most once)
};

class Behaviour : public Component {
public:
    ~Behaviour() override;

    bool enabled() const { return _enabled; }
    // Fires OnEnable or OnDisable when the change takes effect (the object active).
    void SetEnabled(bool value);
    // Enabled, and its object active in the scene.
    bool enabledInScene() const;

    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnPause(bool paused) {}
    virtual void OnFocus(bool focused) {}
    virtual void OnQuit() {}

    // Runs the routine's first step now. On an inactive object nothing starts and an error
    // is logged; on a destroyed component it throws DestroyedObjectError.
    RoutineHandle StartRoutine(Routine routine);
    // Stops a routine started on this component (others are ignored).
    void StopRoutine(const RoutineHandle& routine);
    void StopAllRoutines();

private:
    friend struct detail::World;
    bool enabledFlag() const override { return _enabled; }
    bool _enabled = true;
    bool _started = false;
    std::vector<std::shared_ptr<detail::RoutineTask>> _routines;
};

}  // namespace Engine
