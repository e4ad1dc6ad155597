/*
 * Registers the script-facing behaviour components with Lua. Lifecycle and update callbacks appear
 * as events that scripts can subscribe to, while the interpolation classes mostly expose their
 * internal state for reading. Each class is registered twice, first with its members and then as a
 * component type.
 */
#include "core/behaviour/BehaviourBindings.h"

#include <vector>

#include "core/behaviour/Interpolation.h"
#include "core/behaviour/LuaBehaviour.h"
#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneBindings.h"
#include "platform/lua/EngineSceneLua.h"

using namespace Engine::Lua;

void RegisterBehaviourBindings(LuaEnv& env) {
    // Comes first because the classes below name Engine::Behaviour as their base.
    Require(env, &RegisterEngineSceneBindings);

    Class<LuaBehaviour>(env, "LuaBehaviour").Base<Engine::Behaviour>()
        .Event("OnStartEvent", &LuaBehaviour::OnStartEvent)
        .Event("OnEnableEvent", &LuaBehaviour::OnEnableEvent)
        .Event("OnDisableEvent", &LuaBehaviour::OnDisableEvent)
        .Event("OnDestroyEvent", &LuaBehaviour::OnDestroyEvent);
    // Update events sit on separate components, so a script that wants them needs this one besides
    // LuaBehaviour.
    Class<LuaBehaviourUpdater>(env, "LuaBehaviourUpdater").Base<Engine::Behaviour>().Event("OnUpdateEvent", &LuaBehaviourUpdater::OnUpdateEvent);
    Class<LuaBehaviourFixedUpdater>(env, "LuaBehaviourFixedUpdater").Base<Engine::Behaviour>()
        .Event("OnFixedUpdateEvent", &LuaBehaviourFixedUpdater::OnFixedUpdateEvent);
    Class<LuaBehaviourLateUpdater>(env, "LuaBehaviourLateUpdater").Base<Engine::Behaviour>()
        .Event("OnLateUpdateEvent", &LuaBehaviourLateUpdater::OnLateUpdateEvent);
    // Adds no members of its own; scripts see what the base offers.
    Class<RoutineRunner>(env, "RoutineRunner").Base<Engine::Behaviour>();
    Class<UnscaleTimeCom>(env, "UnscaleTimeCom").Base<Engine::Behaviour>();

    Class<InterpolationController>(env, "InterpolationController").Base<Engine::Behaviour>()
        .StaticGetter("InterpolationFactor", []() { return InterpolationController::InterpolationFactor(); })
        .Getter("m_lastFixedUpdateTimes",
                [](const InterpolationController& c) {
                    // A copy, so changing the returned list does not affect the controller.
                    return std::vector<float>(c.m_lastFixedUpdateTimes.begin(), c.m_lastFixedUpdateTimes.end());
                })
        .Getter("m_newTimeIndex", [](const InterpolationController& c) { return c.m_newTimeIndex; });
    Class<InterpolatedTransform>(env, "InterpolatedTransform").Base<Engine::Behaviour>()
        .Getter("m_newTransformIndex", [](const InterpolatedTransform& t) { return t.m_newTransformIndex; });
    // The updater holds its transform weakly; the getter yields null once that transform is gone.
    Class<InterpolatedTransformUpdater>(env, "InterpolatedTransformUpdater").Base<Engine::Behaviour>()
        .Getter("m_interpolatedTransform",
                [](const InterpolatedTransformUpdater& u) { return u.m_interpolatedTransform.lock(); });

    // This list has to match the classes above: a new behaviour needs an entry in both.
    RegisterComponentType<LuaBehaviour>(env);
    RegisterComponentType<LuaBehaviourUpdater>(env);
    RegisterComponentType<LuaBehaviourFixedUpdater>(env);
    RegisterComponentType<LuaBehaviourLateUpdater>(env);
    RegisterComponentType<RoutineRunner>(env);
    RegisterComponentType<UnscaleTimeCom>(env);
    RegisterComponentType<InterpolationController>(env);
    RegisterComponentType<InterpolatedTransform>(env);
    RegisterComponentType<InterpolatedTransformUpdater>(env);
}
