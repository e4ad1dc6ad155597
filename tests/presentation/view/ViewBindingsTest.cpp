// Screen fitting, view scale, followers and the camera helpers as the scripts reach them.
#include <gtest/gtest.h>

#include <string>

#include "ViewFixture.h"
#include "platform/lua/LuaEnv.h"
#include "presentation/view/ViewBindings.h"
#include "support/LuaScripts.h"

namespace {

// The view components are used here from Lua, to check that properties, statics, lists and errors
// cross the binding correctly; their arithmetic is tested in C++ elsewhere. Bindings are
// registered after the engine fixture is ready, and each test then runs chunks that assert inside
// the script. C++ steps in to set the screen size, to run frames between chunks and to examine the
// text of script errors.
class ViewScripts : public LuaTest::Scripts<ViewFixture> {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        Engine::Lua::Require(env, &RegisterViewBindings);
    }
};

TEST_F(ViewScripts, ScreenFittingAndViewScale) {
    // The statics are set before the adapter is added, so creation keeps them and fits to 51. The
    // core takes the camera's size at the time it is added, 5, as view scale 1; doubling it to 10
    // gives scale 2 and a height of 20 against the starting 10. The camera is at y = 2, so its
    // upper edge is at 12: a point there is outside with a first argument of 0 and inside with 1.
    Run(R"(
        Vantor.CameraAdapter.ScreenWidth = 2340
        Vantor.CameraAdapter.ScreenHeight = 1080
        local go = Engine.SceneObject("MainCamera")
        go.tag = "MainCamera"
        go.transform.position = Engine.Vector3(1, 2, -10)
        local cam = go:AddComponent(Engine.Camera)
        cam.orthographic = true
        cam.orthographicSize = 5
        local adapter = go:AddComponent(Vantor.CameraAdapter)
        assert(cam.fieldOfView == 51 and adapter.lastwidth == 2340 and adapter.lastheight == 1080)
        assert(adapter.Width == 1920 and adapter.Height == 1080)
        Vantor.CameraAdapter.ScreenWidth = 2048
        Vantor.CameraAdapter.ScreenHeight = 1536
        adapter:UpdateFov()
        assert(cam.fieldOfView == 75)

        assert(Engine.Camera2D.CameraCore2D.Instance == nil)
        local core = go:AddComponent(Engine.Camera2D.CameraCore2D)
        assert(rawequal(Engine.Camera2D.CameraCore2D.Instance, core))
        assert(core:GetViewScale() == 1)
        cam.orthographicSize = 10
        assert(CameraViewExtensions.GetViewScale(core) == 2)
        local size = core:GetScreenSizeInWorldCoordinates()
        local start = CameraViewExtensions.GetStartScreenSizeInWorldCoordinates(core)
        assert(size.y == 20 and start.y == 10, tostring(size.y))
        assert(core:Contains(0, 1, 2) and not core:Contains(0, 1, 12) and core:Contains(1, 1, 12))
    )");
}

