// Level-authoring markers: the movement graph, its lines, marker numbers, the ground snap,
// walk-path segments and the editor's map operations.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "battlefield/map/MapComponent.h"
#include "battlefield/map/MapObjects.h"
#include "battlefield/map/MapTemplate.h"
#include "battlefield/map/Physics2DSeams.h"
#include "battlefield/markers/MarkPoint.h"
#include "battlefield/markers/Markers.h"
#include "platform/engine/Loop.h"
#include "platform/engine/OverlayLines.h"
#include "platform/engine/SceneObject.h"
#include "platform/packages/camera2d/NumericBoundaries.h"

using namespace Engine;
using Vantor::DestructibleObject;
using Vantor::MapComponent;
using Vantor::MarkPoint;
using Vantor::MarkPointConnectionRenderer;
using Vantor::MarkerNumber;
using Vantor::NextFreeNumber;
using Vantor::PathType;
using Vantor::Physics2DSeams;
using Vantor::RayHit2D;
using Vantor::WalkPathPoint;
using Vantor::BornPoint;

namespace {

// Exercises the authoring markers from single helpers up to whole editor operations. Most marker
// tests start from this function, which puts a text label under the object before adding the
// MarkPoint, so that Update has a label to write to. Connections are then made between markers,
// and Update redraws their lines from the current positions, gravity and edges. Gravity and ray
// casts come through replaceable static functions, so a test that depends on them installs its own
// before calling the marker.
std::shared_ptr<MarkPoint> Marker(const std::string& name, Vector3 at = {}) {
    auto o = SceneObject::New(name);
    o->transform()->SetPosition(at);
    auto label = SceneObject::New("label");
    label->transform()->SetParent(o->transform(), false);
    label->AddComponent<TextLabel>();
    return o->AddComponent<MarkPoint>();
}

TEST(MarkersTest, EdgesAreKeptOncePerTypeAndRemovedCleanly) {
    auto a = Marker("MarkPoint (12)");
    auto b = Marker("P3", {4, 2, 0});
    auto l1 = MarkPoint::CreateConnection(a, b, PathType::Line);
    ASSERT_NE(l1, nullptr);
    // The line is named after the numbers found in the two marker names: 12 from "MarkPoint (12)"
    // and 3 from "P3".
    EXPECT_EQ(l1->Line->sceneObject()->name(), "line_12_3");
    EXPECT_EQ(l1->Line->transform()->parent(), a->transform());
    EXPECT_EQ(l1->Line->sortingLayerName(), "Map");
    EXPECT_EQ(l1->Line->sortingOrder(), 1000);
    // A second edge between the same markers with the same type is refused with null, while the
    // parabola below passes because the type is part of what makes an edge unique.
    EXPECT_EQ(MarkPoint::CreateConnection(a, b, PathType::Line), nullptr);
    auto p1 = MarkPoint::CreateConnection(a, b, PathType::Parabola);
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(a->toMarkPointConnections.size(), 2u);
    EXPECT_TRUE(b->HasFrom(a.get()));
    EXPECT_EQ(MarkPoint::CreateConnection(a, Marker("Marker"), PathType::Line), nullptr);  // no number

    a->Update();  // one way: blue
    EXPECT_FLOAT_EQ(l1->Line->startColor().b, 1);
    EXPECT_EQ(l1->Line->positionCount(), 2);
    MarkPoint::CreateConnection(b, a, PathType::Line);
    a->Update();  // both ways: green
    EXPECT_FLOAT_EQ(l1->Line->startColor().g, 1);
    EXPECT_FLOAT_EQ(l1->Line->startColor().b, 0);

    auto rendererObj = SceneObject::New("r");
    auto cr = rendererObj->AddComponent<MarkPointConnectionRenderer>();
    // The renderer draws whichever connection it is given, using the same line as the marker but
    // its own colours, so its Update overwrites the green set just before.
    cr->connect = l1;
    cr->Update();
    EXPECT_FLOAT_EQ(l1->Line->startColor().r, 1);  // magenta: the way back exists
    EXPECT_FLOAT_EQ(l1->Line->startColor().b, 1);

    // The target keeps one back reference per source marker, not one per edge. It may go only with
    // the last edge between the two, or the remaining parabola would lose its way back.
    a->RemoveConnection(l1);
    EXPECT_TRUE(b->HasFrom(a.get()));  // the parabola still goes there
    a->RemoveConnection(p1);
    EXPECT_FALSE(b->HasFrom(a.get()));
    EXPECT_TRUE(b->fromMarkPoints.empty());
    // Lets a frame pass before asking whether the line is alive, so that a destruction put off to
    // the frame's end has taken place.
    Loop::RunFrame(0.02f);
    EXPECT_FALSE(l1->Line->IsAlive());
}

TEST(MarkersTest, MarkerNumbersAndNextFreeNumber) {
    EXPECT_EQ(MarkerNumber("Node 07"), 7);
    // The first run of digits decides, and later digits are ignored.
    EXPECT_EQ(MarkerNumber("a12b34"), 12);
    EXPECT_EQ(MarkerNumber("Marker"), std::nullopt);
    EXPECT_EQ(MarkerNumber("P99999999999"), std::nullopt);  // does not fit an int
    struct Case {
        std::vector<int> numbers;
        int next;
    };
    // A gap is filled first: {1, 3} gives 2 and {2, 3} gives 1. Without a gap the result is one
    // past the number of entries, so {1, 1, 2} gives 4 although 3 is unused. The number returned
    // is free, but not always the smallest.
    for (const auto& c : {Case{{1, 2, 3}, 4}, Case{{1, 3}, 2}, Case{{2, 3}, 1}, Case{{}, 1}, Case{{1, 1, 2}, 4}})
        EXPECT_EQ(NextFreeNumber(c.numbers), c.next);
    auto parent = SceneObject::New("markers");
    for (auto n : {"M1", "M3"}) Marker(n)->transform()->SetParent(parent->transform());
    auto inactive = Marker("M2");
    inactive->transform()->SetParent(parent->transform());
    inactive->sceneObject()->SetActive(false);
    // Inactive markers count too. If M2 were passed over, 1 and 3 would leave a gap and the answer
    // would be 2.
    EXPECT_EQ(MarkPoint::GetNumber<MarkPoint>(*parent), 4);
    // One marker without a number makes the whole count throw instead of being skipped.
    Marker("none")->transform()->SetParent(parent->transform());
    EXPECT_THROW(MarkPoint::GetNumber<MarkPoint>(*parent), std::invalid_argument);
}

TEST(MarkersTest, ParabolaFollowsTheJumpAndZeroGravityLeavesTheLine) {
    auto pts = MarkPoint::ParabolaPoints({0, 0, 0}, {4, 2, 0}, 3.5f, -10);
    // The top lies 3.5 above the higher end, at 5.5. Rising there takes sqrt(2 x 5.5 / 10), about
    // 1.05 s, and falling to y = 2 takes sqrt(2 x 3.5 / 10), about 0.84 s. The 1.89 s in total
    // hold 94 whole steps of 0.02 s.
    ASSERT_EQ(pts.size(), 94u);
    float top = 0;
    for (auto& p : pts) top = std::max(top, p.y);
    EXPECT_NEAR(top, 5.5f, 0.15f);  // the 0.02 s steps fall a little short of the apex
    EXPECT_NEAR(pts.back().x, 4, 0.1f);
    EXPECT_TRUE(MarkPoint::ParabolaPoints({0, 0, 0}, {4, 2, 0}, 3.5f, 0).empty());
    // A height of -8 would put the top at -6, below both ends, and no real flight time exists for
    // that.
    EXPECT_TRUE(MarkPoint::ParabolaPoints({0, 0, 0}, {4, 2, 0}, -8, -10).empty());
    EXPECT_TRUE(MarkPoint::ParabolaPoints({0, 0, 0}, {4, 2, 0}, 3.5f, -1e-30f).empty());  // far too many points

    Physics2DSeams::gravity = [] { return Vector2{0, 0}; };
    auto a = Marker("A1");
    auto b = Marker("B2", {4, 2, 0});
    auto c = MarkPoint::CreateConnection(a, b, PathType::Parabola);
    // A count that neither a straight line nor the curve would produce, so it shows whether Update
    // touched the line. Without gravity there are no curve points and the old ones must stay.
    c->Line->SetPositionCount(3);
    a->Update();
    EXPECT_EQ(c->Line->positionCount(), 3);
    EXPECT_FLOAT_EQ(a->gravity, 0);
    Physics2DSeams::gravity = [] { return Vector2{0, -10}; };
    a->Update();
    EXPECT_EQ(c->Line->positionCount(), 94);
}

TEST(MarkersTest, SnapOntoTheGroundThroughTheRayCast) {
    // Ground at y = -g (normal up) or a wall at x = w (normal left), whichever the ray meets.
    float ground = -2.85f;
    // Stands in for the physics ray. For a unit direction, t is the distance down to the ground,
    // and a hit counts only within the ray's length. The ground normal leans 45 degrees to the
    // left, which the last check in this test relies on.
    Physics2DSeams::rayCast = [&](Vector2 o, Vector2 d, float len) -> std::optional<RayHit2D> {
        if (d.y < -0.5f) {
            float t = (o.y - ground) / -d.y;
            if (t >= 0 && t <= len) return RayHit2D{{o.x, ground}, {-std::sqrt(0.5f), std::sqrt(0.5f)}};
        }
        if (d.x > 0.5f && 1 - o.x <= len) return RayHit2D{{1, o.y}, {-1, 0}};
        return std::nullopt;
    };
    auto m = Marker("M1", {0, 0, 5});
    m->Adsorb();
    EXPECT_FLOAT_EQ(m->transform()->position().y, -2.85f);
    EXPECT_FLOAT_EQ(m->transform()->position().z, 0);
    // M1 was 2.85 above the ground and snapped; this one is 3.2 above it and must stay, so the
    // ray's reach ends somewhere between the two.
    auto far = Marker("M2", {0, 0.35f, 0});  // 3.2 above the ground
    far->Adsorb();
    EXPECT_FLOAT_EQ(far->transform()->position().y, 0.35f);
    auto right = Marker("M3");
    // An angle of 0 casts the ray to the right, where it meets the wall at x = 1. The markers
    // before it left the angle alone and were cast downwards.
    right->adsorbAngle = 0;
    right->Adsorb();
    EXPECT_FLOAT_EQ(right->transform()->position().x, 1);
    auto upright = Marker("M4", {0, -1, 0});
    upright->verticalToGround = true;
    upright->isFloating = false;
    upright->onFloatingChange();
    // The normal points at 135 degrees. A marker whose up side follows it is turned by 135 - 90 =
    // 45.
    EXPECT_NEAR(upright->transform()->eulerAngles().z, 45, 1e-3);
}

TEST(MarkersTest, LabelsReadUnmirrored) {
    auto m = Marker("M1");
    m->transform()->SetLocalScale({-2, 1, 1});
    m->Update();
    auto label = m->text;
    EXPECT_EQ(label->text(), "M1");
    // The parent's -2 times the label's own -1 is positive again, so the text is not mirrored.
    // Only the sign is undone, not the size.
    EXPECT_FLOAT_EQ(label->transform()->localScale().x, -1);
    EXPECT_FLOAT_EQ(label->transform()->localScale().y, 1);

    auto born = SceneObject::New("b");
    SceneObject::New("l")->transform()->SetParent(born->transform());
    born->transform()->GetChild(0)->sceneObject()->AddComponent<TextLabel>();
    auto bp = born->AddComponent<BornPoint>();
    bp->Update();
    EXPECT_EQ(bp->text->text(), "出生点");
}

TEST(MarkersTest, WalkPathSegments) {
    struct Case {
        Vector3 next;
        float angle, k;
    };
    // The first point stays at the origin, so next is also the direction. The angle is in degrees
    // with the signs of both parts kept, and k is the slope y / x: 1 / -1 = -1. A vertical segment
    // has no finite slope and two equal points have no direction, so k is 0 for both.
    for (const auto& c : {Case{{-1, 1, 0}, 135, -1}, Case{{-1, -1, 0}, -135, 1}, Case{{0, 1, 0}, 90, 0},
                          Case{{2, 0, 0}, 0, 0}, Case{{0, 0, 0}, 0, 0}}) {
        SCOPED_TRACE(c.angle);
        auto a = SceneObject::New("W1")->AddComponent<WalkPathPoint>();
        auto b = SceneObject::New("W2")->AddComponent<WalkPathPoint>();
        b->transform()->SetPosition(c.next);
        a->nextPoint = b;
        a->CreateConnection(a, b);
        a->UpdateSegment();
        EXPECT_NEAR(a->angle, c.angle, 1e-3);
        EXPECT_NEAR(a->k, c.k, 1e-5);
        EXPECT_EQ(a->Line->positionCount(), 2);
    }
}

TEST(MarkersTest, MapOperationsPickAndSelect) {
    auto map = SceneObject::New("Map");
    auto living = SceneObject::New("Living");
    living->transform()->SetParent(map->transform());
    auto one = SceneObject::New("one")->AddComponent<DestructibleObject>();
    auto two = SceneObject::New("two")->AddComponent<DestructibleObject>();
    two->transform()->SetPosition({0.5f, 0, 0});
    one->transform()->SetParent(living->transform());
    two->transform()->SetParent(living->transform());
    auto opObj = SceneObject::New("op");
    auto op = std::make_shared<MapOperationComponent>();
    // Given before the component is added, because adding it looks up the "Living" child that the
    // picking below searches.
    op->MapObject = map;
    opObj->AddComponentInstance(op);
    EXPECT_TRUE(op->IsLineMode);
    EXPECT_EQ(op->LivingObject, living);
    // Each box reaches 0.4 to either side: one covers -0.4 to 0.4, two covers 0.1 to 0.9. So 0.3
    // hits both, listed in child order, and 0.85 hits only the second.
    auto both = op->GetDestructibleObjectsByPos({0.3f, 0, 0});
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0], one);
    EXPECT_EQ(op->GetDestructibleObjectsByPos({0.85f, 0, 0}).size(), 1u);
    op->SetSelect(one);
    // Selecting a second object has to clear the first, so at most one stays selected.
    op->SetSelect(two);
    EXPECT_FALSE(one->IsSelect());
    EXPECT_TRUE(two->IsSelect());
    two->chain.push_back(std::make_shared<Vantor::Chain>(Vantor::Chain{one, 100}));
    OverlayLines::Clear();
    op->DrawOverlay();
    // Two boxes of four sides, one arrow: shaft and two head strokes.
    EXPECT_EQ(OverlayLines::segments().size(), 11u);
}

