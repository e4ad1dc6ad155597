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

using namespace Engine::Lua;

namespace {

class QuendalLua : public ::testing::Test {
protected:
    void SetUp() override {
        env = std::make_unique<LuaEnv>();
        Engine::Lua::Require(*env, &RegisterQuendalBindings);
    }
    void TearDown() override {
        Quendal::Physics2DWorldManager::instance.reset();
        Quendal::QnRandom::instance.reset();
    }

    // The first result of the chunk through tostring.
    std::string Eval(const std::string& code) {
        auto r = env->DoString(code);
        if (r.empty()) return "";
        lua_State* L = env->L();
        r[0].Push(L);
        std::string s = luaL_tolstring(L, -1, nullptr);
        lua_pop(L, 2);
        return s;
    }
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
    env->DoString("m:UpdateStep() windVel = wind.LinearVelocity");
    // Wind acts through WindScale on gravity x: (0.5 * 2, -10) * 0.04 after one step.
    EXPECT_NEAR(Number("windVel.x:AsFloat()"), 0.04, 1e-5);
    EXPECT_NEAR(Number("windVel.y:AsFloat()"), -0.4, 1e-5);

    env->DoString("for i = 1, 74 do hover:ApplyForceToCenter(Quendal.QnVector2(50, 0)) m:UpdateStep() end");
    EXPECT_EQ(Eval("return m.StepCount"), "75");

    // The box fell through the gate and rests on the ground.
    EXPECT_NEAR(Number("faller.Position.x:AsFloat()"), 0.0, 1e-3);
    EXPECT_NEAR(Number("faller:GetPosition().y:AsFloat()"), 1.0, 0.02);
    EXPECT_EQ(Eval("return faller.IsAwake"), "false");
    // IgnoreGravity: no acceleration at all; IsHover: velocity kept despite the force.
    EXPECT_EQ(Eval("return tostring(still.LinearVelocity)"), "(0.0, 0.0)");
    EXPECT_NEAR(Number("hover.LinearVelocity.x:AsFloat()"), 3.0, 1e-5);
    EXPECT_NEAR(Number("hover.Position.x:AsFloat()"), 300.0 + 3.0 * 0.04 * 75, 1e-3);

    // Solid pair: one enter per fixture and name; stays because id 2 asked for them.
    EXPECT_EQ(Eval("return count('OnSyncedCollisionEnter', 1, 2)"), "1");
    EXPECT_EQ(Eval("return count('OnSyncedCollisionEnter', 2, 1)"), "1");
    EXPECT_GT(Number("count('OnSyncedCollisionStay', 2, 1)"), 10);
    EXPECT_EQ(Eval("return count('OnSyncedCollisionStay', 1, 2) == count('OnSyncedCollisionStay', 2, 1)"), "true");
    // The enter point lies on the ground's top face.
    EXPECT_NEAR(Number("(function() for _, e in ipairs(events) do if e.name == 'OnSyncedCollisionEnter' then "
                       "return e.py end end end)()"),
                0.5, 0.05);
    // Sensor gate: one enter and one exit, the sensor's id first; its point is (0, 0).
    EXPECT_EQ(Eval("return count('OnSyncedTriggerEnter', 5, 2)"), "1");
    EXPECT_EQ(Eval("return count('OnSyncedTriggerExit', 5, 2)"), "1");
    EXPECT_EQ(Eval("return count('OnSyncedTriggerEnter')"), "1");
    // Only registered bodies report; the unregistered ramp reads id 0.
    EXPECT_EQ(Eval("return m:GetEntityId(ramp)"), "0");
    EXPECT_EQ(Eval("return rawequal(m:GetBody(2), faller)"), "true");

    // Removal by the same function value.
    EXPECT_EQ(Eval("return m.OnCollisionDetected:Remove(onHit)"), "true");
    EXPECT_EQ(Eval("return m.OnCollisionDetected:Remove(onHit)"), "false");
    env->DoString("n0 = #events faller.LinearVelocity = Quendal.QnVector2(0, 8) for i = 1, 20 do m:UpdateStep() end");
    EXPECT_EQ(Eval("return #events == n0"), "true");
}

TEST_F(QuendalLua, RemovalScaleAndQueriesFromScript) {
    env->DoString(kScene);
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
    EXPECT_EQ(Eval("return m:GetEntityId(faller)"), "0");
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
    EXPECT_NEAR(Number("box0.UpperBound.y:AsFloat()"), 0.5, 0.02);
    EXPECT_EQ(Eval("return hit"), "true");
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
    EXPECT_NEAR(Number("wind.Position.y:AsFloat() - still.Position.y:AsFloat()"), 2.0, 1e-4);

    // CheckCollisionEnabled is a script function field read by IsCollisionEnabled.
    env->DoString("m.CheckCollisionEnabled = function(a, b) return a + b ~= 7 end");
    EXPECT_EQ(Eval("return m:IsCollisionEnabled(wind, still)"), "false");
    EXPECT_EQ(Eval("return m:IsCollisionEnabled(ground, wind)"), "true");
}

TEST_F(QuendalLua, BadInputRaisesScriptErrorsAndStateLives) {
    env->DoString(kScene);
    struct Case {
        const char* code;
        const char* message;
    } cases[] = {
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
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.code);
        try {
            env->DoString(c.code);
            ADD_FAILURE() << "no error";
        } catch (const LuaException& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // Creating a body inside a handler is refused there and the step still completes.
    env->DoString(R"(
        inner = nil
        m.OnCollisionDetected:Add(function(name)
          if inner == nil then inner = select(2, pcall(world.CreateBody, world, Quendal.BodyDef())) end
        end)
        for i = 1, 40 do m:UpdateStep() end
    )");
    EXPECT_NE(Eval("return inner").find("the world is stepping"), std::string::npos);
    EXPECT_EQ(Eval("return world.IsLocked"), "false");
    EXPECT_EQ(Eval("return m.StepCount"), "40");
}

TEST_F(QuendalLua, LuaErrorInHandlerSurfacesAfterTheStep) {
    env->DoString(kScene);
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
    EXPECT_EQ(Eval("return m.StepCount"), "40");
    EXPECT_GT(Number("later"), 1);
    EXPECT_NEAR(Number("faller.Position.y:AsFloat()"), 1.0, 0.05);
}

TEST_F(QuendalLua, ScalarAndVectorOperatorsFromLua) {
    env->DoString("FP, V, QM, QR = Quendal.FP, Quendal.QnVector2, Quendal.QnMath, Quendal.QnRandom");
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
    for (auto& c : cases) {
        SCOPED_TRACE(c.expr);
        EXPECT_EQ(Eval(std::string("return ") + c.expr), c.expected);
    }
}
