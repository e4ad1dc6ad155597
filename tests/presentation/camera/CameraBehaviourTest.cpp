// The fight camera's behaviours inside the 2D camera framework's move step.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/engine/Screen.h"
#include "platform/packages/camera2d/CameraCore2D.h"
#include "platform/packages/camera2d/NumericBoundaries.h"
#include "platform/packages/uikit/UiRoot.h"
#include "presentation/camera/CameraBehaviours.h"
#include "presentation/camera/CameraDragAndZoom.h"
#include "presentation/view/ViewFixture.h"

using namespace Engine;
using Engine::Camera2D::CameraCore2D;
using Engine::Camera2D::NumericBoundaries;

namespace {

// Exercises the camera's follow, fit, limit, shake, zoom, look-at and touch behaviours with exact
// numbers. A test makes a camera, attaches a behaviour to the camera's own scene object and then
// either runs the whole step with Move(dt) or calls a single hook, AdjustDelta or PreMove, to see
// that behaviour alone. Time passes only through the dt handed in, so expected positions can be
// worked out by hand. Screen, touches and the loop are static state shared by the tests, so each
// test sets what it relies on before stepping.
class CameraBehaviours : public ViewFixture {
protected:
    // A camera of half height 4 on a square screen: the view is 8 by 8.
    std::shared_ptr<CameraCore2D> Square(float halfHeight = 4) {
        // The resolution is set before the camera is made. With 800 pixels across 8 units, 100
        // pixels are one unit, which the drag tests rely on.
        Screen::SetResolution(800, 800);
        auto cam = MakeCamera2D(halfHeight);
        // Without smoothing the camera lands on its target within one Move, so positions can be
        // compared after a single step.
        cam->FollowSmoothness = 0;
        return cam;
    }
    static std::shared_ptr<Transform> Point(float x, float y) {
        auto go = SceneObject::New("point");
        go->transform()->SetPosition({x, y, 0});
        return go->transform();
    }
    template <class T>
    static std::shared_ptr<T> On(const std::shared_ptr<CameraCore2D>& cam) {
        return cam->sceneObject()->AddComponent<T>();
    }
};

// ---- the framework

struct OrderProbe : Behaviour, Camera2D::IPositionDeltaChanger {
    // The log is held by reference, so the vector has to outlive every move in which the probe can
    // still run.
    OrderProbe(int order, std::vector<int>& log) : order(order), log(log) {}
    int order;
    std::vector<int>& log;
    int PDCOrder() const override { return order; }
    // The delta goes back unchanged: a probe records its turn and has no effect on the motion or
    // on later extensions.
    Vector3 AdjustDelta(float, Vector3 d) override {
        log.push_back(order);
        return d;
    }
};

TEST_F(CameraBehaviours, ExtensionsRunByOrderValueAndLeaveWhenDestroyed) {
    auto cam = Square();
    std::vector<int> log;
    std::vector<std::shared_ptr<OrderProbe>> probes;
    // Registered out of order and with 1000 twice, so neither registration order nor a container
    // that drops equal keys would give the expected log.
    for (int order : {3000, 1000, 2000, 1000}) {
        auto p = cam->sceneObject()->AddComponent<OrderProbe>(order, log);
        cam->AddPositionDeltaChanger(p);
        probes.push_back(p);
    }
    cam->Move(0.02f);
    EXPECT_EQ(log, (std::vector<int>{1000, 1000, 2000, 3000}));
    log.clear();
    // probes[0] is the one with order 3000. It is not removed from the camera by hand; the next
    // move has to leave it out by itself.
    Object::DestroyNow(probes[0]);
    probes[0].reset();
    cam->Move(0.02f);
    EXPECT_EQ(log, (std::vector<int>{1000, 1000, 2000}));
}

TEST_F(CameraBehaviours, TheCameraFollowsItsTargetsDropsDestroyedOnesAndHoldsWhilePaused) {
    auto cam = Square();
    auto a = Point(2, 0), b = Point(4, 2);
    cam->AddCameraTarget(a);
    cam->AddCameraTarget(b);
    // The camera goes to the mean of both targets: ((2 + 4) / 2, (0 + 2) / 2) = (3, 1).
    cam->Move(0.02f);
    EXPECT_FLOAT_EQ(cam->transform()->position().x, 3);
    EXPECT_FLOAT_EQ(cam->transform()->position().y, 1);
    Object::DestroyNow(b->sceneObject());
    // The move after the destruction drops the dead entry, leaving one target at x = 2.
    cam->Move(0.02f);
    EXPECT_EQ(cam->CameraTargets().size(), 1u);
    EXPECT_FLOAT_EQ(cam->transform()->position().x, 2);
    cam->isPause = true;
    // The target moves while the camera is paused, so a camera that still followed would show x =
    // 9 below.
    a->SetPosition({9, 9, 0});
    Frames(2);
    cam->Move(0.02f);
    EXPECT_FLOAT_EQ(cam->transform()->position().x, 2);
    cam->isPause = false;
    // The offset is added to the followed position: 9 + 1 = 10.
    cam->OffsetX = 1;
    cam->Move(0.02f);
    EXPECT_FLOAT_EQ(cam->transform()->position().x, 10);
    // A reset while standing on the target must not cause a jump, nor add the offset a second
    // time.
    cam->ResetMovement();
    cam->Move(0.02f);
    EXPECT_FLOAT_EQ(cam->transform()->position().x, 10);
}

// ---- zoom to fit

struct FitCase {
    const char* name;
    int screenW, screenH;
    std::vector<Vector2> targets;
    // Limits how far the zoom may go. The pair 10 apart needs 8.33: with 1 it is held at 6, with 2
    // it gets the full size.
    float sizeMultiple;
    float wanted;  // the wanted half height
};

TEST_F(CameraBehaviours, ZoomToFitWantsTheHalfHeightThatFitsTheTargets) {
    // The farthest target may lie at 60% of the half view. At distance 5 on a square screen that
    // takes 5 / 0.6 = 8.33; on a 2:1 screen the width counts half, so 5 / 2 / 0.6 = 4.17. Targets
    // 1 from the middle are within 0.6 x 4 = 2.4 and leave the size at 4.
    const std::vector<FitCase> cases = {
        {"inside 60%", 800, 800, {{-1, 0}, {1, 0}}, 1, 4},
        {"10 apart, capped at 6", 800, 800, {{-5, 0}, {5, 0}}, 1, 6},
        {"10 apart", 800, 800, {{-5, 0}, {5, 0}}, 2, 5 / 1.0f / 0.6f},
        {"10 apart, wide screen", 1600, 800, {{-5, 0}, {5, 0}}, 2, 5 / 2.0f / 0.6f},
        {"10 apart vertically", 800, 800, {{0, -5}, {0, 5}}, 2, 5 / 0.6f},
        {"one target", 800, 800, {{-5, 0}}, 2, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh loop, so that the previous case's camera and targets take
        // no part in it.
        Loop::ResetForTests();
        Screen::SetResolution(c.screenW, c.screenH);
        // Not made through Square(), which would put the resolution back to 800 by 800.
        auto cam = MakeCamera2D(4);
        cam->FollowSmoothness = 0;
        cam->SizeMultiple = c.sizeMultiple;
        auto fit = On<VTCameraZoomToFitTargets>(cam);
        for (auto t : c.targets) cam->AddCameraTarget(Point(t.x, t.y));
        cam->Move(0.1f);
        // With a single target only the resulting half height is checked, not the wanted size.
        if (c.targets.size() > 1) {
            EXPECT_NEAR(fit->_targetCamSize, c.wanted, 1e-4f);
        }
        // Approached smoothly: more than one step, never past the wanted size.
        float last = cam->HalfHeight();
        for (int i = 0; i < 200; ++i) {
            cam->Move(0.1f);
            // A size that overshot and came back would fail here, since it may not shrink between
            // two steps.
            EXPECT_GE(cam->HalfHeight() + 1e-5f, last);
            last = cam->HalfHeight();
        }
        // The tolerance is wider than for the wanted size because the smoothed approach only comes
        // close to it.
        EXPECT_NEAR(cam->HalfHeight(), c.wanted, 1e-2f);
    }
}

TEST_F(CameraBehaviours, ZoomToFitNeverZoomsBackInAndHoldsTargetsToTheBoundaries) {
    auto cam = Square();
    cam->SizeMultiple = 2;
    auto bounds = cam->sceneObject()->AddComponent<NumericBoundaries>();
    // Far beyond the targets, so only the right boundary has an effect.
    bounds->LeftBoundary = -100;
    bounds->RightBoundary = 3;  // the right target counts as at x = 3
    auto fit = On<VTCameraZoomToFitTargets>(cam);
    auto left = Point(-1, 0), right = Point(5, 0);
    cam->AddCameraTarget(left);
    cam->AddCameraTarget(right);
    // The 3 comes from the left target, |-1 - 2|. The mid point uses the real positions: taken
    // from the held ones it would be 1, the distance 2, and nothing would zoom.
    cam->Move(0.1f);
    // mid point 2; the right target counts at 3: max |p - m| = 3 > 2.4, so 3 / 0.6
    EXPECT_NEAR(fit->_targetCamSize, 5, 1e-4f);
    for (int i = 0; i < 200; ++i) cam->Move(0.1f);
    float zoomed = cam->HalfHeight();
    EXPECT_NEAR(zoomed, 5, 1e-2f);
    // Now each target is 0.5 from the middle, well inside 60% of the view, yet the size has to
    // stay where it was.
    left->SetPosition({-0.5f, 0, 0});
    right->SetPosition({0.5f, 0, 0});
    for (int i = 0; i < 20; ++i) cam->Move(0.1f);
    EXPECT_FLOAT_EQ(cam->HalfHeight(), zoomed);
}

// ---- limit target

TEST_F(CameraBehaviours, LimitTargetClearsATargetTheCameraDoesNotFollow) {
    auto cam = Square();
    auto limit = On<VantorLimitTarget>(cam);
    auto stray = Point(100, 100);
    // The stray point is never added to the camera's targets, which is what makes the limit give
    // it up.
    limit->target = stray;
    Vector3 d = limit->AdjustDelta(0.02f, {0.25f, -0.5f, 0});
    EXPECT_EQ(d, Vector3(0.25f, -0.5f, 0));
    // The local pointer still keeps the point alive, so an empty weak pointer means it was
    // cleared, not that it expired.
    EXPECT_FALSE(limit->target.lock());
}

TEST_F(CameraBehaviours, LimitTargetPullsTheCameraAndCorrectsTheSmoothedPosition) {
    auto cam = Square();
    auto limit = On<VantorLimitTarget>(cam);
    auto t = Point(0, 10);  // above the camera by more than 0.8 of the half height (3.2)
    cam->AddCameraTarget(t, 0, 0);  // followed with no influence: the camera stays put
    limit->target = t;
    cam->ResetMovement();
    Vector2 before = cam->CameraTargetPositionSmoothed();
    Vector3 d = limit->AdjustDelta(0.02f, {0, 0, 0});
    // The camera moves just far enough to bring the target to the edge of the allowed zone: 10 -
    // 3.2 = 6.8, not the whole 10.
    EXPECT_FLOAT_EQ(d.y, 10 - 3.2f);
    EXPECT_FLOAT_EQ(d.x, 0);
    // The smoothed position takes the same 6.8, so that following continues from the corrected
    // place instead of the old one.
    EXPECT_FLOAT_EQ(cam->CameraTargetPositionSmoothed().y, before.y + 10 - 3.2f);
    EXPECT_FLOAT_EQ(cam->CameraTargetPositionSmoothed().x, before.x);
}

// ---- simple shake

TEST_F(CameraBehaviours, SimpleShakeRunsItsEightStepsEachPeriodThenCompletesOnce) {
    auto cam = Square();  // view 8 x 8: amplitude 0.08 on both axes
    auto shake = On<CameraSimpleShake>(cam);
    EXPECT_TRUE(shake->_isPlaying);  // a fresh shake plays at once
    EXPECT_FLOAT_EQ(shake->TotalTime, 1);
    shake->Offset = {0.01f, 0.01f};
    shake->PeriodTime = 0.4f;
    shake->TotalTime = 1.2f;
    // Played again so that the run starts from zero with the values just set.
    shake->Play();
    int completed = 0;
    shake->OnShakeCompleted.Add([&] { ++completed; });
    // q = 0.05; at each segment's middle the offset is half of A along the table's directions.
    const float a = 0.08f;
    // The path goes out and back four times: (+,+), (-,-), (-,+), (+,-). Each direction takes two
    // segments, one rising and one falling, and both are at half amplitude in their middle.
    const Vector2 middles[8] = {{a / 2, a / 2},   {a / 2, a / 2},   {-a / 2, -a / 2}, {-a / 2, -a / 2},
                                {-a / 2, a / 2},  {-a / 2, a / 2},  {a / 2, -a / 2},  {a / 2, -a / 2}};
    float t = 0;
    for (int period = 0; period < 3; ++period) {
        for (int seg = 0; seg < 8; ++seg) {
            // For example period 1, segment 2: 0.4 + 0.1 + 0.025 = 0.525.
            float target = period * 0.4f + seg * 0.05f + 0.025f;
            // The step is the time since the last sample. The result is the offset itself, not its
            // change: two neighbouring segments both give +a/2.
            Vector3 d = shake->AdjustDelta(target - t, {0, 0, 0});
            t = target;
            EXPECT_NEAR(d.x, middles[seg].x, 1e-4f) << "period " << period << " segment " << seg;
            EXPECT_NEAR(d.y, middles[seg].y, 1e-4f) << "period " << period << " segment " << seg;
        }
    }
    // The last sample was at 0.8 + 0.35 + 0.025 = 1.175, just short of 1.2.
    EXPECT_EQ(completed, 0);
    // At 1.275 the shake is over: the incoming delta passes through untouched and the handlers are
    // called once, then dropped.
    EXPECT_EQ(shake->AdjustDelta(0.1f, {1, 2, 0}), Vector3(1, 2, 0));
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(shake->OnShakeCompleted.Count(), 0u);
    EXPECT_EQ(shake->AdjustDelta(0.1f, {1, 2, 0}), Vector3(1, 2, 0));
    EXPECT_EQ(completed, 1);
    // With no time to run, Play() must not leave the shake playing.
    shake->TotalTime = 0;
    shake->Play();
    EXPECT_FALSE(shake->_isPlaying);
}

TEST_F(CameraBehaviours, SimpleShakeWithItsPeriodSetToZeroWhilePlayingEndsInsteadOfMovingByNaN) {
    auto cam = Square();
    auto shake = On<CameraSimpleShake>(cam);
    shake->Offset = {0.1f, 0.1f};
    shake->AdjustDelta(0.1f, {});
    // The segment length is derived from the period, so zero would mean dividing by zero. Only 0.2
    // of the default 1 second has passed, so it is the period that ends the shake, not the time.
    shake->PeriodTime = 0;
    Vector3 d = shake->AdjustDelta(0.1f, {0.5f, 0, 0});
    EXPECT_EQ(d, Vector3(0.5f, 0, 0));
    EXPECT_FALSE(shake->_isPlaying);
}

// ---- zoom

TEST_F(CameraBehaviours, ZoomPlaysOnlyTowardsADifferentSizeAndIsHalfWayAtHalfTime) {
    auto cam = Square(4);
    auto zoom = On<CameraZoom>(cam);
    zoom->ScreenSize = 1.001f;  // 4.004: within 0.01
    zoom->Play();
    EXPECT_FALSE(zoom->_isPlaying);
    // ScreenSize multiplies the starting half height of 4.
    zoom->ScreenSize = 2;  // 8
    zoom->Play();
    ASSERT_TRUE(zoom->_isPlaying);
    // Half of the zoom time: from 4 to 8, the size is at 6.
    cam->Move(0.1f);
    EXPECT_NEAR(cam->HalfHeight(), 6, 1e-4f);
    // The total is now 0.225.
    cam->Move(0.125f);  // past ZoomTime: this frame still applies, then it stops
    EXPECT_NEAR(cam->HalfHeight(), 8, 1e-4f);
    EXPECT_FALSE(zoom->_isPlaying);
}

// ---- look at

TEST_F(CameraBehaviours, LookAtEndsAfterMoveTimeUnlessItFollows) {
    auto cam = Square();
    auto look = On<CameraLookAtTarget>(cam);
    // The camera is steered through a target of the component's own: LookAtPos adds it to the
    // camera and moves it towards the goal.
    auto mid = look->_midwayTarget.lock();
    ASSERT_TRUE(mid);
    EXPECT_EQ(mid->sceneObject()->name(), "Cam2DLookAtTarget");
    int completed = 0;
    look->OnCompleted.Add([&] { ++completed; });
    look->LookAtPos({4, 2});
    EXPECT_TRUE(cam->CameraTargetExists(mid));
    // Half the move time, so half of the 4 units. The camera has no smoothing and stands on the
    // midway target in the same step.
    cam->Move(0.1f);
    EXPECT_NEAR(mid->position().x, 2, 1e-4f);
    EXPECT_NEAR(cam->transform()->position().x, 2, 1e-4f);
    // Past the move time without Follow: the midway target leaves the camera, and the goal and the
    // handlers are cleared.
    cam->Move(0.125f);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(cam->CameraTargetExists(mid));
    EXPECT_FALSE(look->Target.lock());
    EXPECT_EQ(look->OnCompleted.Count(), 0u);

    look->Follow = true;
    look->LookAtPos({-3, 1});
    // A full second is far past the move time, but with Follow the midway target stays among the
    // camera's targets.
    for (int i = 0; i < 10; ++i) cam->Move(0.1f);
    EXPECT_NEAR(mid->position().x, -3, 1e-4f);
    EXPECT_TRUE(cam->CameraTargetExists(mid));
    // Disabling is what ends following, and it must not leave the midway target behind on the
    // camera.
    look->SetEnabled(false);
    EXPECT_FALSE(cam->CameraTargetExists(mid));
    EXPECT_FALSE(look->Follow);
}

// ---- drag and zoom

class DragAndZoom : public CameraBehaviours {
protected:
    void SetUp() override {
        CameraBehaviours::SetUp();
        Input::SetTouchSupported(true);
        cam = Square(4);
        drag = On<CameraDragAndZoom>(cam);
        drag->SizeMultiple = 1;
        drag->ZoomSmoothness = 0.0001f;  // the step is the input
    }
    // Positions are the current ones and the deltas say how the fingers got there. With a = 300, b
    // = 500 and deltas +50 and -50 the gap was 300 and is now 200, so the fingers are closing.
    static void Fingers(Vector2 a, Vector2 b, Vector2 da, Vector2 db) {
        Input::SetTouches({{0, a, da, TouchPhase::Moved}, {1, b, db, TouchPhase::Moved}});
    }
    // The delta stays zero, so a drag has to come from the change of position between two PreMove
    // calls.
    static void Finger(Vector2 p, TouchPhase phase) { Input::SetTouches({{0, p, {}, phase}}); }
    std::shared_ptr<CameraCore2D> cam;
    std::shared_ptr<CameraDragAndZoom> drag;
};

TEST_F(DragAndZoom, TouchInputCountsOnlyOnTheTouchUi) {
    auto ui = std::make_shared<UiObject>();
    auto other = std::make_shared<UiObject>();
    drag->SetTouchUI(ui);
    // Both a drag and a pinch are tried over another element first; neither may move the pan
    // target or change the size.
    UiKit::UiRoot::SetTouchTarget(other);
    auto pan = drag->_panTarget.lock();
    Vector3 panBefore = pan->position();
    Finger({400, 400}, TouchPhase::Began);
    drag->PreMove(0.02f);
    Finger({300, 400}, TouchPhase::Moved);
    drag->PreMove(0.02f);
    Fingers({300, 400}, {500, 400}, {50, 0}, {-50, 0});
    drag->PreMove(0.02f);
    EXPECT_EQ(pan->position(), panBefore);
    EXPECT_FLOAT_EQ(cam->HalfHeight(), 4);

    UiKit::UiRoot::SetTouchTarget(ui);
    Finger({400, 400}, TouchPhase::Began);
    drag->PreMove(0.02f);
    Finger({300, 400}, TouchPhase::Moved);  // 100 px left: the pan target goes 1 unit right
    drag->PreMove(0.02f);
    EXPECT_TRUE(drag->IsPanning);
    EXPECT_NEAR(pan->position().x, 1, 1e-4f);
}

TEST_F(DragAndZoom, ZoomStopsExactlyAtTheSmallestSizeAndRefusesToGoFurther) {
    drag->MinScreenSize = 3.5f;
    // Fingers moving apart zoom in.
    Fingers({300, 400}, {500, 400}, {-50, 0}, {50, 0});
    // The touches stay set, so each pass applies the same pinch again until the limit stops it.
    for (int i = 0; i < 10; ++i) drag->PreMove(0.02f);
    EXPECT_FLOAT_EQ(cam->HalfHeight(), 3.5f);
    EXPECT_TRUE(drag->_onMaxZoom);
    drag->PreMove(0.02f);
    EXPECT_FLOAT_EQ(cam->HalfHeight(), 3.5f);
    // Zooming in leaves drag zoom allowed; the next test shows that zooming out switches it off.
    EXPECT_TRUE(drag->allowDrapToZoom);
}

TEST_F(DragAndZoom, DraggingInsideTheBandZoomsUntilThePinchHasZoomedOut) {
    // The band is wider than the view, so the pan target is inside it during the whole drag.
    drag->beginPosX = -10;
    drag->endPosX = 10;
    Finger({400, 400}, TouchPhase::Began);
    drag->PreMove(0.02f);
    Finger({300, 400}, TouchPhase::Moved);  // a pan of +1 unit: zoom by 0.5
    drag->PreMove(0.02f);
    EXPECT_NEAR(cam->HalfHeight(), 4.5f, 1e-4f);

    Fingers({350, 400}, {450, 400}, {50, 0}, {-50, 0});  // fingers closing: zoom out
    drag->PreMove(0.02f);
    EXPECT_FALSE(drag->allowDrapToZoom);
    float h = cam->HalfHeight();
    // The fingers are lifted before the next drag, so that it starts as a new gesture.
    Input::SetTouches({});
    Loop::RunFrame(0.2f);  // past the pinch lock-out
    Finger({400, 400}, TouchPhase::Began);
    drag->PreMove(0.02f);
    Finger({300, 400}, TouchPhase::Moved);
    // The same drag that added 0.5 before now leaves the size alone.
    drag->PreMove(0.02f);
    EXPECT_NEAR(cam->HalfHeight(), h, 1e-3f);
}

}  // namespace
