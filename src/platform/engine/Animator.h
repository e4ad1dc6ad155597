#pragma once
// The animation state machine's component: a controller's layers run from parameters, each
// layer in one state at a time; how it is culled when its renderers are off screen.
// Every frame, while enabled, each layer advances by frame time × speed × the state's speed:
// its clip's events named "AnimationEvent" that were passed are raised on clipEvents, its
// behaviours' OnStateUpdate run, then the layer's first transition whose conditions all hold
// (from its state, or from any state to another) leaves the state (OnStateExit) and enters
// the next (OnStateEnter) at time 0; the triggers it tested are reset. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/StateMachine.h"

namespace Engine {

enum class AnimatorCulling { AnimateAlways = 0, SkipTransformsOffscreen = 1, SkipAllOffscreen = 2 };

class Animator : public Behaviour {
public:
    Animator() = default;
    AnimatorCulling culling() const {
        CheckAlive();
        return _culling;
    }
    void SetCulling(AnimatorCulling mode) {
        CheckAlive();
        _culling = mode;
    }
    float speed() const {
        CheckAlive();
        return _speed;
    }
    void SetSpeed(float value) {
        CheckAlive();
        _speed = value;
    }

    // Validates the controller (see StateMachineController::Validate), sets every parameter
    // to its default and enters each layer's first state. Null removes it.
    void SetController(std::shared_ptr<const StateMachineController> controller);
    const std::shared_ptr<const StateMachineController>& controller() const { return _controller; }

    // Unknown parameters (or the wrong kind) are invalid_argument.
    void SetFloat(const std::string& name, float value);
    void SetInteger(const std::string& name, int value);
    void SetBool(const std::string& name, bool value);
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    float GetFloat(const std::string& name) const;
    int GetInteger(const std::string& name) const;
    bool GetBool(const std::string& name) const;

    int layerCount() const;
    // The layer's current state; a layer out of range is out_of_range.
    MachineStateInfo GetCurrentStateInfo(int layer) const;
    const MachineState& currentState(int layer) const;
    // The clips playing on the layer (its state's clip, or none).
    std::vector<const MachineClip*> GetCurrentClips(int layer) const;
    // Switches the layer to the named state now (exit and enter run); unknown: invalid_argument.
    void Play(const std::string& stateName, int layer = 0);
    // Every behaviour on every state, in layer and state order.
    std::vector<std::shared_ptr<StateBehaviour>> GetBehaviours() const;

    void Update() override;
    void Advance(float delta);
    Event<const MachineClipEvent&> clipEvents;

private:
    struct LayerRun {
        size_t state = 0;
        float time = 0;
    };
    struct Value {
        float f = 0;
        int i = 0;
        bool b = false;
    };
    const MachineParameter& Param(const std::string& name, ParameterKind kind) const;
    Value& ValueOf(const std::string& name, ParameterKind kind);
    bool Holds(const MachineCondition& c) const;
    void Enter(int layer, size_t state);
    void Exit(int layer);
    MachineStateInfo Info(int layer) const;

    AnimatorCulling _culling = AnimatorCulling::AnimateAlways;
    float _speed = 1;
    std::shared_ptr<const StateMachineController> _controller;
    std::vector<Value> _values;  // by parameter index
    std::vector<LayerRun> _layers;
};

}  // namespace Engine
