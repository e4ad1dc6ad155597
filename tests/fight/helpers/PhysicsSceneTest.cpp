// The scene helpers' forms that take the physics package's vector and body, in C++ and from a
// script; the helpers' other overloads stay reachable beside them.
#include <gtest/gtest.h>

#include "HelperFixture.h"
#include "fight/helpers/PhysicsSceneBindings.h"
#include "fight/helpers/PhysicsSceneHelpers.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Loop.h"
#include "platform/lua/EngineSceneLua.h"

using Engine::Rect;

namespace {

// Adds a scene object to the Lua state and physics world of the base fixture, so that bodies and
// transforms can be used together.
class PhysicsScene : public HelperFixture {
protected:
    void SetUp() override {
        // The base goes first: it prepares the script state into which the scene bindings are then
        // loaded.
        HelperFixture::SetUp();
        Engine::Lua::Require(env, &RegisterPhysicsSceneBindings);
        holder = Engine::SceneObject::New("holder");
        // The depth of 5 is there to be overwritten: a conversion that kept the old z would
        // otherwise go unnoticed.
        holder->transform()->SetPosition({10, 20, 5});
    }
    std::shared_ptr<Engine::SceneObject> holder;
};

TEST_F(PhysicsScene, APackageVectorIsConvertedWithZeroZ) {
    auto& t = *holder->transform();
    // The helper returns the transform it was given, which lets calls be chained.
    EXPECT_EQ(&PhysicsSceneHelpers::Position(t, QnVector2(FP(1.5f), FP(-2))), &t);
    EXPECT_EQ(t.position(), Engine::Vector3(1.5f, -2, 0));
    PhysicsSceneHelpers::LocalPosition(t, QnVector2(FP(3), FP(4)));
    EXPECT_EQ(t.localPosition(), Engine::Vector3(3, 4, 0));
}

TEST_F(PhysicsScene, TheBodyFormMirrorsTheLocalRectangleWhenTheBodyIsFlipped) {
    // Id 0 leaves the body out of the manager's map. The overlap test takes its place from the
    // transform, and the body supplies the flip through its scale.
    auto body = Make(0, 0, 0);
    auto& t = *holder->transform();  // at (10, 20)
    Rect local(1, 0, 2, 2);          // (11..13, 20..22) unmirrored, (7..9, 20..22) mirrored
    Rect right(12, 21, 1, 1), left(7.5f, 21, 1, 1);
    EXPECT_TRUE(PhysicsSceneHelpers::RectOverlaps(right, local, *body, t));
    EXPECT_FALSE(PhysicsSceneHelpers::RectOverlaps(left, local, *body, t));
    // A negative x scale mirrors the local x range 1..3 to -3..-1, which at x = 10 becomes 7..9.
    // The y range stays as it was.
    body->Scale(QnVector2(FP(-1), FP(1)));
    EXPECT_FALSE(PhysicsSceneHelpers::RectOverlaps(right, local, *body, t));
    EXPECT_TRUE(PhysicsSceneHelpers::RectOverlaps(left, local, *body, t));
    // The form with plain numbers takes x, y, width and height of the first rectangle, then the
    // same four of the local one.
    EXPECT_TRUE(PhysicsSceneHelpers::RectOverlaps(7.5f, 21, 1, 1, 1, 0, 2, 2, *body, t));
    // Touching only: the mirrored box ends at x = 9.
    EXPECT_FALSE(PhysicsSceneHelpers::RectOverlaps(Rect(9, 21, 1, 1), local, *body, t));
}

TEST_F(PhysicsScene, ScriptsReachEveryFormOfTheSameMembers) {
    auto body = Make(0, 0, 0);
    body->Scale(QnVector2(FP(-1), FP(1)));
    SetGlobal("body", body);
    // Package vectors and the engine's own number forms are called in turn on one transform, so a
    // binding that replaced an overload would make one of the asserts raise. The last overlap call
    // uses neither body nor transform and compares two rectangles as they stand.
    EXPECT_EQ(Lua(R"(
        local go = Engine.SceneObject("mover")
        local t = go.transform
        assert(rawequal(t:Position(Quendal.QnVector2(Quendal.FP(1.5), Quendal.FP(2))), t))
        assert(t.position == Engine.Vector3(1.5, 2, 0))
        t:Position(4, 5, 6)                      -- the engine forms are still there
        TransformExtension.LocalPosition(t, Quendal.QnVector2(Quendal.FP(7), Quendal.FP(8)))
        assert(t.localPosition == Engine.Vector3(7, 8, 0))
        t:LocalPosition(1, 1)
        assert(t.localPosition == Engine.Vector3(1, 1, 0))

        t.position = Engine.Vector3(10, 20, 0)
        local localB = Engine.Rect(1, 0, 2, 2)
        assert(MathUtil.RectOverlaps(Engine.Rect(7.5, 21, 1, 1), localB, body, t))
        assert(not MathUtil.RectOverlaps(Engine.Rect(12, 21, 1, 1), localB, body, t))
        assert(MathUtil.RectOverlaps(7.5, 21, 1, 1, 1, 0, 2, 2, body, t))
        assert(MathUtil.RectOverlaps(Engine.Rect(0, 0, 1, 1), Engine.Rect(0.5, 0.5, 1, 1)))
        return "ok"
    )"),
              "ok");
}

}  // namespace
