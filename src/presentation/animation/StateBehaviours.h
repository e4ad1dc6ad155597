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

// One parameter a CustomStateMachineBehaviour sets. `type`: Float 1, Int 3, Bool 4,
// Trigger 9; other values are skipped.
struct StateParameter {
    std::string name;
    int type = 0;
    int intValue = 0;
    bool boolValue = false;
    float floatValue = 0;
    StateParameter Clone() const { return *this; }
};

// On entering its state: posts StartSounds (while the audio is initialised), then sets the
// StateEnterItems on the machine, telling the matching callback of each; on leaving, the same
// with EndSounds and StateExitItems. Entries with an empty name are skipped.
class CustomStateMachineBehaviour : public Engine::StateBehaviour {
public:
    std::vector<std::string> StartSounds, EndSounds;
    std::function<void(std::string)> OnSetTriggerCb;
    std::function<void(std::string, bool)> OnSetBoolCB;
    std::function<void(std::string, int)> OnSetIntCB;
    std::function<void(std::string, float)> OnSetFloatCB;
    std::vector<StateParameter> StateEnterItems, StateExitItems;

    void OnStateEnter(Engine::Animator& a, const Engine::MachineStateInfo& i, int layer) override;
    void OnStateExit(Engine::Animator& a, const Engine::MachineStateInfo& i, int layer) override;
    // Appends clones of other's items; replaces the sound lists with copies of other's.
    void CopyFrom(const CustomStateMachineBehaviour& other);
    std::vector<StateParameter> GetAllParameter() const { return {}; }
    void onNameChange() {}

    // The sound side: whether the audio is initialised, and posting an event by name on the
    // main camera's object. Unset: AssetManager.IsAudioInit, and the sound middleware's post
    // by name on the main camera's object (none without a main camera).
    static std::function<bool()> isAudioInit;
    static std::function<void(const std::string&)> postSoundOnMainCamera;
    static void RegisterKind();

private:
    void Apply(Engine::Animator& a, const std::vector<StateParameter>& items);
    static void Post(const std::vector<std::string>& sounds);
};

class AnimatorHelper {
public:
    // Every CustomStateMachineBehaviour of the machine.
    static std::vector<std::shared_ptr<CustomStateMachineBehaviour>> GetBehaviours(const Engine::Animator& m);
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

class AnimatorControllerParameterExtension {
public:
    static const std::string& GetName(const Engine::MachineParameter& p) { return p.name; }
};

class SubAnimator : public Engine::Behaviour {
public:
    std::weak_ptr<Engine::Animator> subAnim;
    // Sets the bool parameter `label` of subAnim to true.
    void gotoAndPlay(const std::string& label);
};

}  // namespace Vantor
