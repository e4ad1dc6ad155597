// Camera tilt, camera capture, the frame-rate meter and the camera-change settings.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "ViewFixture.h"
#include "platform/engine/NullObjectError.h"
#include "platform/engine/Texture.h"
#include "presentation/view/CameraExtension.h"
#include "presentation/view/CameraRotation.h"
#include "presentation/view/DynamicResolutionCtrl.h"

using namespace Engine;

namespace {

// These tests check four small camera helpers by running frames or captures and reading back the
// numbers. The tilt and frame-rate tests need just the view fixture and chosen frame lengths. The
// capture tests install a render function that paints each pixel with its own coordinates, so a
// returned texture reveals which part of the target was read. They also check that the temporary
// target is released on success and on failure.
class CameraPieces : public ViewFixture {};

TEST_F(CameraPieces, CameraRotationWritesXAndYFromTheOffsetAndKeepsZAndW) {
    auto go = SceneObject::New("cam");
    go->transform()->SetLocalPosition({3, 2, -10});
    auto tilt = go->AddComponent<Vantor::CameraRotation>();
    // The offset is (3 - 1, 2 - 1) = (2, 1), and multiplying by the rate gives 0.2 on both axes.
    tilt->MidPoint = {1, 1};
    tilt->Rate = {0.1f, 0.2f};
    Frames(1);
    Quaternion q = go->transform()->localRotation();  // (0.2, 0.2, 0, 1), normalised
    // Dividing by w cancels the normalisation, which shrank x from 0.2 to about 0.192.
    EXPECT_NEAR(q.x / q.w, 0.2f, 1e-6);
    EXPECT_NEAR(q.y / q.w, 0.2f, 1e-6);
    EXPECT_EQ(q.z, 0.0f);
    // After one frame w is about 0.962. Each further frame puts 0.2 back into x and y and
    // normalises again, so w settles at sqrt(1 - 0.04 - 0.04), about 0.959.
    Frames(50);  // w kept each frame: the unit quaternion with x = y = 0.2
    q = go->transform()->localRotation();
    EXPECT_NEAR(q.x, 0.2f, 1e-5);
    EXPECT_NEAR(q.y, 0.2f, 1e-5);
    EXPECT_NEAR(q.w, std::sqrt(1 - 0.08f), 1e-5);
}

class Capture : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        Screen::SetResolution(64, 32);
        camera = SceneObject::New("cam")->AddComponent<Camera>();
        // The "scene": each pixel of the target shows its own coordinates.
        Camera::SetRenderFunction([this](Camera&, RenderTexture* target) {
            ASSERT_NE(target, nullptr);
            // Holding a reference keeps the C++ object readable after the capture, so the tests
            // can ask whether the engine destroyed it.
            rendered = std::static_pointer_cast<RenderTexture>(target->shared_from_this());
            EXPECT_EQ(target->depth(), 0);
            // Coordinates are divided by 255 so that each one is a whole step of an 8-bit channel
            // and survives the copy exactly; the 64 by 32 screen stays well within that range.
            for (int y = 0; y < target->height(); ++y)
                for (int x = 0; x < target->width(); ++x) target->SetPixel(x, y, Color(x / 255.0f, y / 255.0f, 1, 1));
        });
    }
    // Needs a render to have happened, since it looks at the target that the render function
    // stored.
    void ExpectCleanedUp() {
        EXPECT_EQ(camera->targetTexture(), nullptr);
        EXPECT_EQ(RenderTexture::active(), nullptr);
        ASSERT_NE(rendered, nullptr);
        EXPECT_FALSE(rendered->IsAlive());
    }
    std::shared_ptr<Camera> camera;
    std::shared_ptr<RenderTexture> rendered;
};

TEST_F(Capture, CaptureCameraReadsTheRectOfAScreenSizedTarget) {
    auto tex = CameraExtension::CaptureCamera(*camera, Rect(8, 4, 16, 8));
    EXPECT_EQ(camera->renderCount(), 1);
    EXPECT_EQ(rendered->width(), 64);
    EXPECT_EQ(rendered->height(), 32);
    EXPECT_EQ(tex->width(), 16);
    EXPECT_EQ(tex->height(), 8);
    EXPECT_EQ(tex->format(), TextureFormat::RGB24);
    EXPECT_EQ(tex->mipmapCount(), 1);
    EXPECT_EQ(tex->applyCount(), 1);
    // The rectangle starts at (8, 4), so the texture's first pixel shows those coordinates and its
    // last shows (8 + 15, 4 + 7) = (23, 11).
    EXPECT_EQ(tex->GetPixel(0, 0), Color(8 / 255.0f, 4 / 255.0f, 1, 1));
    EXPECT_EQ(tex->GetPixel(15, 7), Color(23 / 255.0f, 11 / 255.0f, 1, 1));
    ExpectCleanedUp();
}

