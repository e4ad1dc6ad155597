/*
 * Checks the helpers that move bodies, fixtures and scene transforms between engine values and
 * scripts, calling them from C++ and from Lua. In Lua a helper works both as a method,
 * b:GetRect(), and as a plain function with the object as first argument. The setters take
 * integers in ten-thousandths, with angles in degrees, and the tests read the results back as
 * ordinary floats. The body tests share one unit box, made anew for each test and known to scripts
 * as b. The transform tests copy from one scene transform to another, or to a body.
 */
#include <cmath>
#include <string>

#include "HelperFixture.h"
#include "fight/helpers/BodyExtensions.h"
#include "fight/quendal/CircleShape.h"
#include "fight/quendal/PolygonShape.h"
#include "fight/quendal/tools/FSHelper.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"

namespace {

using BE = BodyExtensions;
constexpr float kPi = 3.14159265f;

// The same body is held in C++ as body and in Lua as b, so a change made on one side can be
// checked from the other.
class BodyExtensionsTest : public HelperFixture {
protected:
    void SetUp() override {
        // The base set-up runs first because Make and SetGlobal use what it prepares.
        HelperFixture::SetUp();
        body = Make(1, 0, 0);
        SetGlobal("b", body);
    }
    std::shared_ptr<Body> body;
};

TEST_F(BodyExtensionsTest, UpdateBodyTransformTakesTenThousandthsAndDegrees) {
    // 12345 / 10000 gives 1.2345, and 900000 means 90 degrees, which Rotation returns as pi / 2
    // radians.
    env.DoString("b:UpdateBodyTransform(12345, -5000, 900000, 10000, -10000)");
    EXPECT_NEAR(body->Position().x.AsFloat(), 1.2345f, 1e-6);
    EXPECT_NEAR(body->Position().y.AsFloat(), -0.5f, 1e-6);
    EXPECT_NEAR(body->Rotation().AsFloat(), kPi / 2, 1e-5);
    EXPECT_NEAR(body->Scale().x.AsFloat(), 1.0f, 1e-6);
    EXPECT_NEAR(body->Scale().y.AsFloat(), -1.0f, 1e-6);
    // Only the sign of the x scale counts as a flip. Here y is -1 and x is 1, so the answer is
    // false; the next call sets x to -2 and it turns true.
    EXPECT_EQ(Lua("return tostring(b:IsFlipX())"), "false");
    env.DoString("BodyExtensions.UpdateBodyTransform(b, 0, 0, -450000, -20000, 5000)");
    EXPECT_EQ(Lua("return tostring(b:IsFlipX())"), "true");
    // Angle answers in degrees, unlike Rotation, so -450000 reads back as -45.
    EXPECT_NEAR(body->Angle().AsFloat(), -45.0f, 1e-4);
    // Integers only, inside int32.
    EXPECT_NE(Lua("return Err(function() b:UpdateBodyTransform(0.5, 0, 0, 1, 1) end)").find("number has no integer"),
              std::string::npos);
    // 1 << 40 is a valid 64-bit Lua integer, so it gets past the integer check and fails on the
    // int32 range.
    EXPECT_NE(Lua("return Err(function() b:UpdateBodyTransform(0, 0, 0, 1 << 40, 1) end)").find("integer out of range"),
              std::string::npos);
}

TEST_F(BodyExtensionsTest, UpdateBodyInfoFixesTheMassDataWhateverTheDensities) {
    ASSERT_NEAR(body->Mass().AsFloat(), 1.0f, 1e-5);  // the unit box of density 1
    // In order these are linear damping 0.1, angular damping 0.2, gravity scale 0.5, mass 2.5 and
    // the user data.
    env.DoString("b:UpdateBodyInfo(1000, 2000, 5000, 25000, 'shell')");
    Quendal::MassData m;
    body->GetMassData(m);
    EXPECT_NEAR(m.Mass.AsFloat(), 2.5f, 1e-6);
    // The mass sits at the body's origin with no inertia, whatever the fixtures look like, and the
    // rotation is fixed.
    EXPECT_EQ(m.Center, QnVector2::zero);
    EXPECT_EQ(m.Inertia, FP::Zero);
    EXPECT_TRUE(body->IsFixedRotation());
    EXPECT_NEAR(body->LinearDamping().AsFloat(), 0.1f, 1e-6);
    EXPECT_NEAR(body->AngularDamping().AsFloat(), 0.2f, 1e-6);
    EXPECT_NEAR(body->GravityScale().AsFloat(), 0.5f, 1e-6);
    EXPECT_EQ(Lua("return b.UserData"), "shell");
    // Fixtures made later have density 0 and leave the mass data alone.
    env.DoString("b:CreateCircleFixture(0, 0, 5000) b:CreatePolygonFixture({Quendal.QnVector2(0, 0), "
                 "Quendal.QnVector2(1, 0), Quendal.QnVector2(0, 1)}, 3)");
    // A circle and a triangle were added in between. If they had any density, the mass would no
    // longer be 2.5.
    EXPECT_NEAR(body->Mass().AsFloat(), 2.5f, 1e-6);
    EXPECT_EQ(Lua("local f, g = BodyExtensions.GetGravityScale(b) return tostring(f:Equals(0.5)) .. ' ' .. tostring(g)"),
              "true nil");
}

TEST_F(BodyExtensionsTest, GetRectIsTheBodyLocalBoxOfTheSolidFixtures) {
    struct Case {
        const char* setup;
        // x and y are the lower left corner, w and h the size. In the second case a circle at (3,
        // 0) with radius 1 spans x 2 to 4, and taking in the origin makes that 0 to 4; the big
        // circle is a sensor and is left out. In the third, the corners (-2.5, -3.5) and (2, 1)
        // give 4.5 by 4.5.
        float x, y, w, h;
    };
    // Bodies turned and moved: the box stays in body-local axes and always holds the origin.
    Case cases[] = {
        {"", 0, 0, 0, 0},
        {"c:CreateCircleFixture(30000, 0, 10000) s = c:CreateCircleFixture(-100000, 0, 50000) s.IsSensor = true", 0,
         -1, 4, 2},
        {"c:CreateCircleFixture(-20000, -30000, 5000) c:CreateCircleFixture(10000, 0, 10000)", -2.5f, -3.5f, 4.5f,
         4.5f},
        // A polygon's box includes the solver's skin (0.01).
        {"c:CreatePolygonFixture({Quendal.QnVector2(1, 1), Quendal.QnVector2(2, 1), Quendal.QnVector2(2, 3)}, 3)", 0,
         0, 2.01f, 3.01f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setup);
        // The body starts without a fixture, at (10, -4) and turned by 45 degrees, so a box
        // measured in world axes would not match the expected numbers.
        auto other = Make(0, 10, -4, 45, false);
        SetGlobal("c", other);
        env.DoString(c.setup);
        auto r = Lua("local x, y, w, h = c:GetRect() return string.format('%.4f %.4f %.4f %.4f', x, y, w, h)");
        // Both sides are printed to four decimals, which makes the text comparison a rounded one.
        char want[128];
        std::snprintf(want, sizeof want, "%.4f %.4f %.4f %.4f", c.x, c.y, c.w, c.h);
        EXPECT_EQ(r, want);
    }
}

TEST_F(BodyExtensionsTest, GettersGiveVectorsFloatsAndSerialisedValues) {
    body->SetPosAngleScale(QnVector2(FP(1.5f), FP(-2)), FP(90) * FP::Deg2Rad, QnVector2(FP(-1), FP(2)));
    // 2^-30 is about 9.3e-10: small enough for the fixed-point style result to become 0, yet exact
    // as a float. The two kinds of output can therefore be told apart below.
    body->LinearVelocity(QnVector2(FP(std::ldexp(1.0f, -30)), FP(5)));

    QnVector2 pos, velocity;
    FP angle;
    float px = 0, py = 0, r = 0, vx = 0, vy = 0;
    BE::GetTransformAndVelocity(*body, pos, angle, velocity, px, py, r, vx, vy);
    EXPECT_EQ(pos, QnVector2(FP(1.5f), FP(-2)));
    EXPECT_NEAR(angle.AsFloat(), 90.0f, 1e-4);
    EXPECT_EQ(velocity.x._floatValue, 0.0f);  // within Epsilon of 0
    EXPECT_EQ(velocity.y, FP(5));
    EXPECT_EQ(vx, std::ldexp(1.0f, -30));     // the float keeps it
    EXPECT_EQ(vy, 5.0f);
    EXPECT_EQ(px, 1.5f);
    EXPECT_NEAR(r, 90.0f, 1e-4);

    int64_t sx = 0, sy = 0, ssx = 0, ssy = 0, sr = 0;
    BE::GetTransformSerializedValue(*body, sx, sy, ssx, ssy, sr);
    // The serialised form has 32 fraction bits: 1.5 * 2^32 equals 3 << 31, and -2 becomes -(2 <<
    // 32).
    EXPECT_EQ(sx, 3LL << 31);
    EXPECT_EQ(sy, -(2LL << 32));
    EXPECT_EQ(ssx, -(1LL << 32));
    EXPECT_EQ(ssy, 2LL << 32);
    // The serialised angle is in degrees, so it decodes to 90 and not to pi / 2.
    EXPECT_NEAR(Decode(sr), 90.0f, 1e-4);

    // The same through the bindings: results in parameter order.
    EXPECT_EQ(Lua("local p, a, px, py, r = BodyExtensions.GetTransform(b) "
                  "return string.format('%s %.4f %g %g %.4f', tostring(p), a:AsFloat(), px, py, r)"),
              "(1.5, -2.0) 1.5708 1.5 -2 1.5708");
    EXPECT_EQ(Lua("local p = BodyExtensions.GetPosition(b) local q = b:GetPosition() return tostring(p == q)"), "true");
    EXPECT_EQ(Lua("local p, a, v, px, py, r, vx, vy = b:GetTransformAndVelocity() "
                  "return string.format('%s %s %g %g', tostring(v), tostring(v.x:Equals(0)), vx, vy)"),
              "(0.0, 5.0) true 9.31323e-10 5");
    // The angle comes last here and in degrees, while GetTransform gave 1.5708 radians for the
    // same body.
    EXPECT_EQ(Lua("local p, v, a = b:GetTransformAndVelocityAndAngle() "
                  "return string.format('%s %s %.3f', tostring(p), tostring(v), a:AsFloat())"),
              "(1.5, -2.0) (0.0, 5.0) 90.000");
    // The values must stay Lua integers. 6442450944 is 1.5 * 2^32 and would be printed in another
    // form as a float.
    EXPECT_EQ(Lua("local x, y, sx, sy, r = b:GetTransformSerializedValue() return x .. ' ' .. sx .. ' ' .. math.type(r)"),
              "6442450944 -4294967296 integer");
    EXPECT_EQ(Lua("return tostring(b:GetLinearVelocity())"), "(0.0, 5.0)");
}

TEST_F(BodyExtensionsTest, ADisposedBodyLeavesTheVectorResultsUnset) {
    // The state is set while the body is still alive, because the setters raise once it has been
    // removed.
    body->SetPosAngleScale(QnVector2(FP(3), FP(4)), FP(0.5f), QnVector2::one);
    body->LinearVelocity(QnVector2(FP(1), FP(2)));
    manager->RemoveBody(body);
    ASSERT_TRUE(body->IsDisposed());

    // The value -7 occurs nowhere in the body's state, so a result that still holds it was not
    // written.
    const QnVector2 mark(FP(-7), FP(-7));
    QnVector2 pos = mark, velocity = mark;
    FP angle = FP(-7);
    float px = 0, py = 0, r = 0, vx = 0, vy = 0;
    BE::GetTransformAndVelocity(*body, pos, angle, velocity, px, py, r, vx, vy);
    EXPECT_EQ(pos, mark);
    EXPECT_EQ(velocity, mark);
    EXPECT_EQ(angle, FP(-7));
    EXPECT_EQ(px, 3.0f);  // the floats still read the last state
    EXPECT_EQ(vy, 2.0f);
    // The float angle is still converted to degrees: 0.5 radians is about 28.65.
    EXPECT_NEAR(r, 0.5f * 180.0f / kPi, 1e-3);
    // These two getters have no float outputs, so on a disposed body they must leave all their
    // arguments as they were.
    BE::GetTransformAndVelocityAndAngle(*body, pos, velocity, angle);
    BE::GetTransformAndAngle(*body, pos, angle);
    EXPECT_EQ(pos, mark);
    EXPECT_EQ(velocity, mark);
    EXPECT_EQ(angle, FP(-7));

    // From a script the unset results are zero.
    EXPECT_EQ(Lua("local p, a = b:GetTransformAndAngle() return tostring(p) .. ' ' .. tostring(a)"), "(0.0, 0.0) 0");
    EXPECT_EQ(Lua("local p, a, v, px = b:GetTransformAndVelocity() return tostring(v) .. ' ' .. px"), "(0.0, 0.0) 3.0");
    // Setters raise.
    EXPECT_EQ(Lua("return Err(function() b:UpdateBodyTransform(0, 0, 0, 10000, 10000) end)"),
              "SetPosAngleScale: the body is disposed");
    EXPECT_NE(Lua("return Err(function() b:CreateCircleFixture(0, 0, 10000) end)").find("disposed"), std::string::npos);
    // A missing body is the caller's error.
    EXPECT_NE(Lua("return Err(BodyExtensions.GetRect, nil)").find("bad argument #1"), std::string::npos);
}

TEST_F(BodyExtensionsTest, FixturesFromTenThousandths) {
    auto& circles = Quendal::FSHelper::circleShapePool;
    // Divided by 10000, this is a circle at (3, -0.5) with radius 1.25.
    auto f = Get<std::shared_ptr<Quendal::Fixture>>("b:CreateCircleFixture(30000, -5000, 12500)");
    ASSERT_TRUE(f);
    auto circle = std::dynamic_pointer_cast<Quendal::CircleShape>(f->Shape());
    ASSERT_TRUE(circle);
    EXPECT_NEAR(circle->Position.x.AsFloat(), 3.0f, 1e-6);
    EXPECT_NEAR(circle->Position.y.AsFloat(), -0.5f, 1e-6);
    EXPECT_NEAR(circle->Radius().AsFloat(), 1.25f, 1e-6);
    EXPECT_EQ(f->Density(), FP::Zero);
    EXPECT_FALSE(f->UserData.has_value());
    // The pooled shape went back, reset; the fixture kept its own copy.
    ASSERT_GE(circles.Count(), 1);
    // A shape is borrowed only to look at it. It must be another object than the fixture's, or the
    // next user of the pool would alter this fixture; radius 1 shows the reset.
    auto pooled = circles.Get();
    EXPECT_NE(pooled.get(), circle.get());
    EXPECT_EQ(pooled->Radius(), FP::One);
    // The borrowed shape goes back, so the look leaves the pool as it was.
    circles.Return(pooled);

    auto& polygons = Quendal::FSHelper::polygonShapePool;
    int before = polygons.Count();
    env.DoString("pts = {Quendal.QnVector2(0, 0), Quendal.QnVector2(1, 0), Quendal.QnVector2(1, 1), "
                 "Quendal.QnVector2(0, 1), Quendal.QnVector2(5, 5)}");
    // The count, not the table's length, decides how many points are used: four of the five make
    // the unit square.
    auto p = Get<std::shared_ptr<Quendal::Fixture>>("b:CreatePolygonFixture(pts, 4)");
    auto poly = std::dynamic_pointer_cast<Quendal::PolygonShape>(p->Shape());
    ASSERT_TRUE(poly);
    EXPECT_EQ(poly->Count(), 4);  // the fifth point is not used
    EXPECT_EQ(polygons.Count(), std::min(before + 1, polygons.maximumRetained()));
    struct Bad {
        int count;
        const char* error;
    };
    // The table holds five points, so 6 and -1 fail the range check. 2 lies within the range and
    // is refused because it cannot form a polygon.
    Bad bad[] = {{6, "vertex count 6 is outside 0..5"},
                 {-1, "vertex count -1 is outside 0..5"},
                 {2, "a polygon needs at least 3 vertices"}};
    for (const auto& c : bad)
        EXPECT_EQ(Lua("return Err(function() b:CreatePolygonFixture(pts, " + std::to_string(c.count) + ") end)"),
                  c.error);
    // The three refused calls must not have left a fixture behind.
    EXPECT_EQ(body->FixtureList().size(), 3u);  // the box, the circle and the square
}

TEST_F(BodyExtensionsTest, UpdateFixtureInfoAndModifierSetters) {
    auto f = body->FixtureList().at(0);
    SetGlobal("f", f);
    // After the sensor flag come the offset (0.5, -0.25), the scale (2, 1), the angle of 90
    // degrees, friction 0.3, restitution 0.4 and the user data. The scale stands before the angle,
    // the reverse of UpdateBodyTransform.
    env.DoString("f:UpdateFixtureInfo(true, 5000, -2500, 20000, 10000, 900000, 3000, 4000, 'foot')");
    EXPECT_NEAR(f->Transform.p.x.AsFloat(), 0.5f, 1e-6);
    EXPECT_NEAR(f->Transform.p.y.AsFloat(), -0.25f, 1e-6);
    EXPECT_NEAR(f->Transform.q.GetAngle().AsFloat(), kPi / 2, 1e-5);
    EXPECT_NEAR(f->scale.x.AsFloat(), 2.0f, 1e-6);
    EXPECT_NEAR(f->Friction().AsFloat(), 0.3f, 1e-6);
    EXPECT_NEAR(f->Restitution().AsFloat(), 0.4f, 1e-6);
    EXPECT_TRUE(f->IsSensor());
    EXPECT_EQ(Lua("return f.UserData"), "foot");
    // The last argument is left out, which clears the user data instead of keeping 'foot'.
    env.DoString("BodyExtensions.UpdateFixtureInfo(f, false, 0, 0, 10000, 10000, 0, 0, 0)");
    EXPECT_FALSE(f->IsSensor());
    EXPECT_EQ(Lua("return tostring(f.UserData)"), "nil");

    // The setters take a modifier's resulting value: 0.5 plus the added 0.25 gives a gravity scale
    // of 0.75. Bounciness shows up on the body and on the fixture it already has.
    env.DoString("g = GameModifier(0.5) g:AddModifier(0.25, true) b:SetGravityScale(g) "
                 "BodyExtensions.SetBounciness(b, Modifier(0.3))");
    EXPECT_NEAR(body->GravityScale().AsFloat(), 0.75f, 1e-6);
    EXPECT_NEAR(body->Restitution().AsFloat(), 0.3f, 1e-6);
    EXPECT_NEAR(f->Restitution().AsFloat(), 0.3f, 1e-6);
}

// ---- scene transforms

class TransformHelpersTest : public HelperFixture {
protected:
    // The angle z is in degrees, and the object has no parent, so its local scale is not mixed
    // with another one.
    std::shared_ptr<Engine::Transform> New(const char* name, Engine::Vector3 scale, float z) {
        auto t = Engine::SceneObject::New(name)->transform();
        t->SetLocalScale(scale);
        t->SetEulerAngles(Engine::Vector3(0, 0, z));
        return t;
    }
    static void ExpectNear(Engine::Vector3 a, Engine::Vector3 b) {
        EXPECT_NEAR(a.x, b.x, 1e-4);
        EXPECT_NEAR(a.y, b.y, 1e-4);
        EXPECT_NEAR(a.z, b.z, 1e-4);
    }
};

// A mirrored source adds half a turn to a copied rotation, 30 + 180 = 210, and the target keeps
// its own scale. Copying the scale takes sizes from the source and signs from the target: (-2, 3,
// 1) with (4, -5, 6) gives (-4, 5, 6). A zero in the target counts as positive, so 0 with -3 gives
// 3.
TEST_F(TransformHelpersTest, RotationScaleAndDirection) {
    struct Case {
        Engine::Vector3 toScale, fromScale;
        float fromZ;
        const char* call;
        float wantZ;  // -1: rotation unchanged (0)
        Engine::Vector3 wantScale;
    };
    // The direction cases keep the target's sizes, make y and z positive and give x the sign of
    // the side the source's right points to. Only the flag true copies the rotation of 180 as
    // well. The last case drops all signs: the mirror is carried by the half turn alone, so the
    // scale ends as (1, 1, 1).
    Case cases[] = {
        {{1, 1, 1}, {-1, 1, 1}, 30, "to:UpdateRotationFromTransform(from)", 210, {1, 1, 1}},
        {{1, 1, 1}, {2, 1, 1}, 30, "BodyExtensions.UpdateRotationFromTransform(to, from)", 30, {1, 1, 1}},
        {{-2, 3, 1}, {4, -5, 6}, 0, "to:UpdateScaleFromTransform(from)", 0, {-4, 5, 6}},
        {{0, -1, 2}, {-3, 4, -5}, 0, "BodyExtensions.UpdateScaleFromTransform(to, from)", 0, {3, -4, 5}},
        // right of a transform turned 180 degrees points left; scale is not part of it.
        {{2, -3, -4}, {1, 1, 1}, 180, "to:UpdateDirectionFromTransform(from, false)", 0, {-2, 3, 4}},
        {{-2, 3, 4}, {1, 1, 1}, 180, "to:UpdateDirectionFromTransform(from, true)", 180, {-2, 3, 4}},
        {{-2, 3, 4}, {-1, 1, 1}, 0, "to:UpdateDirectionFromTransform(from)", 0, {2, 3, 4}},
        {{2, -3, 4}, {-1, 1, 1}, 30, "to:UpdateRotationAndScaleFromTransform(from)", 210, {1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // Each case gets a new pair, with the target unturned, so an angle of 0 afterwards means
        // the helper left the rotation alone.
        auto to = New("to", c.toScale, 0), from = New("from", c.fromScale, c.fromZ);
        SetGlobal("to", to);
        SetGlobal("from", from);
        env.DoString(c.call);
        EXPECT_NEAR(to->eulerAngles().z, c.wantZ, 1e-3);
        ExpectNear(to->localScale(), c.wantScale);
    }
}

TEST_F(TransformHelpersTest, PositionsAndTheBodyFromATransform) {
    auto to = New("to", {1, 1, 1}, 0), from = New("from", {1, 1, 1}, 45);
    // The z of 9 is copied between transforms, but a body has only x and y to take.
    from->SetPosition(Engine::Vector3(3, 4, 9));
    SetGlobal("to", to);
    SetGlobal("from", from);
    env.DoString("to:UpdatePositionFromTransform(from)");
    ExpectNear(to->position(), Engine::Vector3(3, 4, 9));

    auto body = Make(1, 0, 0);
    SetGlobal("b", body);
    env.DoString("b:UpdateFromTransform(from)");
    EXPECT_NEAR(body->Position().x.AsFloat(), 3.0f, 1e-5);
    EXPECT_NEAR(body->Position().y.AsFloat(), 4.0f, 1e-5);
    // The transform's 45 degrees arrive in the body as pi / 4 radians.
    EXPECT_NEAR(body->Rotation().AsFloat(), kPi / 4, 1e-5);
    // A destroyed transform is an error, not a dangling object.
    Engine::Object::DestroyNow(from->sceneObject());
    // The script's global still refers to the transform after its object is gone, so the error has
    // to come from the call itself.
    EXPECT_NE(Lua("return Err(function() to:UpdatePositionFromTransform(from) end)").find("has been destroyed"),
              std::string::npos);
}

}  // namespace
