// The framework camera's view size, view scale and padded visibility test.
#include <gtest/gtest.h>

#include "ViewFixture.h"
#include "presentation/view/CameraViewExtensions.h"

using namespace Engine;
using CVE = CameraViewExtensions;

namespace {

// Checks how the framework camera's visible area is measured: its height relative to the height at
// wake-up, its size in world units, and whether a point lies inside it. Each test builds a camera,
// changes its size, its position or the screen, and reads the answer back. The fixture clears the
// shared view state before each test, so the order of the tests does not matter.
class ViewScale : public ViewFixture {};

TEST_F(ViewScale, ScaleIsOneAtStartAndFollowsTheViewHeight) {
    auto core = MakeCamera2D(5);
    EXPECT_EQ(CVE::GetViewScale(*core), 1.0f);
    core->GameCamera()->SetOrthographicSize(10);
    EXPECT_EQ(CVE::GetViewScale(*core), 2.0f);
    core->GameCamera()->SetOrthographicSize(2.5f);
    EXPECT_EQ(CVE::GetViewScale(*core), 0.5f);

    // The last size set was 2.5, so the view is now 5 high, while the start size keeps the 10 that
    // came from the half height of 5.
    Vector2 now, start;
    CVE::GetScreenSizeInWorldCoordinates(*core, now);
    CVE::GetStartScreenSizeInWorldCoordinates(*core, start);
    EXPECT_EQ(now, Vector2(5 * 1920.0f / 1080.0f, 5));
    EXPECT_EQ(start, Vector2(10 * 1920.0f / 1080.0f, 10));
}

TEST_F(ViewScale, PerspectiveViewIsMeasuredOnThePlaneOfTheScene) {
    auto go = SceneObject::New("cam");
    go->transform()->SetPosition({0, 0, -10});
    auto cam = go->AddComponent<Camera>();
    cam->SetFieldOfView(90);
    auto core = go->AddComponent<Camera2D::CameraCore2D>();
    // A 90 degree view from 10 units away spans 2 * 10 * tan(45) = 20 units; twice the distance
    // gives 40, hence the scale of 2 below.
    EXPECT_NEAR(core->ScreenSizeInWorldCoordinates().y, 20, 1e-4);
    go->transform()->SetPosition({0, 0, -20});
    EXPECT_NEAR(CVE::GetViewScale(*core), 2, 1e-5);
}

TEST_F(ViewScale, AZeroStartHeightGivesScaleOneInsteadOfInfinity) {
    auto core = MakeCamera2D(0);
    core->GameCamera()->SetOrthographicSize(5);
    EXPECT_EQ(CVE::GetViewScale(*core), 1.0f);
}

TEST_F(ViewScale, InstanceIsTheFirstLiveFrameworkCamera) {
    EXPECT_EQ(Camera2D::CameraCore2D::Instance(), nullptr);
    auto first = MakeCamera2D();
    auto second = MakeCamera2D();
    EXPECT_EQ(Camera2D::CameraCore2D::Instance(), first);
    Object::Destroy(first->sceneObject());
    Frames(1);
    // The second camera is still alive, yet it does not take over from the destroyed one.
    EXPECT_EQ(Camera2D::CameraCore2D::Instance(), nullptr);
}

TEST_F(ViewScale, ContainsUsesHalfOpenBoundsAroundTheCamera) {
    Screen::SetResolution(1000, 500);  // aspect 2: the view is 20 x 10
    auto core = MakeCamera2D(5, 3, 4);  // x from -7 to 13, y from -1 to 9
    struct Case {
        float margin, x, y;
        bool inside;
    };
    // The margin moves each edge outwards: 1 gives x from -8 up to but not including 14, and -1
    // shrinks it to -6 up to 12.
    const Case cases[] = {
        {0, 3, 4, true},    {0, -7, 4, true},  {0, 13, 4, false}, {0, 3, -1, true},
        {0, 3, 9, false},   {0, -7.5f, 4, false}, {1, 13, 4, true}, {1, -8, 9.5f, true},
        {1, 14, 4, false},  {1, 3, 10, false}, {-1, -7, 4, false}, {-1, 11.5f, 7.5f, true},
    };
    for (auto c : cases)
        EXPECT_EQ(CVE::Contains(*core, c.margin, c.x, c.y), c.inside) << c.margin << " (" << c.x << ", " << c.y << ")";
}

}  // namespace
