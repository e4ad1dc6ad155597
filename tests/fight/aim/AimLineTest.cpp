// The aim line: integration, cuts, bounds, resampling, replay and the band; the point line; the
// shot trails.
#include <gtest/gtest.h>

#include <cmath>

#include "fight/aim/AimLineRenderer.h"
#include "fight/aim/MyLineRenderer.h"
#include "fight/aim/TrailBulletRenderer.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Loop.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/physics2d/BoxCollider.h"

using namespace Engine;
using Vantor::AimLineRenderer;
using Vantor::MyLineRenderer;

namespace {

// Puts the engine's line renderer and the aim line on one scene object, so tests can compare the
// computed points with those the renderer holds.
class AimLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto o = SceneObject::New("aim");
        line = o->AddComponent<LineRenderer>();
        aim = o->AddComponent<AimLineRenderer>();
    }
    // Sums the segments from the origin through the first posCount points, so it only measures
    // lines that start at {0, 0, 0}.
    float PathLength() const {
        float sum = 0;
        Vector3 p{0, 0, 0};
        for (int i = 0; i < aim->posCount; ++i) {
            Vector3 q = aim->posArr[static_cast<size_t>(i)];
            sum += std::hypot(q.x - p.x, q.y - p.y);
            p = q;
        }
        return sum;
    }
    // For tests that need only the point count; length and points stay readable in aim. The
    // highest point starts at y = -1e9, below the computed points.
    int Line(Vector3 v, float g, Vector3 start = {0, 0, 0}) {
        Vector3 high{0, -1e9f, 0}, end;
        return aim->UpdateLine(start, v, g, high, end);
    }

    LogCapture log;
    std::shared_ptr<LineRenderer> line;
    std::shared_ptr<AimLineRenderer> aim;
};

// A step covers speed times 0.02, so speed 3 moves 0.06: 166 full steps make 9.96 and the 167th
// adds the missing 0.04. The length comes out as 10 at each of these speeds.
TEST_F(AimLineTest, TheLineIsTenUnitsLongWithAShortLastStepAndReachesTheLineRenderers) {
    struct Case {
        Vector3 velocity;
        float g;
        int points;
    } cases[] = {
        {{1, 0, 0}, 0, 500},   // 0.02 a step
        {{5, 0, 0}, 0, 100},   // 0.1 a step
        {{0, 3, 0}, 0, 167},   // 0.06 a step: the last one 0.04
        {{8, 8, 0}, -10, 0},   // an arc: only the length is checked
    };
    for (const Case& c : cases) {
        int n = Line(c.velocity, c.g);
        if (c.points) {
            EXPECT_NEAR(n, c.points, 1) << c.velocity.x << "," << c.velocity.y;
        }
        EXPECT_NEAR(aim->lineLength, 10.0f, 1e-3f);
        EXPECT_NEAR(PathLength(), 10.0f, 1e-2f);
        EXPECT_EQ(line->positionCount(), n);
        EXPECT_EQ(line->GetPosition(n - 1), aim->posArr[static_cast<size_t>(n - 1)]);
    }
    Line({0, 3, 0}, 0);
    float lastStep = aim->posArr[166].y - aim->posArr[165].y;
    EXPECT_LT(lastStep, 0.06f - 1e-4f);
}

// Half a unit from an edge, with steps of 0.1, a line leaves the 20 by 10 map long before its 10
// units. The upward case climbs from 9 past the height of 10 and still reaches full length.
TEST_F(AimLineTest, TheMapCutsTheSidesAndTheFloorButNeverTheTop) {
    aim->mapWidth = 20;
    aim->mapHeight = 10;
    struct Case {
        const char* what;
        Vector3 start, velocity;
        float g;
        bool cut;
    } cases[] = {
        {"left edge", {0.5f, 5, 0}, {-5, 0, 0}, 0, true},
        {"right edge", {19.5f, 5, 0}, {5, 0, 0}, 0, true},
        {"floor", {5, 0.5f, 0}, {0, -5, 0}, 0, true},
        {"upwards past the top", {5, 9, 0}, {0, 10, 0}, 0, false},
    };
    for (const Case& c : cases) {
        Vector3 high{0, -1e9f, 0}, end;
        int n = aim->UpdateLine(c.start, c.velocity, c.g, high, end);
        EXPECT_EQ(aim->lineLength < 10.0f - 1e-3f || n == 0, c.cut) << c.what;
        if (c.cut) {
            EXPECT_FALSE(aim->isOutWorld(end.x, end.y)) << c.what;
        }
    }
    // Zero map sizes switch the limits off: the line runs into negative coordinates at full
    // length.
    aim->mapWidth = aim->mapHeight = 0;
    Line({-5, -5, 0}, 0);
    EXPECT_NEAR(aim->lineLength, 10.0f, 1e-3f);
}

