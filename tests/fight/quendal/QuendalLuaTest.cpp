// The physics package driven from a real Lua state, as a fight script drives it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fight/quendal/ChainShape.h"
#include "fight/quendal/CircleShape.h"
#include "fight/quendal/Physics2DWorldManager.h"
#include "fight/quendal/PolygonShape.h"
#include "fight/quendal/QnRandom.h"
#include "fight/quendal/QuendalBindings.h"
#include "platform/lua/Binder.h"
#include "support/LuaScripts.h"

using namespace Engine::Lua;

namespace {

// Runs the registered physics package inside a real Lua state and checks it from outside. Chunks
// leave their results in Lua globals, since a chunk's locals end with it, and Eval and Number read
// them back as text or as a double. Most tests start from kScene, which provides the manager m,
// its world, the named bodies and an event log. Each test has its own Lua state, but the random
// generator's instance is C++ state, so TearDown clears it.
class QuendalLua : public ::testing::Test {
protected:
    void SetUp() override {
        env = std::make_unique<LuaEnv>();
        Engine::Lua::Require(*env, &RegisterQuendalBindings);
    }
    void TearDown() override {
        // One operator row calls QnRandom.Init, while the bad-input test expects no instance;
        // clearing it keeps the tests independent of their order.
        Quendal::QnRandom::instance.store(nullptr);
    }

    // The first result of the chunk through tostring.
    std::string Eval(const std::string& code) { return LuaTest::Eval(*env, code); }
    // Takes a single expression whose value prints as a number. An FP has to go through AsFloat
    // first, because its own text is the raw value: FP(1) prints 4294967296. Text such as nil or
    // true makes stod throw, which fails the test.
    double Number(const std::string& expr) { return std::stod(Eval("return " + expr)); }

    std::unique_ptr<LuaEnv> env;
};

// Builds a world with terrain, a falling box, a sensor gate and three bodies for the game
// fields; subscribes a handler that keeps every event.
constexpr const char* kScene = R"(
local Q = Quendal
local V = Q.QnVector2
m = Q.Physics2DWorldManager()
Q.Physics2DWorldManager.instance = m
m.Gravity = V(2, -10)
m.LockedTimeStep = Q.FP(0.04)
m:Init()
world = m:GetWorld()

local function body(kind, x, y, shape, id, sensor)
  local def = Q.BodyDef()
  def.BodyType = kind
  def.Position = V(x, y)
  local b = world:CreateBody(def)
  local fd = Q.FixtureDef()
  fd.Shape = shape
  fd.Density = 1
  fd.IsSensor = sensor or false
  b:CreateFixture(fd)
  if id then m:AddBody(b, id) end
  return b
end
function box(hx, hy) local s = Q.PolygonShape() s:SetAsBox(hx, hy) return s end

ground = body(Q.BodyType.Static, 0, 0, box(20, 0.5), 1)
ramp = body(Q.BodyType.Static, 30, 0, Q.PolygonShape({V(-5, 0), V(5, 0), V(5, 3)}))
gate = body(Q.BodyType.Static, 0, 3, Q.CircleShape(0.5), 5, true)
faller = body(Q.BodyType.Dynamic, 0, 5, box(0.5, 0.5), 2)
wind = body(Q.BodyType.Dynamic, 100, 100, box(0.5, 0.5), 3)
wind.WindScale = 0.5
still = body(Q.BodyType.Dynamic, 200, 100, box(0.5, 0.5), 4)
still.IgnoreGravity = true
hover = body(Q.BodyType.Dynamic, 300, 100, box(0.5, 0.5), 6)
hover.IsHover = true
hover.LinearVelocity = V(3, 0)
m:AddCollisionStay(2)

events = {}
function onHit(name, a, b, rec)
  local p = rec:GetContactPoint(0)
  events[#events + 1] = {name = name, a = a, b = b, py = p.y:AsFloat()}
end
m.OnCollisionDetected:Add(onHit)

function count(name, a, b)
  local n = 0
  for _, e in ipairs(events) do
    if e.name == name and (a == nil or e.a == a) and (b == nil or e.b == b) then n = n + 1 end
  end
  return n
end
)";

}  // namespace

TEST_F(QuendalLua, FightScriptStepsWorldWithGameFieldsAndEvents) {
    env->DoString(kScene);
    // The velocity is taken after exactly one step, while it is still gravity times the time step.
    env->DoString("m:UpdateStep() windVel = wind.LinearVelocity");
    // Wind acts through WindScale on gravity x: (0.5 * 2, -10) * 0.04 after one step.
    EXPECT_NEAR(Number("windVel.x:AsFloat()"), 0.04, 1e-5);
    // WindScale touches the x part alone: y gets the full -10 * 0.04.
    EXPECT_NEAR(Number("windVel.y:AsFloat()"), -0.4, 1e-5);

    // The force is applied anew before each step, because the solver uses up a force in one step.
    // With the step above this makes 75, or 3 seconds of simulated time.
    env->DoString("for i = 1, 74 do hover:ApplyForceToCenter(Quendal.QnVector2(50, 0)) m:UpdateStep() end");
    EXPECT_EQ(Eval("return m.StepCount"), "75");

    // The box fell through the gate and rests on the ground.
    EXPECT_NEAR(Number("faller.Position.x:AsFloat()"), 0.0, 1e-3);
    // The ground's top is at 0.5 and the box's half height is 0.5, so its centre rests at 1.
    EXPECT_NEAR(Number("faller:GetPosition().y:AsFloat()"), 1.0, 0.02);
    // The 4 units of fall take about 0.9 seconds, which leaves some 2 seconds of rest, more than
    // the solver needs before it puts a body to sleep.
    EXPECT_EQ(Eval("return faller.IsAwake"), "false");
    // IgnoreGravity: no acceleration at all; IsHover: velocity kept despite the force.
    EXPECT_EQ(Eval("return tostring(still.LinearVelocity)"), "(0.0, 0.0)");
    EXPECT_NEAR(Number("hover.LinearVelocity.x:AsFloat()"), 3.0, 1e-5);
    // Three units a second for 3 seconds: 309, as if no force had been applied.
    EXPECT_NEAR(Number("hover.Position.x:AsFloat()"), 300.0 + 3.0 * 0.04 * 75, 1e-3);

    // Solid pair: one enter per fixture and name; stays because id 2 asked for them.
    EXPECT_EQ(Eval("return count('OnSyncedCollisionEnter', 1, 2)"), "1");
    // A solid pair is reported from both sides, so a handler sees each body once as the first id.
    EXPECT_EQ(Eval("return count('OnSyncedCollisionEnter', 2, 1)"), "1");
    // How many stays there are depends on how the box settles, so just a lower bound is checked.
    EXPECT_GT(Number("count('OnSyncedCollisionStay', 2, 1)"), 10);
    // Stays come in pairs as well, although only one of the two bodies asked for them.
    EXPECT_EQ(Eval("return count('OnSyncedCollisionStay', 1, 2) == count('OnSyncedCollisionStay', 2, 1)"), "true");
    // The enter point lies on the ground's top face.
    EXPECT_NEAR(Number("(function() for _, e in ipairs(events) do if e.name == 'OnSyncedCollisionEnter' then "
                       "return e.py end end end)()"),
                0.5, 0.05);
    // Sensor gate: one enter and one exit, the sensor's id first; its point is (0, 0).
    EXPECT_EQ(Eval("return count('OnSyncedTriggerEnter', 5, 2)"), "1");
    EXPECT_EQ(Eval("return count('OnSyncedTriggerExit', 5, 2)"), "1");
    // Counted over all ids the total is still one: unlike a solid pair, a trigger is not reported
    // a second time with the ids swapped.
    EXPECT_EQ(Eval("return count('OnSyncedTriggerEnter')"), "1");
    // Only registered bodies report; the unregistered ramp reads id 0.
    EXPECT_EQ(Eval("return m:GetEntityId(ramp)"), "0");
    // The body comes back as the very same Lua object, so scripts can compare bodies by identity.
    EXPECT_EQ(Eval("return rawequal(m:GetBody(2), faller)"), "true");

    // Removal by the same function value.
    EXPECT_EQ(Eval("return m.OnCollisionDetected:Remove(onHit)"), "true");
    // The first call took the handler out, so the second finds nothing to remove.
    EXPECT_EQ(Eval("return m.OnCollisionDetected:Remove(onHit)"), "false");
    // The upward speed of 8 lifts the box off the ground and into the gate again, so there are
    // contacts to report; the log must not grow, since its handler is gone.
    env->DoString("n0 = #events faller.LinearVelocity = Quendal.QnVector2(0, 8) for i = 1, 20 do m:UpdateStep() end");
    EXPECT_EQ(Eval("return #events == n0"), "true");
}

