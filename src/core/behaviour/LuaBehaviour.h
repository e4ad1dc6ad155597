#pragma once
// Components that give scene objects script behaviour without host classes of their own.
//
// `LuaBehaviour` raises its four events at its start, at each enable and disable, and when it
// is destroyed; the three updaters raise theirs every frame, fixed step and late update.
// Handlers run in the order added. A raise calls the handlers as they stood when it began, so
// a handler removed during a raise (itself included) is still called in that raise. On
// destruction every event is emptied (after `OnDestroyEvent` has been raised, for
// `LuaBehaviour`; without raising, for the updaters), so no script function outlives the
// component. Main thread only.
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

class LuaBehaviour : public Engine::Behaviour {
public:
    Engine::Event<> OnStartEvent;
    Engine::Event<> OnEnableEvent;
    Engine::Event<> OnDisableEvent;
    Engine::Event<> OnDestroyEvent;

    void Start() override { Raise(OnStartEvent); }
    void OnEnable() override { Raise(OnEnableEvent); }
    void OnDisable() override { Raise(OnDisableEvent); }
    void OnDestroy() override;

private:
    static void Raise(const Engine::Event<>& e) {
        if (e) e.Invoke();
    }
};

class LuaBehaviourUpdater : public Engine::Behaviour {
public:
    Engine::Event<> OnUpdateEvent;
    void Update() override {
        if (OnUpdateEvent) OnUpdateEvent.Invoke();
    }
    void OnDestroy() override { OnUpdateEvent.Clear(); }
};

class LuaBehaviourFixedUpdater : public Engine::Behaviour {
public:
    Engine::Event<> OnFixedUpdateEvent;
    void FixedUpdate() override {
        if (OnFixedUpdateEvent) OnFixedUpdateEvent.Invoke();
    }
    void OnDestroy() override { OnFixedUpdateEvent.Clear(); }
};

class LuaBehaviourLateUpdater : public Engine::Behaviour {
public:
    Engine::Event<> OnLateUpdateEvent;
    void LateUpdate() override {
        if (OnLateUpdateEvent) OnLateUpdateEvent.Invoke();
    }
    void OnDestroy() override { OnLateUpdateEvent.Clear(); }
};

// Hosts the scripts' timed routines; no fields, no behaviour.
class RoutineRunner : public Engine::Behaviour {};

// Every frame sets the global shader value "_UnscaledTime" to the unscaled time since start-up.
class UnscaleTimeCom : public Engine::Behaviour {
public:
    void Update() override;
};
