#include "platform/packages/skeletal/SkeletalBindings.h"

#include <stdexcept>
#include <vector>

#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneBindings.h"
#include "platform/lua/EngineSceneLua.h"
#include "platform/packages/skeletal/SkeletonAnimationComponent.h"

namespace Engine::Lua {

using Engine::Skeletal::SkeletonAnimationComponent;
using Engine::Skeletal::SkeletonData;

namespace {
Engine::Skeletal::Bone& BoneNamed(SkeletonAnimationComponent& c, std::string_view name) {
    auto* b = c.skeleton().FindBone(name);
    if (!b) throw std::invalid_argument("the skeleton has no bone '" + std::string(name) + "'");
    return *b;
}
}  // namespace

void RegisterSkeletalBindings(LuaEnv& env) {
    if (!HasTypeTable(env, "Engine.Behaviour")) RegisterEngineSceneBindings(env);
    using C = SkeletonAnimationComponent;
    Class<C>(env, "Engine.Skeletal.SkeletonAnimationComponent")
        .Base<Behaviour>()
        .Method("LoadSkeletonData", [](C& c, std::string_view json) { c.SetSkeletonData(SkeletonData::FromJson(json)); })
        .Getter("valid", [](const C& c) { return c.valid(); })
        .Getter("skeletonName", [](const C& c) { return c.valid() ? c.skeleton().data().name : std::string(); })
        .Property("timeScale", [](const C& c) { return c.timeScale; }, [](C* c, float v) { c->timeScale = v; })
        .Property("scaleX", [](const C& c) { return c.skeleton().scaleX; }, [](C* c, float v) { c->skeleton().scaleX = v; })
        .Getter("meshBuilds", [](const C& c) { return c.meshBuilds(); })
        .Getter("worldUpdates", [](const C& c) { return c.skeleton().worldUpdates(); })
        .Method("GetBoneWorldPosition",
                [](C& c, std::string_view bone) {
                    auto& b = BoneNamed(c, bone);
                    return Vector2(b.worldX, b.worldY);
                })
        .Method("GetCurrentAnimationName",
                [](const C& c, int track) -> std::optional<std::string> {
                    auto* e = c.state().GetCurrent(track);
                    if (!e) return std::nullopt;
                    return e->animation->name;
                })
        .Method("GetQueuedAnimationNames",
                [](const C& c, int track) {
                    std::vector<std::string> names;
                    for (const auto& e : c.state().GetQueue(track)) names.push_back(e.animation->name);
                    return names;
                })
        .Method("UpdateBy", [](C& c, float delta) { c.Update(delta); })
        .Event("UpdateLocal", &C::UpdateLocal)
        .Event("UpdateWorld", &C::UpdateWorld)
        .Event("UpdateComplete", &C::UpdateComplete)
        .Event("OnRebuild", &C::OnRebuild);
    RegisterComponentType<C>(env);
}

}  // namespace Engine::Lua
