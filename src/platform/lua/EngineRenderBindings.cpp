/*
 * Binds the drawing side of the engine for scripts: renderers, animator, camera, screen, input,
 * layers, colours and textures. The object bindings are required first because Renderer, Animator
 * and Camera derive from Behaviour, and Texture from Object. Within the function each base comes
 * before its subclasses, an order to keep when adding a class. Most entries pass straight to a C++
 * member; lambdas step in where a constructor has defaults or a function reports through an output
 * parameter.
 */
#include "platform/lua/EngineSceneBindings.h"

#include <optional>
#include <string_view>
#include <tuple>

#include "platform/engine/Animator.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ColorText.h"
#include "platform/engine/Graphics.h"
#include "platform/engine/Input.h"
#include "platform/engine/Layers.h"
#include "platform/engine/RenderGlobals.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Texture.h"
#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneLua.h"

namespace Engine::Lua {

void RegisterEngineRenderBindings(LuaEnv& env) {
    Require(env, &RegisterEngineObjectBindings);
    // The local bounds can be set, while `bounds` has a getter alone. Members bound here reach
    // sprite, line and trail renderers through their base.
    Class<Renderer>(env, "Engine.Renderer")
        .Base<Behaviour>()
        .Property("sortingLayerName", &Renderer::sortingLayerName, &Renderer::SetSortingLayerName)
        .Property("sortingOrder", &Renderer::sortingOrder, &Renderer::SetSortingOrder)
        .Property("localBounds", &Renderer::localBounds, &Renderer::SetLocalBounds)
        .Getter("bounds", &Renderer::bounds);
    Class<SpriteRenderer>(env, "Engine.SpriteRenderer")
        .Base<Renderer>()
        .Property("color", &SpriteRenderer::color, &SpriteRenderer::SetColor);
    // Points can be handled one at a time by index or as a whole list, and positionCount is
    // writable.
    Class<LineRenderer>(env, "Engine.LineRenderer")
        .Base<Renderer>()
        .Property("positionCount", &LineRenderer::positionCount, &LineRenderer::SetPositionCount)
        .Property("useWorldSpace", &LineRenderer::useWorldSpace, &LineRenderer::SetUseWorldSpace)
        .Method("GetPosition", &LineRenderer::GetPosition)
        .Method("SetPosition", &LineRenderer::SetPosition)
        .Method("GetPositions", &LineRenderer::GetPositions)
        .Method("SetPositions", &LineRenderer::SetPositions);
    // Unlike on a line, positionCount is read-only: scripts change the trail's points through
    // AddPosition and Clear.
    Class<TrailRenderer>(env, "Engine.TrailRenderer")
        .Base<Renderer>()
        .Getter("positionCount", &TrailRenderer::positionCount)
        .Property("emitting", &TrailRenderer::emitting, &TrailRenderer::SetEmitting)
        .Property("time", &TrailRenderer::time, &TrailRenderer::SetTime)
        .Method("GetPosition", &TrailRenderer::GetPosition)
        .Method("AddPosition", &TrailRenderer::AddPosition)
        .Method("Clear", &TrailRenderer::Clear);

    // Speed and culling are the animator's own script members; `enabled` comes from Behaviour.
    Class<Animator>(env, "Engine.Animator")
        .Base<Behaviour>()
        .Property("culling", &Animator::culling, &Animator::SetCulling)
        .Property("speed", &Animator::speed, &Animator::SetSpeed);
    using ACM = AnimatorCulling;
    // Gives scripts the values to use with Animator.culling, taken from the C++ enum so that both
    // sides agree on the numbers.
    Enum(env, "Engine.AnimatorCulling",
         {{"AnimateAlways", static_cast<int>(ACM::AnimateAlways)},
          {"SkipTransformsOffscreen", static_cast<int>(ACM::SkipTransformsOffscreen)},
          {"SkipAllOffscreen", static_cast<int>(ACM::SkipAllOffscreen)}});

    // `main` is read on the class, the rest on a camera instance. There is no direct step from
    // viewport to world: a script chains ViewportToScreenPoint and then ScreenToWorldPoint.
    Class<Camera>(env, "Engine.Camera")
        .Base<Behaviour>()
        .StaticGetter("main", &Camera::main)
        .Property("orthographic", &Camera::orthographic, &Camera::SetOrthographic)
        .Property("orthographicSize", &Camera::orthographicSize, &Camera::SetOrthographicSize)
        .Property("fieldOfView", &Camera::fieldOfView, &Camera::SetFieldOfView)
        .Property("nearClipPlane", &Camera::nearClipPlane, &Camera::SetNearClipPlane)
        .Property("farClipPlane", &Camera::farClipPlane, &Camera::SetFarClipPlane)
        .Getter("pixelWidth", &Camera::pixelWidth)
        .Getter("pixelHeight", &Camera::pixelHeight)
        .Getter("aspect", &Camera::aspect)
        .Method("ScreenToWorldPoint", &Camera::ScreenToWorldPoint)
        .Method("WorldToScreenPoint", &Camera::WorldToScreenPoint)
        .Method("ScreenToViewportPoint", &Camera::ScreenToViewportPoint)
        .Method("ViewportToScreenPoint", &Camera::ViewportToScreenPoint);

    // Screen values are static and read-only, so scripts can query the size and safe area but not
    // change them from here.
    Class<Screen>(env, "Engine.Screen")
        .StaticGetter("width", &Screen::width)
        .StaticGetter("height", &Screen::height)
        .StaticGetter("safeArea", &Screen::safeArea);
    Class<Input>(env, "Engine.Input").StaticGetter("pointerPosition", &Input::pointerPosition);
    Class<Layers>(env, "Engine.Layers")
        .Static("LayerIndex", &Layers::LayerIndex)
        .Static("LayerName", &Layers::LayerName);
    // Scripts see the property as ambientColor although its C++ setter is called SetAmbientLight.
    Class<RenderGlobals>(env, "Engine.RenderGlobals")
        .StaticProperty("ambientColor", &RenderGlobals::ambientColor, &RenderGlobals::SetAmbientLight);
    // The C++ function fills a colour passed by reference, which a script cannot supply, so the
    // lambda owns that colour and returns it together with the success flag.
    Class<ColorText>(env, "Engine.ColorText").Static("TryParse", [](std::string_view text) {
        Color c;
        bool ok = ColorText::TryParse(text, c);
        // The colour is returned on failure too, so a script must test the flag before using it.
        return std::tuple(ok, c);
    });

    using TF = TextureFormat;
    // These values serve as the optional format argument of the two texture constructors below. A
    // format missing from this list has no name in scripts.
    Enum(env, "Engine.TextureFormat",
         {{"Alpha8", static_cast<int>(TF::Alpha8)},
          {"RGB24", static_cast<int>(TF::RGB24)},
          {"RGBA32", static_cast<int>(TF::RGBA32)},
          {"ARGB32", static_cast<int>(TF::ARGB32)},
          {"RFloat", static_cast<int>(TF::RFloat)},
          {"RGBAFloat", static_cast<int>(TF::RGBAFloat)},
          {"R8", static_cast<int>(TF::R8)}});
    // Size, format and access to single pixels live on the base, so Texture2D and RenderTexture
    // share them.
    Class<Texture>(env, "Engine.Texture")
        .Base<Object>()
        .Getter("width", &Texture::width)
        .Getter("height", &Texture::height)
        .Getter("format", &Texture::format)
        .Method("GetPixel", &Texture::GetPixel)
        .Method("SetPixel", &Texture::SetPixel);
    // Adds to the base the block operations on pixels, ReadPixels and Apply.
    Class<Texture2D>(env, "Engine.Texture2D")
        .Base<Texture>()
        .Constructor([](int w, int h, std::optional<TextureFormat> format, std::optional<bool> mipChain) {
            // Width and height are required. Texture2D(64, 32) gives an RGBA32 texture with the
            // mip chain flag set, so a script that wants no mip chain must pass false as the
            // fourth argument.
            return std::make_shared<Texture2D>(w, h, format.value_or(TF::RGBA32), mipChain.value_or(true));
        })
        .Getter("mipmapCount", &Texture2D::mipmapCount)
        .Method("GetPixels", &Texture2D::GetPixels)
        .Method("SetPixels", &Texture2D::SetPixels)
        .Method("ReadPixels", &Texture2D::ReadPixels)
        .Method("Apply", &Texture2D::Apply);
    Class<RenderTexture>(env, "Engine.RenderTexture")
        .Base<Texture>()
        .Constructor([](int w, int h, std::optional<int> depth, std::optional<TextureFormat> format) {
            // The defaults differ from Texture2D: RenderTexture(64, 32) gets depth 0 and ARGB32,
            // and the third argument is the depth, not the format.
            return std::make_shared<RenderTexture>(w, h, depth.value_or(0), format.value_or(TF::ARGB32));
        })
        .Getter("depth", &RenderTexture::depth)
        .StaticProperty("active", &RenderTexture::active, &RenderTexture::SetActive);
    // Bound after the texture classes, whose objects scripts work with when copying.
    Class<Graphics>(env, "Engine.Graphics").Static("CopyTexture", &Graphics::CopyTexture);
}

}  // namespace Engine::Lua
