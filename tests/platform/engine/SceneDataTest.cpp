// The scene side of the engine stand-in as data: layer names, renderers and their world boxes,
// delayed destruction, gathering into a reused list, look rotations, HTML colours, UI objects.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "EngineTestSupport.h"
#include "platform/engine/Animator.h"
#include "platform/engine/ColorText.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/TextCompare.h"
#include "platform/engine/UiObject.h"

using namespace Engine;
using namespace EngineTest;

namespace {

// Checks scene objects and value types by setting state and reading it back. The tests on this
// fixture rely on engine state, such as layer names, the frame loop and live objects, which has to
// be fresh for each test. The look rotation, colour, text and UI tests are plain ones, as they
// work only on values and objects they make themselves. Several of them walk a table of cases and
// name the current case in the trace, so a failure shows which row it came from.
class SceneData : public EngineFixture {};

// Compares each component on its own with an absolute tolerance, since rotating by floats rarely
// gives exact zeros.
void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol) << a << " vs " << b;
    EXPECT_NEAR(a.y, b.y, tol) << a << " vs " << b;
    EXPECT_NEAR(a.z, b.z, tol) << a << " vs " << b;
}

TEST_F(SceneData, LayerNamesAreTheEnginesUntilTheProjectNamesMore) {
    EXPECT_EQ(Layers::LayerIndex("Default"), 0);
    EXPECT_EQ(Layers::LayerIndex("UI"), -1);
    Layers::SetLayerName(5, "UI");
    EXPECT_EQ(Layers::LayerIndex("UI"), 5);
    EXPECT_EQ(Layers::LayerIndex("Map"), -1);
    EXPECT_EQ(Layers::LayerIndex(""), -1);
    Layers::SetLayerName(9, "Map");
    EXPECT_EQ(Layers::LayerIndex("Map"), 9);
    EXPECT_EQ(Layers::LayerName(9), "Map");
    // The unknown name adds no bit and raises no error: 512 + 32 = 544.
    EXPECT_EQ(Layers::MaskOf({"Map", "UI", "nothing"}), (1 << 9) | (1 << 5));
    // The last layer is 31, as a mask has 32 bits. Reading past it gives an empty name, while
    // naming such a layer throws.
    EXPECT_EQ(Layers::LayerName(32), "");
    EXPECT_THROW(Layers::SetLayerName(32, "x"), std::invalid_argument);
    // A reset drops the project's names, so one test cannot leave its layers to the next.
    Loop::ResetForTests();
    EXPECT_EQ(Layers::LayerIndex("Map"), -1);
}

TEST_F(SceneData, ARendererBoundsFollowItsTransformAndVanishWhileOff) {
    auto go = SceneObject::New("sprite");
    auto r = go->AddComponent<SpriteRenderer>();
    EXPECT_EQ(r->sortingLayerName(), "Default");
    EXPECT_EQ(r->color(), Color::white());
    // The second argument is the full size, not half of it. The box is local, and the transform
    // set afterwards is applied when bounds() is asked for.
    r->SetLocalBounds(Bounds({0, 0, 0}, {2, 1, 0}));
    go->transform()->SetPosition({10, 5, 0});
    go->transform()->SetLocalScale({2, 2, 1});
    go->transform()->SetLocalEulerAngles({0, 0, 90});
    Bounds b = r->bounds();
    // A 2 x 1 box scaled by 2 and turned a quarter: 2 wide, 4 high, around (10, 5).
    ExpectNear(b.center, {10, 5, 0});
    ExpectNear(b.size(), {2, 4, 0});

    r->SetEnabled(false);
    // A renderer that is off reports the default box and not its last one, whether the component
    // is disabled or its object inactive. Code that merges boxes has to skip such renderers.
    EXPECT_EQ(r->bounds(), Bounds());
    r->SetEnabled(true);
    go->SetActive(false);
    EXPECT_EQ(r->bounds(), Bounds());
}

