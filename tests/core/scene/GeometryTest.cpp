// Coordinate conversions between screen, UI, world and node spaces; rectangles, nearest points,
// bounds and matrices.
#include <gtest/gtest.h>

#include <cmath>

#include "SceneFixture.h"
#include "core/scene/MathUtil.h"
#include "core/scene/MatrixUtils.h"
#include "core/scene/RectExtensions.h"
#include "core/scene/UiObjectExtensions.h"
#include "platform/engine/NullObjectError.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Screen.h"

using namespace Engine;

namespace {

void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol) << a << " vs " << b;
    EXPECT_NEAR(a.y, b.y, tol) << a << " vs " << b;
    EXPECT_NEAR(a.z, b.z, tol) << a << " vs " << b;
}
void ExpectNear(Vector2 a, Vector2 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol) << a << " vs " << b;
    EXPECT_NEAR(a.y, b.y, tol) << a << " vs " << b;
}

// An orthographic camera at (0, 0, -10) looking along +z: 10 world units high on the
// 1920 x 1080 screen, so 108 pixels per unit with the origin at the screen's centre.
class Spaces : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        auto go = Make("camera");
        go->transform()->SetPosition({0, 0, -10});
        camera = go->AddComponent<Camera>();
        camera->SetOrthographic(true);
        node = Make("node")->transform();
        node->SetPosition({2, 1, 0});
        node->SetLocalEulerAngles({0, 0, 90});
        node->SetLocalScale({2, 2, 1});
    }
    std::shared_ptr<Camera> camera;
    std::shared_ptr<Transform> node;
};

TEST_F(Spaces, GlobalUiIsTheScreenFlippedBothWays) {
    Vector2 ui, back;
    MathUtil::ScreenPosToGlobalUI(100, 30, ui);
    EXPECT_EQ(ui, Vector2(100, 1050));
    MathUtil::GlobalUIPosToScreen(ui.x, ui.y, back);
    EXPECT_EQ(back, Vector2(100, 30));
    MathUtil::ScreenPosToGlobalUI(100, 30, 7, ui);
    EXPECT_EQ(ui, Vector2(100, 1050));
}

TEST_F(Spaces, ScreenAndUiPointsLandOnTheGroundPlane) {
    Vector3 world;
    MathUtil::ScreenPosToWorld({960 + 108, 540 + 216, 10}, camera.get(), world);
    ExpectNear(world, {1, 2, 0});
    Vector3 screen;
    MathUtil::WorldPosToScreen({1, 2, 3}, camera.get(), screen);
    ExpectNear(screen, {960 + 108, 540 + 216, 13});  // the depth comes back as z
    MathUtil::GlobalUIPosToWorld({960, 540 - 108}, camera.get(), world);
    ExpectNear(world, {0, 1, 0});
}

TEST_F(Spaces, NodeSpaceAndBackThroughTheUi) {
    Vector3 local, world;
    MathUtil::WorldPosToNode({2, 3, 0}, node.get(), local);  // 2 up from the node: its +x, halved
    ExpectNear(local, {1, 0, 0});
    MathUtil::NodePosToWorld({1, 0, 0}, node.get(), world);
    ExpectNear(world, {2, 3, 0});

    Vector2 ui;
    MathUtil::NodePosToUIGlobal({1, 0, 0}, node.get(), camera.get(), ui);
    ExpectNear(ui, {960 + 2 * 108, 540 - 3 * 108});
    MathUtil::GlobalUIPosToNode(ui, node.get(), camera.get(), local);
    ExpectNear(local, {1, 0, 0});

    // Node y is world -x here: an offset along it grows the UI x extent (negative) and
    // leaves y alone; along node x the UI y extent is non-zero (y down).
    Vector2 size;
    MathUtil::NodeToUIScale({0, 1, 0}, node.get(), camera.get(), size);
    ExpectNear(size, {-2 * 108, 0});
    MathUtil::NodeToUIScale({1, 0, 0}, node.get(), camera.get(), size);
    ExpectNear(size, {0, -2 * 108});
}

