// The scene helpers as the scripts reach them, in a real Lua state: members of the extended
// types, statics of their own classes, out and ref results, and the errors.
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "core/scene/ColorExtension.h"
#include "core/scene/SceneNodeExtension.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Selectable.h"

using namespace Engine;

namespace {

// Runs chunks of Lua against the scene bindings and checks values on the script side with assert,
// then hands failing snippets to ErrorOf and compares the messages in C++. Globals set by a chunk
// or through SetGlobal stay visible to later chunks and snippets of the same test, while locals
// end with their chunk. Frames moves the engine on between chunks where a destruction has to take
// effect. Chained calls are compared with rawequal, so a binding that returned a new wrapper for
// the same object would fail even if the two compared equal.
TEST_F(SceneScripts, SceneObjectMembersChainAndReturnTheSameValue) {
    // Layer changes one object (root 9, child still 0), while SetAllLayer and ChangeObjLayer carry
    // on to the child. The sorting order starts at 30 so that the 0 after ResetSorting proves a
    // rewrite, and the child's renderer gets 1 although the child is inactive at that moment. The
    // child must be active again before UnSimulateRigidbodies, which passes over bodies on
    // inactive objects; without that step the last assert would fail.
    Run(R"(
        local root = Engine.SceneObject("root")
        local child = Engine.SceneObject("child")
        child.transform:SetParent(root.transform)
        assert(rawequal(root:Hide():Show():Layer("Map"):Name("renamed"), root))
        assert(root.name == "renamed" and root.activeOwn and root.layer == 9 and child.layer == 0)
        root:SetAllLayer(3)
        assert(child.layer == 3)
        SceneNodeExtension.Layer(child, "Land")
        assert(child.layer == 10)
        SceneNodeExtension.ChangeObjLayer(root, 4)
        assert(child.layer == 4)
        SceneNodeNameHelper.SetBombName(child, 12, 7)
        assert(child.name == "bomb_12_7")

        local box = root:GetOrAddComponent(Engine.BoxCollider)
        assert(rawequal(root:GetOrAddComponent(Engine.BoxCollider), box))
        assert(rawequal(root:GetOrAddComponent(Engine.Collider), box), "found by a base type")
        assert(rawequal(box:Layer(5), box) and root.layer == 5)
        local view = child:GetOrAddComponent(BaseView)
        assert(rawequal(child:FindComponent(BaseView), view))

        local r1 = root:AddComponent(Engine.SpriteRenderer)
        local r2 = child:AddComponent(Engine.LineRenderer)
        child:SetActive(false)
        r1.sortingOrder = 30
        root:ResetSorting()
        assert(r1.sortingOrder == 0 and r2.sortingOrder == 1 and r2.sortingLayerName == "Map")
        root:ReOrderChildrenZ()
        child:SetActive(true)
        local anim = child:AddComponent(Engine.Animator)
        root:SetAnimatorCulling(Engine.AnimatorCulling.SkipAllOffscreen)
        assert(anim.culling == Engine.AnimatorCulling.SkipAllOffscreen)
        local body = child:AddComponent(Engine.Body2D)
        root:UnSimulateRigidbodies()
        assert(not body.simulated)
    )");
    // The misspelling is deliberate: the fixture names layer 10 "Land", and a near miss must be
    // refused with the given name in the message instead of falling back to some layer.
    EXPECT_EQ(ErrorOf("Engine.SceneObject('x'):Layer('Lnad')"), "no layer is named 'Lnad'");
    // Asking by a base type worked for Collider above because a BoxCollider was already there to
    // be found. This object is new, so the call has to add something, and Renderer cannot be
    // added.
    EXPECT_NE(ErrorOf("Engine.SceneObject('x'):GetOrAddComponent(Engine.Renderer)").find("cannot be added"),
              std::string::npos);
}

// The plain form fails on a component that is already destroyed, while the graceful forms accept
// it and return the same value. The variables are globals because the later chunks and the ErrorOf
// snippets need the stale references.
TEST_F(SceneScripts, DestroyFormsOnComponents) {
    Run(R"(
        doomed = Engine.SceneObject("doomed")
        anim = doomed:AddComponent(Engine.Animator)
        assert(rawequal(anim:DestroyGameObj(), anim))
        later = Engine.SceneObject("later"):AddComponent(Engine.Animator)
        assert(rawequal(later:DestroyGameObjAfterDelayGracefully(0.05), later))
    )");
    // DestroyGameObj only takes effect when a frame runs, so without this step anim would still be
    // alive and the next chunk would test nothing.
    Frames(1);
    // The last two calls use the static form, which also accepts nil; a member call on nil would
    // fail in Lua before it reached the helper.
    Run(R"(
        assert(rawequal(anim:DestroyGameObjGracefully(), anim))      -- gone: nothing happens
        assert(rawequal(anim:DestroyGameObjAfterDelayGracefully(1), anim))
        SceneNodeExtension.DestroyGameObjGracefully(anim)
        SceneNodeExtension.DestroyGameObjGracefully(nil)
    )");
    EXPECT_NE(ErrorOf("anim:DestroyGameObj()").find("has been destroyed"), std::string::npos);
    // With the colon call the component itself is argument 1, so 'soon' is reported as #2. The
    // type is checked even though anim is already destroyed and a valid delay would have made the
    // call do nothing.
    EXPECT_NE(ErrorOf("anim:DestroyGameObjAfterDelayGracefully('soon')").find("bad argument #2"), std::string::npos);
    // Together with the frame above this makes four frames since the request, enough for the delay
    // of 0.05 to run out.
    Frames(3);
    // Even reading a property through a stale reference is an error; it doesn't quietly give nil.
    EXPECT_NE(ErrorOf("return later.enabled").find("has been destroyed"), std::string::npos);
}

// The members are called on a SpriteRenderer but move the transform of its object. Position with
// two numbers keeps z, so (1, 2, 3) followed by (4, 5) gives (4, 5, 3), and LocalScale with one
// number sets the three axes. A function given to PositionX receives the current x and returns the
// new one: 4 becomes 40.
TEST_F(SceneScripts, TransformMembersOnEveryComponent) {
    // GetPath ends with a slash and leaves out the ancestor it is given: "C/" below B, "A/B/C/"
    // without one. FindByPath is given dots here, while ShowChildTransByPath is given slashes. The
    // nested HideByPrefix hides C while the outer walk is still at A, yet the outer walk goes on
    // to B and C, so switching an object off during a walk doesn't drop it from that walk.
    Run(R"(
        local a = Engine.SceneObject("A")
        local b = Engine.SceneObject("B")
        local c = Engine.SceneObject("C")
        b.transform:SetParent(a.transform)
        c.transform:SetParent(b.transform)
        local sprite = c:AddComponent(Engine.SpriteRenderer)
        assert(rawequal(sprite:Position(1, 2, 3), sprite))
        assert(rawequal(sprite:Position(4, 5):LocalScale(2), sprite))
        assert(c.transform.position == Engine.Vector3(4, 5, 3) and c.transform.localScale == Engine.Vector3(2, 2, 2))
        sprite:PositionX(function(x) return x * 10 end)
        assert(sprite:GetPosition().x == 40)
        c.transform:RotationZ(90)
        assert(math.abs(TransformExtension.GetEulerAngles(c.transform).z - 90) < 1e-3)
        local lossy = sprite:GetLossyScale()
        assert(math.abs(lossy.x - 2) < 1e-5 and math.abs(lossy.y - 2) < 1e-5)

        assert(c.transform:GetPath(b.transform) == "C/" and c.transform:GetPath() == "A/B/C/")
        assert(rawequal(a.transform:FindByPath("B.C"), c.transform))
        assert(rawequal(a.transform:SeekTrans("C"), c.transform))
        assert(a.transform:SeekTrans("nothing") == nil)
        assert(rawequal(a.transform:FindChildRecursion("c", Engine.TextCompare.OrdinalIgnoreCase), c.transform))
        assert(a.transform:FindChildRecursion("c") == nil)
        assert(rawequal(a.transform:FindChildRecursion(function(t) return t.name == "B" end), b.transform))

        local names = {}
        a.transform:ActionRecursion(function(t)
            names[#names + 1] = t.name
            if t.name == "A" then t:HideByPrefix("C") end   -- a walk inside a walk
        end)
        assert(table.concat(names, ",") == "A,B,C")
        assert(not c.activeOwn)
        a.transform:ShowChildTransByPath("B/C")
        assert(c.activeOwn)

        local d = Engine.SceneObject("D")
        d.transform:Parent(b.transform):AsFirstSibling()
        assert(rawequal(b.transform:GetChild(0), d.transform))
        d.transform:AsRootTransform()
        assert(d.transform.parent == nil)
        TransformExtension.Position(d.transform, Engine.Vector3(7, 7, 7))
        assert(d.transform.position == Engine.Vector3(7, 7, 7))
    )");
    // The error raised in the Lua callback has to travel through the C++ walk and reach the caller
    // with its text intact.
    EXPECT_NE(ErrorOf("Engine.SceneObject('x').transform:ActionRecursion(function() error('inside') end)").find("inside"),
              std::string::npos);
    // The list is static and shared by the transform walks, so one left held by the failed walk
    // would outlast this script.
    EXPECT_FALSE(SceneNodeExtension::transforms.held());
    // A path that must be switched off fails loudly when it is missing, unlike SeekTrans and
    // FindChildRecursion, which return nil.
    EXPECT_NE(ErrorOf("Engine.SceneObject('x').transform:HideChildTransByPath('none')").find("no child at the path 'none'"),
              std::string::npos);
    // PositionX takes either a number or a function, so the message for nil has to name both.
    EXPECT_NE(ErrorOf("Engine.SceneObject('x').transform:PositionX(nil)").find("a number or a function expected"),
              std::string::npos);
}

// Results that C++ passes out by reference come back to Lua as extra return values, such as ok and
// hit. UI coordinates count y from the top of a 1080-pixel screen, so screen y 30 becomes 1050 and
// turns back into 30.
TEST_F(SceneScripts, CoordinatesComeBackAsResults) {
    auto go = SceneObject::New("camera");
    // From z = -10, a screen point with depth 10 lands on the plane z = 0, which the world checks
    // rely on.
    go->transform()->SetPosition({0, 0, -10});
    auto camera = go->AddComponent<Camera>();
    // An orthographic view has one scale at every depth. It shows 10 units over 1080 pixels, so
    // 108 pixels right of the centre at 960 is one world unit.
    camera->SetOrthographic(true);
    SetGlobal("camera", camera);
    // Rects that only share an edge don't overlap, and a segment wholly inside a rect is no hit.
    // Of two equally near points the first wins, so (1, 0) beats (-1, 0). The part at x = 5 with
    // half width 1 raises the maximum to 6, while the seed minimum of -1 stays. World x = 3 is
    // screen x 1284, right of the panel's edge at 1060, so it is pulled to 200 - 10 = 190; the
    // origin lies inside and comes back unmoved at (100, 100).
    Run(R"(
        local ui = MathUtil.ScreenPosToGlobalUI(100, 30)
        assert(ui.x == 100 and ui.y == 1050)
        local p = MathUtil.GlobalUIPosToScreen(ui.x, ui.y)
        assert(p.y == 30)
        local world = MathUtil.ScreenPosToWorld(Engine.Vector3(960 + 108, 540, 10), camera)
        assert(math.abs(world.x - 1) < 1e-4 and world.z == 0)
        local screen = MathUtil.WorldPosToScreen(Engine.Vector3(0, 0, 0), camera)
        assert(screen.x == 960 and screen.z == 10)
        local rect = MathUtil.ScreenRectInWorld(camera, 0)
        assert(math.abs(rect.height - 10) < 1e-4)

        assert(not MathUtil.RectOverlaps(Engine.Rect(0, 0, 1, 1), Engine.Rect(1, 0, 1, 1)))
        assert(MathUtil.RectOverlaps(Engine.Rect(0, 0, 1, 1), Engine.Rect(0.5, 0.5, 1, 1)))
        local ok, hit = RectExtensions.RayCast(Engine.Rect(0, 0, 10, 10), Engine.Vector2(-5, 5), Engine.Vector2(5, 5))
        assert(ok and hit.x == 0 and hit.y == 5)
        ok = Engine.Rect(0, 0, 10, 10):RayCast(Engine.Vector2(2, 2), Engine.Vector2(5, 5))
        assert(not ok)
        assert(Engine.Rect(1, 2, 3, 4):Expand(1) == Engine.Rect(0, 1, 5, 6))
        assert(RectExtensions.Epsilon == 2^-23)

        local nearest = MathUtil.GetNearestPoint({Engine.Vector2(3, 0), Engine.Vector2(1, 0), Engine.Vector2(-1, 0)},
                                                 Engine.Vector2(0, 0))
        assert(nearest.x == 1)
        assert(MathUtil.GetNearestPoint({Engine.Vector3(0, 0, 2)}, Engine.Vector3()).z == 2)

        local top, part = Engine.SceneObject("top"), Engine.SceneObject("part")
        part.transform:SetParent(top.transform)
        part.transform.position = Engine.Vector3(5, 0, 0)
        part:AddComponent(Engine.SpriteRenderer).localBounds = Engine.Bounds(Engine.Vector3(), Engine.Vector3(2, 2, 0))
        local max, min = MathUtil.RecursionClacBounds(top.transform, Engine.Vector3(1, 1, 0), Engine.Vector3(-1, -1, 0))
        assert(max == Engine.Vector3(6, 1, 0) and min == Engine.Vector3(-1, -1, 0))
        assert(MathUtil.ClacCenter(Engine.Vector3(4, 2, 0), Engine.Vector3(0, 0, 0)) == Engine.Vector3(2, 1, 0))
        assert(MathUtil.ClacBounds(Engine.SceneObject("none")).size == Engine.Vector3(0, 0, 0))

        local m = Engine.Matrix4x4.TRS(Engine.Vector3(1, 2, 3), Engine.Quaternion.Euler(0, 0, 90), Engine.Vector3(2, 1, 1))
        local s = MatrixUtils.GetScale(m)
        assert(math.abs(s.x - 2) < 1e-5 and math.abs(s.y - 1) < 1e-5)
        assert(MatrixUtils.GetPostion(m) == Engine.Vector3(1, 2, 3))
        assert(not MatrixUtils.IsMirrored(m))

        local panel = Engine.UiObject()
        panel.x, panel.y, panel.width, panel.height = 860, 440, 200, 200
        local lp = panel:GlobalToLocal(870, 450)
        assert(lp.x == 10 and lp.y == 10)
        assert(panel:GlobalToLocal(Engine.Vector2(870, 450)) == lp)
        local pulled, x, y = panel:RayCast(10, Engine.Vector3(3, 0, 0), camera)
        assert(pulled and math.abs(x - 190) < 1e-3 and math.abs(y - 100) < 1e-3)
        pulled, x, y = UiObjectExtensions.RayCast(panel, 10, Engine.Vector3(0, 0, 0), camera)
        assert(not pulled and x == 100 and y == 100)
    )");
    // The vector is valid, so the message can only be about the nil camera.
    EXPECT_EQ(ErrorOf("MathUtil.ScreenPosToWorld(Engine.Vector3(), nil)"),
              "a required object is nil");
    // The static form is needed to get a nil panel as far as the binding.
    EXPECT_EQ(ErrorOf("UiObjectExtensions.GlobalToLocal(nil, 1, 2)"), "a required object is nil");
    // An empty table has no nearest point, and the script gets an error for it instead of nil or a
    // zero vector.
    EXPECT_EQ(ErrorOf("MathUtil.GetNearestPoint({}, Engine.Vector2())"), "the point sequence is empty");
}

TEST_F(SceneScripts, TexturesFromScripts) {
    // The line to (4, 0) leaves its end unpainted, so (3, 0) is the last red pixel. The cut takes
    // columns 2 and 3 to columns 0 and 1, which puts that pixel at (1, 0). After the read-back the
    // active target is nil again, as it was before.
    Run(R"(
        local t = Engine.Texture2D(8, 8)
        local red = Engine.Color(1, 0, 0, 1)
        assert(rawequal(TextureUtil.DrawLine(t, Engine.Vector2(0, 0), Engine.Vector2(4, 0), red), t))
        assert(t:GetPixel(3, 0) == red and t:GetPixel(4, 0) ~= red)
        local cut = TextureUtil.CutOrCopyTexture(t, Engine.Rect(2, 0, 2, 1), Engine.Rect(0, 0, 2, 2))
        assert(cut.width == 2 and cut.height == 2 and cut.mipmapCount == 1 and cut:GetPixel(1, 0) == red)
        local rt = Engine.RenderTexture(2, 2, 0)
        rt:SetPixel(1, 1, red)
        local back = TextureUtil.GetRTPixels(rt)
        assert(back:GetPixel(1, 1) == red and Engine.RenderTexture.active == nil)
    )");
    // A region from x = 3 with width 2 would reach column 5 of a texture 4 wide.
    EXPECT_NE(ErrorOf("TextureUtil.CutOrCopyTexture(Engine.Texture2D(4, 4), Engine.Rect(3, 0, 2, 1), Engine.Rect(0, 0, 2, 2))")
                  .find("outside the source texture"),
              std::string::npos);
}

TEST_F(SceneScripts, OneLineHelpersAsMembersAndStatics) {
    auto toggle = SceneObject::New("toggle")->AddComponent<Toggle>();
    // The toggle is made in C++ and handed over as a global, so both the chunk and the last
    // ErrorOf snippet can use it.
    SetGlobal("toggle", toggle);
    // Remove must recognise the same Lua function that was registered: the second change of isOn
    // would otherwise raise seen to 2. A refused positionCount leaves the old count of 2 in place.
    // For text that is no colour, HtmlStringToColorRef returns false and replaces the colour
    // passed in with one of alpha 0, whereas HtmlStringToColor falls back to opaque black.
    // EqualsTo compares alpha too, so 4 against 0 is unequal.
    Run(R"(
        local go = Engine.SceneObject("ui")
        local image = go:AddComponent(Engine.Image)
        assert(rawequal(image:Disable(), image) and not image.enabled)
        BehaviourExtension.Enable(image)
        assert(image.enabled)
        assert(rawequal(image:FillAmount(0.25), image) and image.fillFraction == 0.25)
        local sprite = go:AddComponent(Engine.SpriteRenderer)
        assert(sprite:ColorAlpha(0.5):GetAlpha() == 0.5 and sprite.color.r == 1)
        assert(SpriteRendererExtension.GetAlpha(sprite) == 0.5)

        seen = 0
        local function onChange(v) seen = seen + 1 end
        toggle:RegOnValueChangedEvent(onChange)
        toggle.isOn = true
        toggle.onChanged:Remove(onChange)
        toggle.isOn = false
        assert(seen == 1)
        toggle:CancalAllTransitions()
        toggle:DisableInteract()
        assert(toggle.transition == Engine.Selectable.Transition.None and not toggle.interactable)
        SelectableExtension.EnableInteract(toggle)
        assert(toggle.interactable)

        local a, b = go:AddComponent(Engine.LineRenderer), Engine.SceneObject():AddComponent(Engine.LineRenderer)
        a.positionCount = 2
        a:SetPosition(1, Engine.Vector3(5, 0, 0))
        b:CopyPositionFrom(a)
        assert(b.positionCount == 2 and b:GetPosition(1).x == 5)
        local tooMany, message = pcall(function() a.positionCount = 2147483647 end)
        assert(not tooMany and message:find("positionCount must be at most 1048576 (got 2147483647", 1, true), message)
        assert(a.positionCount == 2)

        local ok, colour = ColorExtension.HtmlStringToColorRef("#FF0000", Engine.Color())
        assert(ok and colour.r == 1 and colour.a == 1)
        ok, colour = ColorExtension.HtmlStringToColorRef("nope", Engine.Color(1, 1, 1, 1))
        assert(not ok and colour.a == 0)
        assert(ColorExtension.HtmlStringToColor("nope") == Engine.Color(0, 0, 0, 1))
        LightmapExtension.SetAmbientLightHTMLStringColor("#FFFFFF")
        assert(Engine.RenderGlobals.ambientColor == Engine.Color(1, 1, 1, 1))
        assert(ColorExtension.White == Engine.Color(1, 1, 1, 1))
        ColorExtension.White = Engine.Color(0.5, 0.5, 0.5, 1)
        assert(Engine.Color32(1, 2, 3, 4):EqualsTo(Engine.Color32(1, 2, 3, 4)))
        assert(not Color32Extension.EqualsTo(Engine.Color32(1, 2, 3, 4), Engine.Color32(1, 2, 3, 0)))
        local pointer = InputExtension.GetMousePosition()
        assert(pointer.x == 0 and pointer.y == 0)
        local safe = CommUtil.GetSafeRect()
        assert(safe.width == 1920)
    )");
    // The assignment in the script must reach the C++ static itself and not a field of the Lua
    // table.
    EXPECT_EQ(ColorExtension::White, Color(0.5f, 0.5f, 0.5f, 1));
    // The static outlives this Lua state, so a test run later in the same process would find grey
    // where it expects white.
    ColorExtension::White = Color::white();
    // A wrong handler is refused at registration, not when the toggle next changes.
    EXPECT_NE(ErrorOf("toggle:RegOnValueChangedEvent(3)").find("function expected"), std::string::npos);
}

}  // namespace
