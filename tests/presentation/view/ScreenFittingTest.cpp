// Fitting the camera's field of view to the screen's shape.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "ViewFixture.h"

using namespace Engine;
using Vantor::CameraAdapter;

namespace {

// A camera's field of view is computed from screen width and height so that a fixed width stays
// visible, and these tests check the formula alone and then the component that applies it.
// Creating the component fits once, using two static sizes that are filled from the screen when
// both are zero. After that, changed statics count when UpdateFov is called or another adapter is
// created. A result that is not a number is discarded.
TEST(CameraAdapterFov, WorkedValues) {
    struct Case {
        int w, h;
        float fov;
    };
    const Case cases[] = {
        {1920, 1080, 60}, {1280, 720, 60}, {2340, 1080, 51}, {2400, 1080, 50},
        {2048, 1536, 75}, {1080, 1920, 123}, {0, 1080, 181}, {1920, 0, 1},
    };
    // The finite values agree with twice the arctangent of height over width, in degrees, rounded
    // up, plus one: 1920 by 1080 gives 58.7, then 59, then 60. A zero width gives 180 + 1, and 0
    // by 0 has no ratio at all.
    for (auto c : cases) EXPECT_EQ(CameraAdapter::FieldOfView(c.w, c.h), c.fov) << c.w << " x " << c.h;
    EXPECT_TRUE(std::isnan(CameraAdapter::FieldOfView(0, 0)));
}

TEST(CameraAdapterFov, HugeSizesWrapAsThirtyTwoBitIntegersWithoutOverflowing) {
    // 65536^2 wraps to 0 in 32 bits: a = -H^2, b = H^2 as for a zero width.
    EXPECT_EQ(CameraAdapter::FieldOfView(65536, 1080), 181);
    float extreme = CameraAdapter::FieldOfView(INT_MAX, INT_MIN);
    (void)extreme;  // any value; the point is that nothing overflows (UBSan)
}

class ScreenFitting : public ViewFixture {
protected:
    static std::shared_ptr<Camera> CameraObject() {
        auto go = SceneObject::New("cam");
        return go->AddComponent<Camera>();
    }
};

TEST_F(ScreenFitting, CreationTakesTheScreenSizeWhenBothStaticsAreZeroAndFitsOnce) {
    Screen::SetResolution(2400, 1080);
    auto cam = CameraObject();
    auto adapter = cam->sceneObject()->AddComponent<CameraAdapter>();
    EXPECT_EQ(CameraAdapter::ScreenWidth, 2400);
    EXPECT_EQ(CameraAdapter::ScreenHeight, 1080);
    EXPECT_EQ(cam->fieldOfView(), 50);
    // The adapter remembers the size it last fitted; Width and Height stay at 1920 by 1080
    // whatever the screen is.
    EXPECT_EQ(adapter->lastwidth, 2400.0f);
    EXPECT_EQ(adapter->lastheight, 1080.0f);
    EXPECT_EQ(adapter->Width, 1920);
    EXPECT_EQ(adapter->Height, 1080);

    // A later change of the statics does nothing until UpdateFov or a new adapter.
    CameraAdapter::ScreenWidth = 2048;
    CameraAdapter::ScreenHeight = 1536;
    Frames(2);
    EXPECT_EQ(cam->fieldOfView(), 50);
    adapter->UpdateFov();
    EXPECT_EQ(cam->fieldOfView(), 75);
    EXPECT_EQ(adapter->lastwidth, 2048.0f);
}

TEST_F(ScreenFitting, StaticsSetByTheScriptsAreKeptEvenWhenOnlyOneIsSet) {
    CameraAdapter::ScreenWidth = 1080;
    CameraAdapter::ScreenHeight = 1920;
    auto cam = CameraObject();
    cam->sceneObject()->AddComponent<CameraAdapter>();
    EXPECT_EQ(cam->fieldOfView(), 123);

    // A single zero does not count as unset: the width stays 0 and is used as it is, giving the
    // widest angle.
    CameraAdapter::ScreenWidth = 0;
    CameraAdapter::ScreenHeight = 1080;
    auto cam2 = CameraObject();
    cam2->sceneObject()->AddComponent<CameraAdapter>();
    EXPECT_EQ(CameraAdapter::ScreenWidth, 0);
    EXPECT_EQ(cam2->fieldOfView(), 181);

    CameraAdapter::ScreenWidth = 1920;
    CameraAdapter::ScreenHeight = 0;
    auto cam3 = CameraObject();
    cam3->sceneObject()->AddComponent<CameraAdapter>();
    EXPECT_EQ(cam3->fieldOfView(), 1);
}

TEST_F(ScreenFitting, NoCameraOrNoNumberLeavesEverythingAsItWas) {
    auto go = SceneObject::New("no camera");
    auto adapter = go->AddComponent<CameraAdapter>();
    EXPECT_EQ(CameraAdapter::ScreenWidth, 1920);  // the statics are still filled in
    // With no camera there is nothing to fit, so no size is recorded as fitted.
    EXPECT_EQ(adapter->lastwidth, 0.0f);
    EXPECT_EQ(adapter->lastheight, 0.0f);

    auto cam = go->AddComponent<Camera>();
    cam->SetFieldOfView(42);
    CameraAdapter::ScreenWidth = 0;
    CameraAdapter::ScreenHeight = 0;
    // UpdateFov does not fill zero statics from the screen as creation does. It works on 0 by 0,
    // gets NaN and keeps both the camera's 42 and the recorded size.
    adapter->UpdateFov();
    EXPECT_EQ(cam->fieldOfView(), 42);
    EXPECT_EQ(adapter->lastwidth, 0.0f);
}

TEST_F(ScreenFitting, FittedWidthIsTheSameForEveryShape) {
    // Before rounding the visible width at distance d is 2d: after it, never narrower.
    for (auto [w, h] : {std::pair{1920, 1080}, {2400, 1080}, {2048, 1536}, {1080, 1920}}) {
        Screen::SetResolution(w, h);
        // Both must be zeroed on each pass, or the new adapter would keep the previous shape's
        // size.
        CameraAdapter::ScreenWidth = CameraAdapter::ScreenHeight = 0;
        auto cam = CameraObject();
        cam->sceneObject()->AddComponent<CameraAdapter>();
        // Half the visible width at distance 1. For 1920 by 1080 it is tan(30 degrees) x 1.778,
        // about 1.03; the excess over 1 comes from the rounding up.
        float halfWidth = std::tan(cam->fieldOfView() * 0.5f * kDeg2Rad) * cam->aspect();
        EXPECT_GE(halfWidth, 1.0f) << w << " x " << h;
        EXPECT_LT(halfWidth, 1.2f) << w << " x " << h;
    }
}

}  // namespace
