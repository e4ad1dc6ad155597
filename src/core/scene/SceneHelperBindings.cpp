/*
 * Exposes the small scene helpers to the scripts under their class names. Helpers that act on an
 * existing engine type are registered with Extension, which also ties them to that type; the rest
 * are plain statics registered with Class. The public entry first requires the engine's scene
 * bindings and then runs the two local groups. Lambdas appear where a parameter type has to differ
 * from the helper's own or an overload has to be chosen.
 */
#include "core/scene/SceneBindings.h"

#include <string_view>

#include "core/scene/BehaviourExtension.h"
#include "core/scene/ColorExtension.h"
#include "core/scene/CommUtil.h"
#include "core/scene/InputExtension.h"
#include "core/scene/RendererExtensions.h"
#include "core/scene/TextureUtil.h"
#include "core/scene/UiExtensions.h"
#include "core/scene/UiObjectExtensions.h"
#include "platform/engine/Image.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Selectable.h"
#include "platform/engine/Texture.h"
#include "platform/engine/UiObject.h"
#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneBindings.h"
#include "platform/lua/EngineSceneLua.h"

using namespace Engine::Lua;
using Engine::Camera;
using Engine::Color;
using Engine::Component;
using Engine::Rect;
using Engine::Transform;
using Engine::UiObject;
using Engine::Vector3;

namespace {

// The names in quotes are what scripts look up, so changing one breaks the scripts that use it
// even though the C++ still compiles.
void RegisterComponentHelpers(LuaEnv& env) {
    using Engine::Behaviour;
    using Engine::Image;
    using Engine::LineRenderer;
    using Engine::Selectable;
    using Engine::SpriteRenderer;
    using Engine::Toggle;

    // The first parameter of a helper is the object the member is called on. Enable and Disable
    // hand that object back, so another call can follow.
    Extension<BehaviourExtension, Behaviour>(env, "BehaviourExtension", "Engine.Behaviour")
        .Member("Enable", &BehaviourExtension::Enable)
        .Member("Disable", &BehaviourExtension::Disable);
    // ColorAlpha returns the renderer and can be chained; GetAlpha returns a number and ends the
    // chain.
    Extension<SpriteRendererExtension, SpriteRenderer>(env, "SpriteRendererExtension", "Engine.SpriteRenderer")
        .Member("ColorAlpha", &SpriteRendererExtension::ColorAlpha)
        .Member("GetAlpha", &SpriteRendererExtension::GetAlpha);
    Extension<ImageExtension, Image>(env, "ImageExtension", "Engine.Image")
        .Member("FillAmount", &ImageExtension::FillAmount);
    // Keyed by the script function, so that `toggle.onChanged:Remove(fn)` removes it too.
    Extension<ToggleExtension, Toggle>(env, "ToggleExtension", "Engine.Toggle")
        .Member("RegOnValueChangedEvent",
                [](Toggle& toggle, EventHandler<bool> handler) { AddHandler(toggle.onChanged, std::move(handler)); });
    // The script name keeps the spelling of the C++ method, so both have to be searched for in
    // that form.
    Extension<SelectableExtension, Selectable>(env, "SelectableExtension", "Engine.Selectable")
        .Member("CancalAllTransitions", &SelectableExtension::CancalAllTransitions)
        .Member("DisableInteract", &SelectableExtension::DisableInteract)
        .Member("EnableInteract", &SelectableExtension::EnableInteract);
    // The line the member is called on is the one overwritten; the argument is the source.
    Extension<LineRendererExtension, LineRenderer>(env, "LineRendererExtension", "Engine.LineRenderer")
        .Member("CopyPositionFrom", &LineRendererExtension::CopyPositionFrom);
    Extension<Color32Extension, Engine::Color32>(env, "Color32Extension", "Engine.Color32")
        .Member("EqualsTo", &Color32Extension::EqualsTo);

    // SetAmbientLightHTMLStringColor takes only a text and changes a scene-wide setting, so there
    // is no object to make it a member of.
    Class<LightmapExtension>(env, "LightmapExtension")
        .Static("SetAmbientLightHTMLStringColor", &LightmapExtension::SetAmbientLightHTMLStringColor);
    // White is bound by its address, so a script assignment changes the same variable that C++
    // code reads. HtmlStringToColorRef has two results, the returned flag and the colour written
    // through its parameter.
    Class<ColorExtension>(env, "ColorExtension")
        .Static("HtmlStringToColor", &ColorExtension::HtmlStringToColor)
        .Static("HtmlStringToColorRef",
                [](std::string_view text, Ref<Color>& colour) { return ColorExtension::HtmlStringToColorRef(text, colour); })
        .StaticField("White", &ColorExtension::White);
    // The position comes out through the reference parameter, as the function itself returns void.
    Class<InputExtension>(env, "InputExtension").Static("GetMousePosition", &InputExtension::GetMousePosition);
}

void RegisterTexturesAndUi(LuaEnv& env) {
    Class<TextureUtil>(env, "TextureUtil")
        .Static("DrawLine", &TextureUtil::DrawLine)
        .Static("GetRTPixels", &TextureUtil::GetRTPixels)
        .Static("CutOrCopyTexture", &TextureUtil::CutOrCopyTexture);
    Class<CommUtil>(env, "CommUtil").Static("GetSafeRect", &CommUtil::GetSafeRect);

    // The object may be nil in the static forms; on a UiObject the toolkit's own conversions of a
    // vector stay beside the (x, y) forms.
    using U = UiObjectExtensions;
    // RayCast is overloaded, so its bare address would be ambiguous; the two lambdas each name one
    // form. They differ in the third argument, a world point or a transform. Taking the object as
    // a pointer is what leaves room for nil, and x and y are written through references beside the
    // returned value.
    Extension<U, UiObject>(env, "UiObjectExtensions", "Engine.UiObject")
        .Member("GlobalToLocal", &U::GlobalToLocal)
        .Member("LocalToGlobal", &U::LocalToGlobal)
        .Member("RayCast",
                [](const UiObject* o, float margin, Vector3 world, const Camera* camera, float& x, float& y) {
                    return U::RayCast(o, margin, world, camera, x, y);
                },
                [](const UiObject* o, float margin, const Transform* t, const Camera* camera, float& x, float& y) {
                    return U::RayCast(o, margin, t, camera, x, y);
                });
}

}  // namespace

void RegisterSceneHelperBindings(LuaEnv& env) {
    // The extensions below refer to engine types such as Engine.Image by name, so the bindings of
    // those types are required first.
    Require(env, &RegisterEngineSceneBindings);
    RegisterComponentHelpers(env);
    RegisterTexturesAndUi(env);
}