TEST_F(QuendalLua, RemovalScaleAndQueriesFromScript) {
    env->DoString(kScene);
    // A landing is reported as (1, 2) and as (2, 1). Testing for a == 2 picks one of the two, so
    // the box is removed once, and bodyA is then the box itself.
    env->DoString(R"(
        removed = {}
        m:OnRemoveBody(function(b) removed[#removed + 1] = b end)
        m.OnCollisionDetected:Add(function(name, a, b, rec)
          if name == 'OnSyncedCollisionEnter' and a == 2 then m:RemoveBody(rec.bodyA) end
        end)
        for i = 1, 40 do m:UpdateStep() end
    )");
    // Removed right after the step that reported it; the handle stays valid and disposed.
    EXPECT_EQ(Eval("return #removed"), "1");
    EXPECT_EQ(Eval("return rawequal(removed[1], faller) and faller.IsDisposed"), "true");
    // The way from body to id is closed after a removal.
    EXPECT_EQ(Eval("return m:GetEntityId(faller)"), "0");
    // The id still leads to the removed body, so a script that uses GetBody has to look at
    // IsDisposed.
    EXPECT_EQ(Eval("return m:GetBody(2).IsDisposed"), "true");
    EXPECT_EQ(Eval("return m:HasBody(faller)"), "false");

    // A mirrored scale keeps the polygon counter-clockwise and the mass positive.
    env->DoString("mass0 = wind.Mass wind.Scale = Quendal.QnVector2(-1, 1) wind:ResetMassData()");
    EXPECT_EQ(Eval("return wind.FixtureList[1].Shape:Validate()"), "true");
    EXPECT_NEAR(Number("wind.Mass:AsFloat()"), Number("mass0:AsFloat()"), 1e-4);

    // Fixture queries with out results as extra values.
    env->DoString(R"(
        local Q = Quendal
        local f = ground.FixtureList[1]
        box0 = f:GetAABB()
        local input = Q.RayCastInput()
        input.P1 = Q.QnVector2(0, 5)
        input.P2 = Q.QnVector2(0, -5)
        hit, out = f:RayCast(input)
    )");
    // This is the tight box: the top face at 0.5 plus at most the polygon's skin. The tolerance of
    // 0.02 would not admit the extra 0.1 of the broad phase.
    EXPECT_NEAR(Number("box0.UpperBound.y:AsFloat()"), 0.5, 0.02);
    EXPECT_EQ(Eval("return hit"), "true");
    // The ray runs 10 units down from y = 5 and meets the face at 0.5 after 4.5 of them.
    EXPECT_NEAR(Number("out.Fraction:AsFloat()"), 0.45, 1e-4);
    EXPECT_EQ(Eval("return tostring(out.Normal)"), "(0.0, 1.0)");

    // A constraint in the world's list holds its child at the offset.
    env->DoString(R"(
        local c = Quendal.Physics2D.ConstraintHierarchy2D(still, wind, Quendal.QnVector2(0, 2))
        local list = world.bodyConstraints
        list[#list + 1] = c
        world.bodyConstraints = list
        m:UpdateStep()
    )");
    // Both bodies started at y = 100, so the difference of 2 comes from the constraint alone.
    EXPECT_NEAR(Number("wind.Position.y:AsFloat() - still.Position.y:AsFloat()"), 2.0, 1e-4);

    // CheckCollisionEnabled is a script function field read by IsCollisionEnabled.
    env->DoString("m.CheckCollisionEnabled = function(a, b) return a + b ~= 7 end");
    // The script function is given entity ids, not bodies: wind is 3 and still is 4, which makes 7
    // and is refused.
    EXPECT_EQ(Eval("return m:IsCollisionEnabled(wind, still)"), "false");
    // Here the ids are 1 and 3, so the sum is 4 and the pair is allowed.
    EXPECT_EQ(Eval("return m:IsCollisionEnabled(ground, wind)"), "true");
}

TEST_F(QuendalLua, BadInputRaisesScriptErrorsAndStateLives) {
    env->DoString(kScene);
    // Each row pairs a chunk with a part of the message it must raise. The rows share one state
    // and one scene, so a failed chunk must leave both fit for the next row and for the steps
    // below.
    LuaTest::ExpectErrors(*env, {
        {"Quendal.PolygonShape({Quendal.QnVector2(0, 0), Quendal.QnVector2(1, 0)})",
         "a polygon needs at least 3 vertices"},
        {"local d = Quendal.BodyDef() d.Position = Quendal.QnVector2(0 / 0, 0) world:CreateBody(d)",
         "position must be finite numbers"},
        {"faller.LinearVelocity = Quendal.QnVector2(1 / 0, 0)", "finite"},
        {"local c = Quendal.ChainShape() c:CreateChain({Quendal.QnVector2(0, 0), Quendal.QnVector2(0.001, 0)})",
         "chain vertices must be more than 0.005 apart"},
        {"wind.Scale = Quendal.QnVector2(0, 1)", "a scale component must not be 0"},
        {"m:AddBody('x', 1)", "bad argument #2 to 'Quendal.Physics2DWorldManager.AddBody'"},
        {"faller:CreateFixture(nil)", "CreateFixture: the fixture definition is nil"},
        {"local r = Quendal.QnRandom(1) r.mti = 5000", "QnRandom.mti must be from 0 to 625"},
        {"Quendal.QnRandom.Range(1, 6)", "QnRandom.instance is not set"},
        {"local v = Quendal.QnVector2(1, 2) local f = v.Normalize f(nil)", "(Quendal.QnVector2 expected, got nil"},
        {"Quendal.QnMatrix4x4():Get(4, 0)", "QnMatrix4x4 index out of range"},
    });
    // Creating a body inside a handler is refused there and the step still completes.
    env->DoString(R"(
        inner = nil
        m.OnCollisionDetected:Add(function(name)
          if inner == nil then inner = select(2, pcall(world.CreateBody, world, Quendal.BodyDef())) end
        end)
        for i = 1, 40 do m:UpdateStep() end
    )");
    // The handler stores the second result of pcall, which is the error message here. The world
    // refuses new bodies while it is stepping because the solver is still walking its lists.
    EXPECT_NE(Eval("return inner").find("the world is stepping"), std::string::npos);
    EXPECT_EQ(Eval("return world.IsLocked"), "false");
    // The step in which the creation was refused is counted like the others.
    EXPECT_EQ(Eval("return m.StepCount"), "40");
}

TEST_F(QuendalLua, NoScriptSequenceReachesAFreedWorldManagerOrPool) {
    env->DoString(kScene);
    // Every member of a body removed from a world that is gone afterwards.
    env->DoString(R"(
        local Q, V = Quendal, Quendal.QnVector2
        local gone = faller
        local other = wind
        m:RemoveBody(gone)
        m:Init()  -- the old world goes
        collectgarbage() collectgarbage()
        calls = {
          function() gone.Scale = V(2, 2) end, function() gone:FlipX(false) end,
          function() gone:SetPosAngleScale(V(1, 1), Q.FP(0), V(1, 1)) end, function() gone:SynchronizeFixture() end,
          function() gone.BodyType = Q.BodyType.Static end, function() gone.IsActive = false end,
          function() gone.IsFixedRotation = true end, function() gone:ResetMassData() end,
          function() gone:SetMassData(Q.MassData()) end, function() gone.Mass = Q.FP(2) end,
          function() gone:CreateFixture(Q.CircleShape(Q.FP(1)), Q.FP(1)) end,
          function() gone:DestroyFixture(gone.FixtureList[1]) end, function() gone:Dispose() end,
          function() gone:IgnoreCollisionWith(other) end, function() return gone.World end,
          function() gone.Angle = Q.FP(10) end, function() gone.Position = V(3, 3) end,
          function() gone:ApplyForceToCenter(V(1, 1)) end, function() gone.Restitution = Q.FP(0.5) end,
          function() gone.CollisionCategories = 4 end, function() gone.FixtureList[1]:Dispose() end,
        }
        failed = 0
        for _, f in ipairs(calls) do if not pcall(f) then failed = failed + 1 end end
        goneWorld = gone.World
    )");
    // Each call above runs under pcall and may work or raise an error; getting this far shows that
    // none of them brought the process down. The world reads nil because a body does not keep its
    // world alive: once Init has replaced it and the collector has run, it is gone.
    EXPECT_EQ(Eval("return goneWorld"), "nil");
    EXPECT_EQ(Eval("return faller.IsDisposed"), "true");

    // A manager whose `world` field was replaced dies: its own world no longer calls it.
    env->DoString(R"(
        local Q, V = Quendal, Quendal.QnVector2
        local m1 = Q.Physics2DWorldManager()
        m1:Init()
        local w1 = m1:GetWorld()
        local function ball(x, id)
          local d = Q.BodyDef() d.BodyType = Q.BodyType.Dynamic d.Position = V(x, 0)
          local b = w1:CreateBody(d)
          b:CreateFixture(Q.CircleShape(Q.FP(1)), Q.FP(1))
          m1:AddBody(b, id)
          return b
        end
        local a, b = ball(0, 1), ball(0.5, 2)
        m1.OnCollisionDetected:Add(function() end)
        m1:UpdateStep()
        local m2 = Q.Physics2DWorldManager()
        m2:Init()
        m1.world = m2.world
        keepA, keepB = a, b
        m1 = nil
        collectgarbage() collectgarbage()
        keepA:Dispose()  -- the old world reports the ended contact and the removal
        keepB:Dispose()
    )");

    // Init from a handler during the step is refused; the step completes.
    env->DoString(R"(
        initError = nil
        m:Init()
        local Q, V = Quendal, Quendal.QnVector2
        local w = m:GetWorld()
        for i, x in ipairs({0, 0.5}) do
          local d = Q.BodyDef() d.BodyType = Q.BodyType.Dynamic d.Position = V(x, 0)
          local b = w:CreateBody(d)
          b:CreateFixture(Q.CircleShape(Q.FP(1)), Q.FP(1))
          m:AddBody(b, 10 + i)
        end
        m.OnCollisionDetected:Add(function()
          if initError == nil then initError = select(2, pcall(m.Init, m)) end
        end)
        m:UpdateStep()
        sameWorld = m:GetWorld() == w
    )");
    // The two balls have radius 1 and stand 0.5 apart, so the first step already reports a contact
    // and the handler runs while the world is locked. Replacing the world there would destroy it
    // under its own step.
    EXPECT_NE(Eval("return initError").find("Physics2DWorldManager.Init: the world is stepping"), std::string::npos);
    // The refused Init changed nothing: the manager still holds the world it was stepping.
    EXPECT_EQ(Eval("return sameWorld"), "true");
    EXPECT_EQ(Eval("return m.StepCount"), "1");

    // A hit pool kept across Init stays a working pool.
    env->DoString(R"(
        local pool = m.raycastHitPool
        m:Init()
        collectgarbage()
        local h = pool:Get()
        h.entityId = 7
        pool:Return(h)  -- reset by the pool
        keptPool = h.entityId
        freshPool = m.raycastHitPool ~= pool
    )");
    // Returning the hit reset its id from 7 to 0, so the old pool's reset function still works
    // after the manager has moved on.
    EXPECT_EQ(Eval("return keptPool"), "0");
    // Init gave the manager a new pool; the old one lives on because the script holds it.
    EXPECT_EQ(Eval("return freshPool"), "true");
}

TEST_F(QuendalLua, MassResetsTheSolverWouldRejectAreErrors) {
    // Each case would abort in the solver's mass computation; here it is an error and the world
    // steps on.
    env->DoString(kScene);
    // far() is a tiny circle more than 200 million units from the body's origin. The solver finds
    // the inertia about the centre of mass by subtracting two huge, nearly equal numbers, and in
    // float precision the circle's own small share is lost, so the result is not positive. The
    // functions are global because the later chunks call them.
    env->DoString(R"(
        local Q, V = Quendal, Quendal.QnVector2
        function far() return Q.CircleShape(Q.FP(0.0005), V(0, -214748.3648)) end
        function make(kind, fixed)
          local d = Q.BodyDef() d.BodyType = kind d.FixedRotation = fixed or false
          return world:CreateBody(d)
        end
    )");
    // Each path to a new mass computation is tried. A static body and one with fixed rotation need
    // no inertia, so they accept the far circle and fail when that changes. A unit circle beside
    // it keeps the total inertia positive until it is destroyed or its density becomes 0. Two rows
    // use a huge density or radius instead.
    struct Case {
        const char* code;
        const char* message;
    } cases[] = {
        {"make(Quendal.BodyType.Dynamic):CreateFixture(far(), Quendal.FP(1))", "CreateFixture: the body's mass"},
        {"local b = make(Quendal.BodyType.Static) b:CreateFixture(far(), Quendal.FP(1)) "
         "b.BodyType = Quendal.BodyType.Dynamic",
         "BodyType: the body's mass"},
        {"local b = make(Quendal.BodyType.Dynamic, true) b:CreateFixture(far(), Quendal.FP(1)) b.IsFixedRotation = false",
         "IsFixedRotation: the body's mass"},
        {"local b = make(Quendal.BodyType.Dynamic) local big = b:CreateFixture(Quendal.CircleShape(Quendal.FP(1)), "
         "Quendal.FP(1)) b:CreateFixture(far(), Quendal.FP(1)) b:DestroyFixture(big)",
         "DestroyFixture: the body's mass"},
        {"local b = make(Quendal.BodyType.Dynamic) b:CreateFixture(Quendal.CircleShape(Quendal.FP(10)), Quendal.FP(1e38))",
         "CreateFixture: the body's mass"},
        {"local b = make(Quendal.BodyType.Dynamic) b:CreateFixture(Quendal.CircleShape(Quendal.FP(1e30)), Quendal.FP(1))",
         "CreateFixture: the body's mass"},
        {"local b = make(Quendal.BodyType.Dynamic) local big = b:CreateFixture(Quendal.CircleShape(Quendal.FP(1)), "
         "Quendal.FP(1)) b:CreateFixture(far(), Quendal.FP(1)) big.Density = Quendal.FP(0) b:ResetMassData()",
         "ResetMassData: the body's mass"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.code);
        try {
            env->DoString(c.code);
            // A chunk that passes without an error is a failure too; otherwise a missing check
            // would go unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const LuaException& e) {
            // The message begins with the member that refused, so a refusal from the wrong place
            // does not match.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // A refused change leaves the body as it was: still static, still fixed, fixture kept.
    env->DoString(R"(
        local Q = Quendal
        s = make(Q.BodyType.Static) s:CreateFixture(far(), Q.FP(1))
        pcall(function() s.BodyType = Q.BodyType.Dynamic end)
        f = make(Q.BodyType.Dynamic, true) f:CreateFixture(far(), Q.FP(1))
        pcall(function() f.IsFixedRotation = false end)
        d = make(Q.BodyType.Dynamic) local big = d:CreateFixture(Q.CircleShape(Q.FP(1)), Q.FP(1))
        d:CreateFixture(far(), Q.FP(1))
        pcall(d.DestroyFixture, d, big)
        for i = 1, 10 do m:UpdateStep() end
    )");
    // Static has the value 0, so the change to dynamic did not stick.
    EXPECT_EQ(Eval("return s.BodyType"), "0");
    EXPECT_EQ(Eval("return f.IsFixedRotation"), "true");
    // The unit circle is still there: the mass is checked before the fixture is really lost.
    EXPECT_EQ(Eval("return #d.FixtureList"), "2");
    // The steps ran with all these bodies in the world, so none was left in a state the solver
    // rejects.
    EXPECT_EQ(Eval("return m.StepCount"), "10");
}

TEST_F(QuendalLua, AnInactiveBodyHasNoBroadPhaseBoxes) {
    env->DoString(kScene);
    // The body is moved from x = 100 to 500 while inactive, so an old box would show its old
    // place. The chunk also replaces the scene's global function box with a bounding box, so that
    // helper cannot be called afterwards in this test.
    env->DoString(R"(
        f = wind.FixtureList[1]
        active = {count = f.ProxyCount, boxes = #f.Proxies}
        wind.IsActive = false
        wind.Position = Quendal.QnVector2(500, 100)
        inactive = {count = f.ProxyCount, boxes = #f.Proxies, err = select(2, pcall(f.GetAABB, f))}
        wind.IsActive = true
        box = f:GetAABB()
    )");
    // One convex polygon has one child shape and so one box in the broad phase.
    EXPECT_EQ(Eval("return active.count .. ' ' .. active.boxes"), "1 1");
    EXPECT_EQ(Eval("return inactive.count .. ' ' .. inactive.boxes"), "0 0");
    // Without an entry there is no box to return, and the call raises an error where an outdated
    // box would mislead.
    EXPECT_NE(Eval("return inactive.err").find("child index out of range"), std::string::npos);
    // Active again, its box is where the body now is.
    EXPECT_NEAR(Number("box:GetCenter().x:AsFloat()"), 500.0, 0.01);
}

TEST_F(QuendalLua, ASensorSplitIntoPiecesStaysOncePerContactAndStep) {
    // A 12-point sensor (two solver pieces) around a resting box that touches both pieces: one
    // stay per step.
    env->DoString(kScene);
    // Box2D takes at most 8 vertices per polygon, which is why 12 points become two pieces.
    // Gravity and wind are switched off for the box, so it stays across the cut, and six steps are
    // too short for it to fall asleep, which would end the stays.
    env->DoString(R"(
        local Q, V = Quendal, Quendal.QnVector2
        local pts = {}
        for i = 0, 11 do
          local a = i * math.pi / 6
          pts[#pts + 1] = V(3 * math.cos(a), 3 * math.sin(a))
        end
        local d = Q.BodyDef() d.Position = V(100, 100)
        local ring = world:CreateBody(d)
        local fd = Q.FixtureDef() fd.Shape = Q.PolygonShape(pts) fd.IsSensor = true fd.Density = 0
        ring:CreateFixture(fd)
        m:AddBody(ring, 9)
        m:AddSensorStay(9)
        wind.IgnoreGravity = true
        wind.WindScale = 0
        wind.Position = V(100, 99.2)  -- across the cut between two pieces
        wind.LinearVelocity = V(0, 0)
        stays = {}
        m.OnCollisionDetected:Add(function(name, a, b)
          if name == 'OnSyncedTriggerStay' and a == 9 then stays[m.StepCount] = (stays[m.StepCount] or 0) + 1 end
        end)
        for i = 1, 6 do m:UpdateStep() end
        counts = {}
        for step = 1, 5 do counts[#counts + 1] = stays[step] or 0 end
        counts = table.concat(counts, ',')
    )");
    // Counts are kept under the StepCount the handler sees, and entries 1 to 5 are read out of six
    // steps. A report for each piece would give 2 in an entry.
    EXPECT_EQ(Eval("return counts"), "1,1,1,1,1");
}

TEST_F(QuendalLua, EveryShapeKindHasSetAndSetOrigin) {
    env->DoString(kScene);
    env->DoString(R"(
        local Q, V = Quendal, Quendal.QnVector2
        local c = Q.ChainShape()
        c:Set({V(0, 0), V(1, 0), V(2, 1)})
        chainSet = #c.Vertices .. ' ' .. #c.OriginVertices .. ' ' .. tostring(c.IsLoop)
        c:SetOrigin({V(0, 0), V(3, 0)})
        chainOrigin = #c.Vertices .. ' ' .. #c.OriginVertices
        local ok, err = pcall(c.Set, c, {V(0, 0)})
        chainBad = err
        -- A fixture rebuilds its chain from a new template.
        local d = Q.BodyDef()
        local b = world:CreateBody(d)
        local f = b:CreateFixture(c, Q.FP(0))
        f.Shape:SetOrigin({V(0, 0), V(2, 0), V(4, 0)})
        f:SetLocalTransform(V(0, 1), V(1, 1), Q.FP(0))
        f:UpdateTransform()
        rebuilt = f.Shape.Vertices[3]
        local p = Q.PolygonShape()
        p:SetAsBox(Q.FP(1), Q.FP(1))
        p:SetOrigin({V(0, 0), V(5, 0), V(5, 5)})  -- stores nothing: Set fills the template
        polygon = #p.OriginVertices .. ' ' .. p.OriginVertices[1].x:AsFloat()
        -- Fixture ids count per world, from 0.
        local m2 = Q.Physics2DWorldManager()
        m2:Init()
        local first = m2:GetWorld():CreateBody(Q.BodyDef()):CreateFixture(Q.CircleShape(Q.FP(1)), Q.FP(1))
        firstId = first.FixtureId
    )");
    // Set fills both the working vertices and the template, and leaves the chain open.
    EXPECT_EQ(Eval("return chainSet"), "3 3 false");
    // SetOrigin replaces the template alone: the 3 working vertices stay while the template now
    // has 2.
    EXPECT_EQ(Eval("return chainOrigin"), "3 2");
    // A single point makes no segment, so the chain refuses it.
    EXPECT_NE(Eval("return chainBad").find("chain"), std::string::npos);
    // The third template point (4, 0) is scaled by 1, turned by 0 and moved by (0, 1), which shows
    // that UpdateTransform rebuilds from the new template and not from the vertices in use.
    EXPECT_EQ(Eval("return tostring(rebuilt)"), "(4.0, 1.0)");
    // The template is still the box: four corners, the first at x = -1, and not the triangle
    // passed to SetOrigin.
    EXPECT_EQ(Eval("return polygon"), "4 -1.0");
    // The scene's world has already made several fixtures, yet the first one in the second world
    // gets 0.
    EXPECT_EQ(Eval("return firstId"), "0");
}

TEST_F(QuendalLua, AStepCountTheScriptsSetSaturates) {
    env->DoString(kScene);
    // The start value is one below the largest 32-bit signed integer. The first step reaches it;
    // the second has to stay there, because going on would overflow.
    env->DoString("m.StepCount = 2147483646 m:UpdateStep() m:UpdateStep()");
    EXPECT_EQ(Eval("return m.StepCount"), "2147483647");
}

TEST_F(QuendalLua, LuaErrorInHandlerSurfacesAfterTheStep) {
    env->DoString(kScene);
    // The box enters the gate once in these 40 steps, so the first handler throws once. Every step
    // runs under pcall, which lets the loop go on and keep the error with its step.
    env->DoString(R"(
        later = 0
        m.OnCollisionDetected:Add(function(name, a, b)
          if name == 'OnSyncedTriggerEnter' then error('boom in handler') end
        end)
        m.OnCollisionDetected:Add(function(name) later = later + 1 end)
        failures = {}
        for i = 1, 40 do
          local ok, err = pcall(m.UpdateStep, m)
          if not ok then failures[#failures + 1] = {step = m.StepCount, err = err} end
        end
    )");
    EXPECT_EQ(Eval("return #failures"), "1");
    EXPECT_NE(Eval("return failures[1].err").find("boom in handler"), std::string::npos);
    // The failing step completed: the world is unlocked, stepping goes on, the body still moved on.
    EXPECT_EQ(Eval("return world.IsLocked"), "false");
    // The step that raised the error is among the 40, so the error came out after the count had
    // moved on.
    EXPECT_EQ(Eval("return m.StepCount"), "40");
    // The gate entry accounts for one call at most, so more than one means that events after the
    // failure still reach the second handler.
    EXPECT_GT(Number("later"), 1);
    // The box has landed and rests at its usual height, 0.5 for the ground plus 0.5 for itself.
    EXPECT_NEAR(Number("faller.Position.y:AsFloat()"), 1.0, 0.05);
}

TEST_F(QuendalLua, ScalarAndVectorOperatorsFromLua) {
    // The short names are globals because every row runs as a chunk of its own.
    env->DoString("FP, V, QM, QR = Quendal.FP, Quendal.QnVector2, Quendal.QnMath, Quendal.QnRandom");
    // An FP's raw value is the number times 4294967296, so -1.5 is -6442450944 and 1e-10 falls to
    // 0. Division by zero gives 2142823424 for either sign, but 0 / 0 gives 0. Sums are capped at
    // that value from above, not from below: -2e9 - 2e9 stays -4e9. Halves round upwards, so -2.5
    // becomes -2, while AsInt goes down, from -1.5 to -2. The remainder keeps the sign of the left
    // side: -7 % 3 is -1, where plain Lua numbers give 2.
    struct Case {
        const char* expr;
        const char* expected;
    } cases[] = {
        // FP: one documented meaning of FP(n): the number itself; raw values through FromRaw.
        {"FP(4294967296):AsFloat()", "4294967296.0"},
        {"FP.FromRaw(4294967296):AsFloat()", "1.0"},
        {"FP():AsFloat()", "0.0"},
        {"tostring(FP(1))", "4294967296"},
        {"FP(1.5):ToString('F2')", "1.50"},
        {"(FP(5) / 0):AsFloat()", "2142823424.0"},
        {"(FP(-5) / FP(0)):AsFloat()", "2142823424.0"},
        {"(FP(0) / 0):AsFloat()", "0.0"},
        {"(FP(1e-10) / 5):AsFloat()", "0.0"},
        {"(FP(2e9) + FP(2e9)):AsFloat()", "2142823424.0"},
        {"(FP(-2e9) - 2e9):AsFloat()", "-4000000000.0"},
        {"(-FP.MinValue):AsFloat()", "2142823424.0"},
        {"(2 * FP(1.5)):AsFloat()", "3.0"},
        {"(FP(7) % 3):AsFloat()", "1.0"},
        {"(FP(-7) % 3):AsFloat()", "-1.0"},
        {"FP(-1.5)._serializedValue", "-6442450944"},
        {"FP(-1.5):AsInt()", "-2"},
        {"FP.Round(-2.5):AsFloat()", "-2.0"},
        {"FP.Round(2.5):AsFloat()", "3.0"},
        {"FP.IsNaN(FP.MinValue)", "true"},
        {"FP.Sign(1e-10)", "0"},
        {"FP(1) == FP(1)", "true"},
        {"FP(1e-10) == FP(0)", "true"},
        {"FP(1) == 1", "false"},  // Lua never calls __eq between a userdata and a number
        {"FP(1) ~= FP(2)", "true"},
        {"FP(1) < 2", "true"},
        {"2 <= FP(2)", "true"},
        {"FP(3) > FP(2)", "true"},
        {"FP(1):Equals(1)", "true"},
        {"FP(1):Equals(V(1, 1))", "false"},
        {"FP(1) == V(1, 1)", "false"},
        {"FP.FastDiv(1, 4):AsFloat()", "0.25"},
        {"(function() local f = FP(2) f:Negate() return f:AsFloat() end)()", "-2.0"},
        {"(function() local f = FP(2) f._serializedValue = 2147483648 return f:AsFloat() end)()", "0.5"},
        // QnVector2.
        {"tostring(V(1, 2) + V(3, 4))", "(4.0, 6.0)"},
        {"tostring(V(1, 2) - V(3, 4))", "(-2.0, -2.0)"},
        {"tostring(-V(1, 2))", "(-1.0, -2.0)"},
        {"(V(1, 2) * V(3, 4)):AsFloat()", "11.0"},
        {"tostring(V(1, 2) * 2)", "(2.0, 4.0)"},
        {"tostring(FP(2) * V(1, 2))", "(2.0, 4.0)"},
        {"tostring(2 * V(1, 2))", "(2.0, 4.0)"},
        {"tostring(V(2, 4) / 2)", "(1.0, 2.0)"},
        {"tostring(V(2, 4) / V(2, 4))", "(1.0, 1.0)"},
        {"tostring(V(1, 1) / 0)", "(2142823424.0, 2142823424.0)"},
        {"V(1, 2) == V(1, 2)", "true"},
        {"V(1, 2) == V(2, 1)", "false"},
        {"tostring(V.zero)", "(0.0, 0.0)"},
        {"V(3, 4).magnitude:AsFloat()", "5.0"},
        {"tostring(V(3, 4).normalized)", "(0.6, 0.8)"},
        {"tostring(V.Normalize(V.zero))", "(0.0, 0.0)"},
        {"V.Angle(V(0, 1)):AsFloat()", "90.0"},
        {"V(1, 2).xSerializedValue", "4294967296"},
        {"(function() local v = V(1, 2) v:Scale(3) return tostring(v) end)()", "(3.0, 6.0)"},
        {"(function() local v = V(1, 2) v.y = 5 return tostring(v) end)()", "(1.0, 5.0)"},
        // QnMath, with a ref parameter coming back as the second result.
        {"QM.NormalizeAngle(540):AsFloat()", "-180.0"},
        {"QM.NormalizeAngle(-90):AsFloat()", "-90.0"},
        {"QM.Max(1, 5, 3):AsFloat()", "5.0"},
        {"select('#', QM.SmoothDamp(0, 10, 0, 1, 100, 0.1))", "2"},
        {"select(2, QM.SmoothDamp(0, 10, 0, 1, 100, 0.1)) > FP(0)", "true"},
        // 3D types and the generator.
        {"(Quendal.QnVector(1, 2, 3) * Quendal.QnVector(4, 5, 6)):AsFloat()", "32.0"},
        {"(Quendal.QnVector(1, 0, 0) % Quendal.QnVector(0, 1, 0)).z:AsFloat()", "1.0"},
        {"select(2, Quendal.QnVector.Swap(Quendal.QnVector.right, Quendal.QnVector.up)).x:AsFloat()", "1.0"},
        {"(Quendal.QnQuaternion.Euler(0, 90, 0) * Quendal.QnVector.forward).x:AsFloat() > 0.99", "true"},
        {"QR(5489):GenRandInt32()", "3499211612"},
        {"QR.New(42):Next()", "804318771"},
        {"(function() QR.Init() return QR.Range(3, 3) end)()", "3"},
        {"Quendal.Settings.MaxTranslation:AsFloat()", "10.0"},
        {"Quendal.BodyFlags.IsHover", "128"},
    };
    // Between vectors, * is the dot product, and % on QnVector is the cross product.
    // NormalizeAngle includes -180 and not 180, so 540 becomes -180. The generator is the standard
    // 32-bit Mersenne Twister: 3499211612 is its well-known first output for seed 5489, and Next
    // drops the lowest bit to stay non-negative, so 1608637542 for seed 42 becomes 804318771.
    for (auto& c : cases) {
        SCOPED_TRACE(c.expr);
        // The comparison is on Lua's text, so it also checks the kind of number: a float prints as
        // 1.0, an integer as 1.
        EXPECT_EQ(Eval(std::string("return ") + c.expr), c.expected);
    }
}