TEST_F(Spaces, LocalUiGoesThroughTheUiObjectsOwnConversions) {
    auto panel = std::make_shared<UiObject>();
    panel->x = 900;
    panel->y = 400;
    Vector3 local;
    MathUtil::LocalUIPosToNode({60, 140 - 216}, panel.get(), node.get(), camera.get(), local);  // global (960, 324)
    Vector3 world;
    MathUtil::NodePosToWorld(local, node.get(), world);
    ExpectNear(world, {0, 2, 0});
    Vector2 ui;
    MathUtil::NodePosToUILocal(local, panel.get(), node.get(), camera.get(), ui);
    ExpectNear(ui, {60, 140 - 216});
    MathUtil::WorldPosToUILocal({0, 2, 0}, panel.get(), camera.get(), ui);
    ExpectNear(ui, {60, 140 - 216});
}

TEST_F(Spaces, ScreenRectInWorldShrinksByAPositiveMargin) {
    float halfWidth = 5.0f * 1920 / 1080;
    Rect r;
    MathUtil::ScreenRectInWorld(camera.get(), 0, r);
    ExpectNear(Vector2(r.x, r.y), {-halfWidth, -5});
    ExpectNear(Vector2(r.width, r.height), {2 * halfWidth, 10});
    float x, y, w, h;
    MathUtil::ScreenRectInWorld(camera.get(), 108, x, y, w, h);
    ExpectNear(Vector2(x, y), {-halfWidth + 1, -4});
    ExpectNear(Vector2(w, h), {2 * halfWidth - 2, 8});
    MathUtil::ScreenRectInWorld(camera.get(), -108, r);
    ExpectNear(Vector2(r.width, r.height), {2 * halfWidth + 2, 12});
}

TEST_F(Spaces, MissingCameraNodeOrUiObjectIsANullReference) {
    Vector3 v;
    Vector2 ui;
    Rect r;
    auto panel = std::make_shared<UiObject>();
    EXPECT_THROW(MathUtil::ScreenPosToWorld({}, nullptr, v), NullObjectError);
    EXPECT_THROW(MathUtil::WorldPosToNode({}, nullptr, v), NullObjectError);
    EXPECT_THROW(MathUtil::GlobalUIPosToNode({}, nullptr, camera.get(), v), NullObjectError);
    EXPECT_THROW(MathUtil::LocalUIPosToNode({}, nullptr, node.get(), camera.get(), v), NullObjectError);
    EXPECT_THROW(MathUtil::NodePosToUILocal({}, panel.get(), node.get(), nullptr, ui), NullObjectError);
    EXPECT_THROW(MathUtil::ScreenRectInWorld(nullptr, 0, r), NullObjectError);
    EXPECT_THROW(MathUtil::NodeToUIScale({}, nullptr, camera.get(), ui), NullObjectError);
    try {
        MathUtil::WorldPosToScreen({}, nullptr, v);
        ADD_FAILURE() << "no camera must fail";
    } catch (const NullObjectError& e) {
        EXPECT_STREQ(e.what(), "a required object is nil");
    }
}

TEST_F(Spaces, UiRayCastPullsAnOutsidePointOntoTheAreaEdge) {
    auto panel = std::make_shared<UiObject>();
    panel->x = 860;
    panel->y = 440;
    panel->width = 200;
    panel->height = 200;  // global 860..1060 x 440..640, the screen's centre in its middle
    float x, y;
    // World (0, 0) is global (960, 540): inside the area, so its own position and false.
    EXPECT_FALSE(UiObjectExtensions::RayCast(panel.get(), 10, Vector3(0, 0, 0), camera.get(), x, y));
    EXPECT_EQ(Vector2(x, y), Vector2(100, 100));
    // World (3, 0) is global (1284, 540): pulled left onto the area's right edge at 190.
    EXPECT_TRUE(UiObjectExtensions::RayCast(panel.get(), 10, Vector3(3, 0, 0), camera.get(), x, y));
    ExpectNear(Vector2(x, y), {190, 100});
    auto target = Make("target")->transform();
    target->SetPosition({0, 3, 0});  // above: onto the top edge (y down in UI space)
    EXPECT_TRUE(UiObjectExtensions::RayCast(panel.get(), 10, target.get(), camera.get(), x, y));
    ExpectNear(Vector2(x, y), {100, 10});

    Vector2 p;
    UiObjectExtensions::GlobalToLocal(panel.get(), 870, 450, p);
    EXPECT_EQ(p, Vector2(10, 10));
    UiObjectExtensions::LocalToGlobal(panel.get(), 10, 10, p);
    EXPECT_EQ(p, Vector2(870, 450));
    EXPECT_THROW(UiObjectExtensions::GlobalToLocal(nullptr, 0, 0, p), NullObjectError);
}

