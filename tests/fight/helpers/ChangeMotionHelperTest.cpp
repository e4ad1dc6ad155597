/*
 * Checks the angle and velocity arithmetic of ChangeMotionHelper, first from C++ with tables of
 * inputs and expected results, then through its Lua bindings. In C++ the result comes back through
 * the last reference parameter; a script receives the same values as return results. Angles are in
 * degrees, and the C++ results are compared as floats within small tolerances.
 */
#include <cmath>
#include <string>

#include "HelperFixture.h"
#include "fight/helpers/Accelerator.h"
#include "fight/helpers/ChangeMotionHelper.h"
#include "platform/engine/SceneObject.h"

namespace {

using H = ChangeMotionHelper;
using Quendal::FP;
using Quendal::QnVector2;

TEST(ChangeMotionHelper, AngleFormulas) {
    struct Case {
        // Selects the formula: 0 adds the two angles, 1 and -1 call GetAngleForward_1 with
        // direction 1 or 0, and 2 adds or subtracts depending on the velocity angle itself.
        int which;  // 0, 1 (direction 1), -1 (direction other), 2
        float velocityAngle, forwardAngle, want;
    };
    // Results are brought back by full turns: 270 + 30 = 300 becomes -60, and -190 becomes 170.
    Case cases[] = {
        {2, 100, 30, 70},    // moving left: subtracted
        {2, -10, 30, 20},    // 350: moving right
        {2, 270, 30, -60},   // 270 counts as right
        {2, 90, 30, 60},     // 90 counts as left
        {2, 80, 120, -160},  // 200 normalised
        {0, 170, 30, -160},
        {0, -190, 0, 170},
        {1, 10, 30, 40},
        {-1, 10, 30, -20},
    };
    for (const auto& c : cases) {
        FP r;
        if (c.which == 2) H::GetAngleForward_2(FP(c.velocityAngle), FP(c.forwardAngle), r);
        else if (c.which == 0) H::GetAngleForward_0(FP(c.velocityAngle), FP(c.forwardAngle), r);
        else H::GetAngleForward_1(FP(c.velocityAngle), FP(c.forwardAngle), c.which == 1 ? 1 : 0, r);
        EXPECT_NEAR(r.AsFloat(), c.want, 1e-4) << c.which << " " << c.velocityAngle << " " << c.forwardAngle;
    }
}

TEST(ChangeMotionHelper, VelocityFormulas) {
    struct Case {
        float angle, size;
        QnVector2 caster;
        float extra;
        bool impulse;
        float mass, total;
        int want;
        float x, y;
    };
    QnVector2 none;
    // The impulse row traces the whole formula: x = (2 + 1 * 0.5) * 3 / 4 = 1.875 and y = (0 + 3 *
    // 0.5) * 3 / 4 = 1.125, that is, velocity plus caster times extra, then times total over mass.
    Case cases[] = {
        {180, 5, none, 0, false, 1, 1, -1, -5, 0},
        {0, 1, none, 0, false, 1, 1, 1, 1, 0},
        // cos of 90 degrees in floats is -4.4e-8: to the left.
        {90, 1, none, 0, false, 1, 1, -1, -4.371139e-08f, 1},
        {0, 2, QnVector2(FP(1), FP(3)), 0.5f, true, 4, 3, 1, 1.875f, 1.125f},
        {180, 1, QnVector2(FP(4), FP(0)), 1, false, 1, 1, 1, 3, 0},
    };
    for (const auto& c : cases) {
        QnVector2 v;
        int r = H::ChangeVelocity(FP(c.angle), FP(c.size), c.caster, FP(c.extra), c.impulse, FP(c.mass),
                                  FP(c.total), v);
        // The returned side follows the sign of the final x, not the angle: in the last row 180
        // degrees gives -1, the caster adds 4, and the result is 1.
        EXPECT_EQ(r, c.want) << c.angle;
        EXPECT_NEAR(v.x.AsFloat(), c.x, 1e-5) << c.angle;
        EXPECT_NEAR(v.y.AsFloat(), c.y, 1e-5) << c.angle;
    }
    // An impulse with mass 0 divides by zero by the FP rules: times MaxValue, clamped above only.
    QnVector2 v;
    EXPECT_EQ(H::ChangeVelocity(FP(0), FP(1), QnVector2(), FP(0), true, FP(0), FP(1), v), 1);
    EXPECT_EQ(v.x, FP::MaxValue);

    FP speed;
    // Mode 1 adds the vector's length (3 + 5 = 8), mode 2 adds the last number (3 + 100), and the
    // unlisted mode 7 leaves the size as it was.
    H::GetVelocitySize(1, FP(3), QnVector2(FP(3), FP(4)), FP(100), speed);
    EXPECT_NEAR(speed.AsFloat(), 8.0f, 1e-5);
    H::GetVelocitySize(2, FP(3), QnVector2(FP(3), FP(4)), FP(100), speed);
    EXPECT_NEAR(speed.AsFloat(), 103.0f, 1e-5);
    H::GetVelocitySize(7, FP(3), QnVector2(FP(3), FP(4)), FP(100), speed);
    EXPECT_NEAR(speed.AsFloat(), 3.0f, 1e-5);
}

class ChangeMotionHelperLua : public HelperFixture {};

TEST_F(ChangeMotionHelperLua, ScriptsGetResultsInParameterOrder) {
    EXPECT_EQ(Lua("local r, v = ChangeMotionHelper.ChangeVelocity(0, 2, Quendal.QnVector2(1, 3), 0.5, true, 4, 3) "
                  "return r .. ' ' .. math.type(r) .. ' ' .. tostring(v)"),
              "1 integer (1.9, 1.1)");
    EXPECT_EQ(Lua("return ChangeMotionHelper.GetVelocitySize(1, 3, Quendal.QnVector2(3, 4), 0):AsFloat()"), "8.0");
    EXPECT_EQ(Lua("return ChangeMotionHelper.GetAngleForward_2(100, 30):AsFloat()"), "70.0");
    // Direction 2 subtracts just as 0 does in C++: 10 - 30 = -20.
    EXPECT_EQ(Lua("return ChangeMotionHelper.GetAngleForward_1(10, 30, 2):AsFloat()"), "-20.0");
    // random: set by Init, cleared by Clear.
    EXPECT_EQ(Lua("r = Quendal.QnRandom(5) ChangeMotionHelper.Init(r) "
                  "return tostring(rawequal(ChangeMotionHelper.random, r))"),
              "true");
    EXPECT_EQ(Lua("ChangeMotionHelper.Clear() return tostring(ChangeMotionHelper.random)"), "nil");
}

TEST_F(ChangeMotionHelperLua, AcceleratorCarriesAnEntityId) {
    auto acc = Engine::SceneObject::New("shell")->AddComponent<Accelerator>();
    SetGlobal("acc", acc);
    env.DoString("acc.entityId = '42'");
    EXPECT_EQ(acc->entityId, "42");
    EXPECT_EQ(Lua("return acc.entityId"), "42");
}

}  // namespace
