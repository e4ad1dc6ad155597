/*
 * Declares to Lua the classes, fields and functions through which scripts drive skeletal animation
 * controllers, animators with their state behaviours, and region followers. One function does the
 * whole registration, starting with the skeletal bindings it depends on. Small lambdas adapt the
 * C++ side: they fill in omitted arguments, return names in place of animation objects and lock
 * weak references on reading. Some lambdas are shared between a static helper class and the
 * animator's own methods, so both forms give the same answer. The region follower's setters clear
 * its resolved point, which makes the follower resolve its names again.
 */
#include "presentation/animation/AnimationBindings.h"

#include <map>
#include <optional>

#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneLua.h"
#include "platform/packages/skeletal/SkeletalBindings.h"
#include "presentation/animation/RegionFollower.h"
#include "presentation/animation/SceneObjAnimComponent.h"
#include "presentation/animation/SlotNodes.h"
#include "presentation/animation/SkeletalAnimationController.h"
#include "presentation/animation/StateBehaviours.h"
#include "platform/engine/Animator.h"

namespace Engine::Lua {
// These specializations have to be declared before the trait is first used for the three types, so
// they stand ahead of the registration code that instantiates Class for them.
template <>
struct IsValueClass<Vantor::AnimationTransition> : std::true_type {};
template <>
struct IsValueClass<Vantor::StateParameter> : std::true_type {};
template <>
struct IsValueClass<Engine::MachineParameter> : std::true_type {};
}  // namespace Engine::Lua

using namespace Engine::Lua;
using Vantor::AnimationTransition;
using Vantor::SkeletalAnimationController;

namespace {
// Turns a missing animation into an absent value, which a script can tell apart from an animation
// whose name is empty.
std::optional<std::string> NameOf(const SkeletalAnimationController::AnimationPtr& a) {
    if (!a) return std::nullopt;
    return a->name;
}
}  // namespace