TEST_F(SceneData, LinesAndTrailsKeepTheirPoints) {
    auto go = SceneObject::New("lines");
    auto line = go->AddComponent<LineRenderer>();
    line->SetPositionCount(2);
    line->SetPositions({{1, 1, 0}, {2, 2, 0}, {3, 3, 0}});  // only as many as the count
    EXPECT_EQ(line->GetPositions(), (std::vector<Vector3>{{1, 1, 0}, {2, 2, 0}}));
    EXPECT_THROW(line->GetPosition(2), std::out_of_range);
    EXPECT_THROW(line->SetPositionCount(-1), std::invalid_argument);
    auto trail = go->AddComponent<TrailRenderer>();
    trail->AddPosition({1, 0, 0});
    trail->AddPosition({2, 0, 0});
    EXPECT_EQ(trail->positionCount(), 2);
    trail->Clear();
    EXPECT_EQ(trail->positionCount(), 0);
    // The shared pointer keeps the memory, so line can still be called, but its engine side is
    // gone and the call throws instead of returning old points.
    Object::DestroyNow(line);
    EXPECT_THROW(line->positionCount(), DestroyedObjectError);
}

TEST_F(SceneData, DestroyAfterADelayWaitsForScaledTime) {
    auto go = SceneObject::New("later");
    Object::Destroy(go, 0.1f);
    Frames(4, 0.02f);  // 0.08 s
    EXPECT_TRUE(go->IsAlive());
    // Brings the time to 0.12 s. One frame would land right on 0.1 s, where rounding of the sum
    // could decide the result.
    Frames(2, 0.02f);
    EXPECT_FALSE(go->IsAlive());

    // Gone before the delay: nothing happens later; no delay: the end of this frame.
    auto early = SceneObject::New("early");
    Object::Destroy(early, 0.05f);
    Object::DestroyNow(early);
    // Runs past the 0.05 s delay, so the pending request comes due for an object that is already
    // gone and must do nothing.
    Frames(5);
    auto now = SceneObject::New("now");
    Object::Destroy(now, 0.0f);
    Frames(1);
    EXPECT_FALSE(now->IsAlive());
    // NaN has no order against the clock, so such a request could never properly come due; it is
    // refused at the call.
    EXPECT_THROW(Object::Destroy(SceneObject::New("nan"), std::numeric_limits<float>::quiet_NaN()),
                 std::invalid_argument);
}

TEST_F(SceneData, GatheringIntoAListEmptiesItAndKeepsItsStorage) {
    auto root = SceneObject::New("root");
    auto child = SceneObject::New("child");
    child->transform()->SetParent(root->transform());
    child->SetActive(false);
    root->AddComponent<Animator>();
    child->AddComponent<Animator>();
    // The three nulls must be gone after the first gathering: the size is then 1 for the root's
    // own Animator, and not 4.
    std::vector<std::shared_ptr<Animator>> list{nullptr, nullptr, nullptr};
    list.reserve(8);
    root->FindComponentsBelow(false, list);
    EXPECT_EQ(list.size(), 1u);
    // True also takes the inactive child. The list is emptied before this too, or the root's
    // Animator would be counted twice.
    root->FindComponentsBelow(true, list);
    EXPECT_EQ(list.size(), 2u);
    // Capacity stays at the reserved 8, so a caller who reuses the list does not allocate each
    // time.
    EXPECT_EQ(list.capacity(), 8u);
}

TEST(LookRotationTest, FacesForwardWithUpAsNearAsItCan) {
    struct Case {
        Vector3 forward, up;
    };
    // Beyond the plain directions, the cases cover an up that is not of unit length, a forward
    // that is neither unit nor perpendicular to up, a look straight back, and an up parallel to
    // forward.
    for (auto c : {Case{{0, 0, 1}, {0, 1, 0}}, Case{{1, 0, 0}, {0, 1, 0}}, Case{{0, 0, 1}, {-1, 1, 0}},
                   Case{{1, 2, 3}, {0, 1, 0}}, Case{{0, 0, -1}, {0, 1, 0}}, Case{{0, 1, 0}, {0, 1, 0}}}) {
        SCOPED_TRACE(testing::Message() << c.forward << " up " << c.up);
        Quaternion q = Quaternion::LookRotation(c.forward, c.up);
        ExpectNear(q * Vector3::forward(), c.forward.normalized());
        Vector3 up = q * Vector3::up();
        // The turned up must be perpendicular to forward even when the wanted up is not, as with
        // forward (1, 2, 3) and up (0, 1, 0).
        EXPECT_NEAR(Vector3::Dot(up, c.forward.normalized()), 0, 1e-5f);
        // With up parallel to forward the cross product is zero and no side is nearer to it, so
        // only the perpendicular check above applies.
        if (Vector3::Cross(c.up, c.forward).sqrMagnitude() > 0) {
            EXPECT_GT(Vector3::Dot(up, c.up), 0);
        }
    }
    // A zero forward has no direction to face, so the result is no turn at all.
    EXPECT_EQ(Quaternion::LookRotation({0, 0, 0}), Quaternion::identity());
    // The up of a 2D turn is the turned y axis.
    float a = 30 * kDeg2Rad;
    EXPECT_EQ(Quaternion::LookRotation({0, 0, 1}, {-std::sin(a), std::cos(a), 0}), Quaternion::Euler(0, 0, 30));
}

