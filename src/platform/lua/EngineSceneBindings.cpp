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
        .Getter("eulerAngles", [](const Q& q) { return q.eulerAngles(); })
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
        .Getter("inverse", [](const Matrix4x4& m) { return m.inverse(); })
        .Getter("transpose", [](const Matrix4x4& m) { return m.transpose(); })
        .Method("MultiplyPoint", &Matrix4x4::MultiplyPoint)
        .Method("MultiplyPointAffine", &Matrix4x4::MultiplyPointAffine)
        .Method("MultiplyVector", &Matrix4x4::MultiplyVector)
        .Meta("__mul", [](const Matrix4x4& a, const Matrix4x4& b) { return a * b; })
        .Meta("__eq", [](const Matrix4x4& a, const Matrix4x4& b) { return a == b; });
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            matrix.Property(kElements[r][c], [r, c](const Matrix4x4& m) { return m(r, c); },
                            [r, c](Matrix4x4* m, float v) { (*m)(r, c) = v; });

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
        .Getter("xMin", [](const Rect& r) { return r.xMin(); })
        .Getter("yMin", [](const Rect& r) { return r.yMin(); })
        .Getter("xMax", [](const Rect& r) { return r.xMax(); })
        .Getter("yMax", [](const Rect& r) { return r.yMax(); })
        .Getter("center", [](const Rect& r) { return r.center(); })
        .Meta("__eq", [](const Rect& a, const Rect& b) { return a == b; });

    Class<Bounds>(env, "Engine.Bounds")
        .Constructor([](std::optional<Vector3> center, std::optional<Vector3> size) {
            return Bounds(center.value_or(Vector3::zero()), size.value_or(Vector3::zero()));
        })
        .Field("center", &Bounds::center)
        .Field("extents", &Bounds::extents)
        .Getter("size", [](const Bounds& b) { return b.size(); })
        .Getter("min", [](const Bounds& b) { return b.min(); })
        .Getter("max", [](const Bounds& b) { return b.max(); })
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
        .Property("name", [](const Object& o) { return o.name(); }, [](Object* o, std::string n) { o->SetName(std::move(n)); })
        .Method("GetObjectId", &Object::GetObjectId)
        .Static("Destroy", &DestroyFromScript)
        .Static("DestroyNow", [](lua_State* L) -> Pushed {
            Object::DestroyNow(PeekShared<Object>(L, 1));
            return {0};
        });

    Class<SceneObject>(env, "Engine.SceneObject")
        .Base<Object>()
        .Constructor([](std::optional<std::string> name) { return SceneObject::New(name.value_or("scene object")); })
        .Static("Find", [](std::string_view name) { return SceneObject::Find(name); })
        .Getter("transform", [](const SceneObject& go) { return go.transform(); })
        .Getter("activeOwn", [](const SceneObject& go) { return go.activeOwn(); })
        .Getter("activeInScene", [](const SceneObject& go) { return go.activeInScene(); })
        .Property("layer", [](const SceneObject& go) { return go.layer(); }, [](SceneObject* go, int l) { go->SetLayer(l); })
        .Property("tag", [](const SceneObject& go) { return go.tag(); }, [](SceneObject* go, std::string t) { go->SetTag(std::move(t)); })
        .Method("SetActive", &SceneObject::SetActive)
        .Method("CompareTag", [](const SceneObject& go, std::string_view t) { return go.CompareTag(t); })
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
        .Getter("sceneObject", [](const Component& c) { return c.sceneObject(); })
        .Getter("transform", [](const Component& c) { return c.transform(); })
        .Method("FindComponent", [](Component& c, lua_State* L) -> Pushed {
            Push(L, FindComponent(*c.sceneObject(), ComponentClassAt(L, 2)));
            return {1};
        });
    Class<Behaviour>(env, "Engine.Behaviour")
        .Base<Component>()
        .Property("enabled", [](const Behaviour& b) { return b.enabled(); }, [](Behaviour* b, bool v) { b->SetEnabled(v); })
        .Getter("enabledInScene", [](const Behaviour& b) { return b.enabledInScene(); });

    using T = Transform;
    Class<T>(env, "Engine.Transform")
        .Base<Component>()
        .Property("position", [](const T& t) { return t.position(); }, [](T* t, Vector3 v) { t->SetPosition(v); })
        .Property("localPosition", [](const T& t) { return t.localPosition(); }, [](T* t, Vector3 v) { t->SetLocalPosition(v); })
        .Property("rotation", [](const T& t) { return t.rotation(); }, [](T* t, Quaternion q) { t->SetRotation(q); })
        .Property("localRotation", [](const T& t) { return t.localRotation(); }, [](T* t, Quaternion q) { t->SetLocalRotation(q); })
        .Property("eulerAngles", [](const T& t) { return t.eulerAngles(); }, [](T* t, Vector3 v) { t->SetEulerAngles(v); })
        .Property("localEulerAngles", [](const T& t) { return t.localEulerAngles(); },
                  [](T* t, Vector3 v) { t->SetLocalEulerAngles(v); })
        .Property("localScale", [](const T& t) { return t.localScale(); }, [](T* t, Vector3 v) { t->SetLocalScale(v); })
        .Getter("worldScale", [](const T& t) { return t.worldScale(); })
        .Property("parent", [](const T& t) { return t.parent(); },
                  [](T* t, std::shared_ptr<T> p) { t->SetParent(p, true); })
        .Getter("root", [](const T& t) { return t.root(); })
        .Getter("childCount", [](const T& t) { return t.childCount(); })
        .Getter("right", [](const T& t) { return t.right(); })
        .Getter("up", [](const T& t) { return t.up(); })
        .Getter("forward", [](const T& t) { return t.forward(); })
        .Getter("localToWorldMatrix", [](const T& t) { return t.localToWorldMatrix(); })
        .Getter("worldToLocalMatrix", [](const T& t) { return t.worldToLocalMatrix(); })
        .Method("GetChild", &T::GetChild)
        .Method("Find", [](const T& t, std::string_view path) { return t.Find(path); })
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
        .Property("sortingLayerName", [](const Renderer& r) { return r.sortingLayerName(); },
                  [](Renderer* r, std::string n) { r->SetSortingLayerName(std::move(n)); })
        .Property("sortingOrder", [](const Renderer& r) { return r.sortingOrder(); }, [](Renderer* r, int o) { r->SetSortingOrder(o); })
        .Property("localBounds", [](const Renderer& r) { return r.localBounds(); },
                  [](Renderer* r, Bounds b) { r->SetLocalBounds(b); })
        .Getter("bounds", [](const Renderer& r) { return r.bounds(); });
    Class<SpriteRenderer>(env, "Engine.SpriteRenderer")
        .Base<Renderer>()
        .Property("color", [](const SpriteRenderer& r) { return r.color(); }, [](SpriteRenderer* r, Color c) { r->SetColor(c); });
    Class<LineRenderer>(env, "Engine.LineRenderer")
        .Base<Renderer>()
        .Property("positionCount", [](const LineRenderer& r) { return r.positionCount(); },
                  [](LineRenderer* r, int n) { r->SetPositionCount(n); })
        .Property("useWorldSpace", [](const LineRenderer& r) { return r.useWorldSpace(); },
                  [](LineRenderer* r, bool v) { r->SetUseWorldSpace(v); })
        .Method("GetPosition", &LineRenderer::GetPosition)
        .Method("SetPosition", &LineRenderer::SetPosition)
        .Method("GetPositions", &LineRenderer::GetPositions)
        .Method("SetPositions", &LineRenderer::SetPositions);
    Class<TrailRenderer>(env, "Engine.TrailRenderer")
        .Base<Renderer>()
        .Getter("positionCount", [](const TrailRenderer& r) { return r.positionCount(); })
        .Property("emitting", [](const TrailRenderer& r) { return r.emitting(); }, [](TrailRenderer* r, bool v) { r->SetEmitting(v); })
        .Property("time", [](const TrailRenderer& r) { return r.time(); }, [](TrailRenderer* r, float v) { r->SetTime(v); })
        .Method("GetPosition", &TrailRenderer::GetPosition)
        .Method("AddPosition", &TrailRenderer::AddPosition)
        .Method("Clear", &TrailRenderer::Clear);

    Class<Animator>(env, "Engine.Animator")
        .Base<Behaviour>()
        .Property("culling", [](const Animator& a) { return a.culling(); },
                  [](Animator* a, AnimatorCulling m) { a->SetCulling(m); })
        .Property("speed", [](const Animator& a) { return a.speed(); }, [](Animator* a, float s) { a->SetSpeed(s); });
    using ACM = AnimatorCulling;
    Enum(env, "Engine.AnimatorCulling",
         {{"AnimateAlways", static_cast<int>(ACM::AnimateAlways)},
          {"SkipTransformsOffscreen", static_cast<int>(ACM::SkipTransformsOffscreen)},
          {"SkipAllOffscreen", static_cast<int>(ACM::SkipAllOffscreen)}});

    Class<Camera>(env, "Engine.Camera")
        .Base<Behaviour>()
        .StaticGetter("main", &Camera::main)
        .Property("orthographic", [](const Camera& c) { return c.orthographic(); }, [](Camera* c, bool v) { c->SetOrthographic(v); })
        .Property("orthographicSize", [](const Camera& c) { return c.orthographicSize(); },
                  [](Camera* c, float v) { c->SetOrthographicSize(v); })
        .Property("fieldOfView", [](const Camera& c) { return c.fieldOfView(); }, [](Camera* c, float v) { c->SetFieldOfView(v); })
        .Property("nearClipPlane", [](const Camera& c) { return c.nearClipPlane(); },
                  [](Camera* c, float v) { c->SetNearClipPlane(v); })
        .Property("farClipPlane", [](const Camera& c) { return c.farClipPlane(); }, [](Camera* c, float v) { c->SetFarClipPlane(v); })
        .Getter("pixelWidth", [](const Camera& c) { return c.pixelWidth(); })
        .Getter("pixelHeight", [](const Camera& c) { return c.pixelHeight(); })
        .Getter("aspect", [](const Camera& c) { return c.aspect(); })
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
        .Static("LayerIndex", [](std::string_view name) { return Layers::LayerIndex(name); })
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
        .Getter("width", [](const Texture& t) { return t.width(); })
        .Getter("height", [](const Texture& t) { return t.height(); })
        .Getter("format", [](const Texture& t) { return t.format(); })
        .Method("GetPixel", &Texture::GetPixel)
        .Method("SetPixel", &Texture::SetPixel);
    Class<Texture2D>(env, "Engine.Texture2D")
        .Base<Texture>()
        .Constructor([](int w, int h, std::optional<TextureFormat> format, std::optional<bool> mipChain) {
            return std::make_shared<Texture2D>(w, h, format.value_or(TF::RGBA32), mipChain.value_or(true));
        })
        .Getter("mipmapCount", [](const Texture2D& t) { return t.mipmapCount(); })
        .Method("GetPixels", &Texture2D::GetPixels)
        .Method("SetPixels", &Texture2D::SetPixels)
        .Method("ReadPixels", &Texture2D::ReadPixels)
        .Method("Apply", &Texture2D::Apply);
    Class<RenderTexture>(env, "Engine.RenderTexture")
        .Base<Texture>()
        .Constructor([](int w, int h, std::optional<int> depth, std::optional<TextureFormat> format) {
            return std::make_shared<RenderTexture>(w, h, depth.value_or(0), format.value_or(TF::ARGB32));
        })
        .Getter("depth", [](const RenderTexture& t) { return t.depth(); })
        .StaticProperty("active", &RenderTexture::active, &RenderTexture::SetActive);
    Class<Graphics>(env, "Engine.Graphics").Static("CopyTexture", &Graphics::CopyTexture);
}

void RegisterUi(LuaEnv& env) {
    Class<Image>(env, "Engine.Image")
        .Base<Behaviour>()
        .Property("fillFraction", [](const Image& i) { return i.fillFraction(); }, [](Image* i, float v) { i->SetFillAmount(v); })
        .Property("color", [](const Image& i) { return i.color(); }, [](Image* i, Color c) { i->SetColor(c); });
    Class<Selectable>(env, "Engine.Selectable")
        .Base<Behaviour>()
        .Property("transition", [](const Selectable& s) { return s.transition(); },
                  [](Selectable* s, Selectable::Transition t) { s->SetTransition(t); })
        .Property("interactable", [](const Selectable& s) { return s.interactable(); },
                  [](Selectable* s, bool v) { s->SetInteractable(v); });
    using Tr = Selectable::Transition;
    Enum(env, "Engine.Selectable.Transition",
         {{"None", static_cast<int>(Tr::None)},
          {"Tint", static_cast<int>(Tr::Tint)},
          {"SpriteChange", static_cast<int>(Tr::SpriteChange)},
          {"Animation", static_cast<int>(Tr::Animation)}});
    Class<Toggle>(env, "Engine.Toggle")
        .Base<Selectable>()
        .Property("isOn", [](const Toggle& t) { return t.isOn(); }, [](Toggle* t, bool v) { t->SetIsOn(v); })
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
        .Getter("parent", [](const UiObject& o) { return o.parent(); })
        .Getter("numChildren", [](const UiObject& o) { return o.numChildren(); })
        .Getter("isDisposed", [](const UiObject& o) { return o.isDisposed(); })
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