TEST_F(AimLineTest, HighestPosIsTheApexAndAShotWithoutSpeedOrGravityIsBounded) {
    Vector3 high{0, -1e9f, 0}, end;
    // The climb lasts 4 / 4 = 1 s, which gives x = 2 and, exactly, y = 4 - 2 = 2. Fifty steps of
    // 0.02 that update the speed first sum to 4 - 4 * 0.0004 * 1275 = 1.96, inside the 0.05
    // tolerance.
    aim->UpdateLine({0, 0, 0}, {2, 4, 0}, -4, high, end);  // apex at t = 1: (2, 2)
    EXPECT_NEAR(high.x, 2.0f, 0.05f);
    EXPECT_NEAR(high.y, 2.0f, 0.05f);  // semi-implicit steps fall a little short
    EXPECT_EQ(end, aim->posArr[static_cast<size_t>(aim->posCount - 1)]);

    // Without speed or gravity the length never grows, so only the step limit can end the line.
    EXPECT_EQ(Line({0, 0, 0}, 0), AimLineRenderer::MaxSteps);
    EXPECT_LE(aim->posArr.size(), static_cast<size_t>(AimLineRenderer::MaxSteps + 300));
    aim->stepTime = 0;
    EXPECT_EQ(Line({5, 0, 0}, -10), AimLineRenderer::MaxSteps);
}

// The box is 1 wide and centred on x = 3, so its near face at 2.5 stops the line. On layer 0 the
// same collider is still in the way, which shows that the layer decides.
TEST_F(AimLineTest, TheCameraLineEndsAtLandOrCameraBlockers) {
    Layers::SetLayerName(9, "Land");
    auto ground = SceneObject::New("ground");
    ground->SetLayer(9);
    ground->transform()->SetPosition({3, 0, 0});
    ground->AddComponent<BoxCollider>()->SetSize({1, 10});
    Vector3 high{0, -1e9f, 0}, end;
    int n = aim->UpdateCameraLine({0, 0, 0}, {5, 0, 0}, 0, high, end);
    EXPECT_NEAR(end.x, 2.5f, 1e-4f);
    EXPECT_EQ(line->positionCount(), n);
    ground->SetLayer(0);  // not a blocker: only the length stops it
    aim->UpdateCameraLine({0, 0, 0}, {5, 0, 0}, 0, high, end);
    EXPECT_NEAR(aim->lineLength, 10.0f, 1e-3f);
}

// Nine points keep indices 0, 4 and 8, so three dots remain. FilterAndSetAimLinePosAutoScale2
// fills the MyLineRenderer and the other two variants the LineRenderer, so the checks read
// different objects.
TEST_F(AimLineTest, ResamplingKeepsEveryFourthPointAndStaysWithinItsArray) {
    auto dots = aim->sceneObject()->AddComponent<MyLineRenderer>();
    aim->myLine = dots;
    std::vector<Vector3> raw;
    for (int i = 0; i < 9; ++i) raw.push_back({static_cast<float>(i), 0, 0});
    aim->FilterAndSetAimLinePosAutoScale2(raw, 9);
    ASSERT_EQ(dots->positionCount, 3);
    EXPECT_EQ(dots->curPosArr[1].x, 4.0f);
    EXPECT_EQ(dots->curPosArr[2].x, 8.0f);
    EXPECT_FLOAT_EQ(dots->points[0]->transform()->localScale().x, 5.0f);  // the first at startScale

    std::vector<Vector3> longLine;
    for (int i = 0; i < 2000; ++i) longLine.push_back({static_cast<float>(i), 0, 0});
    aim->FilterAndSetAimLinePosAutoScale2(longLine, 2000);
    EXPECT_EQ(dots->positionCount, AimLineRenderer::FilterCapacity);
    aim->FilterAndSetAimLinePos(longLine, 2000);
    EXPECT_EQ(line->positionCount(), AimLineRenderer::FilterCapacity);
    aim->lineLength = 0.5f;  // the spacing would stop being positive
    aim->FilterAndSetAimLinePosAutoScale(longLine, 2000);
    EXPECT_LE(line->positionCount(), AimLineRenderer::FilterCapacity);
    aim->FilterAndSetAimLinePos(longLine, 5000);  // a count past the array is cut to it
}

// The recorded copy holds exactly the 100 points in use. Play shows the first 40 and returns false
// while points remain; asked for 1000, it stops at 100 and returns true.
TEST_F(AimLineTest, ReplayGrowsTheRecordedLineAndStopsAtItsEnd) {
    Line({5, 0, 0}, 0);
    aim->RecordPosition();
    ASSERT_EQ(aim->_lastLinePosArr.size(), 100u);
    auto other = SceneObject::New("replay")->AddComponent<LineRenderer>();
    EXPECT_FALSE(aim->Play(*other, 40));
    EXPECT_EQ(other->positionCount(), 40);
    EXPECT_EQ(other->GetPosition(39), aim->_lastLinePosArr[39]);
    EXPECT_TRUE(aim->Play(*other, 1000));
    EXPECT_EQ(other->positionCount(), 100);
}

