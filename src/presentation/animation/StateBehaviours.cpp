/*
 * Connects animator states to script code in two ways. One behaviour passes the machine's
 * callbacks on to delegates through Call, which hands over a shared pointer to the machine; the
 * other posts sounds and sets parameters as its state is entered and left. Both kinds are created
 * by factories that RegisterKind gives to the engine under their names. The helpers at the end
 * query a machine's behaviours and layer 0, and SubAnimator switches on a bool of another
 * animator.
 */
#include "presentation/animation/StateBehaviours.h"

#include <stdexcept>

#include "assets/AssetManager.h"
#include "platform/engine/Camera.h"
#include "platform/packages/sound/SoundEngine.h"

namespace Vantor {

using Engine::Animator;
using Engine::MachineStateInfo;

namespace {
// shared_from_this needs the animator to be owned by a shared pointer already; a plain stack
// object would fail here.
std::shared_ptr<Animator> Shared(Animator& a) { return std::static_pointer_cast<Animator>(a.shared_from_this()); }
// An unset delegate is skipped, since calling an empty std::function throws bad_function_call.
void Call(const AnimatorStateCallback& cb, Animator& a, int32_t hash, int layer) {
    if (cb) cb(Shared(a), hash, layer);
}
}  // namespace

// The base class handles the event before the delegate hears of it; the other overrides keep this
// order.
void AnimatorStateMachineBehaviour::OnStateEnter(Animator& a, const MachineStateInfo& i, int layer) {
    StateBehaviour::OnStateEnter(a, i, layer);
    Call(OnStateEnterCB, a, i.shortNameHash, layer);
}
void AnimatorStateMachineBehaviour::OnStateUpdate(Animator& a, const MachineStateInfo& i, int layer) {
    StateBehaviour::OnStateUpdate(a, i, layer);
    Call(OnStateUpdateCB, a, i.shortNameHash, layer);
}
void AnimatorStateMachineBehaviour::OnStateExit(Animator& a, const MachineStateInfo& i, int layer) {
    StateBehaviour::OnStateExit(a, i, layer);
    Call(OnStateExitCB, a, i.shortNameHash, layer);
}
void AnimatorStateMachineBehaviour::OnStateMove(Animator& a, const MachineStateInfo& i, int layer) {
    StateBehaviour::OnStateMove(a, i, layer);
    Call(OnStateMoveCB, a, i.shortNameHash, layer);
}
void AnimatorStateMachineBehaviour::OnStateIK(Animator& a, const MachineStateInfo& i, int layer) {
    StateBehaviour::OnStateIK(a, i, layer);
    Call(OnStateIKCB, a, i.shortNameHash, layer);
}
void AnimatorStateMachineBehaviour::OnStateMachineEnter(Animator& a, int32_t pathHash) {
    StateBehaviour::OnStateMachineEnter(a, pathHash);
    Call(OnStateMachineEnterCB, a, pathHash, 0);
}
void AnimatorStateMachineBehaviour::OnStateMachineExit(Animator& a, int32_t pathHash) {
    StateBehaviour::OnStateMachineExit(a, pathHash);
    Call(OnStateMachineExitCB, a, pathHash, 0);
}

void AnimatorStateMachineBehaviour::RegisterKind() {
    Engine::RegisterStateBehaviourKind("AnimatorStateMachineBehaviour",
                                       [] { return std::make_shared<AnimatorStateMachineBehaviour>(); });
}

// Both hooks are static, so setting one redirects the sounds of every instance of this behaviour.
std::function<bool()> CustomStateMachineBehaviour::isAudioInit;
std::function<void(const std::string&)> CustomStateMachineBehaviour::postSoundOnMainCamera;

void CustomStateMachineBehaviour::Post(const std::vector<std::string>& sounds) {
    // Uninitialised audio drops the whole list; nothing is kept for later.
    if (!(isAudioInit ? isAudioInit() : AssetManager::IsAudioInit())) return;
    for (const auto& s : sounds) {
        if (s.empty()) continue;
        // A set hook replaces the camera route entirely, so it needs no main camera; with neither
        // hook nor camera the sound is dropped.
        if (postSoundOnMainCamera) {
            postSoundOnMainCamera(s);
        } else if (auto camera = Engine::Camera::main()) {
            Engine::Sound::SoundSystem::SendByName(s, camera->sceneObject());
        }
    }
}

void CustomStateMachineBehaviour::Apply(Animator& a, const std::vector<StateParameter>& items) {
    for (const auto& p : std::vector<StateParameter>(items)) {  // a callback may change the list
        if (p.name.empty()) continue;
        // The machine is set before the callback is told: type 3 with name combo and intValue 2
        // gives SetInteger(combo, 2), then OnSetIntCB(combo, 2). The value fields of the other
        // types are ignored.
        switch (p.type) {
            case 1:
                a.SetFloat(p.name, p.floatValue);
                if (OnSetFloatCB) OnSetFloatCB(p.name, p.floatValue);
                break;
            case 3:
                a.SetInteger(p.name, p.intValue);
                if (OnSetIntCB) OnSetIntCB(p.name, p.intValue);
                break;
            case 4:
                a.SetBool(p.name, p.boolValue);
                if (OnSetBoolCB) OnSetBoolCB(p.name, p.boolValue);
                break;
            case 9:
                a.SetTrigger(p.name);
                if (OnSetTriggerCb) OnSetTriggerCb(p.name);
                break;
            default: break;
        }
    }
}

void CustomStateMachineBehaviour::OnStateEnter(Animator& a, const MachineStateInfo&, int) {
    Post(StartSounds);
    Apply(a, StateEnterItems);
}

void CustomStateMachineBehaviour::OnStateExit(Animator& a, const MachineStateInfo&, int) {
    Post(EndSounds);
    Apply(a, StateExitItems);
}

void CustomStateMachineBehaviour::CopyFrom(const CustomStateMachineBehaviour& other) {
    // The lists are copied first so that passing the object itself works: appending to a vector
    // while iterating it can invalidate the iterators. Items add up but sounds don't: with 2 own
    // items and 3 from other, 5 remain, while the sound lists equal other's.
    auto enter = other.StateEnterItems;
    auto exit = other.StateExitItems;
    for (const auto& p : enter) StateEnterItems.push_back(p.Clone());
    for (const auto& p : exit) StateExitItems.push_back(p.Clone());
    StartSounds = other.StartSounds;
    EndSounds = other.EndSounds;
}

void CustomStateMachineBehaviour::RegisterKind() {
    Engine::RegisterStateBehaviourKind("CustomStateMachineBehaviour",
                                       [] { return std::make_shared<CustomStateMachineBehaviour>(); });
}

std::vector<std::shared_ptr<CustomStateMachineBehaviour>> AnimatorHelper::GetBehaviours(const Animator& m) {
    std::vector<std::shared_ptr<CustomStateMachineBehaviour>> out;
    for (const auto& b : m.GetBehaviours())
        if (auto c = std::dynamic_pointer_cast<CustomStateMachineBehaviour>(b)) out.push_back(c);
    return out;
}

std::shared_ptr<AnimatorStateMachineBehaviour> AnimatorHelper::GetAnimatorStateMachineBehaviour(const Animator& m) {
    for (const auto& b : m.GetBehaviours())
        if (auto f = std::dynamic_pointer_cast<AnimatorStateMachineBehaviour>(b)) return f;
    return nullptr;
}

std::shared_ptr<Engine::StateBehaviour> AnimatorExtension::GetBehaviour(const Animator& m) {
    auto all = m.GetBehaviours();
    return all.empty() ? nullptr : all.front();
}

std::string AnimatorExtension::GetCurrentAnimatorName(const Animator& m) {
    // Layer 0 must exist before its clips are asked for; an empty clip list or a null first clip
    // gives an empty name.
    if (m.layerCount() == 0) return "";
    auto clips = m.GetCurrentClips(0);
    return clips.empty() || !clips.front() ? std::string() : clips.front()->name;
}

int32_t AnimatorExtension::GetCurrentAnimatorNameHash(const Animator& m) { return m.GetCurrentStateInfo(0).shortNameHash; }

float AnimatorExtension::GetCurrentAnimatorClipPlayTime(const Animator& m) { return m.GetCurrentStateInfo(0).normalizedTime; }

void SubAnimator::gotoAndPlay(const std::string& label) {
    auto a = subAnim.lock();
    // Covers both a subAnim that was not set and one destroyed since.
    if (!a || !a->IsAlive()) throw std::logic_error("SubAnimator '" + name() + "' has no subAnim");
    a->SetBool(label, true);
}

}  // namespace Vantor
