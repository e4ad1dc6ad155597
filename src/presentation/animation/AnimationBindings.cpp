#include "presentation/animation/AnimationBindings.h"

#include <map>
#include <optional>

#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneLua.h"
#include "platform/packages/skeletal/SkeletalBindings.h"
#include "presentation/animation/SkeletalAnimationController.h"

namespace Engine::Lua {
template <>
struct IsValueClass<Vantor::AnimationTransition> : std::true_type {};
}  // namespace Engine::Lua

using namespace Engine::Lua;
using Vantor::AnimationTransition;
using Vantor::SkeletalAnimationController;

namespace {
std::optional<std::string> NameOf(const SkeletalAnimationController::AnimationPtr& a) {
    if (!a) return std::nullopt;
    return a->name;
}
}  // namespace

void RegisterAnimationBindings(LuaEnv& env) {
    if (!HasTypeTable(env, "Engine.Skeletal.SkeletonAnimationComponent")) RegisterSkeletalBindings(env);

    Class<AnimationTransition>(env, "Vantor.AnimationTransition")
        .Constructor([](std::optional<std::string> from, std::optional<std::string> to, std::optional<std::string> clip) {
            return AnimationTransition{from.value_or(""), to.value_or(""), clip.value_or("")};
        })
        .Field("from", &AnimationTransition::from)
        .Field("to", &AnimationTransition::to)
        .Field("transition", &AnimationTransition::transition);

    using C = SkeletalAnimationController;
    Class<C>(env, "Vantor.SkeletalAnimationController")
        .Base<Engine::Behaviour>()
        .Getter("skeletonComponent", [](const C& c) { return c.skeletonComponent.lock(); })
        .Getter("animationDict",
                [](const C& c) {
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
                    if (!a) throw std::invalid_argument("PlayNewAnimation: no animation named '" + std::string(name) + "'");
                    c.PlayNewAnimation(a, layer.value_or(0));
                })
        .Method("PlayOnce", [](C& c, std::string_view name, std::optional<int> layer) { c.PlayOnce(name, layer.value_or(0)); });
    RegisterComponentType<C>(env);
}