void RegisterAnimationBindings(LuaEnv& env) {
    // Comes first because classes below hand out skeletal objects, for example the controller's
    // skeletonComponent and the follower's skeletonRenderer.
    Require(env, &RegisterSkeletalBindings);

    Class<AnimationTransition>(env, "Vantor.AnimationTransition")
        .Constructor([](std::optional<std::string> from, std::optional<std::string> to, std::optional<std::string> clip) {
            // Omitted arguments become empty strings: constructing with "idle" and "run" alone
            // leaves the third value "".
            return AnimationTransition{from.value_or(""), to.value_or(""), clip.value_or("")};
        })
        .Field("from", &AnimationTransition::from)
        .Field("to", &AnimationTransition::to)
        .Field("transition", &AnimationTransition::transition);

    using C = SkeletalAnimationController;
    // PlayAnimationForState and GetAnimationForState each have two forms, one taking the
    // animation's hash and one its name; PlayNewAnimation and PlayOnce take a name. An omitted
    // layer means layer 0. GetAnimationForState answers with the animation's name, not the object.
    // skeletonComponent is held weakly and locked on each read, so it reads as null once the
    // component is gone.
    Class<C>(env, "Vantor.SkeletalAnimationController")
        .Base<Engine::Behaviour>()
        .Getter("skeletonComponent", [](const C& c) { return c.skeletonComponent.lock(); })
        .Getter("animationDict",
                [](const C& c) {
                    // Builds a new map from hash to name on each read. Changing the result does
                    // not change the controller, and a script that loops over it does better to
                    // read it once. Each entry is dereferenced, so the dictionary must not hold
                    // null animations.
                    std::map<int32_t, std::string> names;
                    for (const auto& [hash, a] : c.animationDict) names.emplace(hash, a->name);
                    return names;
                })
        .Field("transitions", &C::transitions)
        .Field("TargetAnimName", &C::TargetAnimName)
        .Method("Init", &C::Init)
        .Static("StringToHash", [](std::string_view text) { return C::StringToHash(text); })
        .Method("SetFlip", &C::SetFlip)
        .Method("PlayAnimationForState",
                [](C& c, int32_t hash, std::optional<int> layer) { c.PlayAnimationForState(hash, layer.value_or(0)); },
                [](C& c, std::string_view name, std::optional<int> layer) { c.PlayAnimationForState(name, layer.value_or(0)); })
        .Method("GetAnimationForState",
                [](const C& c, int32_t hash) { return NameOf(c.GetAnimationForState(hash)); },
                [](const C& c, std::string_view name) { return NameOf(c.GetAnimationForState(name)); })
        .Method("PlayNewAnimation",
                [](C& c, std::string_view name, std::optional<int> layer) {
                    auto a = c.GetAnimationForState(name);
                    // The C++ method takes an animation object, so the name is looked up here
                    // first. An unknown name is reported with its text, and nothing is played.
                    if (!a) throw std::invalid_argument("PlayNewAnimation: no animation named '" + std::string(name) + "'");
                    c.PlayNewAnimation(a, layer.value_or(0));
                })
        .Method("PlayOnce", [](C& c, std::string_view name, std::optional<int> layer) { c.PlayOnce(name, layer.value_or(0)); });
    RegisterComponentType<C>(env);

    using Engine::Animator;
    using B = Vantor::AnimatorStateMachineBehaviour;
    B::RegisterKind();
    // Declared ahead of the two behaviour classes below, which both name it as their base.
    Class<Engine::StateBehaviour>(env, "Engine.StateBehaviour");
    Class<B>(env, "Vantor.AnimatorStateMachineBehaviour")
        .Base<Engine::StateBehaviour>()
        .Field("OnStateEnterCB", &B::OnStateEnterCB)
        .Field("OnStateUpdateCB", &B::OnStateUpdateCB)
        .Field("OnStateExitCB", &B::OnStateExitCB)
        .Field("OnStateMoveCB", &B::OnStateMoveCB)
        .Field("OnStateIKCB", &B::OnStateIKCB)
        .Field("OnStateMachineEnterCB", &B::OnStateMachineEnterCB)
        .Field("OnStateMachineExitCB", &B::OnStateMachineExitCB);

    using SP = Vantor::StateParameter;
    Class<SP>(env, "Vantor.StateParameter")
        .Constructor([](std::optional<std::string> name, std::optional<int> type) {
            // Only name and type come from the arguments, with "" and 0 as defaults. The int, bool
            // and float values stay as default construction leaves them, and a script sets the one
            // it needs through the fields.
            SP p;
            p.name = name.value_or("");
            p.type = type.value_or(0);
            return p;
        })
        .Field("name", &SP::name)
        .Field("type", &SP::type)
        .Field("intValue", &SP::intValue)
        .Field("boolValue", &SP::boolValue)
        .Field("floatValue", &SP::floatValue)
        .Method("Clone", &SP::Clone);
    using CB = Vantor::CustomStateMachineBehaviour;
    CB::RegisterKind();
    Class<CB>(env, "Vantor.CustomStateMachineBehaviour")
        .Base<Engine::StateBehaviour>()
        .Field("StartSounds", &CB::StartSounds)
        .Field("EndSounds", &CB::EndSounds)
        .Field("OnSetTriggerCb", &CB::OnSetTriggerCb)
        .Field("OnSetBoolCB", &CB::OnSetBoolCB)
        .Field("OnSetIntCB", &CB::OnSetIntCB)
        .Field("OnSetFloatCB", &CB::OnSetFloatCB)
        .Field("StateEnterItems", &CB::StateEnterItems)
        .Field("StateExitItems", &CB::StateExitItems)
        .Method("CopyFrom", &CB::CopyFrom)
        .Method("GetAllParameter", &CB::GetAllParameter)
        .Method("onNameChange", &CB::onNameChange);

    // One lambda serves AnimatorHelper, AnimatorExtension and Engine.Animator, so a change here
    // reaches the three of them.
    auto behaviours = [](const Animator& m) { return Vantor::AnimatorHelper::GetBehaviours(m); };
    Class<Vantor::AnimatorHelper>(env, "Vantor.AnimatorHelper")
        .Static("GetBehaviours", behaviours)
        .Static("GetAnimatorStateMachineBehaviour",
                [](const Animator& m) { return Vantor::AnimatorHelper::GetAnimatorStateMachineBehaviour(m); })
        .Static("GetAnimatorParams",
                [](lua_State* L) -> Pushed {
                    // Works on the raw Lua state because it fills tables supplied by the caller
                    // instead of returning one. The table at index 2 receives both directions,
                    // name to hash and hash to name; the table at index 3 receives name to hash
                    // for triggers alone. A trigger "Jump" with hash h gives t2["Jump"] = h, t2[h]
                    // = "Jump" and t3["Jump"] = h. Entries already in the tables remain unless a
                    // key is the same.
                    auto* m = GetObjectPtr<Animator>(L, 1);
                    // Both tables are checked before anything is written, so a wrong argument
                    // raises a Lua error and leaves the other table as it was.
                    luaL_checktype(L, 2, LUA_TTABLE);
                    luaL_checktype(L, 3, LUA_TTABLE);
                    // An animator without a controller leaves the tables untouched.
                    if (!m->controller()) return {0};
                    for (const auto& p : m->controller()->parameters) {
                        lua_pushstring(L, p.name.c_str());
                        lua_pushinteger(L, p.nameHash());
                        // lua_settable pops the key and the value, so the stack is back to the
                        // arguments after each pair, and the fixed indexes 2 and 3 stay right
                        // through the loop.
                        lua_settable(L, 2);
                        lua_pushinteger(L, p.nameHash());
                        lua_pushstring(L, p.name.c_str());
                        lua_settable(L, 2);
                        // Bool, int and float parameters are left out of the third table, so a
                        // script can use it to tell which names are triggers.
                        if (p.kind == Engine::ParameterKind::Trigger) {
                            lua_pushstring(L, p.name.c_str());
                            lua_pushinteger(L, p.nameHash());
                            lua_settable(L, 3);
                        }
                    }
                    return {0};
                })
        .Static("GetAnimatorClips", [](lua_State* L) -> Pushed {
            // Fills the caller's table in two ways. A clip "run" of length 0.5 gives t["run"] =
            // {name = "run", length = 0.5} and t[StringToHash("run")] = "run". So a name leads to
            // a table, while a hash leads to the name, which then leads to the table. Of two clips
            // with the same name the later one replaces the earlier.
            auto* m = GetObjectPtr<Animator>(L, 1);
            luaL_checktype(L, 2, LUA_TTABLE);
            if (!m->controller()) return {0};
            for (const auto& c : m->controller()->clips) {
                lua_pushstring(L, c.name.c_str());
                // The name pushed before this table is its key in the outer table. It waits below
                // while the two fields are set; index -2 is the inner table because the field's
                // value lies on top.
                lua_createtable(L, 0, 2);
                lua_pushstring(L, c.name.c_str());
                lua_setfield(L, -2, "name");
                lua_pushnumber(L, c.length);
                lua_setfield(L, -2, "length");
                // Pops the inner table and the name under it, which leaves the stack balanced for
                // the next pair.
                lua_settable(L, 2);
                // Uses the same hash function that scripts reach as StringToHash on the controller
                // class, so a hash computed in a script finds its entry here.
                lua_pushinteger(L, SkeletalAnimationController::StringToHash(c.name));
                lua_pushstring(L, c.name.c_str());
                lua_settable(L, 2);
            }
            return {0};
        });

    using AE = Vantor::AnimatorExtension;
    // These four lambdas, like behaviours above, are bound twice: as static functions that take
    // the animator as an argument, and as methods of the animator itself.
    auto getBehaviour = [](const Animator& m) { return AE::GetBehaviour(m); };
    auto name = [](const Animator& m) { return AE::GetCurrentAnimatorName(m); };
    auto hash = [](const Animator& m) { return AE::GetCurrentAnimatorNameHash(m); };
    auto playTime = [](const Animator& m) { return AE::GetCurrentAnimatorClipPlayTime(m); };
    Class<AE>(env, "AnimatorExtension")
        .Static("GetBehaviour", getBehaviour)
        .Static("GetBehaviours", behaviours)
        .Static("GetCurrentAnimatorName", name)
        .Static("GetCurrentAnimatorNameHash", hash)
        .Static("GetCurrentAnimatorClipPlayTime", playTime);
    Class<Animator>(env, "Engine.Animator")
        .Method("GetBehaviour", getBehaviour)
        .Method("GetBehaviours", behaviours)
        .Method("GetCurrentAnimatorName", name)
        .Method("GetCurrentAnimatorNameHash", hash)
        .Method("GetCurrentAnimatorClipPlayTime", playTime);

    using RF = Vantor::RegionFollower;
    using Engine::Skeletal::SkeletonAnimationComponent;
    // The getters without a setter report what the follower last worked out, so they can lag
    // behind a property that was just set: hasPoint is false from the assignment until the
    // attachment is found again.
    Class<RF>(env, "Vantor.RegionFollower")
        .Base<Engine::Behaviour>()
        .Property("skeletonRenderer", [](const RF& f) { return f.skeletonRenderer.lock(); },
                  [](RF* f, std::shared_ptr<SkeletonAnimationComponent> r) {
                      f->skeletonRenderer = r;
                      // The point was found in the old renderer's skeleton. Clearing it makes the
                      // next FollowStep resolve against the new one, which also refreshes the
                      // skeleton transform.
                      f->point = nullptr;
                  })
        .Property("slotName", [](const RF& f) { return f.slotName; },
                  [](RF* f, std::string v) {
                      f->slotName = std::move(v);
                      // Another slot can hang on another bone, and boneIndex is computed only in
                      // Resolve, so the point has to go even if the attachment keeps its name.
                      f->point = nullptr;
                  })
        .Property("attachmentName", [](const RF& f) { return f.attachmentName; },
                  [](RF* f, std::string v) {
                      f->attachmentName = std::move(v);
                      // The setters just clear the point and leave the search to FollowStep, so
                      // setting renderer, slot and attachment in a row costs one resolve, not
                      // three.
                      f->point = nullptr;
                  })
        .Field("followLocalScale", &RF::followLocalScale)
        .Field("followRotation", &RF::followRotation)
        .Field("followSkeletonFlip", &RF::followSkeletonFlip)
        .Field("followSkeletonZPosition", &RF::followSkeletonZPosition)
        .Getter("skeletonTransform", [](const RF& f) { return f.skeletonTransform.lock(); })
        .Getter("skeletonTransformIsParent", [](const RF& f) { return f.skeletonTransformIsParent; })
        .Getter("valid", [](const RF& f) { return f.valid; })
        .Getter("isUpdated", [](const RF& f) { return f.isUpdated; })
        .Getter("hasPoint", [](const RF& f) { return f.point != nullptr; })
        .Method("Initialize", &RF::Initialize)
        .Method("GetSlotToBoneWorldRotation", &RF::GetSlotToBoneWorldRotation);
    RegisterComponentType<RF>(env);

    // The slot nodes of the skeleton component need the follower, so they are bound here.
    Class<SkeletonAnimationComponent>(env, "Engine.Skeletal.SkeletonAnimationComponent")
        .Method("AddSlotNode", [](SkeletonAnimationComponent& c, const std::string& slotName,
                                  const std::shared_ptr<Engine::SceneObject>& node) { Vantor::AddSlotNode(c, slotName, node); })
        .Getter("_followerList", [](const SkeletonAnimationComponent& c) {
            // Builds a new list of the followers that are region followers, in their existing
            // order; null entries and other kinds are left out. The list holds shared references,
            // so a script that keeps it also keeps those followers in memory.
            std::vector<std::shared_ptr<RF>> out;
            for (const auto& f : c.slotNodeFollowers())
                if (auto r = std::dynamic_pointer_cast<RF>(f)) out.push_back(r);
            return out;
        });

    // Binds no members of its own; scripts get those of the base class.
    Class<SceneObjAnimComponent>(env, "SceneObjAnimComponent").Base<Engine::Behaviour>();
    RegisterComponentType<SceneObjAnimComponent>(env);

    // Offers the parameter's name as a static function taking the parameter, while the class below
    // offers the same as a method.
    Class<Vantor::AnimatorControllerParameterExtension>(env, "AnimatorControllerParameterExtension")
        .Static("GetName", [](const Engine::MachineParameter& p) { return p.name; });
    Class<Engine::MachineParameter>(env, "Engine.AnimatorControllerParameter")
        .Method("GetName", [](const Engine::MachineParameter& p) { return p.name; });

    using SA = Vantor::SubAnimator;
    // The sub-animator is held weakly: setting subAnim does not keep that animator alive, and
    // reading it after the animator is gone gives null.
    Class<SA>(env, "Vantor.SubAnimator")
        .Base<Engine::Behaviour>()
        .Property("subAnim", [](const SA& s) { return s.subAnim.lock(); },
                  [](SA* s, std::shared_ptr<Animator> a) { s->subAnim = a; })
        .Method("gotoAndPlay", &SA::gotoAndPlay);
    RegisterComponentType<SA>(env);
}