TEST(MarkersTest, EditorCameraBoundsFromTheFirstMap) {
    auto map = std::make_shared<MapComponent>();
    map->mapW = 2550;
    map->mapH = 1299;
    SceneObject::New("Map")->AddComponentInstance(map);
    auto camObj = SceneObject::New("cam");
    auto bounds = camObj->AddComponent<Engine::Camera2D::NumericBoundaries>();
    auto s = SceneObject::New("editor")->AddComponent<MapEditorCameraSetting>();
    s->Camera = camObj->AddComponent<Engine::Camera>();
    Loop::RunFrame(0.02f);
    // The expected values fit whole-number division by 100: 1299 gives 12 and 2550 gives 25, each
    // less a margin of 2. Fractions kept would give 10.99 and 23.5.
    EXPECT_FLOAT_EQ(bounds->TopBoundary, 10);  // integer divisions
    EXPECT_FLOAT_EQ(bounds->BottomBoundary, 0);
    EXPECT_FLOAT_EQ(bounds->RightBoundary, 23);
    EXPECT_FLOAT_EQ(bounds->LeftBoundary, 2);
}

TEST(MarkersTest, AuthoredCurveFromATemplateIsSortedAndLinear) {
    auto root = Vantor::MapTemplate::Instantiate(R"({"children": [{"name": "P1", "components": [
        {"type": "MarkPoint", "isCurve": true, "curve": [[2, 10], [0, 0], [1, 4]]}]}]})");
    auto m = root->transform()->Find("P1")->sceneObject()->FindComponent<MarkPoint>();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->isCurve);
    ASSERT_EQ(m->curve.keys.size(), 3u);
    // Between keys the value is a straight mix: at 1.5 it is 4 + (10 - 4) x 0.5 = 7. Outside the
    // keys the nearest end value holds, and a time that is not a number gives 0 instead of
    // spreading through the result.
    const std::pair<float, float> cases[] = {{-1, 0}, {0, 0}, {0.5f, 2}, {1, 4}, {1.5f, 7}, {2, 10}, {9, 10}, {NAN, 0}};
    for (auto [t, v] : cases) EXPECT_FLOAT_EQ(m->curve.Evaluate(t), v) << t;
    EXPECT_FLOAT_EQ(Vantor::MarkCurve{}.Evaluate(1), 0);
    // Two keys at one time leave a span of zero to divide by, so the value must come straight from
    // a key, here the first.
    Vantor::MarkCurve same{{{1, 2}, {1, 5}}};  // keys at one time: level on both sides
    EXPECT_FLOAT_EQ(same.Evaluate(1), 2);
    EXPECT_THROW(Vantor::MapTemplate::Instantiate(R"({"components": [{"type": "MarkPoint", "curve": [[1]]}]})"),
                 std::invalid_argument);
    Object::DestroyNow(root.get());
}

}  // namespace
