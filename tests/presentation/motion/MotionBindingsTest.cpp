// The camera behaviours, the motion driver and the pooling members as the scripts reach them.
#include <gtest/gtest.h>

#include "core/scene/SceneBindings.h"
#include "fight/quendal/FSBodyBindings.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Screen.h"
#include "platform/lua/LuaEnv.h"
#include "presentation/camera/CameraBindings.h"
#include "presentation/motion/MotionBindings.h"
#include "presentation/view/ViewBindings.h"
#include "presentation/view/ViewFixture.h"
#include "support/LuaScripts.h"

namespace {

// Each test runs Lua in the environment of the fixture. The scripts pass values on to later
// scripts of the same test through _G, because their locals end with each Run.
class MotionScripts : public LuaTest::Scripts<ViewFixture> {
protected:
    void SetUp() override {
        // The base set-up comes first, as an override replaces it and the lines after it build on
        // the view fixture.
        ViewFixture::SetUp();
        Engine::Screen::SetResolution(800, 800);
        // The pooling test expects layer 9 on objects taken from the pool; that number comes from
        // this name.
        Engine::Layers::SetLayerName(9, "Map");
        Engine::Lua::Require(env, &RegisterSceneBindings);
        Engine::Lua::Require(env, &RegisterViewBindings);
        Engine::Lua::Require(env, &RegisterCameraBindings);
        Engine::Lua::Require(env, &RegisterMotionBindings);
    }
};

TEST_F(MotionScripts, AHitMadeWithASceneObjectTakesItsBodyAndTransformComponents) {
    Engine::Lua::Require(env, &Quendal::RegisterFSBodyBindings);
    // Init looks the body and transform components up on the scene object it is given and stores
    // nil for a missing one. Without a scene object it leaves both as they were and sets only the
    // rest, so a reused hit keeps old components until Reset. The script compares with rawequal
    // because the same Lua object must come back, not just an equal one. Points are compared as
    // Q.FP, the number type that QnVector2 holds.
    Run(R"(
        local Q, V = Quendal, Quendal.QnVector2
        local m = Q.Physics2DWorldManager()
        m:Init()
        local hit = m.raycastHitPool:Get()
        local go = Engine.SceneObject("crate")
        local body = go:AddComponent(Q.FSBodyComponent)
        local shell = go:AddComponent(Q.FSTransformComponent)
        hit:Init(go, nil, 7, V(1.5, 2), V(0, 1))
        assert(rawequal(hit.rigidbody, body) and rawequal(hit.transform, shell))
        assert(hit.entityId == 7 and hit.fixture == nil)
        assert(hit.point.x == Q.FP(1.5) and hit.point.y == Q.FP(2) and hit.normal.y == Q.FP(1))

        -- an object with neither component: both nil
        hit:Init(Engine.SceneObject("bare"), nil, 8, V(0, 0), V(0, 0))
        assert(hit.rigidbody == nil and hit.transform == nil and hit.entityId == 8)

        -- only the transform component
        local ghost = Engine.SceneObject("ghost"):AddComponent(Q.FSTransformComponent)
        hit:Init(ghost.sceneObject, nil, 9, V(0, 0), V(0, 0))
        assert(hit.rigidbody == nil and rawequal(hit.transform, ghost))

        -- without a scene object the components stay
        hit:Init(go, nil, 7, V(0, 0), V(0, 0))
        hit:Init(nil, nil, 3, V(0, 0), V(0, 0))
        assert(rawequal(hit.rigidbody, body) and rawequal(hit.transform, shell) and hit.entityId == 3)
        hit:Reset()
        assert(hit.rigidbody == nil and hit.transform == nil and hit.entityId == 0)

        Engine.Object.DestroyNow(go)
        _G.hit, _G.go = hit, go
    )");
    // The script destroyed go in its last line but kept the reference in _G. Using it must raise a
    // script error that says so, and not read a dead object.
    EXPECT_NE(ErrorOf("hit:Init(go, nil, 1, Quendal.QnVector2(0, 0), Quendal.QnVector2(0, 0))").find("destroyed"),
              std::string::npos);
}

TEST_F(MotionScripts, TheCameraFollowsASmoothedEntityAndShakes) {
    // Giving the driver a camera turns on the core's manual update, so the driver decides when the
    // camera moves. The shell gets two targets, (0, 0) and (2, 1), and only one counts as
    // readable, since movement needs a start and an end. The shake plays as soon as it is added,
    // so it is stopped before its times and its callback are set; otherwise the completion count
    // could include that first run. The closure in _G.count carries the counter over to the second
    // script.
    Run(R"(
        local go = Engine.SceneObject("MainCamera")
        go.tag = "MainCamera"
        go.transform.position = Engine.Vector3(0, 0, -10)
        local cam = go:AddComponent(Engine.Camera)
        cam.orthographic = true
        cam.orthographicSize = 4
        local core = go:AddComponent(Engine.Camera2D.CameraCore2D)
        core.FollowSmoothness = 0
        core.SizeMultiple = 2

        local driver = Engine.SceneObject("driver"):AddComponent(Vantor.SmoothMotionDriver)
        driver.Camera2D = core
        assert(core.IsManualUpdate and rawequal(driver.Camera2D, core))
        local shell = Engine.SceneObject("shell"):AddComponent(Quendal.FSTransformComponent)
        shell:Setup(5, driver)
        assert(shell.EntityId == 5 and Quendal.FSTransformComponent.BuffSize == 32)
        core:AddCameraTarget(shell.transform)
        assert(core:CameraTargetExists(shell.transform) and core.CameraTargetCount == 1)
        shell:SetTarget(Quendal.TransformData(Engine.Vector3(0, 0, 0), Engine.Quaternion.identity, Engine.Vector3(1, 1, 1)))
        shell:SetTarget(Quendal.TransformData(Engine.Vector3(2, 1, 0), Engine.Quaternion.identity, Engine.Vector3(1, 1, 1)))
        assert(shell.HowManyCanRead == 1)
        driver:UpdateFixedUpdateTime()
        assert(math.abs(driver._fixedUpdateTotalTime - 0.04) < 1e-6)

        local shake = go:AddComponent(CameraSimpleShake)
        assert(CameraSimpleShake.ExtensionName == "Simple Shake" and shake.PDCOrder == 3000)
        assert(shake._isPlaying)
        shake:Stop()
        local done = 0
        shake.Offset = Engine.Vector2(0.01, 0.01)
        shake.TotalTime = 0.1
        shake.PeriodTime = 0.1
        shake.OnShakeCompleted:Add(function() done = done + 1 end)
        shake:Play()
        assert(VTCameraZoomToFitTargets.ExtensionName == "Vantor Zoom To Fit")
        local fit = go:AddComponent(VTCameraZoomToFitTargets)
        assert(fit.SOOrder == 5001 and math.abs(fit.ZoomOutBorder - 0.6) < 1e-6)
        local look = go:AddComponent(CameraLookAtTarget)
        assert(look.PrMOrder == 1000 and math.abs(look.MoveTime - 0.2) < 1e-6)
        local drag = go:AddComponent(CameraDragAndZoom)
        assert(drag.PrMOrder == 0 and drag.allowDrapToZoom and drag.speedDrapToZoom == 0.5)
        local zoom = go:AddComponent(CameraZoom)
        assert(zoom.SizeMultiple == 4 and CameraZoom.ExtensionName == "Zoom")
        go:AddComponent(VantorLimitTarget)
        go:AddComponent(CameraImportentDebug).importantHight = 2
        assert(driver:CheckInCamera(go.transform))
        _G.core, _G.driver, _G.shell, _G.count = core, driver, shell, function() return done end
    )");
    // Ten frames of 0.02 s are 0.2 s, twice the shake's total time, so it has ended and its offset
    // is gone before the camera position is compared.
    for (int i = 0; i < 10; ++i) Engine::Loop::RunFrame(0.02f);
    // The shell must stand on its last target, (2, 1), and not run past it. With a smoothness of 0
    // the camera has no lag, so it must be at the same x and y.
    Run(R"(
        assert(count() == 1, "the shake completes once")
        local p = shell.transform.position
        assert(math.abs(p.x - 2) < 1e-4 and math.abs(p.y - 1) < 1e-4, tostring(p.x))
        local c = core.transform.position
        assert(math.abs(c.x - 2) < 1e-4 and math.abs(c.y - 1) < 1e-4, tostring(c.x))
    )");
}

TEST_F(MotionScripts, PoolingMembersOnSceneObjects) {
    // Returning an object disables the animators below it, puts it under the pool's transform and
    // moves it to x = -10000, out of view. Fetching it turns the animators on again and gives the
    // whole tree the layer named Map, which is why both shell and fx are on 9. The animator sits
    // on the child, so each of these calls has to search the children and not just the object
    // itself.
    Run(R"(
        local pool = Engine.SceneObject("pool")
        local shell = Engine.SceneObject("shell")
        local fx = Engine.SceneObject("fx")
        fx.transform.parent = shell.transform
        local anim = fx:AddComponent(Engine.Animator)
        assert(not shell:HasRegionFollow() and not shell:HasBoneFollow())
        shell:ReturnGameObj(pool.transform)
        assert(not anim.enabled)
        assert(rawequal(shell.transform.parent, pool.transform))
        assert(shell.transform.position.x == -10000)
        shell:GetGameObj()
        assert(anim.enabled and shell.layer == 9 and fx.layer == 9)
        SceneNodeExtension.EnableAnimators(shell, false)
        assert(not anim.enabled)
    )");
}

}  // namespace