// The two results lie at the given distance on either side of the first point: y 1.5 and 0.5 for a
// horizontal segment, x 1.5 and 0.5 for a vertical one.
TEST_F(AimLineTest, BandOffsetsAndTheBandPolygon) {
    Vector2 up, down;
    AimLineRenderer::CauqulateUpDownPos(up, down, {1, 1}, {3, 1}, 0.5f);  // horizontal
    EXPECT_EQ(up, (Vector2{1, 1.5f}));
    EXPECT_EQ(down, (Vector2{1, 0.5f}));
    AimLineRenderer::CauqulateUpDownPos(up, down, {1, 1}, {1, 3}, 0.5f);  // vertical
    EXPECT_EQ(up, (Vector2{1.5f, 1}));
    EXPECT_EQ(down, (Vector2{0.5f, 1}));
    AimLineRenderer::CauqulateUpDownPos(up, down, {1, 1}, {3, 1 + 1e-9f}, 0.5f);  // nearly horizontal
    EXPECT_TRUE(std::isfinite(up.x) && std::isfinite(up.y) && std::isfinite(down.x) && std::isfinite(down.y));
    AimLineRenderer::CauqulateUpDownPos(up, down, {0, 0}, {1, 1}, 1);
    EXPECT_GT(up.y, down.y);

    aim->posCount = 0;
    EXPECT_FALSE(aim->UpdateCollider({}, 4, 1));
    EXPECT_THROW(aim->UpdateCollider({}, 0, 1), std::invalid_argument);
    Line({5, 0, 0}, 0);  // 100 points
    ASSERT_EQ(aim->posCount, 100);
    EXPECT_FALSE(aim->UpdateCollider({}, 4, 0.3f));
    // 100 points in pieces of 4 would make 25 pieces, but the count stops at 15, so 15 + 1 pairs
    // give 32 points.
    EXPECT_EQ(aim->lastBandPoints, 32);  // 15 pieces and the closing pair
    EXPECT_FALSE(aim->UpdateCollider({}, 10, 0.3f));
    EXPECT_EQ(aim->lastBandPoints, 22);  // 100 / 10 + 1 pairs
}

// The object stays inactive until its fields are set, because activating it works out the interval
// and the path from them. The shake is zero so that positions can be compared with the plain path.
TEST(TrailBulletTest, TheTrailsArriveJustAfterTheDurationAndFollowTheirPathWithoutShake) {
    LogCapture log;
    for (int mode : {1, 2}) {
        auto o = SceneObject::New("shot");
        o->SetActive(false);
        auto trail = SceneObject::New("trail");
        trail->AddComponent<TrailRenderer>();
        auto t = o->AddComponent<TrailBulletRenderer>();
        t->flashTrail = trail;
        t->mode = mode;
        t->shakeStength = 0;
        t->bornPos = {0, 0, 0};
        t->targetPos = {8, 0, 0};
        o->SetActive(true);
        EXPECT_FLOAT_EQ(t->interval, 0.5f);
        if (mode == 1) {
            ASSERT_TRUE(t->flashTrail2);
            EXPECT_EQ(t->pathPos[1], (Vector3{4, 0, 0}));  // the two cross at the midpoint
            EXPECT_GT(t->pathPos[0].y * t->pathPos2[0].y, -1e9f);
            EXPECT_LT(t->pathPos[0].y * t->pathPos2[0].y, 0.0f);  // on opposite sides
        } else {
            EXPECT_FALSE(t->flashTrail2);
            EXPECT_NEAR(t->pathPos[1].y, 4.0f, 1e-4f);  // half the distance high
        }
        Loop::RunFrame(0.25f);
        // 0.25 s is half of the first 0.5 s interval and the path starts at the origin, so the
        // trail stands at half of pathPos[0].
        Vector3 halfway = t->pathPos[0] * 0.5f;
        EXPECT_NEAR(trail->transform()->position().x, halfway.x, 1e-4f) << mode;
        EXPECT_NEAR(trail->transform()->position().y, halfway.y, 1e-4f) << mode;
        // With the first frame this makes eight times 0.25 s. Exactly 2 s is not finished yet; the
        // next 0.01 s is, and the trail then sits on the target itself.
        for (int i = 0; i < 7; ++i) Loop::RunFrame(0.25f);  // 2 s
        EXPECT_FALSE(t->finish);
        Loop::RunFrame(0.01f);
        EXPECT_TRUE(t->finish);
        EXPECT_EQ(trail->transform()->position(), t->targetPos);
        EXPECT_GT(trail->FindComponent<TrailRenderer>()->positionCount(), 3);
    }

    auto o = SceneObject::New("instant");
    o->SetActive(false);
    auto t = o->AddComponent<TrailBulletRenderer>();
    // With no duration and a zero-length frame, a time ratio would be 0 / 0, so the position is
    // checked to be finite. No trail object is assigned here, and the shot must still finish.
    t->duration = 0;
    t->targetPos = {1, 1, 0};
    o->SetActive(true);
    Loop::RunFrame(0);
    EXPECT_TRUE(std::isfinite(t->curPos.x));
    for (int i = 0; i < 5; ++i) Loop::RunFrame(0.02f);
    EXPECT_TRUE(t->finish);
}

}  // namespace