TEST_F(ViewScripts, FollowersAndTheirRegistries) {
    // The rawequal checks require the same Lua object each time a component is fetched, so scripts
    // may compare components or use them as table keys. The registry is read again after each
    // change, and a follower that is enabled again is found at its end. Once the source is
    // destroyed, references to it read as nil, and both kinds of follower must still step without
    // an error.
    Run(R"(
        local source = Engine.SceneObject("source").transform
        source.position = Engine.Vector3(3, 4, 0)
        local f = Engine.SceneObject("f"):AddComponent(Vantor.PositionFollower)
        local e = Engine.SceneObject("e"):AddComponent(Vantor.EffectFollower)
        local all = Vantor.PositionFollower.AllObjects
        assert(#all == 2 and rawequal(all[1], f) and rawequal(all[2], e))
        assert(f.visible and rawequal(f.mTransform, f.transform) and rawequal(f.mSceneNode, f.sceneObject))
        f.PositionTransform = source
        f.offsetX = 1
        f:Execute()
        assert(f.transform.position.x == 4 and f.transform.position.y == 4)

        e.PositionTransform = source
        e.PositionFollowerCount = 1
        assert(e.ScaleFollowerCount == 2147483647)
        e:Execute()
        assert(e.PositionFollowerCount == 0 and e.transform.position.x == 3)
        local layer = Engine.SceneObject("layer")
        layer.layer = 6
        e.LayerSceneNode = layer
        e:Follow()
        assert(e.sceneObject.layer == 6)
        e.LayerSceneNode = nil
        assert(e.LayerSceneNode == nil)

        f.enabled = false
        assert(#Vantor.PositionFollower.AllObjects == 1)
        f.enabled = true
        assert(rawequal(Vantor.PositionFollower.AllObjects[2], f))

        local ui = Engine.SceneObject("ui"):AddComponent(Vantor.UIFollower)
        assert(ui.keepScale and not ui.fixRotation and #Vantor.UIFollower.All == 1)
        ui._positionTarget = source
        ui:DoFollower()
        assert(ui.transform.position.x == 3)
        Engine.Object.DestroyNow(source.sceneObject)
        assert(f.PositionTransform == nil and ui._positionTarget == nil)
        f:Execute()
        ui:DoFollower()
    )");
}

TEST_F(ViewScripts, CameraPieces) {
    // CaptureCamera renders at screen size, so a small screen keeps the target small while still
    // holding the 16 by 8 rectangle.
    Engine::Screen::SetResolution(64, 32);
    // The capture is called both as a camera method and as a plain function taking the camera. The
    // executeRange list starts as a single 0 and is replaced whole by a Lua table. The meter is
    // left global because the next chunk needs it after the frames have run.
    Run(R"(
        local go = Engine.SceneObject("cam")
        local cam = go:AddComponent(Engine.Camera)
        local tex = cam:CaptureCamera(Engine.Rect(0, 0, 16, 8))
        assert(tex.width == 16 and tex.height == 8 and tex.format == Engine.TextureFormat.RGB24)
        tex = CameraExtension.CaptureCamera2(cam, Engine.Rect(4, 4, 8, 8))
        assert(tex.format == Engine.TextureFormat.RGBA32)

        local tilt = go:AddComponent(Vantor.CameraRotation)
        tilt.MidPoint = Engine.Vector2(1, 2)
        tilt.Rate = Engine.Vector2(0.5, 0.25)
        assert(tilt.MidPoint.y == 2 and tilt.Rate.x == 0.5)

        local change = go:AddComponent(Vantor.CameraChangeObject)
        assert(#change.executeRange == 1 and change.executeRange[1] == 0 and change.scale == 10000)
        assert(change.xEnterSpeed == 500 and change.scaleLeaveSpeed == 5000)
        change.executeRange = {1, 2, 3}
        assert(#change.executeRange == 3)

        meter = go:AddComponent(DynamicResolutionCtrl)
        assert(DynamicResolutionCtrl.FrameBufferSize == 400)
    )");
    // Four frames of a quarter second give a rate of 4, with one buffer entry for each frame.
    Frames(4, 0.25f);
    Run(R"(
        assert(meter:GetFrameRate(60) == 4 and #meter._frameBuffer == 4)
    )");
    // A C++ exception arrives as a script error. The text is searched for, so anything around the
    // message does not matter.
    EXPECT_NE(ErrorOf("CameraExtension.CaptureCamera(Engine.SceneObject('x'):AddComponent(Engine.Camera), "
                      "Engine.Rect(0, 0, 0, 8))")
                  .find("the rectangle's width must be from 1 to 16384 pixels"),
              std::string::npos);
    // No camera here is tagged as the main one, so the null-object exception surfaces, and its
    // whole text is compared.
    EXPECT_EQ(ErrorOf("CameraExtension.Example()"), "a required object is nil");
}

}  // namespace
