#pragma once
// The state machine seen from scripts: a state behaviour that forwards the machine's state
// callbacks to script delegates, and helpers over a machine's behaviours, parameters, clips
// and current state. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Animator.h"
#include "platform/engine/Component.h"

namespace Vantor {

// (machine, hash, layer): for state callbacks the state's short-name hash and its layer; for
// state-machine callbacks the machine's path hash and 0.
using AnimatorStateCallback = std::function<void(std::shared_ptr<Engine::Animator>, int32_t, int)>;

class AnimatorStateMachineBehaviour : public Engine::StateBehaviour {
public:
    AnimatorStateCallback OnStateEnterCB, OnStateUpdateCB, OnStateExitCB, OnStateMoveCB, OnStateIKCB,
        OnStateMachineEnterCB, OnStateMachineExitCB;

    void OnStateEnter(Engine::Animator& a, const Engine::MachineStateInfo& i, int layer) override;
    void OnStateUpdate(Engine::Animator& a, const Engine::MachineStateInfo& i, int layer) override;
    void OnStateExit(Engine::Animator& a, const Engine::MachineStateInfo& i, int layer) override;
    void OnStateMove(Engine::Animator& a, const Engine::MachineStateInfo& i, int layer) override;
    void OnStateIK(Engine::Animator& a, const Engine::MachineStateInfo& i, int layer) override;
    void OnStateMachineEnter(Engine::Animator& a, int32_t pathHash) override;
    void OnStateMachineExit(Engine::Animator& a, int32_t pathHash) override;

    // Lets controllers name the kind "AnimatorStateMachineBehaviour".
    static void RegisterKind();
};

class AnimatorHelper {
public:
    // The machine's first AnimatorStateMachineBehaviour, or null.
    static std::shared_ptr<AnimatorStateMachineBehaviour> GetAnimatorStateMachineBehaviour(const Engine::Animator& m);
};

class AnimatorExtension {
public:
    // The machine's first state behaviour of any kind, or null.
    static std::shared_ptr<Engine::StateBehaviour> GetBehaviour(const Engine::Animator& m);
    // The name of the first clip playing on layer 0, or "".
    static std::string GetCurrentAnimatorName(const Engine::Animator& m);
    static int32_t GetCurrentAnimatorNameHash(const Engine::Animator& m);
    static float GetCurrentAnimatorClipPlayTime(const Engine::Animator& m);
};

class SubAnimator : public Engine::Behaviour {
public:
    std::weak_ptr<Engine::Animator> subAnim;
    // Sets the bool parameter `label` of subAnim to true.
    void gotoAndPlay(const std::string& label);
};

}  // namespace Vantor
