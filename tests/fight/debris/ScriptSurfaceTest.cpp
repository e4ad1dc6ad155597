// The script surface of the engine's 2D physics, the body component, the queries, the aim line
// and the debris, through the main state's bindings.
#include <gtest/gtest.h>

#include "core/composition/Main.h"
#include "fight/quendal/Physics2DWorldManager.h"
#include "platform/engine/Layers.h"
#include "platform/engine/PlatformLog.h"
#include "support/LuaScripts.h"

namespace {

// Each test runs a Lua block that returns one formatted string, so a single comparison covers
// several bound calls.
class ScriptSurfaceTest : public LuaTest::Scripts<> {
protected:
    void SetUp() override {
        // The bindings have to be registered before a script can name Engine, Vantor or Quendal
        // types.
        Engine::Lua::Require(env, &RegisterMainBindings);
        Engine::Layers::SetLayerName(8, "Land");
        Engine::Layers::SetLayerName(10, "LaserBlock");
    }
    void TearDown() override {
        // The static instance may hold a manager that a script created, so it is let go while the
        // Lua state is locked.
        Engine::Lua::StateLock lock(env.core().get());
        Quendal::Physics2DWorldManager::instance.store(nullptr);
    }
    Engine::LogCapture log;
};

// The box keeps its default size of 1, so the line from the origin enters it at 3 - 0.5 = 2.50.
// The 5 passed to LineCast is above the single hit expected. A ray with a zero direction finds
// nothing and arrives as nil, not as an error.
TEST_F(ScriptSurfaceTest, TheEnginesPhysicsAndItsQueries) {
    EXPECT_EQ(EvalBlock(R"(
        local go = Engine.SceneObject("crate")
        go.transform.position = Engine.Vector3(3, 0, 0)
        local box = go:AddComponent(Engine.BoxCollider)
        box.collisionMask = -1
        local body = go:AddComponent(Engine.Body2D)
        body.bodyType = Engine.Body2DKind.Kinematic
        body.velocity = Engine.Vector2(1, 0)
        local hits = Engine.PhysicsWorld2D.LineCast(Engine.Vector2(0, 0), Engine.Vector2(10, 0), -1, 5)
        local ray = Engine.PhysicsWorld2D.CastRay(Engine.Vector2(0, 0), Engine.Vector2(1, 0), 10)
        local none = Engine.PhysicsWorld2D.CastRay(Engine.Vector2(0, 0), Engine.Vector2(0, 0), 10)
        local near = Engine.PhysicsWorld2D.CircleOverlaps(Engine.Vector2(3, 0), 0.1)
        return string.format("%d %.2f %s %s %d %s", #hits, hits[1].point.x, ray.collider.name, tostring(none),
            #near, tostring(body:IsAsleep())))"),
              "1 2.50 crate nil 1 false");
    // A negative mass has to raise. Had the assignment gone through, pcall would give no second
    // value and the result would be "nil".
    EXPECT_NE(EvalBlock("local ok, e = pcall(function() Engine.SceneObject('x'):AddComponent(Engine.Body2D).mass = -1 end) "
                        "return e"),
              "nil");
}

TEST_F(ScriptSurfaceTest, TheAimLineLaserAndQueriesAnswerWithTheirOutParameters) {
    EXPECT_EQ(EvalBlock(R"(
        local go = Engine.SceneObject("aim")
        go:AddComponent(Engine.LineRenderer)
        local aim = go:AddComponent(Vantor.AimLineRenderer)
        local n, high, finish = aim:UpdateLine(Engine.Vector3(0, 0, 0), Engine.Vector3(5, 0, 0), 0,
            Engine.Vector3(0, -100, 0), Engine.Vector3(0, 0, 0))
        local ok = pcall(function() aim:UpdateCollider(nil, 0, 1) end)
        local up, down = aim:CauqulateUpDownPos(Engine.Vector2(0, 0), Engine.Vector2(0, 0), Engine.Vector2(1, 1),
            Engine.Vector2(3, 1), 0.5)

        local blocker = Engine.SceneObject("blocker")
        blocker.layer = Engine.Layers.LayerIndex("LaserBlock")
        blocker.transform.position = Engine.Vector3(5, 0, 0)
        blocker:AddComponent(Engine.BoxCollider)
        local laser = blocker:AddComponent(Vantor.LaserBlock)
        local hit, at = laser:RayCast(Engine.Vector3(0, 0, 0), Engine.Vector3(1, 0, 0), 10, Engine.Vector3(0, 0, 0))

        local m = Quendal.Physics2DWorldManager()
        m:Init()
        Quendal.Physics2DWorldManager.instance = m
        local target = m:FindNearAttackTarget(Quendal.QnVector2(0, 0), Quendal.FP(100))
        local nothing = m:Raycast(Quendal.QnVector2(0, 0), Quendal.QnVector2(0, 0), Quendal.FP(5), false)
        return string.format("%d %.1f %s %.1f %s %.2f %d %s", n, finish.x, tostring(ok), up.y, tostring(hit), at.x,
            target.id, tostring(nothing)))"),
              "100 10.0 false 1.5 true 4.50 -1 nil");
}

// AddComponent takes the bound type itself, not its name, and all seven types go on one object.
// The text 20.0 shows that linearRange.x reaches Lua as a float, and 10 that the constant is an
// integer.
TEST_F(ScriptSurfaceTest, ComponentsAreAddedByTheirTypes) {
    EXPECT_EQ(EvalBlock(R"(
        local go = Engine.SceneObject("pieces")
        local names = {}
        for _, t in ipairs({Quendal.FSBodyComponent, SyncBodyInfo, Vantor.MyLineRenderer, TrailBulletRenderer,
                            Vantor.ExplosionForceModify, Vantor.ExplosionSpeedSetting, ExplosionForce}) do
            names[#names + 1] = tostring(go:AddComponent(t) ~= nil)
        end
        local piece = go:FindComponent(Vantor.ExplosionSpeedSetting)
        return table.concat(names, " ") .. " " .. piece.linearRange.x .. " " .. Quendal.FSBodyComponent.DELTA_TIME_FACTOR)"),
              "true true true true true true true 20.0 10");
}

}  // namespace
