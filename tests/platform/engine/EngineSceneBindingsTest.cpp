// The engine's scene types as scripts see them, in a real Lua state.
#include <gtest/gtest.h>

#include <string>

#include "EngineTestSupport.h"
#include "platform/engine/Selectable.h"
#include "platform/lua/EngineSceneBindings.h"
#include "platform/lua/EngineSceneLua.h"
#include "support/LuaScripts.h"

using namespace Engine;
using namespace EngineTest;

namespace {

class EngineSceneScripts : public LuaTest::Scripts<EngineFixture> {
protected:
    // GoogleTest calls this for each test's own fixture, so the bindings are in the environment
    // before any script of the test runs.
    void SetUp() override { Lua::Require(env, &Lua::RegisterEngineSceneBindings); }
};

TEST_F(EngineSceneScripts, ComponentsAreFoundAndAddedByTheirType) {
    // The rawequal checks bypass any __eq metamethod: looking a component up again has to give
    // back the very same Lua value, not merely an equal one. A lookup by a base type finds the
    // derived component, and a lookup that finds nothing gives nil.
    Run(R"(
        local go = Engine.SceneObject("hero")
        assert(go.name == "hero" and go.activeOwn and go.layer == 0)
        local cam = go:AddComponent(Engine.Camera)
        assert(rawequal(go:FindComponent(Engine.Camera), cam))
        assert(rawequal(go:FindComponent(Engine.Behaviour), cam), "found by a base type")
        assert(rawequal(cam:FindComponent(Engine.Transform), go.transform))
        assert(go:FindComponent(Engine.Animator) == nil)
        assert(cam.enabled and cam.sceneObject == go and cam.name == "hero")
        cam.enabled = false
        assert(not cam.enabledInScene)
    )");
    // Renderer is accepted as a component type, since the message is not the "type expected" one
    // below, but it cannot be added to an object.
    EXPECT_NE(ErrorOf("Engine.SceneObject():AddComponent(Engine.Renderer)")
                  .find("a component of type 'Engine.Renderer' cannot be added"),
              std::string::npos);
    // Transform is refused as well; the script above shows that an object has one without adding
    // it.
    EXPECT_NE(ErrorOf("Engine.SceneObject():AddComponent(Engine.Transform)").find("cannot be added"), std::string::npos);
    // Components are looked up by the bound type itself. Neither a type's name as a string nor a
    // bound type that is no component, such as Vector3 below, is taken.
    EXPECT_NE(ErrorOf("Engine.SceneObject():FindComponent('Camera')").find("a component type expected, got string"),
              std::string::npos);
    EXPECT_NE(ErrorOf("Engine.SceneObject():FindComponent(Engine.Vector3)").find("a component type expected"),
              std::string::npos);
}

TEST_F(EngineSceneScripts, TransformsAndValueTypes) {
    // The child's world position is the parent's position plus its scale times the local position:
    // (1 + 2 * 1, 2, 3) = (3, 2, 3). The matrix keeps the translation in m03 and m13 and the x
    // scale in m00. Rect takes a corner and a size, so xMax is 1 + 3 = 4 and yMax is 2 + 4 = 6.
    // Bounds takes a centre and a full size, so its max is half the size away: (1, 2, 0). A colour
    // given without alpha is opaque.
    Run(R"(
        local a, b = Engine.SceneObject("a"), Engine.SceneObject("b")
        b.transform.parent = a.transform
        a.transform.position = Engine.Vector3(1, 2, 3)
        a.transform.localScale = Engine.Vector3(2, 2, 2)
        b.transform.localPosition = Engine.Vector3(1, 0, 0)
        assert(b.transform.position == Engine.Vector3(3, 2, 3))
        assert(rawequal(a.transform:Find("b"), b.transform) and a.transform.childCount == 1)
        local q = Engine.Quaternion.Euler(0, 0, 90)
        local v = q * Engine.Vector3(1, 0, 0)
        assert(math.abs(v.x) < 1e-6 and math.abs(v.y - 1) < 1e-6)
        local m = a.transform.localToWorldMatrix
        assert(m.m03 == 1 and m.m13 == 2 and m.m00 == 2)
        m.m03 = 7
        assert(m.m03 == 7)
        local r = Engine.Rect(1, 2, 3, 4)
        assert(r.xMax == 4 and r.yMax == 6 and r == Engine.Rect(1, 2, 3, 4))
        local bounds = Engine.Bounds(Engine.Vector3(0, 0, 0), Engine.Vector3(2, 4, 0))
        assert(bounds.max == Engine.Vector3(1, 2, 0))
        local c = Engine.Color(1, 0.5, 0)
        assert(c.a == 1 and Engine.Color32(1, 2, 3, 4).a == 4)
    )");
}

TEST_F(EngineSceneScripts, DestroyedObjectsAreAClearError) {
    // The variable go is left global because the next chunk uses it; a local would end with this
    // script.
    Run(R"(
        go = Engine.SceneObject("doomed")
        Engine.Object.DestroyNow(go)
        Engine.Object.Destroy(go)   -- already gone: nothing happens
        Engine.Object.Destroy(nil)
    )");
    EXPECT_NE(ErrorOf("go:SetActive(true)").find("has been destroyed"), std::string::npos);
    // The delay is 0.05 s and a frame lasts 0.02 s. After two frames 0.04 s have passed and the
    // object is still there; after four, 0.08 s have passed and it is gone.
    Run("later = Engine.SceneObject('later'); Engine.Object.Destroy(later, 0.05)");
    Frames(2);
    Run("assert(later.activeOwn)");
    Frames(2);
    // Reading a property of a destroyed object raises the error too, not only calling a method on
    // it.
    EXPECT_NE(ErrorOf("return later.activeOwn").find("has been destroyed"), std::string::npos);
}

TEST_F(EngineSceneScripts, CamerasScreenTexturesAndTheUi) {
    // The middle of the 1920 by 1080 screen is (960, 540), so it maps to x = y = 0 for a camera on
    // the z axis. The value 0.25 is exact in binary floating point, which is why the pixel can be
    // compared without a tolerance. The panel only shifts points: (10 + 1, 20 + 2) = (11, 22). An
    // unknown layer name gives -1, and TryParse returns the success flag and the colour as two
    // results.
    Run(R"(
        local go = Engine.SceneObject("cam")
        go.tag = "MainCamera"
        local cam = go:AddComponent(Engine.Camera)
        cam.orthographic = true
        go.transform.position = Engine.Vector3(0, 0, -10)
        assert(rawequal(Engine.Camera.main, cam))
        assert(Engine.Screen.width == 1920 and Engine.Screen.safeArea.height == 1080)
        local w = cam:ScreenToWorldPoint(Engine.Vector3(960, 540, 10))
        assert(math.abs(w.x) < 1e-4 and math.abs(w.y) < 1e-4)

        local t = Engine.Texture2D(4, 2, Engine.TextureFormat.RGBAFloat, false)
        assert(t.width == 4 and t.mipmapCount == 1 and t.format == Engine.TextureFormat.RGBAFloat)
        t:SetPixel(1, 1, Engine.Color(0.25, 0, 0, 1))
        assert(t:GetPixel(1, 1).r == 0.25)
        local rt = Engine.RenderTexture(4, 2, 24)
        Engine.RenderTexture.active = rt
        assert(rawequal(Engine.RenderTexture.active, rt))

        local panel = Engine.UiObject()
        panel.x, panel.y = 10, 20
        local p = panel:LocalToGlobal(Engine.Vector2(1, 2))
        assert(p.x == 11 and p.y == 22)
        assert(Engine.Selectable.Transition.None == 0 and Engine.TextCompare.OrdinalIgnoreCase == 5)
        assert(Engine.Layers.LayerIndex("Default") == 0 and Engine.Layers.LayerIndex("UI") == -1)
        local ok, colour = Engine.ColorText.TryParse("#FF0000")
        assert(ok and colour.r == 1)
    )");
}

TEST_F(EngineSceneScripts, ToggleEventsTakeScriptFunctions) {
    auto toggle = SceneObject::New("t")->AddComponent<Toggle>();
    // The toggle is made on the C++ side and handed to the script as a global, so its event
    // crosses from engine code into Lua functions.
    SetGlobal("toggle", toggle);
    // The toggle starts off, so only the two changes to true made through isOn are heard. The last
    // change comes after Remove and is missed. Remove is given the same function value as Add, so
    // the handler needs a name; a second function literal would be another value.
    Run(R"(
        seen = {}
        function onChange(v) seen[#seen + 1] = v end
        toggle.onChanged:Add(onChange)
        toggle.isOn = true
        toggle:SetIsOnSilently(false)  -- no event
        toggle.isOn = false                 -- no change, no event
        toggle.isOn = true
        toggle.onChanged:Remove(onChange)
        toggle.isOn = false
        assert(#seen == 2 and seen[1] == true and seen[2] == true)
        assert(toggle.interactable and toggle.transition == Engine.Selectable.Transition.Tint)
    )");
}

}  // namespace