TEST_F(Capture, CaptureCamera2UsesARectSizedTargetReadWhole) {
    auto tex = CameraExtension::CaptureCamera2(*camera, Rect(8, 4, 16, 8));  // not at the origin
    EXPECT_EQ(rendered->width(), 16);
    EXPECT_EQ(rendered->height(), 8);
    EXPECT_EQ(tex->format(), TextureFormat::RGBA32);
    // The target has the rectangle's size and is read from its own origin, so the rectangle's
    // position does not shift the picture.
    EXPECT_EQ(tex->GetPixel(0, 0), Color(0, 0, 1, 1));
    EXPECT_EQ(tex->GetPixel(15, 7), Color(15 / 255.0f, 7 / 255.0f, 1, 1));
    ExpectCleanedUp();
}

TEST_F(Capture, FailuresLeaveNoTargetBehind) {
    // 60 + 16 = 76 passes the screen width of 64. This is found after rendering, so the cleanup
    // has to run on the error path too.
    EXPECT_THROW(CameraExtension::CaptureCamera(*camera, Rect(60, 0, 16, 8)), std::out_of_range);
    ExpectCleanedUp();
    // Zero, negative, NaN and huge sizes are rejected before anything is drawn, which is why the
    // render count below is still 1 from the first capture.
    for (Rect bad : {Rect(0, 0, 0, 8), Rect(0, 0, 8, -1), Rect(0, 0, NAN, 8), Rect(0, 0, 8, 1e9f)}) {
        EXPECT_THROW(CameraExtension::CaptureCamera2(*camera, bad), std::invalid_argument);
        EXPECT_THROW(CameraExtension::CaptureCamera(*camera, bad), std::invalid_argument);
    }
    EXPECT_EQ(camera->renderCount(), 1);
}

TEST_F(Capture, ExampleCapturesTheMainCameraAndLogsTheWidth) {
    EXPECT_THROW(CameraExtension::Example(), NullObjectError);
    camera->sceneObject()->SetTag("MainCamera");
    CameraExtension::Example();
    EXPECT_TRUE(log.Contains(LogKind::Info, "64"));
    // The first call failed for want of a tagged camera and drew nothing, so a single render is
    // counted.
    EXPECT_EQ(camera->renderCount(), 1);
    ExpectCleanedUp();
}

TEST_F(CameraPieces, FrameRateFromTheNewestFrames) {
    auto a = SceneObject::New("a")->AddComponent<DynamicResolutionCtrl>();
    EXPECT_EQ(a->GetFrameRate(60), 0);  // nothing recorded yet
    Frames(10, 0.025f);
    EXPECT_EQ(a->_frameBuffer().size(), 10u);
    // Asking for 60 frames when 10 are recorded averages those 10: 1 / 0.025 = 40.
    EXPECT_EQ(a->GetFrameRate(60), 40);
    EXPECT_EQ(a->GetFrameRate(0), 0);
    EXPECT_EQ(a->GetFrameRate(-3), 0);
    Frames(2, 0.05f);
    EXPECT_EQ(a->GetFrameRate(2), 20);
    // 10 x 0.025 + 2 x 0.05 = 0.35 s, and the rate is cut down to a whole number, not rounded.
    EXPECT_EQ(a->GetFrameRate(12), 34);  // 0.35 s over 12 frames: 34.29

    auto b = SceneObject::New("b")->AddComponent<DynamicResolutionCtrl>();
    Frames(30, 1.0f / 30.0f);
    EXPECT_EQ(b->GetFrameRate(60), 29);  // 1 / average is 29.999998 in single precision

    // 480 frames have now been recorded, more than the buffer holds. The oldest are dropped, among
    // them the 30 slower ones, so asking for 1000 averages 0.02 s frames alone.
    Frames(450, 0.02f);
    EXPECT_EQ(b->_frameBuffer().size(), static_cast<size_t>(DynamicResolutionCtrl::FrameBufferSize));
    EXPECT_EQ(b->GetFrameRate(1000), 50);
    Frames(3, 0);
    EXPECT_EQ(b->GetFrameRate(3), 0);  // frames of zero length: no finite rate
}

}  // namespace
