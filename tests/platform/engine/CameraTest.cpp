// Camera projection maths, the main camera and the screen settings.
#include <gtest/gtest.h>

#include <cmath>

#include "EngineTestSupport.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Input.h"
#include "platform/engine/Screen.h"

using namespace Engine;
using namespace EngineTest;

namespace {

// Each axis is checked on its own, so a failure shows which one is off, while the message prints
// both whole vectors.
void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol) << a << " vs " << b;
    EXPECT_NEAR(a.y, b.y, tol) << a << " vs " << b;
    EXPECT_NEAR(a.z, b.z, tol) << a << " vs " << b;
}

class CameraTest : public EngineFixture {
protected:
    // The default position is ten units back along z. The third part of a screen point is the
    // distance in front of the camera, so a depth of 10 lands on the world plane z = 0.
    std::shared_ptr<Camera> MakeCamera(bool orthographic, Vector3 at = {0, 0, -10}) {
        auto go = SceneObject::New("cam");
        go->transform()->SetPosition(at);
        auto cam = go->AddComponent<Camera>();
        cam->SetOrthographic(orthographic);
        return cam;
    }
};

TEST_F(CameraTest, TheScreenIsASettingWithAFullSafeAreaByDefault) {
    EXPECT_EQ(Screen::width(), 1920);
    EXPECT_EQ(Screen::height(), 1080);
    EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 1920, 1080));
    Screen::SetResolution(800, 600);
    EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 800, 600));
    // A safe area set by hand stays as it is when the resolution changes. Until then it follows
    // the resolution, as the 800 by 600 step shows.
    Screen::SetSafeArea({40, 0, 720, 600});
    Screen::SetResolution(1024, 768);
    EXPECT_EQ(Screen::safeArea(), Rect(40, 0, 720, 600));
    EXPECT_THROW(Screen::SetResolution(0, 10), std::invalid_argument);
    Input::SetPointerPosition({3, 4});
    EXPECT_EQ(Input::pointerPosition(), Vector3(3, 4, 0));
    // The reset covers the screen settings and the pointer as well as the loop itself.
    Loop::ResetForTests();
    EXPECT_EQ(Screen::width(), 1920);
    EXPECT_EQ(Input::pointerPosition(), Vector3(0, 0, 0));
}

TEST_F(CameraTest, OrthographicViewSpansTwiceItsSizeInHeight) {
    auto cam = MakeCamera(true);
    // The view reaches 5 units above and below the centre by default, and the 1920:1080 aspect
    // widens that to about 8.89 units on either side.
    float halfWidth = 5.0f * 1920 / 1080;
    ExpectNear(cam->ScreenToWorldPoint({960, 540, 10}), {0, 0, 0});
    ExpectNear(cam->ScreenToWorldPoint({0, 0, 10}), {-halfWidth, -5, 0});
    // Depth moves only z here: 4 units in front of a camera at z = -10 is z = -6, while x and y
    // stay at the edges of the view.
    ExpectNear(cam->ScreenToWorldPoint({1920, 1080, 4}), {halfWidth, 5, -6});
    ExpectNear(cam->WorldToScreenPoint({halfWidth, -5, 0}), {1920, 0, 10});
}

TEST_F(CameraTest, PerspectiveViewWidensWithDistance) {
    auto cam = MakeCamera(false);
    // At depth 10 the top edge of the screen is 10 * 0.577 = 5.77 units up, and at depth 20 it is
    // 11.55. With the camera at z = -10, those depths are z = 0 and z = 10.
    float half = std::tan(30 * kDeg2Rad);  // 60 degrees of view
    ExpectNear(cam->ScreenToWorldPoint({960, 1080, 10}), {0, 10 * half, 0});
    ExpectNear(cam->ScreenToWorldPoint({960, 1080, 20}), {0, 20 * half, 10});
    ExpectNear(cam->WorldToScreenPoint({0, 20 * half, 10}), {960, 1080, 20});
}

TEST_F(CameraTest, ConversionsRoundTripForATurnedCamera) {
    for (bool ortho : {true, false}) {
        SCOPED_TRACE(ortho ? "orthographic" : "perspective");
        auto cam = MakeCamera(ortho, {3, -2, -8});
        cam->transform()->SetRotation(Quaternion::Euler(10, -20, 30));
        cam->transform()->SetLocalScale({3, 3, 3});  // the camera ignores its scale
        for (Vector3 s : {Vector3(0, 0, 5), Vector3(100, 900, 12), Vector3(1920, 1080, 1)}) {
            Vector3 w = cam->ScreenToWorldPoint(s);
            // The results are pixels of up to 1920, where float rounding is coarser, so the
            // tolerance is wider than the default.
            ExpectNear(cam->WorldToScreenPoint(w), s, 2e-2f);
        }
        // Clip space agrees with the screen: a world point's clip x, y map to its viewport.
        Vector3 w = cam->ScreenToWorldPoint({480, 270, 6});
        // The point lies at 480/1920 and 270/1080, a quarter of the screen both ways. Clip x and y
        // divided by w run from -1 to 1, so -0.5 becomes (-0.5 + 1) * 0.5 = 0.25. The division by
        // w is what makes this hold for the perspective camera too.
        Vector4 clip = cam->projectionMatrix() * Vector4(cam->worldToCameraMatrix().MultiplyPointAffine(w), 1);
        EXPECT_NEAR((clip.x / clip.w + 1) * 0.5f, 0.25f, 1e-4f);
        EXPECT_NEAR((clip.y / clip.w + 1) * 0.5f, 0.25f, 1e-4f);
    }
}

TEST_F(CameraTest, TheMainCameraIsTheFirstEnabledOneTaggedMainCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    auto untagged = MakeCamera(true);
    auto first = MakeCamera(true);
    auto second = MakeCamera(true);
    first->sceneObject()->SetTag("MainCamera");
    second->sceneObject()->SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), first);
    first->SetEnabled(false);
    EXPECT_EQ(Camera::main(), second);
    // Deactivating the object rules its camera out just as disabling the component does.
    second->sceneObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    // The first camera qualifies again until its object is destroyed. The second is still inactive
    // and the third has no tag, so the result falls back to null.
    first->SetEnabled(true);
    Object::DestroyNow(first->sceneObject());
    EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace
