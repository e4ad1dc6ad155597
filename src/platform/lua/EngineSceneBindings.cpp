#include "platform/lua/EngineSceneBindings.h"

#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "platform/engine/Animator.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ColorText.h"
#include "platform/engine/Graphics.h"
#include "platform/engine/Image.h"
#include "platform/engine/Input.h"
#include "platform/engine/Layers.h"
#include "platform/engine/RenderGlobals.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Selectable.h"
#include "platform/engine/TextCompare.h"
#include "platform/engine/Texture.h"
#include "platform/engine/UiObject.h"
#include "platform/lua/Binder.h"
#include "platform/lua/EngineBindings.h"
#include "platform/lua/EngineSceneLua.h"

namespace Engine::Lua {

namespace {
const char* kComponentTypesKey = "vantor.componentTypes";

std::mutex& FactoryMutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::unordered_map<ClassInfo*, ComponentFactory>& Factories() {
    static auto* f = new std::unordered_map<ClassInfo*, ComponentFactory>;
    return *f;
}

// Pushes the state's table of component types (class table -> class), creating it.
void PushComponentTypes(lua_State* L) {
    if (lua_getfield(L, LUA_REGISTRYINDEX, kComponentTypesKey) == LUA_TTABLE) return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, kComponentTypesKey);
}

void RegisterValueTypes(LuaEnv& env) {
    using Q = Quaternion;
    Class<Vector4>(env, "Engine.Vector4")
        .Constructor([](std::optional<float> x, std::optional<float> y, std::optional<float> z,
                        std::optional<float> w) {
            return Vector4(x.value_or(0), y.value_or(0), z.value_or(0), w.value_or(0));
        })
        .Field("x", &Vector4::x)
        .Field("y", &Vector4::y)
        .Field("z", &Vector4::z)
        .Field("w", &Vector4::w)
        .Meta("__eq", [](const Vector4& a, const Vector4& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; });

    Class<Q>(env, "Engine.Quaternion")
        .Constructor([](std::optional<float> x, std::optional<float> y, std::optional<float> z,
                        std::optional<float> w) { return Q(x.value_or(0), y.value_or(0), z.value_or(0), w.value_or(1)); })
        .Field("x", &Q::x)
        .Field("y", &Q::y)
        .Field("z", &Q::z)
        .Field("w", &Q::w)
        .StaticGetter("identity", &Q::identity)
        .Static("Euler", static_cast<Q (*)(float, float, float)>(&Q::Euler), [](Vector3 e) { return Q::Euler(e); })
        .Static("AngleAxis", &Q::AngleAxis)
        .Static("Inverse", &Q::Inverse)
        .Static("LookRotation", [](Vector3 f, std::optional<Vector3> up) { return Q::LookRotation(f, up.value_or(Vector3::up())); })
        .Getter("eulerAngles", &Q::eulerAngles)
        .Meta("__mul", [](const Q& a, const Q& b) { return a * b; }, [](const Q& q, Vector3 v) { return q * v; })
        .Meta("__eq", [](const Q& a, const Q& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; });

    static const char* const kElements[4][4] = {{"m00", "m01", "m02", "m03"},
                                                {"m10", "m11", "m12", "m13"},
                                                {"m20", "m21", "m22", "m23"},
                                                {"m30", "m31", "m32", "m33"}};
    auto matrix = Class<Matrix4x4>(env, "Engine.Matrix4x4");
    matrix.Constructor([]() { return Matrix4x4::zero(); })
        .StaticGetter("identity", &Matrix4x4::identity)
        .StaticGetter("zero", &Matrix4x4::zero)
        .Static("TRS", &Matrix4x4::TRS)
        .Getter("inverse", &Matrix4x4::inverse)
        .Getter("transpose", &Matrix4x4::transpose)
        .Method("MultiplyPoint", &Matrix4x4::MultiplyPoint)
        .Method("MultiplyPointAffine", &Matrix4x4::MultiplyPointAffine)
        .Method("MultiplyVector", &Matrix4x4::MultiplyVector)
        .Meta("__mul", [](const Matrix4x4& a, const Matrix4x4& b) { return a * b; })
        .Meta("__eq", [](const Matrix4x4& a, const Matrix4x4& b) { return a == b; });
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            matrix.Property(kElements[r][c], [r, c](const Matrix4x4& m) { return m(r, c); },
                            [r, c](Matrix4x4& m, float v) { m(r, c) = v; });

    Class<Color>(env, "Engine.Color")
        .Constructor([](std::optional<float> r, std::optional<float> g, std::optional<float> b,
                        std::optional<float> a) { return Color(r.value_or(0), g.value_or(0), b.value_or(0), a.value_or(1)); })
        .Field("r", &Color::r)
        .Field("g", &Color::g)
        .Field("b", &Color::b)
        .Field("a", &Color::a)
        .StaticGetter("white", &Color::white)
        .StaticGetter("black", &Color::black)
        .StaticGetter("clear", &Color::clear)
        .Meta("__eq", [](const Color& a, const Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; });

    Class<Color32>(env, "Engine.Color32")
        .Constructor([](std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) { return Color32(r, g, b, a); })
        .Field("r", &Color32::r)
        .Field("g", &Color32::g)
        .Field("b", &Color32::b)
        .Field("a", &Color32::a);

    Class<Rect>(env, "Engine.Rect")
        .Constructor([](std::optional<float> x, std::optional<float> y, std::optional<float> w,
                        std::optional<float> h) { return Rect(x.value_or(0), y.value_or(0), w.value_or(0), h.value_or(0)); })
        .Field("x", &Rect::x)
        .Field("y", &Rect::y)
        .Field("width", &Rect::width)
        .Field("height", &Rect::height)
        .Getter("xMin", &Rect::xMin)
        .Getter("yMin", &Rect::yMin)
        .Getter("xMax", &Rect::xMax)
        .Getter("yMax", &Rect::yMax)
        .Getter("center", &Rect::center)
        .Meta("__eq", [](const Rect& a, const Rect& b) { return a == b; });

    Class<Bounds>(env, "Engine.Bounds")
        .Constructor([](std::optional<Vector3> center, std::optional<Vector3> size) {
            return Bounds(center.value_or(Vector3::zero()), size.value_or(Vector3::zero()));
        })
        .Field("center", &Bounds::center)
        .Field("extents", &Bounds::extents)
        .Getter("size", &Bounds::size)
        .Getter("min", &Bounds::min)
        .Getter("max", &Bounds::max)
        .Method("Contains", &Bounds::Contains)
        .Meta("__eq", [](const Bounds& a, const Bounds& b) {
            return a.center.x == b.center.x && a.center.y == b.center.y && a.center.z == b.center.z &&
                   a.extents.x == b.extents.x && a.extents.y == b.extents.y && a.extents.z == b.extents.z;
        });
}

// Object.Destroy(obj [, seconds]) takes nil and destroyed objects too (it does nothing then).
Pushed DestroyFromScript(lua_State* L) {
    auto obj = PeekShared<Object>(L, 1);
    if (lua_gettop(L) >= 2) Object::Destroy(obj, Stack<float>::Get(L, 2));
    else Object::Destroy(obj);
    return {0};
}

void RegisterObjects(LuaEnv& env) {
    Class<Object>(env, "Engine.Object")
        .Property("name", &Object::name, &Object::SetName)
        .Method("GetObjectId", &Object::GetObjectId)
        .Static("Destroy", &DestroyFromScript)
        .Static("DestroyNow", [](lua_State* L) -> Pushed {
            Object::DestroyNow(PeekShared<Object>(L, 1));
            return {0};
        });

    Class<SceneObject>(env, "Engine.SceneObject")
        .Base<Object>()
        .Constructor([](std::optional<std::string> name) { return SceneObject::New(name.value_or("scene object")); })
        .Static("Find", &SceneObject::Find)
        .Getter("transform", &SceneObject::transform)
        .Getter("activeOwn", &SceneObject::activeOwn)
        .Getter("activeInScene", &SceneObject::activeInScene)
        .Property("layer", &SceneObject::layer, &SceneObject::SetLayer)
        .Property("tag", &SceneObject::tag, &SceneObject::SetTag)
        .Method("SetActive", &SceneObject::SetActive)
        .Method("CompareTag", &SceneObject::CompareTag)
        .Method("FindComponent", [](SceneObject& go, lua_State* L) -> Pushed {
            Push(L, FindComponent(go, ComponentClassAt(L, 2)));
            return {1};
        })
        .Method("AddComponent", [](SceneObject& go, lua_State* L) -> Pushed {
            Push(L, AddComponentOf(go, ComponentClassAt(L, 2)));
            return {1};
        });

    Class<Component>(env, "Engine.Component")
        .Base<Object>()
        .Getter("sceneObject", &Component::sceneObject)
        .Getter("transform", &Component::transform)
        .Method("FindComponent", [](Component& c, lua_State* L) -> Pushed {
            Push(L, FindComponent(*c.sceneObject(), ComponentClassAt(L, 2)));
            return {1};
        });
    Class<Behaviour>(env, "Engine.Behaviour")
        .Base<Component>()
        .Property("enabled", &Behaviour::enabled, &Behaviour::SetEnabled)
        .Getter("enabledInScene", &Behaviour::enabledInScene);

    using T = Transform;
    Class<T>(env, "Engine.Transform")
        .Base<Component>()
        .Property("position", &T::position, &T::SetPosition)
        .Property("localPosition", &T::localPosition, &T::SetLocalPosition)
        .Property("rotation", &T::rotation, &T::SetRotation)
        .Property("localRotation", &T::localRotation, &T::SetLocalRotation)
        .Property("eulerAngles", &T::eulerAngles, &T::SetEulerAngles)
        .Property("localEulerAngles", &T::localEulerAngles, &T::SetLocalEulerAngles)
        .Property("localScale", &T::localScale, &T::SetLocalScale)
        .Getter("worldScale", &T::worldScale)
        .Property("parent", [](const T& t) { return t.parent(); },
                  [](T& t, std::shared_ptr<T> p) { t.SetParent(p, true); })
        .Getter("root", &T::root)
        .Getter("childCount", &T::childCount)
        .Getter("right", &T::right)
        .Getter("up", &T::up)
        .Getter("forward", &T::forward)
        .Getter("localToWorldMatrix", &T::localToWorldMatrix)
        .Getter("worldToLocalMatrix", &T::worldToLocalMatrix)
        .Method("GetChild", &T::GetChild)
        .Method("Find", &T::Find)
        .Method("SetParent", [](T& t, std::shared_ptr<T> p, std::optional<bool> stays) {
            t.SetParent(p, stays.value_or(true));
        })
        .Method("GetSiblingIndex", &T::GetSiblingIndex)
        .Method("SetSiblingIndex", &T::SetSiblingIndex)
        .Method("SetAsFirstSibling", &T::SetAsFirstSibling)
        .Method("SetAsLastSibling", &T::SetAsLastSibling)
        .Method("IsChildOf", &T::IsChildOf)
        .Method("TransformPoint", &T::TransformPoint)
        .Method("InverseTransformPoint", &T::InverseTransformPoint);
}

void RegisterRendering(LuaEnv& env) {
    Class<Renderer>(env, "Engine.Renderer")
        .Base<Behaviour>()
        .Property("sortingLayerName", &Renderer::sortingLayerName, &Renderer::SetSortingLayerName)
        .Property("sortingOrder", &Renderer::sortingOrder, &Renderer::SetSortingOrder)
        .Property("localBounds", &Renderer::localBounds, &Renderer::SetLocalBounds)
        .Getter("bounds", &Renderer::bounds);
    Class<SpriteRenderer>(env, "Engine.SpriteRenderer")
        .Base<Renderer>()
        .Property("color", &SpriteRenderer::color, &SpriteRenderer::SetColor);
    Class<LineRenderer>(env, "Engine.LineRenderer")
        .Base<Renderer>()
        .Property("positionCount", &LineRenderer::positionCount, &LineRenderer::SetPositionCount)
        .Property("useWorldSpace", &LineRenderer::useWorldSpace, &LineRenderer::SetUseWorldSpace)
        .Method("GetPosition", &LineRenderer::GetPosition)
        .Method("SetPosition", &LineRenderer::SetPosition)
        .Method("GetPositions", &LineRenderer::GetPositions)
        .Method("SetPositions", &LineRenderer::SetPositions);
    Class<TrailRenderer>(env, "Engine.TrailRenderer")
        .Base<Renderer>()
        .Getter("positionCount", &TrailRenderer::positionCount)
        .Property("emitting", &TrailRenderer::emitting, &TrailRenderer::SetEmitting)
        .Property("time", &TrailRenderer::time, &TrailRenderer::SetTime)
        .Method("GetPosition", &TrailRenderer::GetPosition)
        .Method("AddPosition", &TrailRenderer::AddPosition)
        .Method("Clear", &TrailRenderer::Clear);

    Class<Animator>(env, "Engine.Animator")
        .Base<Behaviour>()
        .Property("culling", &Animator::culling, &Animator::SetCulling)
        .Property("speed", &Animator::speed, &Animator::SetSpeed);
    using ACM = AnimatorCulling;
    Enum(env, "Engine.AnimatorCulling",
         {{"AnimateAlways", static_cast<int>(ACM::AnimateAlways)},
          {"SkipTransformsOffscreen", static_cast<int>(ACM::SkipTransformsOffscreen)},
          {"SkipAllOffscreen", static_cast<int>(ACM::SkipAllOffscreen)}});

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

    Class<Screen>(env, "Engine.Screen")
        .StaticGetter("width", &Screen::width)
        .StaticGetter("height", &Screen::height)
        .StaticGetter("safeArea", &Screen::safeArea);
    Class<Input>(env, "Engine.Input").StaticGetter("pointerPosition", &Input::pointerPosition);
    Class<Layers>(env, "Engine.Layers")
        .Static("LayerIndex", &Layers::LayerIndex)
        .Static("LayerName", &Layers::LayerName);
    Class<RenderGlobals>(env, "Engine.RenderGlobals")
        .StaticProperty("ambientColor", &RenderGlobals::ambientColor, &RenderGlobals::SetAmbientLight);
    Class<ColorText>(env, "Engine.ColorText").Static("TryParse", [](std::string_view text) {
        Color c;
        bool ok = ColorText::TryParse(text, c);
        return std::tuple(ok, c);
    });
}

void RegisterTextures(LuaEnv& env) {
    using TF = TextureFormat;
    Enum(env, "Engine.TextureFormat",
         {{"Alpha8", static_cast<int>(TF::Alpha8)},
          {"RGB24", static_cast<int>(TF::RGB24)},
          {"RGBA32", static_cast<int>(TF::RGBA32)},
          {"ARGB32", static_cast<int>(TF::ARGB32)},
          {"RFloat", static_cast<int>(TF::RFloat)},
          {"RGBAFloat", static_cast<int>(TF::RGBAFloat)},
          {"R8", static_cast<int>(TF::R8)}});
    Class<Texture>(env, "Engine.Texture")
        .Base<Object>()
        .Getter("width", &Texture::width)
        .Getter("height", &Texture::height)
        .Getter("format", &Texture::format)
        .Method("GetPixel", &Texture::GetPixel)
        .Method("SetPixel", &Texture::SetPixel);
    Class<Texture2D>(env, "Engine.Texture2D")
        .Base<Texture>()
        .Constructor([](int w, int h, std::optional<TextureFormat> format, std::optional<bool> mipChain) {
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
            return std::make_shared<RenderTexture>(w, h, depth.value_or(0), format.value_or(TF::ARGB32));
        })
        .Getter("depth", &RenderTexture::depth)
        .StaticProperty("active", &RenderTexture::active, &RenderTexture::SetActive);
    Class<Graphics>(env, "Engine.Graphics").Static("CopyTexture", &Graphics::CopyTexture);
}

void RegisterUi(LuaEnv& env) {
    Class<Image>(env, "Engine.Image")
        .Base<Behaviour>()
        .Property("fillFraction", &Image::fillFraction, &Image::SetFillAmount)
        .Property("color", &Image::color, &Image::SetColor);
    Class<Selectable>(env, "Engine.Selectable")
        .Base<Behaviour>()
        .Property("transition", &Selectable::transition, &Selectable::SetTransition)
        .Property("interactable", &Selectable::interactable, &Selectable::SetInteractable);
    using Tr = Selectable::Transition;
    Enum(env, "Engine.Selectable.Transition",
         {{"None", static_cast<int>(Tr::None)},
          {"Tint", static_cast<int>(Tr::Tint)},
          {"SpriteChange", static_cast<int>(Tr::SpriteChange)},
          {"Animation", static_cast<int>(Tr::Animation)}});
    Class<Toggle>(env, "Engine.Toggle")
        .Base<Selectable>()
        .Property("isOn", &Toggle::isOn, &Toggle::SetIsOn)
        .Method("SetIsOnSilently", &Toggle::SetIsOnSilently)
        .Event("onChanged", &Toggle::onChanged);

    Class<UiObject>(env, "Engine.UiObject")
        .Constructor([]() { return std::make_shared<UiObject>(); })
        .Field("x", &UiObject::x)
        .Field("y", &UiObject::y)
        .Field("width", &UiObject::width)
        .Field("height", &UiObject::height)
        .Field("scaleX", &UiObject::scaleX)
        .Field("scaleY", &UiObject::scaleY)
        .Getter("parent", &UiObject::parent)
        .Getter("numChildren", &UiObject::numChildren)
        .Getter("isDisposed", &UiObject::isDisposed)
        .Method("GetChildAt", &UiObject::GetChildAt)
        .Method("AddChild", &UiObject::AddChild)
        .Method("RemoveFromParent", &UiObject::RemoveFromParent)
        .Method("LocalToGlobal", &UiObject::LocalToGlobal)
        .Method("GlobalToLocal", &UiObject::GlobalToLocal)
        .Method("Dispose", &UiObject::Dispose);

    using SC = TextCompare;
    Enum(env, "Engine.TextCompare",
         {{"Local", static_cast<int>(SC::Local)},
          {"LocalIgnoreCase", static_cast<int>(SC::LocalIgnoreCase)},
          {"Invariant", static_cast<int>(SC::Invariant)},
          {"InvariantIgnoreCase", static_cast<int>(SC::InvariantIgnoreCase)},
          {"Ordinal", static_cast<int>(SC::Ordinal)},
          {"OrdinalIgnoreCase", static_cast<int>(SC::OrdinalIgnoreCase)}});
}

void RegisterEngineComponentTypes(LuaEnv& env) {
    RegisterComponentType<Component>(env, false);
    RegisterComponentType<Behaviour>(env, false);
    RegisterComponentType<Behaviour>(env, false);
    RegisterComponentType<Transform>(env, false);
    RegisterComponentType<Renderer>(env);
    RegisterComponentType<SpriteRenderer>(env);
    RegisterComponentType<LineRenderer>(env);
    RegisterComponentType<TrailRenderer>(env);
    RegisterComponentType<Animator>(env);
    RegisterComponentType<Camera>(env);
    RegisterComponentType<Image>(env);
    RegisterComponentType<Selectable>(env);
    RegisterComponentType<Toggle>(env);
}

}  // namespace

void RegisterComponentType(LuaEnv& env, ClassInfo* cls, ComponentFactory make) {
    {
        std::lock_guard lock(FactoryMutex());
        Factories()[cls] = make;
    }
    StateLock lock(env.core().get());
    lua_State* L = env.L();
    PushComponentTypes(L);
    GetClassPart(L, cls, "class");
    lua_pushlightuserdata(L, cls);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

ClassInfo* ComponentClassAt(lua_State* L, int idx) {
    idx = lua_absindex(L, idx);
    ClassInfo* cls = nullptr;
    if (lua_type(L, idx) == LUA_TTABLE) {
        PushComponentTypes(L);
        lua_pushvalue(L, idx);
        lua_rawget(L, -2);
        cls = static_cast<ClassInfo*>(lua_touserdata(L, -1));
        lua_pop(L, 2);
    }
    if (!cls) throw std::invalid_argument("a component type expected, got " + TypeNameAt(L, idx));
    return cls;
}

std::shared_ptr<Component> FindComponent(const SceneObject& go, ClassInfo* cls) {
    for (auto& c : go.FindComponents<Component>())
        if (DerivesFrom(FindClass(typeid(*c)), cls)) return c;
    return nullptr;
}

std::shared_ptr<Component> AddComponentOf(SceneObject& go, ClassInfo* cls) {
    ComponentFactory make = nullptr;
    {
        std::lock_guard lock(FactoryMutex());
        if (auto it = Factories().find(cls); it != Factories().end()) make = it->second;
    }
    if (!make) throw std::invalid_argument("a component of type '" + cls->name + "' cannot be added");
    auto c = make();
    go.AddComponentInstance(c);
    return c;
}

void RegisterEngineSceneBindings(LuaEnv& env) {
    Require(env, &RegisterEngineValueTypes);
    RegisterValueTypes(env);
    RegisterObjects(env);
    RegisterRendering(env);
    RegisterTextures(env);
    RegisterUi(env);
    RegisterEngineComponentTypes(env);
}

}  // namespace Engine::Lua