TEST(ColorTextTest, HexFormsNamesAndFailures) {
    struct Case {
        const char* text;
        bool ok;
        Color32 colour;
    };
    // Short forms double each digit, so 8 becomes 0x88 = 136, while 80 in the long form is 128. A
    // fourth digit or pair gives the alpha, which is otherwise 255.
    for (auto c : {Case{"#FF8000", true, {255, 128, 0, 255}}, Case{"#ff800080", true, {255, 128, 0, 128}},
                   Case{"#f80", true, {255, 136, 0, 255}}, Case{"#f808", true, {255, 136, 0, 136}},
                   Case{"Red", true, {255, 0, 0, 255}}, Case{"grey", true, {128, 128, 128, 255}},
                   Case{"FF8000", false, {0, 0, 0, 0}}, Case{"#GG0000", false, {0, 0, 0, 0}},
                   Case{"#12345", false, {0, 0, 0, 0}}, Case{"", false, {0, 0, 0, 0}}, Case{"#", false, {0, 0, 0, 0}}}) {
        SCOPED_TRACE(c.text);
        // Starting from white shows that a failed parse overwrites the output with transparent
        // black and does not leave it as it was.
        Color out = Color::white();
        EXPECT_EQ(ColorText::TryParse(c.text, out), c.ok);
        EXPECT_EQ(Color32(out), c.colour);
    }
}

TEST(TextCompareTest, IgnoringCaseFoldsAsciiLetters) {
    EXPECT_TRUE(StringEquals("Head", "Head", TextCompare::Ordinal));
    EXPECT_FALSE(StringEquals("Head", "head", TextCompare::Ordinal));
    EXPECT_TRUE(StringEquals("Head", "hEAD", TextCompare::OrdinalIgnoreCase));
    EXPECT_TRUE(StringEquals("Head", "HEAD", TextCompare::InvariantIgnoreCase));
    // A matching prefix is not enough; the lengths must agree as well.
    EXPECT_FALSE(StringEquals("Head", "Heads", TextCompare::OrdinalIgnoreCase));
}

TEST(UiObjectTest, ConversionsWalkThePositionsAndScalesOfTheParents) {
    auto root = std::make_shared<UiObject>();
    root->x = 100;
    root->y = 50;
    auto panel = std::make_shared<UiObject>();
    panel->x = 10;
    panel->y = 20;
    panel->scaleX = 2;
    panel->scaleY = 0.5f;
    root->AddChild(panel);
    EXPECT_EQ(panel->parent(), root);
    EXPECT_EQ(panel->LocalToGlobal({5, 8}), Vector2(100 + 10 + 10, 50 + 20 + 4));
    // Undoes the step above: (120 - 110) / 2 = 5 and (74 - 70) / 0.5 = 8.
    EXPECT_EQ(panel->GlobalToLocal({120, 74}), Vector2(5, 8));
    // Putting the root under its own child would close a loop, and a walk up the parents would
    // never end.
    EXPECT_THROW(panel->AddChild(root), std::invalid_argument);
    panel->scaleX = 0;
    // A scale of 0 cannot be undone; the result is 0 and not the infinity that 10 / 0 would give.
    EXPECT_EQ(panel->GlobalToLocal({120, 74}).x, 0);
    // Disposing also takes the panel out of its parent. The local pointer keeps the object itself,
    // so it can still be asked about its state.
    panel->Dispose();
    EXPECT_TRUE(panel->isDisposed());
    EXPECT_EQ(root->numChildren(), 0);
}

}  // namespace
