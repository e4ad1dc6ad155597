// The script-driven components in a real Lua state: the order of their events over the life
// cycle, the emptying on destroy, removal during a raise, and the fixed-step interpolation.
#include <gtest/gtest.h>

#include <cmath>

#include "core/behaviour/BehaviourBindings.h"
#include "core/behaviour/Interpolation.h"
#include "core/behaviour/LuaBehaviour.h"
#include "core/scene/SceneFixture.h"
#include "platform/engine/Loop.h"
#include "platform/engine/Shader.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

using namespace Engine;

namespace {

class BehaviourScripts : public SceneScripts {
protected:
    void SetUp() override {
        SceneScripts::SetUp();
        RegisterBehaviourBindings(env);
        Run("log = {} function note(s) return function() log[#log + 1] = s end end");
    }
    // The value of a Lua expression as T.
    template <class T>
    T Eval(const std::string& expr) {
        auto results = env.DoString("return " + expr);
        Engine::Lua::StateLock lock(env.core().get());
        results.at(0).Push(env.L());
        T value = Engine::Lua::Stack<T>::Get(env.L(), -1);
        lua_pop(env.L(), 1);
        return value;
    }
    std::string Log() { return Eval<std::string>("table.concat(log, ' ')"); }
};

TEST_F(BehaviourScripts, LifeCycleEventsInOrderAndEmptiedOnDestroy) {
    Run(R"(
        go = Engine.SceneObject("actor")
        b = go:AddComponent(LuaBehaviour)
        for _, e in ipairs({"Start", "Enable", "Disable", "Destroy"}) do
            b["On" .. e .. "Event"]:Add(note(e))
        end
        b.OnStartEvent:Add(note("Start2"))
        u = go:AddComponent(LuaBehaviourUpdater)
        u.OnUpdateEvent:Add(note("U"))
        f = go:AddComponent(LuaBehaviourFixedUpdater)
        f.OnFixedUpdateEvent:Add(note("F"))
        l = go:AddComponent(LuaBehaviourLateUpdater)
        l.OnLateUpdateEvent:Add(note("L"))
    )");
    Frames(1);
    // The first enable ran when the component was added, before the script subscribed.
    EXPECT_EQ(Log(), "Start Start2 F U L");
    Run("log = {} b.enabled = false b.enabled = true");
    EXPECT_EQ(Log(), "Disable Enable");
    auto b = Eval<std::shared_ptr<LuaBehaviour>>("b");
    auto u = Eval<std::shared_ptr<LuaBehaviourUpdater>>("u");
    Run("log = {} Engine.Object.DestroyNow(go)");
    EXPECT_EQ(Log(), "Disable Destroy");
    EXPECT_EQ(b->OnStartEvent.Count() + b->OnEnableEvent.Count() + b->OnDisableEvent.Count() +
                  b->OnDestroyEvent.Count(),
              0u);
    EXPECT_EQ(u->OnUpdateEvent.Count(), 0u);
    Run("log = {}");
    Frames(2);
    EXPECT_EQ(Log(), "");
}

TEST_F(BehaviourScripts, UpdaterDestroyedWithSubscribersRaisesNothingMore) {
    Run(R"(
        go = Engine.SceneObject("a")
        u = go:AddComponent(LuaBehaviourUpdater)
        u.OnUpdateEvent:Add(note("U"))
        late = go:AddComponent(LuaBehaviourLateUpdater)
        late.OnLateUpdateEvent:Add(function() Engine.Object.Destroy(u) end)
    )");
    Frames(3);
    EXPECT_EQ(Log(), "U");
}

TEST_F(BehaviourScripts, HandlerRemovingItselfRunsInThisRaiseNotTheNext) {
    Run(R"(
        u = Engine.SceneObject("a"):AddComponent(LuaBehaviourUpdater)
        local function once() log[#log + 1] = "once" assert(u.OnUpdateEvent:Remove(once)) end
        u.OnUpdateEvent:Add(once)
        u.OnUpdateEvent:Add(note("always"))
        assert(u.OnUpdateEvent:Remove(function() end) == false)
    )");
    Frames(2);
    EXPECT_EQ(Log(), "once always always");
}

TEST_F(BehaviourScripts, HandlerErrorReachesTheLoopAndTheRestAreSkipped) {
    Run(R"(
        u = Engine.SceneObject("a"):AddComponent(LuaBehaviourUpdater)
        u.OnUpdateEvent:Add(function() error("boom") end)
        u.OnUpdateEvent:Add(note("after"))
    )");
    Frames(1);
    EXPECT_EQ(Log(), "");
    EXPECT_TRUE(log.Contains(LogKind::Exception, "boom"));
}

TEST_F(BehaviourScripts, SmallComponentsAndComponentForms) {
    Run(R"(
        go = Engine.SceneObject("a")
        runner = go:AddComponent(RoutineRunner)
        clock = go:AddComponent(UnscaleTimeCom)
        assert(rawequal(go:FindComponent(Engine.Behaviour), runner))
        assert(rawequal(runner:Layer(3), runner) and go.layer == 3)
    )");
    Frames(3, 0.25f);
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_UnscaledTime"), Time::realTime());
    EXPECT_GT(Shader::GetGlobalFloat("_UnscaledTime"), 0.0f);
    auto go = Eval<std::shared_ptr<SceneObject>>("go");
    Run("clock:DestroyGameObj()");
    Frames(1);
    EXPECT_FALSE(go->IsAlive());
}

TEST(InterpolationFactor, Table) {
    struct Case {
        float newer, older, now, factor;
    } cases[] = {
        {0.04f, 0.04f, 0.05f, 1},     // two steps at the same time
        {0, 0, 0.01f, 1},             // before any step
        {0.04f, 0.02f, 0.05f, 0.5f},  // half way to the next step
        {0.04f, 0.02f, 0.04f, 0},     // on the step
        {0.04f, 0.02f, 0.07f, 1.5f},  // past the next step: not clamped here
    };
    for (const auto& c : cases)
        EXPECT_NEAR(InterpolationController::Factor(c.newer, c.older, c.now), c.factor, 1e-5f)
            << c.newer << " " << c.older << " " << c.now;
}

// Moves its object one unit along x in every fixed step.
class Mover : public Behaviour {
public:
    void FixedUpdate() override {
        auto t = transform();
        t->SetLocalPosition(t->localPosition() + Vector3(1, 0, 0));
    }
};

TEST_F(BehaviourScripts, InterpolatedObjectShowsThePoseBetweenItsLastTwoSteps) {
    auto controller = SceneObject::New("controller")->AddComponent<InterpolationController>();
    auto go = SceneObject::New("moving");
    go->AddComponent<Mover>();  // the mover sits between the restore and the record
    auto it = go->AddComponent<InterpolatedTransform>();
    auto updater = go->AddComponent<InterpolatedTransformUpdater>();
    ASSERT_EQ(updater->m_interpolatedTransform.lock(), it);

    Loop::RunFrame(0.05f);  // steps at 0.02 and 0.04, the frame at 0.05
    EXPECT_NEAR(controller->m_lastFixedUpdateTimes[controller->m_newTimeIndex], 0.04f, 1e-5f);
    EXPECT_NEAR(controller->m_lastFixedUpdateTimes[1 - controller->m_newTimeIndex], 0.02f, 1e-5f);
    EXPECT_NEAR(InterpolationController::InterpolationFactor(), 0.5f, 1e-4f);
    // Poses after the steps: x = 1 and x = 2; shown half way.
    EXPECT_NEAR(go->transform()->localPosition().x, 1.5f, 1e-4f);

    // 0.04 accumulated: steps at 0.06 and 0.08, each from the true pose (2, then 3), and
    // the frame at 0.08 shows the older of the two.
    Loop::RunFrame(0.03f);
    EXPECT_NEAR(InterpolationController::InterpolationFactor(), 0.0f, 1e-4f);
    EXPECT_NEAR(go->transform()->localPosition().x, 3.0f, 1e-4f);
    Loop::RunFrame(0.01f);  // no step: the frame at 0.09 is half way from 3 to 4
    EXPECT_NEAR(go->transform()->localPosition().x, 3.5f, 1e-4f);

    // Rotation and scale follow the same factor.
    EXPECT_EQ(it->m_lastTransforms[0].scale, Vector3(1, 1, 1));
    EXPECT_EQ(Quaternion::Slerp(Quaternion::identity(), Quaternion::Euler(0, 0, 90), 0.5f),
              Quaternion::Euler(0, 0, 45));
    EXPECT_EQ(Quaternion::Slerp(Quaternion::identity(), Quaternion::Euler(0, 0, 90), 3), Quaternion::Euler(0, 0, 90));
}

TEST_F(BehaviourScripts, InterpolationReachableFromScripts) {
    Run(R"(
        c = Engine.SceneObject("c"):AddComponent(InterpolationController)
        go = Engine.SceneObject("o")
        it = go:AddComponent(InterpolatedTransform)
        up = go:AddComponent(InterpolatedTransformUpdater)
        assert(rawequal(up.m_interpolatedTransform, it))
    )");
    Loop::RunFrame(0.05f);
    Run(R"(
        assert(math.abs(InterpolationController.InterpolationFactor - 0.5) < 1e-4)
        local times = c.m_lastFixedUpdateTimes
        assert(#times == 2 and math.abs(times[c.m_newTimeIndex + 1] - 0.04) < 1e-5)
        assert(it.m_newTransformIndex == 0)
    )");
}

}  // namespace