TEST(RectOverlapsTest, StrictOverlap) {
    struct Case {
        Rect a, b;
        bool overlaps;
    };
    for (auto c : {Case{{0, 0, 1, 1}, {1, 0, 1, 1}, false}, Case{{0, 0, 1, 1}, {0.5f, 0.5f, 1, 1}, true},
                   Case{{0, 0, 1, 1}, {5, 5, 1, 1}, false}, Case{{0, 0, 1, 1}, {0, 1, 1, 1}, false},
                   Case{{0, 0, 4, 4}, {1, 1, 1, 1}, true}, Case{{0, 0, 1, 1}, {-1, 0, 1, 1}, false}}) {
        EXPECT_EQ(MathUtil::RectOverlaps(c.a, c.b), c.overlaps) << c.b.x << "," << c.b.y;
        EXPECT_EQ(MathUtil::RectOverlaps(c.b, c.a), c.overlaps);
    }
}

TEST(NearestPointTest, TheFirstOfEquallyNearPointsWins) {
    EXPECT_EQ(MathUtil::GetNearestPoint(std::vector<Vector2>{{3, 0}, {-1, 0}, {1, 0}, {0, 5}}, Vector2(0, 0)),
              Vector2(-1, 0));
    EXPECT_EQ(MathUtil::GetNearestPoint(std::vector<Vector3>{{0, 0, 2}, {0, 0, 1}}, Vector3(0, 0, 0)), Vector3(0, 0, 1));
    EXPECT_THROW(MathUtil::GetNearestPoint(std::vector<Vector2>{}, Vector2()), std::out_of_range);
}

TEST_F(Spaces, ClacBoundsGathersTheRenderersOfTheTree) {
    auto empty = Make("empty");
    Make("child", empty);
    Bounds none = MathUtil::ClacBounds(*empty);
    EXPECT_EQ(none.center, Vector3(0, 0, 0));
    EXPECT_EQ(none.size(), Vector3(0, 0, 0));

    // No renderer at the top, one far child: its box alone, the origin not included.
    auto far = Make("far", empty);
    far->transform()->SetPosition({10, 10, 0});
    far->AddComponent<SpriteRenderer>()->SetLocalBounds(Bounds({0, 0, 0}, {2, 2, 0}));
    Bounds b = MathUtil::ClacBounds(*empty);
    ExpectNear(b.center, {10, 10, 0});
    ExpectNear(b.size(), {2, 2, 0});

    // Deeper renderers, inactive included, widen it.
    auto deep = Make("deep", far);
    deep->transform()->SetPosition({14, 10, 0});
    deep->AddComponent<SpriteRenderer>()->SetLocalBounds(Bounds({0, 0, 0}, {2, 4, 0}));
    b = MathUtil::ClacBounds(*empty);
    ExpectNear(b.min(), {9, 8, 0});
    ExpectNear(b.max(), {15, 12, 0});

    // A renderer on the object itself starts the box.
    empty->AddComponent<SpriteRenderer>()->SetLocalBounds(Bounds({0, 0, 0}, {1, 1, 0}));
    b = MathUtil::ClacBounds(*empty);
    ExpectNear(b.min(), {-0.5f, -0.5f, 0});

    Vector3 center;
    MathUtil::ClacCenter({4, 2, 0}, {0, 0, 0}, center);
    EXPECT_EQ(center, Vector3(2, 1, 0));
}

