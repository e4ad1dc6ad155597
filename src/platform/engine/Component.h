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
//   OnApplicationPause/Focus/Quit    the application moments (Loop::SetPaused, ...).
// An exception escaping any of them is caught by the loop and logged as an exception.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace Engine {

class GameObject;
class Transform;

class Component : public Object {
public:
    // The owner; MissingReferenceException once it no longer exists, logic_error before
    // the component is added to an object.
    std::shared_ptr<GameObject> gameObject() const;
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
    friend class GameObject;
    friend class Behaviour;
    friend class MonoBehaviour;
    virtual bool enabledFlag() const { return true; }

    std::weak_ptr<GameObject> _gameObject;
    std::uint64_t _seq = 0;       // creation order
    bool _awoken = false;         // Awake ran
    bool _enableNotified = false; // OnEnable delivered and not yet undone by OnDisable
    bool _destroying = false;
    bool _destroyNotified = false;  // OnDestroy delivered (at most once)
};

class Behaviour : public Component {
public:
    bool enabled() const { return _enabled; }
    // Fires OnEnable or OnDisable when the change takes effect (the object active).
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

private:
    bool enabledFlag() const override { return _enabled; }
    bool _enabled = true;
};

class MonoBehaviour : public Behaviour {
public:
    ~MonoBehaviour() override;

    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationFocus(bool focused) {}
    virtual void OnApplicationQuit() {}

    // Runs the routine's first step now. On an inactive object nothing starts and an error
    // is logged; on a destroyed component it throws MissingReferenceException.
    Coroutine StartCoroutine(Routine routine);
    // Stops a routine started on this component (others are ignored).
    void StopCoroutine(const Coroutine& routine);
    void StopAllCoroutines();

private:
    friend struct detail::World;
    bool _started = false;
    std::vector<std::shared_ptr<detail::RoutineTask>> _routines;
};

}  // namespace Engine
