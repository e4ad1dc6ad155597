// The orbit camera: placement around its target, drags and the wheel while interaction is on.
#include <gtest/gtest.h>

#include "platform/engine/Input.h"
#include "platform/engine/Loop.h"
#include "platform/engine/SceneObject.h"
#include "platform/packages/orbit/OrbitCamera.h"

using namespace Engine;
using Engine::Orbit::OrbitCamera;

namespace {

TEST(OrbitCameraTest, SitsAtItsDistanceLookingAtTheTarget) {
    auto target = SceneObject::New("target");
    target->transform()->SetPosition({1, 2, 3});
    auto orbit = SceneObject::New("camera")->AddComponent<OrbitCamera>();
    orbit->target = target->transform();
    orbit->distance = 4;
    orbit->yaw = 90;
    orbit->pitch = 0;
    Loop::RunFrame(0.1f);
    // At yaw 90 the camera looks along +x, so it stands 4 behind the target on that axis: x = 1 -
    // 4 = -3, with y and z unchanged at pitch 0.
    EXPECT_TRUE(orbit->transform()->position() == (Vector3{-3, 2, 3}));
    EXPECT_TRUE(orbit->transform()->forward() == Vector3::right());
    // Out-of-range settings are clamped; a destroyed target is the origin.
    orbit->pitch = 120;
    orbit->distance = -1;
    Object::DestroyNow(target);
    Loop::RunFrame(0.1f);
    // The frame writes the clamped values back into the fields.
    EXPECT_EQ(orbit->pitch, 89);
    EXPECT_EQ(orbit->distance, orbit->minDistance);
    EXPECT_NEAR(Vector3::Distance(orbit->transform()->position(), Vector3::zero()), orbit->minDistance, 1e-4);
}

TEST(OrbitCameraTest, DragsAndTheWheelMoveItOnlyWithInteraction) {
    auto orbit = SceneObject::New("camera")->AddComponent<OrbitCamera>();
    orbit->pitch = 0;
    // One call is one frame of input: pointer and button are set first so that the frame sees
    // both.
    auto drag = [](Vector2 at, bool held) {
        Input::SetPointerPosition(at);
        Input::SetMouseButton(0, false, held, false);
        Loop::RunFrame(0.1f);
    };
    drag({100, 100}, true);  // the press itself does not turn
    EXPECT_EQ(orbit->yaw, 0);
    drag({140, 120}, true);
    // The pointer went 40 right and 20 up in its y, which adds to yaw and takes from pitch.
    EXPECT_FLOAT_EQ(orbit->yaw, 40 * orbit->dragSpeed);
    EXPECT_FLOAT_EQ(orbit->pitch, -20 * orbit->dragSpeed);
    drag({200, 120}, false);
    drag({300, 120}, true);  // a new drag starts where it is pressed
    // Neither the released move to 200 nor the jump to 300 counts, so yaw keeps the 40 of the
    // first drag.
    EXPECT_FLOAT_EQ(orbit->yaw, 40 * orbit->dragSpeed);

    orbit->interaction = false;
    drag({400, 300}, true);
    Input::SetMouseScrollDelta({0, 3});
    Loop::RunFrame(0.1f);
    EXPECT_FLOAT_EQ(orbit->yaw, 40 * orbit->dragSpeed);
    // 5 is the distance the component starts with.
    EXPECT_EQ(orbit->distance, 5);
    orbit->interaction = true;
    // The button is let go so that this frame holds no drag. The scroll of 3 set above is still
    // there and now takes effect.
    Input::SetMouseButton(0, false, false, false);
    Loop::RunFrame(0.1f);
    EXPECT_FLOAT_EQ(orbit->distance, 5 - 3 * orbit->zoomSpeed);
}

}  // namespace
