/*
 * Exposes skeleton components, animators, render separators and bone followers to Lua scripts. The
 * registration first requires the engine bindings it builds on, then describes each type under its
 * script name and registers the component types. Many entries forward straight to a member; the
 * lambdas adapt the rest, parsing JSON text into data, turning slots into their names and a
 * missing track or clip into an empty optional. State stays in the C++ objects, and lists are
 * handed out as copies.
 */
#include "platform/packages/skeletal/SkeletalBindings.h"

#include <stdexcept>
#include <vector>

#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneBindings.h"
#include "platform/lua/EngineSceneLua.h"
#include "platform/lua/EngineUiPartsBindings.h"
#include "platform/engine/Animator.h"
#include "platform/packages/skeletal/AnimatorDrivenSkeleton.h"
#include "platform/packages/skeletal/BoneFollower.h"
#include "platform/packages/skeletal/ControllerJson.h"
#include "platform/packages/skeletal/RenderSeparator.h"
#include "platform/packages/skeletal/SkeletonAnimationComponent.h"

namespace Engine::Lua {

// These specialisations have to stand before the first use of the trait for their types, since C++
// does not allow a template to be specialised after it has been implicitly instantiated.
template <>
struct IsValueClass<MachineClipEvent> : std::true_type {};
template <>
struct IsValueClass<MachineParameter> : std::true_type {};

using Engine::Skeletal::SkeletonAnimationComponent;
using Engine::Skeletal::SkeletonData;

namespace {
// Turns a failed lookup into an error that names the bone, so callers can use the reference
// without a null test. A component without skeleton data throws earlier, in skeleton(), and a busy
// skeleton throws when the bone is fetched.
Engine::Skeletal::Bone& BoneNamed(SkeletonAnimationComponent& c, std::string_view name) {
    auto* b = c.skeleton().FindBone(name);
    if (!b) throw std::invalid_argument("the skeleton has no bone '" + std::string(name) + "'");
    return *b;
}
// Keeps the order of the input, so a sorted slot list yields equally sorted names. Each slot must
// be non-null and have its data set, as the Skeleton constructor ensures.
std::vector<std::string> SlotNames(const std::vector<Engine::Skeletal::Slot*>& slots) {
    std::vector<std::string> names;
    for (const auto* slot : slots) names.push_back(slot->data->name);
    return names;
}
}  // namespace

// Requirements come first because the classes below name Behaviour as their base and reuse the
// engine's Animator binding.
void RegisterSkeletalBindings(LuaEnv& env) {
    Require(env, &RegisterEngineSceneBindings);
    Require(env, &RegisterEngineUiPartsBindings);  // the slot nodes' sorting groups
    using C = SkeletonAnimationComponent;
    // Members that go through skeleton() or state() throw when no data is loaded. The exceptions
    // are valid, which reports that condition, and skeletonName, which returns an empty string for
    // it, so a script can query both at any time.
    Class<C>(env, "Engine.Skeletal.SkeletonAnimationComponent")
        .Base<Behaviour>()
        .Method("LoadSkeletonData", [](C& c, std::string_view json) { c.SetSkeletonData(SkeletonData::FromJson(json)); })
        .Getter("valid", [](const C& c) { return c.valid(); })
        .Getter("skeletonName", [](const C& c) { return c.valid() ? c.skeleton().data().name : std::string(); })
        .Property("timeScale", [](const C& c) { return c.timeScale; }, [](C* c, float v) { c->timeScale = v; })
        .Property("scaleX", [](const C& c) { return c.skeleton().scaleX; },
                  [](C* c, float v) {
                      // ComputeWorld reads scaleX, and the field itself has no guard, so the check
                      // keeps a script from changing it while a worker is computing. A busy
                      // skeleton throws here and keeps its old scale.
                      c->skeleton().CheckNotBusy();
                      c->skeleton().scaleX = v;
                  })
        .Getter("meshBuilds", [](const C& c) { return c.meshBuilds(); })
        .Getter("worldUpdates", [](const C& c) { return c.skeleton().worldUpdates(); })
        .Method("GetBoneWorldPosition",
                [](C& c, std::string_view bone) {
                    // Reads the result of the last ComputeWorld, in the skeleton's own space; a
                    // local pose changed since then does not show yet. For a position in the
                    // scene, the object's transform still has to be applied.
                    auto& b = BoneNamed(c, bone);
                    return Vector2(b.worldX, b.worldY);
                })
        .Method("GetCurrentAnimationName",
                [](const C& c, int track) -> std::optional<std::string> {
                    // A track with nothing playing is a normal state, so it gives an empty
                    // optional and not an error.
                    auto* e = c.state().GetCurrent(track);
                    if (!e) return std::nullopt;
                    return e->animation->name;
                })
        .Method("GetQueuedAnimationNames",
                [](const C& c, int track) {
                    // Copies the names out, so the script's list does not follow later changes to
                    // the queue.
                    std::vector<std::string> names;
                    for (const auto& e : c.state().GetQueue(track)) names.push_back(e.animation->name);
                    return names;
                })
        .Method("UpdateBy", [](C& c, float delta) { c.Update(delta); })
        .Method("UpdateState", &C::UpdateState)
        .Method("UpdateSkeletonTransform", &C::UpdateSkeletonTransform)
        .Field("isSlotAnim", &C::isSlotAnim)
        .Method("AddSlotAnim", &C::AddSlotAnim)
        .Method("RemoveSlotAnim", &C::RemoveSlotAnim)
        .Getter("_slotAnimList", [](const C& c) { return c.slotAnims(); })
        .Method("GetTrackTime", [](const C& c, int track) -> std::optional<float> {
            // The empty optional keeps an idle track apart from one whose time is 0.
            auto* e = c.state().GetCurrent(track);
            if (!e) return std::nullopt;
            return e->trackTime;
        })
        .Property("drawOrderChanged", [](const C& c) { return c.skeleton().drawOrderChanged; },
                  [](C* c, bool v) { c->skeleton().drawOrderChanged = v; })
        .Method("SetDrawOrder", [](C& c, const std::vector<std::string>& slots) { c.skeleton().SetDrawOrder(slots); })
        .Method("GetDrawOrder",
                [](C& c) {
                    // The list runs in drawing order, first drawn first, and can go back into
                    // SetDrawOrder after reordering, because it names every slot once. Fetching
                    // the order throws while the skeleton is busy.
                    std::vector<std::string> names;
                    for (const auto* slot : c.skeleton().drawOrder()) names.push_back(slot->data->name);
                    return names;
                })
        .Method("GetSeparatorSlotOrder", [](C& c) { return SlotNames(c.GetSeparatorSlotOrder()); })
        .Getter("_slotNodeList", [](const C& c) { return c.slotNodes(); })
        .Getter("_separator", [](C& c) { return c.separator(); })
        .Event("UpdateSlotAnim", &C::UpdateSlotAnim)
        .Event("UpdateLocal", &C::UpdateLocal)
        .Event("UpdateWorld", &C::UpdateWorld)
        .Event("UpdateComplete", &C::UpdateComplete)
        .Event("OnRebuild", &C::OnRebuild);
    RegisterComponentType<C>(env);

    // The state machine's members on the animator (its culling and speed are bound with it).
    Require(env, &RegisterEngineSceneBindings);
    // Adds to the engine's Animator binding under the same script name. LoadController parses its
    // text before SetController is called, so malformed JSON throws and the animator keeps the
    // controller it had. Play treats an omitted layer as layer 0.
    Class<Animator>(env, "Engine.Animator")
        .Method("LoadController", [](Animator& a, std::string_view json) { a.SetController(Skeletal::ControllerFromJson(json)); })
        .Method("SetFloat", &Animator::SetFloat)
        .Method("SetInteger", &Animator::SetInteger)
        .Method("SetBool", &Animator::SetBool)
        .Method("SetTrigger", &Animator::SetTrigger)
        .Method("ResetTrigger", &Animator::ResetTrigger)
        .Method("GetFloat", &Animator::GetFloat)
        .Method("GetInteger", &Animator::GetInteger)
        .Method("GetBool", &Animator::GetBool)
        .Method("Play", [](Animator& a, const std::string& state, std::optional<int> layer) { a.Play(state, layer.value_or(0)); })
        .Getter("layerCount", [](const Animator& a) { return a.layerCount(); })
        .Method("GetCurrentStateName", [](const Animator& a, int layer) { return a.currentState(layer).name; })
        .Method("GetCurrentStateHash", [](const Animator& a, int layer) { return a.GetCurrentStateInfo(layer).shortNameHash; })
        .Method("GetCurrentClipName", [](const Animator& a, int layer) -> std::optional<std::string> {
            // A layer can report several clips at once; only the first one's name is given, and a
            // layer without clips gives an empty optional.
            auto clips = a.GetCurrentClips(layer);
            if (clips.empty()) return std::nullopt;
            return clips.front()->name;
        });

    // The kind crosses to Lua as the integer value of its enum, so renumbering that enum would
    // change what scripts see.
    Class<MachineParameter>(env, "Engine.AnimatorControllerParameter")
        .ReadOnlyField("name", &MachineParameter::name)
        .Getter("type", [](const MachineParameter& p) { return static_cast<int>(p.kind); })
        .Getter("nameHash", [](const MachineParameter& p) { return p.nameHash(); });
    // Registered apart from the other animator members, after the parameter type whose records it
    // returns.
    Class<Animator>(env, "Engine.Animator").Getter("parameters", [](const Animator& a) {
        std::vector<MachineParameter> out;
        // Without a controller the list is empty, so scripts can loop over it without a test. The
        // records are copies, and changing the list leaves the controller as it is.
        if (a.controller()) out = a.controller()->parameters;
        return out;
    });

    // Script names differ from the C++ fields here: text, intValue and floatValue appear as
    // stringParameter, intParameter and floatParameter. Scripts can read these fields but not
    // assign them.
    Class<MachineClipEvent>(env, "Engine.AnimationEventRecord")
        .ReadOnlyField("time", &MachineClipEvent::time)
        .ReadOnlyField("functionName", &MachineClipEvent::functionName)
        .ReadOnlyField("stringParameter", &MachineClipEvent::text)
        .ReadOnlyField("intParameter", &MachineClipEvent::intValue)
        .ReadOnlyField("floatParameter", &MachineClipEvent::floatValue);

    using RS = Skeletal::RenderSeparator;
    // Both getters return copies, so editing the returned lists does not alter the separator.
    // Configure is the way to change them from a script, as it keeps the names and the part
    // objects in step.
    Class<RS>(env, "Engine.Skeletal.RenderSeparator")
        .Base<Behaviour>()
        .Method("Configure", [](RS& r, std::vector<std::string> names) { r.Configure(std::move(names)); })
        .Getter("separatorSlotNames", [](const RS& r) { return r.separatorSlotNames; })
        .Getter("parts", [](const RS& r) { return r.parts; });
    RegisterComponentType<RS>(env);

    using S = Skeletal::AnimatorDrivenSkeleton;
    // Mirrors much of the SkeletonAnimationComponent binding, so scripts can handle both kinds
    // alike for loading, scale, bone positions and separator order. The manual update methods are
    // exposed as well, for scripts that drive the skeleton themselves.
    Class<S>(env, "Engine.Skeletal.AnimatorDrivenSkeleton")
        .Base<Behaviour>()
        .Method("LoadSkeletonData", [](S& s, std::string_view json) { s.SetSkeletonData(SkeletonData::FromJson(json)); })
        .Getter("valid", [](const S& s) { return s.valid(); })
        .Field("isManual", &S::isManual)
        .Field("isFreeze", &S::isFreeze)
        .Field("previewing", &S::previewing)
        .Field("isSlotAnim", &S::isSlotAnim)
        .Getter("Translator", [](const S& s) -> std::shared_ptr<Animator> {
            // The translator may be absent, in which case the script gets a null animator and no
            // error.
            return s.translator() ? s.translator()->animator() : nullptr;
        })
        .Property("scaleX", [](const S& s) { return s.skeleton().scaleX; },
                  [](S* s, float v) {
                      // Same guard as on the other component: the worker reads this scale while it
                      // computes.
                      s->skeleton().CheckNotBusy();
                      s->skeleton().scaleX = v;
                  })
        .Getter("meshBuilds", [](const S& s) { return s.meshBuilds(); })
        .Getter("worldUpdates", [](const S& s) { return s.skeleton().worldUpdates(); })
        .Getter("IsCanAsyncUpdate", [](const S& s) { return s.IsCanAsyncUpdate(); })
        .Method("GetBoneWorldPosition",
                [](S& s, std::string_view bone) {
                    // Looks the bone up here because BoneNamed takes the other component type; the
                    // error text is kept the same for both.
                    auto* b = s.skeleton().FindBone(bone);
                    if (!b) throw std::invalid_argument("the skeleton has no bone '" + std::string(bone) + "'");
                    return Vector2(b->worldX, b->worldY);
                })
        .Method("ManualUpdate", &S::ManualUpdate)
        .Method("ManualLateUpdate", &S::ManualLateUpdate)
        .Method("UpdateTranslator", &S::UpdateTranslator)
        .Method("UpdateBones", &S::UpdateBones)
        .Method("Initialize", [](S& s, std::optional<bool> overwrite) { s.Initialize(overwrite.value_or(false)); })
        .Method("AddSlotNode", &S::AddSlotNode)
        .Method("AddSlotAnim", [](S&, const std::shared_ptr<Behaviour>&) {})
        .Method("RemoveSlotAnim", [](S&, const std::shared_ptr<Behaviour>&) {})
        .Method("GetSeparatorSlotOrder", [](S& s) { return SlotNames(s.GetSeparatorSlotOrder()); })
        .Event("UpdateLocal", &S::UpdateLocal)
        .Event("UpdateWorld", &S::UpdateWorld)
        .Event("UpdateComplete", &S::UpdateComplete)
        .Event("AnimationEventCallback", &S::AnimationEventCallback);
    RegisterComponentType<S>(env);

    // Both fields are writable, so a script can point a follower at another skeleton or bone at
    // run time.
    Class<Skeletal::BoneFollower>(env, "Engine.Skeletal.BoneFollower")
        .Base<Behaviour>()
        .Field("skeleton", &Skeletal::BoneFollower::skeleton)
        .Field("boneName", &Skeletal::BoneFollower::boneName);
    RegisterComponentType<Skeletal::BoneFollower>(env);
}

}  // namespace Engine::Lua
