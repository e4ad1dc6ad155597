/*
 * Drives the physics playground scenes from code: each test builds a scene or a component, feeds
 * it made-up input and frames, then compares positions, counters, logged text or pixels. Three
 * fixtures build a scene and look up its component by object name, and their tests work through
 * that component's own fields. Input reaches a scene only through Loop::RunFrame, so a press or a
 * pointer move counts once a frame has run after it. Gravity, the fixed step and the world manager
 * are global to the process, so tests set the ones they depend on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "devtools/PhysicsScenes.h"
#include "fight/quendal/Physics2DWorldManager.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ImmediateGui.h"
#include "platform/engine/Input.h"
#include "platform/engine/InputDevices.h"
#include "platform/engine/Loop.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/PngFile.h"
#include "platform/engine/Rasteriser.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "support/TempDir.h"

using namespace Engine;

namespace {

// Equal to the fixed step the physics tests set, so one RunFrame(kFrame) carries one physics step:
// the manager test counts 3 steps after 3 frames.
constexpr float kFrame = 0.02f;

TEST(EulerVectorTest, StepsAreSemiImplicit) {
    struct Row {
        float pos, vec;
        int mass, air, posF, force;
        float dt;
        float wantPos, wantVec, wantAcc;
    };
    // Third row worked through: acc = -9800 / 10 = -980, vec = 100 - 980 * 0.02 = 80.4, pos = 80.4
    // * 0.02 = 1.608. Moving with the old speed would give 2 instead, so the rows tell the two
    // orders apart.
    const Row rows[] = {
        {0, 0, 10, 0, 0, 20, 0.5f, 0.5f, 1.0f, 2.0f},       // new speed moves the position
        {1, 2, 2, 1, 2, 10, 1.0f, 1 + 5, 2 + 3, 3.0f},      // acc = (10 - 2 - 2) / 2 = 3
        {0, 100, 10, 0, 0, -9800, 0.02f, 1.608f, 80.4f, -980},
        {3, 4, 0, 0, 0, 50, 1.0f, 7, 4, 0},                 // no mass: no acceleration
    };
    for (const auto& r : rows) {
        EulerVector e(r.pos, r.vec);
        EXPECT_EQ(e.acc, 0);
        e.ComputeOneEulerStep(r.mass, r.air, r.posF, r.force, r.dt);
        EXPECT_NEAR(e.acc, r.wantAcc, 1e-4f);
        EXPECT_NEAR(e.vec, r.wantVec, 1e-4f);
        EXPECT_NEAR(e.pos, r.wantPos, 1e-4f);
        e.Clear();
        EXPECT_EQ(e.pos + e.vec + e.acc, 0);
    }
}

// The object stands away from the origin, so a path that ignored its start position would fail.
// The angle turns it about z: 0 launches along +x, 90 straight up.
std::shared_ptr<ParabolaLine> Parabola(float angle) {
    auto go = SceneObject::New("p");
    go->transform()->SetPosition({1, 2, 0});
    go->transform()->SetRotation(Quaternion::Euler(0, 0, angle));
    go->AddComponent<LineRenderer>();
    return go->AddComponent<ParabolaLine>();
}

TEST(ParabolaLineTest, DefaultsDrawFiftyOnePointsAtStepsOfTheFlight) {
    auto line = Parabola(0);
    line->DrawLine();
    ASSERT_EQ(line->positions.size(), 51u);
    auto r = line->sceneObject()->FindComponent<LineRenderer>();
    ASSERT_EQ(r->positionCount(), 51);
    EXPECT_EQ(r->GetPosition(0), (Vector3{1, 2, 0}));
    // Flat launch at 20: x moves 0.4 a step; y falls by 0.004 more each step.
    for (int i = 1; i <= 50; ++i) {
        EXPECT_NEAR(r->GetPosition(i).x - r->GetPosition(i - 1).x, 0.4f, 1e-4f);
        EXPECT_NEAR(r->GetPosition(i).y - r->GetPosition(i - 1).y, -0.004f * static_cast<float>(i), 1e-4f);
    }
    auto up = Parabola(90);
    up->DrawLine();
    EXPECT_NEAR(up->positions[1].x, 1, 1e-4f);
    // The first step already uses the reduced speed: 20 - 0.2 = 19.8, and 19.8 * 0.02 lifts the
    // point by 0.396, to 2.396.
    EXPECT_NEAR(up->positions[1].y, 2 + (20 - 0.2f) * 0.02f, 1e-4f);
}

TEST(ParabolaLineTest, StepTimesThatNeverEndAreBounded) {
    struct Case {
        float time, stepTime;
        size_t points;
    };
    // One point means the start alone. A zero, negative or NaN step would never reach the end
    // time, and a NaN, negative or infinite time gives no usable end. The finite 1e9 would need
    // 5e10 steps, so it stops at kMaxSteps plus the start point.
    const Case cases[] = {{1, 0, 1}, {1, -0.02f, 1}, {1, std::nanf(""), 1}, {std::nanf(""), 0.02f, 1},
                          {-1, 0.02f, 1}, {1e9f, 0.02f, ParabolaLine::kMaxSteps + 1}, {INFINITY, 0.02f, 1}};
    for (const auto& c : cases) {
        auto line = Parabola(30);
        line->time = c.time;
        line->stepTime = c.stepTime;
        line->DrawLine();
        EXPECT_EQ(line->positions.size(), c.points) << c.time << " " << c.stepTime;
    }
}

class LineTestScene : public ::testing::Test {
protected:
    void SetUp() override {
        PhysicsScenes::LineTestScene();
        Loop::RunFrame(kFrame);
        test = SceneObject::Find("LineTest")->FindComponent<LineTest>();
    }
    // Press, move and release each get a frame of their own, so the scene sees them as separate
    // events. The pointer is placed before the press because the press position becomes the start
    // of the path.
    std::vector<Vector3> Drag(Vector2 from, Vector2 to) {
        Input::SetPointerPosition(from);
        PointerButtons::Press(0);
        Loop::RunFrame(kFrame);
        Input::SetPointerPosition(to);
        Loop::RunFrame(kFrame);
        PointerButtons::Release(0);
        Loop::RunFrame(kFrame);
        return test->lineRenderers.at(0)->GetPositions();
    }
    std::shared_ptr<LineTest> test;
};

TEST_F(LineTestScene, LongerDragsDrawThePathOfTwoHundredPixels) {
    ASSERT_EQ(test->lineRenderers.size(), 1u);
    EXPECT_EQ(test->lineRenderers[0]->positionCount(), 30);
    Vector2 start{400, 300};
    // A unit vector (0.36 + 0.64 = 1), so d in the lambda below is the drag length in pixels. A
    // drag of 200 ends at (280, 140), down and left of the start.
    Vector2 dir{-0.6f, -0.8f};
    auto at = [&](float d) { return Drag(start, {start.x + dir.x * d, start.y + dir.y * d}); };
    auto clamped = at(200);
    EXPECT_EQ(at(500), clamped);
    EXPECT_EQ(at(201), clamped);
    EXPECT_NE(at(100), clamped);
    // The first point is the press itself; the path flies away from the drag, then falls.
    auto cam = Camera::main();
    Vector3 s0 = cam->WorldToScreenPoint(clamped[0]);
    EXPECT_NEAR(s0.x, 400, 0.01f);
    EXPECT_NEAR(s0.y, 300, 0.01f);
    Vector3 s1 = cam->WorldToScreenPoint(clamped[1]);
    EXPECT_GT(s1.x, 400);
    EXPECT_GT(s1.y, 300);
    // Highest screen y on the path. The last of the 30 points must lie below it, which a path that
    // only climbs would fail.
    float top = 0;
    for (auto& p : clamped) top = std::max(top, cam->WorldToScreenPoint(p).y);
    EXPECT_LT(cam->WorldToScreenPoint(clamped[29]).y, top);  // past the top it falls
}

TEST_F(LineTestScene, LabelsShowThePointer) {
    Input::SetPointerPosition({123.5f, 45});
    Loop::RunFrame(kFrame);
    auto drawn = ImmediateGui::DrawnThisFrame();
    ASSERT_EQ(drawn.size(), 2u);
    // The number is printed without padding: 123.5 keeps its fraction and 45 gets no decimal
    // point.
    EXPECT_EQ(drawn[0].text, "当前鼠标X轴位置：123.5");
    EXPECT_EQ(drawn[1].text, "当前鼠标Y轴位置：45");
    EXPECT_EQ(drawn[0].style, "label");
}

// The log capture is a member, so it exists before SetUp builds the scene and also holds what is
// logged while building.
class ShootScene : public ::testing::Test {
protected:
    void SetUp() override {
        Time::SetFixedStep(kFrame);
        PhysicsScenes::ShootScene();
        ball = SceneObject::Find("Ball");
        shoot = ball->FindComponent<Shoot>();
        body = ball->FindComponent<Body2D>();
    }
    LogCapture capture;
    std::shared_ptr<SceneObject> ball;
    std::shared_ptr<Shoot> shoot;
    std::shared_ptr<Body2D> body;
};

TEST_F(ShootScene, PushesOnlyWhileExactlyOneContactTouches) {
    // 30 frames are 0.6 seconds, enough for the ball to drop and settle, so the contact count is
    // steady before any key is pressed.
    for (int i = 0; i < 30; ++i) Loop::RunFrame(kFrame);
    EXPECT_EQ(PhysicsWorld2D::gravity(), (Vector2{0, -9}));
    EXPECT_EQ(shoot->touchCount, 1);  // resting on the floor
    EXPECT_FALSE(capture.Contains("Update 速度="));
    Keys::Press("space");
    Loop::RunFrame(kFrame);
    Keys::Release("space");
    EXPECT_TRUE(shoot->isMoving);
    Vector3 first = shoot->initPos;
    EXPECT_NEAR(first.x, -5, 1e-4f);
    for (int i = 0; i < 5; ++i) Loop::RunFrame(kFrame);
    float pushed = body->velocity().x;
    EXPECT_GT(pushed, 0);
    EXPECT_TRUE(capture.Contains("Update 速度="));
    EXPECT_TRUE(capture.Contains(", 大小="));

    // No contact, then two: the body keeps its speed, nothing pushes it.
    body->SetGravityScale(0);
    // The count is set by hand, so the push rule is tested apart from real contacts. The log is
    // cleared for each count, because the earlier push already wrote the text that must now be
    // missing. Speed may drift by 0.05 here, while one contact adds more than 0.5 in the same five
    // frames below.
    for (int count : {0, 2}) {
        shoot->touchCount = count;
        capture.Clear();
        float before = body->velocity().x;
        for (int i = 0; i < 5; ++i) Loop::RunFrame(kFrame);
        shoot->touchCount = count;
        EXPECT_NEAR(body->velocity().x, before, 0.05f) << count;
        EXPECT_GT(body->velocity().x, 0) << count;
        EXPECT_FALSE(capture.Contains("Update 速度=")) << count;
    }
    shoot->touchCount = 1;
    float before = body->velocity().x;
    for (int i = 0; i < 5; ++i) Loop::RunFrame(kFrame);
    EXPECT_GT(body->velocity().x, before + 0.5f);

    // A second press returns the body to where the first one found it.
    Keys::Press("a");
    Loop::RunFrame(kFrame);
    Keys::Release("a");
    EXPECT_EQ(shoot->initPos, first);
    // The ball started at x = -5 and has had a single frame since the press, so it must still be
    // close to that place.
    EXPECT_LT(ball->transform()->position().x, -4.9f);
}

TEST_F(ShootScene, LeavingAContactLogsTheSpeedAndTheSensorLogsWhatEnters) {
    for (int i = 0; i < 30; ++i) Loop::RunFrame(kFrame);
    ASSERT_EQ(shoot->touchCount, 1);
    ball->transform()->SetPosition({5, 0, 0});  // into the sensor, off the floor
    body->SetVelocity({0, 0});
    body->WakeUp();  // it fell asleep on the floor
    // The frames after the move let the physics end the floor contact and begin the sensor
    // overlap; both are reported from the step, not by SetPosition.
    for (int i = 0; i < 3; ++i) Loop::RunFrame(kFrame);
    EXPECT_TRUE(capture.Contains("OnCollisionExit2D 速度="));
    EXPECT_EQ(shoot->touchCount, 0);
    EXPECT_TRUE(capture.Contains("OnTriggerEnter"));
    EXPECT_TRUE(capture.Contains("Collision's name is Ball"));
}

class ExplosionScene : public ::testing::Test {
protected:
    void SetUp() override {
        Time::SetFixedStep(kFrame);
        PhysicsScenes::ExplosionScene();
        Loop::RunFrame(kFrame);
        test = SceneObject::Find("TestExposion")->FindComponent<TestExposion>();
    }
    // No frame follows the release, so the caller reads the state left by the frame that handled
    // the press. Later frames see the button up and do not set off another explosion.
    void Click(Vector2 at) {
        Input::SetPointerPosition(at);
        PointerButtons::Press(0);
        Loop::RunFrame(kFrame);
        PointerButtons::Release(0);
    }
    LogCapture capture;
    std::shared_ptr<TestExposion> test;
};

TEST_F(ExplosionScene, TheDebrisObjectLivesUnderTheMapWithoutItsOwnBody) {
    ASSERT_TRUE(test->tempGo);
    EXPECT_EQ(test->tempGo->transform()->parent()->name(), "Living");
    EXPECT_FALSE(test->tempGo->FindComponent<Body2D>());
    EXPECT_FALSE(test->tempGo->FindComponent<Collider>());
    ASSERT_TRUE(test->explosion);
    // The debris root has no body; its eight pieces carry them, and they stay out of the
    // simulation until a click.
    EXPECT_EQ(test->explosion->bodys.size(), 8u);
    for (auto& b : test->explosion->bodys) EXPECT_FALSE(b->simulated());
    // With N = 10000 the circle gives N points and then N + 1 more, and ten centre marks follow:
    // 20011 in all.
    EXPECT_EQ(test->xPoints1.size(), 10000u + 10001u + 10);
    // The reset button makes a new one.
    auto old = test->tempGo;
    SceneObject::Find("Canvas/reset_Btn")->FindComponent<UiButton>()->Click();
    Loop::RunFrame(kFrame);
    // The kept handle lets the old object be asked whether it is alive after the scene has dropped
    // it.
    EXPECT_FALSE(old->IsAlive());
    EXPECT_NE(test->tempGo, old);
    EXPECT_TRUE(test->tempGo->IsAlive());
}

TEST_F(ExplosionScene, WithoutTheMousePositionTheDebrisExplodesAtItsOwnPlace) {
    test->useMousePos = false;
    test->tempGo->transform()->SetPosition({1.5f, 0.5f, 0});
    Click({10, 10});
    EXPECT_EQ(test->vector3, (Vector3{1.5f, 0.5f, 0}));
    EXPECT_EQ(test->explosion->forcePos, (Vector3{1.5f, 0.5f, 0}));
    EXPECT_TRUE(capture.Contains("mousePosition: (10.00, 10.00, -10.00)"));
    EXPECT_TRUE(capture.Contains("explosionPosition: (1.50, 0.50, 0.00)"));
    // The last centre mark lies 0.00009 to the right of the explosion's x. The tolerance is far
    // smaller than that offset, so a mark placed on the centre itself would fail.
    EXPECT_NEAR(test->xPoints1.back(), 1.5f + 9e-5f, 1e-6f);
    for (auto& b : test->explosion->bodys) EXPECT_TRUE(b->simulated());
    auto piece = test->tempGo->transform()->Find("piece_0");
    Vector3 before = piece->position();
    for (int i = 0; i < 5; ++i) Loop::RunFrame(kFrame);
    EXPECT_GT(Vector3::Distance(piece->position(), before), 0.05f);
}

TEST_F(ExplosionScene, TheMousePositionIsMirroredThroughTheSceneCamera) {
    Click({static_cast<float>(Screen::width()) / 2, static_cast<float>(Screen::height()) / 2});
    EXPECT_NEAR(test->vector3.x, 0, 1e-4f);
    EXPECT_NEAR(test->vector3.y, 0, 1e-4f);
    // The centre maps to 0 with either sign, so only a click off the centre can show a wrongly
    // mirrored x.
    Click({static_cast<float>(Screen::width()) * 0.75f, static_cast<float>(Screen::height()) / 2});
    EXPECT_GT(test->vector3.x, 1);
    // Its world point lies where the click is seen.
    Vector3 seen = Camera::main()->WorldToScreenPoint(test->vector3);
    EXPECT_NEAR(seen.x, static_cast<float>(Screen::width()) * 0.75f, 0.5f);
}

TEST(TestExposionTest, CirclesOfNoPointsKeepTheCentreMarks) {
    auto go = SceneObject::New("t");
    auto test = go->AddComponent<TestExposion>();
    for (int n : {0, -5}) {
        test->N = n;
        test->ResetCircleParams();
        EXPECT_EQ(test->xPoints1.size(), 10u);
    }
    // Small enough to count by hand: 4 + 5 circle points and 10 marks. The zero radius shrinks the
    // circle to a point, and its heights must still be numbers.
    test->N = 4;
    test->radius = 0;
    test->ResetCircleParams();
    ASSERT_EQ(test->yPoints1.size(), 4u + 5u + 10u);
    for (float y : test->yPoints1) EXPECT_FALSE(std::isnan(y));
}

TEST(WorldTestTest, StepsTheSharedManagerAtTheFixedStep) {
    Time::SetFixedStep(kFrame);
    // The manager is a process-wide instance that the scene replaces. The previous one is put back
    // at the end so that other tests find it unchanged.
    auto previous = Quendal::Physics2DWorldManager::instance.load();
    PhysicsScenes::WorldTestScene();
    auto manager = Quendal::Physics2DWorldManager::instance.load();
    ASSERT_TRUE(manager);
    EXPECT_NE(manager, previous);
    EXPECT_TRUE(manager->ContinuousPhysics());
    EXPECT_EQ(static_cast<float>(manager->LockedTimeStep()), 0.02f);
    for (int i = 0; i < 3; ++i) Loop::RunFrame(kFrame);
    EXPECT_EQ(manager->StepCount, 3);
    Quendal::Physics2DWorldManager::instance.store(previous);
}

TEST(PhysicsSceneSnapshot, ParabolaDotsAreInThePicture) {
    PhysicsScenes::ParabolaScene();
    Loop::RunFrame(kFrame);
    auto cam = Camera::main();
    auto picture = Rasteriser::Picture(*cam, Color{0, 0, 0, 1});
    TempDir dir;
    std::string path = (dir.path() / "parabola.png").string();
    PngFile::Save(*picture, path);
    auto png = PngFile::Load(path);
    ASSERT_EQ(png.width, Screen::width());
    auto pixel = [&](Vector3 world) {
        Vector3 s = cam->WorldToScreenPoint(world);
        // Screen y grows upwards and picture rows run downwards, so the row is flipped: screen y 0
        // is the last row, height - 1.
        int x = static_cast<int>(s.x), y = png.height - 1 - static_cast<int>(s.y);
        // A point off the picture gives a colour that neither check expects, so the test fails
        // instead of reading outside the pixel data.
        if (x < 0 || y < 0 || x >= png.width || y >= png.height) return Color32(1, 2, 3, 4);
        const unsigned char* p = &png.rgba[(static_cast<size_t>(y) * png.width + x) * 4];
        return Color32(p[0], p[1], p[2], p[3]);
    };
    auto line = SceneObject::Find("ParabolaLine")->FindComponent<ParabolaLine>();
    ASSERT_EQ(line->positions.size(), 51u);
    // The first, middle and last dots are sampled; the check after it looks 1.5 units below the
    // middle one, where only the background may show.
    for (size_t i : {0u, 25u, 50u}) EXPECT_EQ(pixel(line->positions[i]), Color32(Color{1, 0.9f, 0.2f, 1})) << i;
    EXPECT_EQ(pixel({line->positions[25].x, line->positions[25].y - 1.5f, 0}), Color32(0, 0, 0, 255));
}

}  // namespace