TEST(RectExtensionsTest, RayCastFindsWhereTheSegmentEnters) {
    Rect r(0, 0, 10, 10);
    Vector2 hit;
    EXPECT_TRUE(RectExtensions::RayCast(r, {-5, 5}, {5, 5}, hit));
    EXPECT_EQ(hit, Vector2(0, 5));
    EXPECT_TRUE(RectExtensions::RayCast(r, {5, 15}, {5, 5}, hit));  // from above
    EXPECT_EQ(hit, Vector2(5, 10));
    EXPECT_TRUE(RectExtensions::RayCast(r, {-5, -5}, {5, 5}, hit));  // through the corner
    EXPECT_EQ(hit, Vector2(0, 0));
    struct Miss {
        Vector2 p1, p2;
    };
    for (auto m : {Miss{{2, 2}, {20, 2}},    // starts inside
                   Miss{{-5, 5}, {-1, 5}},   // stops short
                   Miss{{-5, 20}, {20, 20}}, // passes above
                   Miss{{-5, 5}, {-5, 5}},   // no length
                   Miss{{5, 5}, {5, 5}},     // no length, inside
                   Miss{{5, -5}, {5, -1}}}) {
        SCOPED_TRACE(testing::Message() << m.p1 << " -> " << m.p2);
        EXPECT_FALSE(RectExtensions::RayCast(r, m.p1, m.p2, hit));
        EXPECT_EQ(hit, Vector2(0, 0));
    }
    EXPECT_EQ(RectExtensions::Epsilon, std::ldexp(1.0f, -23));
}

TEST(RectExtensionsTest, ExpandForms) {
    Rect r(1, 2, 3, 4);
    EXPECT_EQ(RectExtensions::Expand(r, 1), Rect(0, 1, 5, 6));
    EXPECT_EQ(RectExtensions::Expand(r, 1, 2), Rect(0, 0, 5, 8));
    EXPECT_EQ(RectExtensions::Expand(r, 1, 2, 3, 4), Rect(0, -1, 6, 11));
}

TEST(MatrixUtilsTest, ScaleIsTheColumnLengthsEvenWhenTurned) {
    // A quarter turn of scale (2, 1): the rows would give (1, 2).
    Matrix4x4 m = Matrix4x4::TRS({3, 4, 5}, Quaternion::Euler(0, 0, 90), {2, 1, 1});
    ExpectNear(MatrixUtils::GetScale(m), {2, 1, 1});
    EXPECT_EQ(MatrixUtils::GetPostion(m), Vector3(3, 4, 5));
    ExpectNear(MatrixUtils::GetScale(Matrix4x4::TRS({}, Quaternion::Euler(10, 20, 30), {1, 2, 3})), {1, 2, 3});
}

TEST(MatrixUtilsTest, RotationAndMirroring) {
    // Up within 90 degrees: the turn itself.
    EXPECT_EQ(MatrixUtils::GetRotation(Matrix4x4::TRS({}, Quaternion::Euler(0, 0, 30), {1, 1, 1})),
              Quaternion::Euler(0, 0, 30));
    // Up pointing down (120 degrees): the inverse of the turn with the up folded back, which
    // with the signs of m00 and m11 (both negative here) gives the same pose.
    Matrix4x4 turned = Matrix4x4::TRS({}, Quaternion::Euler(0, 0, 120), {1, 1, 1});
    EXPECT_EQ(MatrixUtils::GetRotation(turned), Quaternion::Euler(0, 0, -60));
    EXPECT_EQ(MatrixUtils::GetRotation(Matrix4x4::zero()), Quaternion::identity());

    EXPECT_TRUE(MatrixUtils::IsMirrored(Matrix4x4::Scale({-1, 1, 1})));
    EXPECT_FALSE(MatrixUtils::IsMirrored(Matrix4x4::Scale({-1, -1, 1})));
    EXPECT_FALSE(MatrixUtils::IsMirrored(Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(0, 0, 45), {2, 3, 1})));
}

TEST_F(Spaces, Matrix4x4PosesATransform) {
    auto t = Make("posed")->transform();
    Matrix4x4 m = Matrix4x4::TRS({3, 4, 0}, Quaternion::Euler(0, 0, 30), {2, 3, 1});
    MatrixUtils::Matrix4x4(*t, m);
    ExpectNear(t->localScale(), {2, 3, 1});
    ExpectNear(t->position(), {3, 4, 0});
    ExpectNear(t->eulerAngles(), {0, 0, 30});
}

}  // namespace
