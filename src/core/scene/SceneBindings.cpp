#include "core/scene/SceneBindings.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/scene/BaseView.h"
#include "core/scene/BehaviourExtension.h"
#include "core/scene/ColorExtension.h"
#include "core/scene/CommUtil.h"
#include "core/scene/InputExtension.h"
#include "core/scene/MathUtil.h"
#include "core/scene/MatrixUtils.h"
#include "core/scene/RectExtensions.h"
#include "core/scene/RendererExtensions.h"
#include "core/scene/SceneLua.h"
#include "core/scene/SceneNodeExtension.h"
#include "core/scene/SceneNodeNameHelper.h"
#include "core/scene/TextureUtil.h"
#include "core/scene/TransformExtension.h"
#include "core/scene/UiExtensions.h"
#include "core/scene/UiObjectExtensions.h"
#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneLua.h"
#include "platform/physics2d/Physics2DSceneBindings.h"

using namespace Engine::Lua;
using Engine::Camera;
using Engine::Color;
using Engine::Component;
using Engine::SceneObject;
using Engine::Quaternion;
using Engine::Rect;
using Engine::Transform;
using Engine::UiObject;
using Engine::Vector2;
using Engine::Vector3;
using SceneLua::BindTransformMember;
using SceneLua::Same;
using SceneLua::TransformOf;
using SNE = SceneNodeExtension;
using TE = TransformExtension;

namespace {

std::shared_ptr<SceneObject> SameObject(SceneObject& go) {
    return std::static_pointer_cast<SceneObject>(go.shared_from_this());
}

// The float argument at idx, with the binder's message when it is not a number.
float FloatAt(lua_State* L, int idx) {
    try {
        return Stack<float>::Get(L, idx);
    } catch (const ArgError& e) {
        ThrowBadArgument(idx, e.what());
    }
}

// ---- SceneNodeExtension

// The members on scene objects, for `cls` (the SceneObject class or the helper class's statics).
template <class C>
void SceneObjectMembers(C& c, bool statics) {
    auto put = [&](const char* name, auto... fs) {
        if (statics) c.Static(name, fs...);
        else c.Method(name, fs...);
    };
    put("Show", [](SceneObject& go) { return SameObject(SNE::Show(go)); });
    put("Hide", [](SceneObject& go) { return SameObject(SNE::Hide(go)); });
    put("SetAllLayer", [](SceneObject& go, int layer) { SNE::SetAllLayer(go, layer); });
    put("ChangeObjLayer", [](SceneObject& go, int layer) { SNE::ChangeObjLayer(go, layer); });
    put("Name", [](SceneObject& go, std::string name) { return SameObject(SNE::Name(go, std::move(name))); });
    put("GetOrAddComponent", [](SceneObject& go, lua_State* L) -> Pushed {
        ClassInfo* cls = ComponentClassAt(L, 2);
        auto found = FindComponent(go, cls);
        Push(L, found ? found : AddComponentOf(go, cls));
        return {1};
    });
    put("ResetSorting", [](SceneObject& go) { SNE::ResetSorting(go); });
    put("ReOrderChildrenZ", [](SceneObject& go) { SNE::ReOrderChildrenZ(go); });
    put("SetAnimatorCulling",
        [](SceneObject& go, Engine::AnimatorCulling mode) { SNE::SetAnimatorCulling(go, mode); });
    put("ClearTrails", [](SceneObject& go) { SNE::ClearTrails(go); });
    put("DestroyRigidbodies", [](SceneObject& go) { SNE::DestroyRigidbodies(go); });
    put("UnSimulateRigidbodies", [](SceneObject& go) { SNE::UnSimulateRigidbodies(go); });
    put("DestroyColliders", [](SceneObject& go) { SNE::DestroyColliders(go); });
}

auto ObjectLayer = [](SceneObject& go, int layer) { return SameObject(SNE::Layer(go, layer)); };
auto ObjectLayerNamed = [](SceneObject& go, std::string_view name) { return SameObject(SNE::Layer(go, name)); };
auto ComponentLayer = [](Component& c, int layer) { return Same(SNE::Layer(c, layer)); };
auto ComponentLayerNamed = [](Component& c, std::string_view name) { return Same(SNE::Layer(c, name)); };

// The graceful forms take components that are already destroyed (they do nothing then).
Pushed DestroyGracefully(lua_State* L) {
    if (auto c = PeekShared<Component>(L, 1)) SNE::DestroyGameObjGracefully(*c);
    lua_pushvalue(L, 1);
    return {1};
}
Pushed DestroyAfterDelayGracefully(lua_State* L) {
    float seconds = FloatAt(L, 2);
    if (auto c = PeekShared<Component>(L, 1)) SNE::DestroyGameObjAfterDelayGracefully(*c, seconds);
    lua_pushvalue(L, 1);
    return {1};
}

template <class C>
void ComponentForms(C& c, bool statics) {
    auto put = [&](const char* name, auto... fs) {
        if (statics) c.Static(name, fs...);
        else c.Method(name, fs...);
    };
    put("DestroyGameObj", [](Component& comp) { return Same(SNE::DestroyGameObj(comp)); });
    put("DestroyGameObjGracefully", &DestroyGracefully);
    put("DestroyGameObjAfterDelay",
        [](Component& comp, float seconds) { return Same(SNE::DestroyGameObjAfterDelay(comp, seconds)); });
    put("DestroyGameObjAfterDelayGracefully", &DestroyAfterDelayGracefully);
}

void RegisterSceneNodeExtension(LuaEnv& env) {
    auto go = Class<SceneObject>(env, "Engine.SceneObject");
    SceneObjectMembers(go, false);
    go.Method("Layer", ObjectLayer, ObjectLayerNamed);

    auto comp = Class<Component>(env, "Engine.Component");
    ComponentForms(comp, false);
    comp.Method("Layer", ComponentLayer, ComponentLayerNamed);

    auto sne = Class<SNE>(env, "SceneNodeExtension");
    SceneObjectMembers(sne, true);
    ComponentForms(sne, true);
    sne.Static("Layer", ObjectLayer, ObjectLayerNamed, ComponentLayer, ComponentLayerNamed);

    Class<SceneNodeNameHelper>(env, "SceneNodeNameHelper")
        .Static("SetNpcName", &SceneNodeNameHelper::SetNpcName)
        .Static("SetBombName", &SceneNodeNameHelper::SetBombName)
        .Static("SetEffectName", &SceneNodeNameHelper::SetEffectName);

    Class<BaseView>(env, "BaseView").Base<Engine::Behaviour>();
    RegisterComponentType<BaseView>(env);
}

// ---- TransformExtension

// A setter of the transform with no argument.
template <Transform& (*F)(Transform&)>
auto Reset() {
    return [](Component& c) {
        F(TransformOf(c));
        return Same(c);
    };
}
// A setter taking one number.
template <Transform& (*F)(Transform&, float)>
auto Set1() {
    return [](Component& c, float v) {
        F(TransformOf(c), v);
        return Same(c);
    };
}
// A getter by value (the out form gives the same result to scripts).
template <class R, R (*F)(const Transform&)>
auto Get() {
    return [](Component& c) { return F(TransformOf(c)); };
}

// PositionX/Y/Z: a number, or a function from the old coordinate to the new.
template <Transform& (*ByValue)(Transform&, float),
          Transform& (*ByChange)(Transform&, const std::function<float(float)>&)>
void BindAxis(LuaEnv& env, const char* name) {
    BindTransformMember(
        env, name,
        [](Component& c, float v) {
            ByValue(TransformOf(c), v);
            return Same(c);
        },
        [](Component& c, std::function<float(float)> change) {
            if (!change) throw std::invalid_argument("a number or a function expected");
            ByChange(TransformOf(c), change);
            return Same(c);
        });
}

void RegisterTransformExtension(LuaEnv& env) {
    BindTransformMember(env, "Identity", Reset<&TE::Identity>());
    BindTransformMember(env, "LocalIdentity", Reset<&TE::LocalIdentity>());
    BindTransformMember(env, "PositionIdentity", Reset<&TE::PositionIdentity>());
    BindTransformMember(env, "LocalPositionIdentity", Reset<&TE::LocalPositionIdentity>());
    BindTransformMember(env, "RotationIdentity", Reset<&TE::RotationIdentity>());
    BindTransformMember(env, "LocalRotationIdentity", Reset<&TE::LocalRotationIdentity>());
    BindTransformMember(env, "LocalScaleIdentity", Reset<&TE::LocalScaleIdentity>());

    BindTransformMember(
        env, "Position",
        [](Component& c, Vector3 p) {
            TE::Position(TransformOf(c), p);
            return Same(c);
        },
        [](Component& c, float x, float y) {
            TE::Position(TransformOf(c), x, y);
            return Same(c);
        },
        [](Component& c, float x, float y, float z) {
            TE::Position(TransformOf(c), x, y, z);
            return Same(c);
        });
    BindTransformMember(
        env, "LocalPosition",
        [](Component& c, Vector3 p) {
            TE::LocalPosition(TransformOf(c), p);
            return Same(c);
        },
        [](Component& c, float x, float y) {
            TE::LocalPosition(TransformOf(c), x, y);
            return Same(c);
        });
    BindTransformMember(
        env, "Rotation",
        [](Component& c, Quaternion q) {
            TE::Rotation(TransformOf(c), q);
            return Same(c);
        },
        [](Component& c, float x, float y, float z) {
            TE::Rotation(TransformOf(c), x, y, z);
            return Same(c);
        });
    BindTransformMember(env, "LocalRotation", [](Component& c, Quaternion q) {
        TE::LocalRotation(TransformOf(c), q);
        return Same(c);
    });
    BindTransformMember(
        env, "LocalScale",
        [](Component& c, Vector3 s) {
            TE::LocalScale(TransformOf(c), s);
            return Same(c);
        },
        [](Component& c, float s) {
            TE::LocalScale(TransformOf(c), s);
            return Same(c);
        },
        [](Component& c, float x, float y) {
            TE::LocalScale(TransformOf(c), x, y);
            return Same(c);
        });

    BindAxis<&TE::PositionX, &TE::PositionX>(env, "PositionX");
    BindAxis<&TE::PositionY, &TE::PositionY>(env, "PositionY");
    BindAxis<&TE::PositionZ, &TE::PositionZ>(env, "PositionZ");
    BindTransformMember(env, "LocalPositionX", Set1<&TE::LocalPositionX>());
    BindTransformMember(env, "LocalPositionY", Set1<&TE::LocalPositionY>());
    BindTransformMember(env, "LocalPositionZ", Set1<&TE::LocalPositionZ>());
    BindTransformMember(env, "LocalScaleX", Set1<&TE::LocalScaleX>());
    BindTransformMember(env, "LocalScaleY", Set1<&TE::LocalScaleY>());
    BindTransformMember(env, "LocalScaleZ", Set1<&TE::LocalScaleZ>());
    BindTransformMember(env, "RotationZ", Set1<&TE::RotationZ>());
    BindTransformMember(env, "LocalRotationZ", Set1<&TE::LocalRotationZ>());

    BindTransformMember(env, "GetPosition", Get<Vector3, &TE::GetPosition>());
    BindTransformMember(env, "GetLocalPosition", Get<Vector3, &TE::GetLocalPosition>());
    BindTransformMember(env, "GetRotation", Get<Quaternion, &TE::GetRotation>());
    BindTransformMember(env, "GetLocalRotation", Get<Quaternion, &TE::GetLocalRotation>());
    BindTransformMember(env, "GetEulerAngles", Get<Vector3, &TE::GetEulerAngles>());
    BindTransformMember(env, "GetLocalEulerAngles", Get<Vector3, &TE::GetLocalEulerAngles>());
    BindTransformMember(env, "GetLocalScale", Get<Vector3, &TE::GetLocalScale>());
    BindTransformMember(env, "GetScale", Get<Vector3, &TE::GetScale>());
    BindTransformMember(env, "GetGlobalScale", Get<Vector3, &TE::GetGlobalScale>());
    BindTransformMember(env, "GetWorldScale", Get<Vector3, &TE::GetWorldScale>());
    BindTransformMember(env, "GetLossyScale", Get<Vector3, &TE::GetLossyScale>());

    BindTransformMember(env, "Parent", [](Component& c, Transform* parent) {
        TE::Parent(TransformOf(c), parent);
        return Same(c);
    });
    BindTransformMember(env, "AsRootTransform", Reset<&TE::AsRootTransform>());
    BindTransformMember(env, "AsFirstSibling", Reset<&TE::AsFirstSibling>());
    BindTransformMember(env, "AsLastSibling", Reset<&TE::AsLastSibling>());
    BindTransformMember(env, "SiblingIndex", [](Component& c, int index) {
        TE::SiblingIndex(TransformOf(c), index);
        return Same(c);
    });
    BindTransformMember(env, "DestroyAllChild", [](Component& c) { TE::DestroyAllChild(TransformOf(c)); });
    BindTransformMember(env, "CopyDataFromTrans", [](Component& c, const Transform& other) {
        TE::CopyDataFromTrans(TransformOf(c), other);
        return Same(c);
    });

    BindTransformMember(env, "FindByPath",
                        [](Component& c, std::string_view path) { return TE::FindByPath(TransformOf(c), path); });
    BindTransformMember(env, "SeekTrans",
                        [](Component& c, std::string_view name) { return TE::SeekTrans(TransformOf(c), name); });
    BindTransformMember(
        env, "FindChildRecursion",
        [](Component& c, std::string_view name, std::optional<Engine::TextCompare> comparison) {
            return TE::FindChildRecursion(TransformOf(c), name, comparison.value_or(Engine::TextCompare::Ordinal));
        },
        [](Component& c, std::function<bool(std::shared_ptr<Transform>)> predicate) {
            if (!predicate) throw std::invalid_argument("a name or a predicate expected");
            return TE::FindChildRecursion(TransformOf(c), [&](Transform& t) {
                return predicate(std::static_pointer_cast<Transform>(t.shared_from_this()));
            });
        });
    BindTransformMember(env, "GetPath", [](Component& c, Transform* root) { return TE::GetPath(TransformOf(c), root); });

    BindTransformMember(env, "ActionRecursion", [](Component& c, std::function<void(std::shared_ptr<Transform>)> action) {
        if (!action) throw std::invalid_argument("a function expected");
        TE::ActionRecursion(TransformOf(c), [&](Transform& t) {
            action(std::static_pointer_cast<Transform>(t.shared_from_this()));
        });
    });
    BindTransformMember(env, "HideByPrefix",
                        [](Component& c, std::string_view prefix) { TE::HideByPrefix(TransformOf(c), prefix); });
    BindTransformMember(env, "ShowChildTransByPath", [](Component& c, std::string_view path) {
        TE::ShowChildTransByPath(TransformOf(c), path);
        return Same(c);
    });
    BindTransformMember(env, "HideChildTransByPath", [](Component& c, std::string_view path) {
        TE::HideChildTransByPath(TransformOf(c), path);
        return Same(c);
    });
}

// ---- the one-line helpers: statics of their class and members of the extended type

void RegisterComponentHelpers(LuaEnv& env) {
    using Engine::Behaviour;
    using Engine::Image;
    using Engine::LineRenderer;
    using Engine::Selectable;
    using Engine::SpriteRenderer;
    using Engine::Toggle;

    auto enable = [](Behaviour& b) { return std::static_pointer_cast<Behaviour>(BehaviourExtension::Enable(b).shared_from_this()); };
    auto disable = [](Behaviour& b) { return std::static_pointer_cast<Behaviour>(BehaviourExtension::Disable(b).shared_from_this()); };
    Class<Behaviour>(env, "Engine.Behaviour").Method("Enable", enable).Method("Disable", disable);
    Class<BehaviourExtension>(env, "BehaviourExtension").Static("Enable", enable).Static("Disable", disable);

    auto colorAlpha = [](SpriteRenderer& r, float alpha) {
        return std::static_pointer_cast<SpriteRenderer>(SpriteRendererExtension::ColorAlpha(r, alpha).shared_from_this());
    };
    auto getAlpha = [](const SpriteRenderer& r) { return SpriteRendererExtension::GetAlpha(r); };
    Class<SpriteRenderer>(env, "Engine.SpriteRenderer").Method("ColorAlpha", colorAlpha).Method("GetAlpha", getAlpha);
    Class<SpriteRendererExtension>(env, "SpriteRendererExtension")
        .Static("ColorAlpha", colorAlpha)
        .Static("GetAlpha", getAlpha);

    auto fillFraction = [](Image& image, float amount) {
        return std::static_pointer_cast<Image>(ImageExtension::FillAmount(image, amount).shared_from_this());
    };
    Class<Image>(env, "Engine.Image").Method("FillAmount", fillFraction);
    Class<ImageExtension>(env, "ImageExtension").Static("FillAmount", fillFraction);

    // Keyed by the script function, so that `toggle.onChanged:Remove(fn)` removes it too.
    auto regOnValueChanged = [](Toggle& toggle, EventHandler<bool> handler) { AddHandler(toggle.onChanged, std::move(handler)); };
    Class<Toggle>(env, "Engine.Toggle").Method("RegOnValueChangedEvent", regOnValueChanged);
    Class<ToggleExtension>(env, "ToggleExtension").Static("RegOnValueChangedEvent", regOnValueChanged);

    auto cancal = [](Selectable& s) { SelectableExtension::CancalAllTransitions(s); };
    auto disableInteract = [](Selectable& s) { SelectableExtension::DisableInteract(s); };
    auto enableInteract = [](Selectable& s) { SelectableExtension::EnableInteract(s); };
    Class<Selectable>(env, "Engine.Selectable")
        .Method("CancalAllTransitions", cancal)
        .Method("DisableInteract", disableInteract)
        .Method("EnableInteract", enableInteract);
    Class<SelectableExtension>(env, "SelectableExtension")
        .Static("CancalAllTransitions", cancal)
        .Static("DisableInteract", disableInteract)
        .Static("EnableInteract", enableInteract);

    auto copyPositions = [](LineRenderer& r, const LineRenderer& other) { LineRendererExtension::CopyPositionFrom(r, other); };
    Class<LineRenderer>(env, "Engine.LineRenderer").Method("CopyPositionFrom", copyPositions);
    Class<LineRendererExtension>(env, "LineRendererExtension").Static("CopyPositionFrom", copyPositions);

    Class<LightmapExtension>(env, "LightmapExtension")
        .Static("SetAmbientLightHTMLStringColor", &LightmapExtension::SetAmbientLightHTMLStringColor);
    Class<ColorExtension>(env, "ColorExtension")
        .Static("HtmlStringToColor", &ColorExtension::HtmlStringToColor)
        .Static("HtmlStringToColorRef",
                [](std::string_view text, Ref<Color>& colour) { return ColorExtension::HtmlStringToColorRef(text, colour); })
        .StaticField("White", &ColorExtension::White);
    Class<Engine::Color32>(env, "Engine.Color32").Method("EqualsTo", &Color32Extension::EqualsTo);
    Class<Color32Extension>(env, "Color32Extension").Static("EqualsTo", &Color32Extension::EqualsTo);
    Class<InputExtension>(env, "InputExtension").Static("GetMousePosition", &InputExtension::GetMousePosition);
}

// ---- coordinates, geometry and textures

void RegisterMathUtil(LuaEnv& env) {
    using M = MathUtil;
    Class<M>(env, "MathUtil")
        .Static("ScreenPosToWorld",
                [](Vector3 screen, Camera* camera, Vector3& world) { M::ScreenPosToWorld(screen, camera, world); })
        .Static("WorldPosToScreen",
                [](Vector3 world, Camera* camera, Vector3& screen) { M::WorldPosToScreen(world, camera, screen); })
        .Static("WorldPosToNode", [](Vector3 world, Transform* node, Vector3& local) { M::WorldPosToNode(world, node, local); })
        .Static("NodePosToWorld", [](Vector3 local, Transform* node, Vector3& world) { M::NodePosToWorld(local, node, world); })
        .Static("ScreenPosToGlobalUI",
                [](float x, float y, std::optional<float> z, Vector2& ui) { M::ScreenPosToGlobalUI(x, y, z.value_or(0), ui); })
        .Static("GlobalUIPosToScreen", [](float x, float y, Vector2& p) { M::GlobalUIPosToScreen(x, y, p); })
        .Static("GlobalUIPosToWorld", [](Vector2 ui, Camera* camera, Vector3& world) { M::GlobalUIPosToWorld(ui, camera, world); })
        .Static("GlobalUIPosToNode", [](Vector2 ui, Transform* node, Camera* camera, Vector3& local) {
            M::GlobalUIPosToNode(ui, node, camera, local);
        })
        .Static("LocalUIPosToNode", [](Vector2 ui, UiObject* parent, Transform* node, Camera* camera, Vector3& local) {
            M::LocalUIPosToNode(ui, parent, node, camera, local);
        })
        .Static("NodePosToUIGlobal", [](Vector3 local, Transform* node, Camera* camera, Vector2& ui) {
            M::NodePosToUIGlobal(local, node, camera, ui);
        })
        .Static("NodePosToUILocal", [](Vector3 local, UiObject* parent, Transform* node, Camera* camera, Vector2& ui) {
            M::NodePosToUILocal(local, parent, node, camera, ui);
        })
        .Static("WorldPosToUILocal", [](Vector3 world, UiObject* parent, Camera* camera, Vector2& ui) {
            M::WorldPosToUILocal(world, parent, camera, ui);
        })
        .Static("NodeToUIScale", [](Vector3 local, Transform* node, Camera* camera, Vector2& size) {
            M::NodeToUIScale(local, node, camera, size);
        })
        .Static("ScreenRectInWorld", [](Camera* camera, float margin, Rect& rect) { M::ScreenRectInWorld(camera, margin, rect); })
        .Static("GetNearestPoint",
                [](const std::vector<Vector3>& points, Vector3 target) { return M::GetNearestPoint(points, target); },
                [](const std::vector<Vector2>& points, Vector2 target) { return M::GetNearestPoint(points, target); })
        .Static("ClacBounds", [](const SceneObject& object) { return M::ClacBounds(object); })
        .Static("RecursionClacBounds", [](const Transform& t, Ref<Vector3>& max, Ref<Vector3>& min) {
            M::RecursionClacBounds(t, max, min);
        })
        .Static("ClacCenter", [](Vector3 max, Vector3 min, Vector3& center) { M::ClacCenter(max, min, center); });
    Class<M>(env, "MathUtil").Static("RectOverlaps", [](const Rect& a, const Rect& b) { return M::RectOverlaps(a, b); });
}

void RegisterRectAndMatrix(LuaEnv& env) {
    using RE = RectExtensions;
    auto rayCast = [](const Rect& r, Vector2 p1, Vector2 p2, Vector2& point) { return RE::RayCast(r, p1, p2, point); };
    auto expand1 = [](const Rect& r, float e) { return RE::Expand(r, e); };
    auto expand2 = [](const Rect& r, float h, float v) { return RE::Expand(r, h, v); };
    auto expand4 = [](const Rect& r, float l, float rt, float t, float b) { return RE::Expand(r, l, rt, t, b); };
    Class<RE>(env, "RectExtensions")
        .StaticGetter("Epsilon", []() { return RE::Epsilon; })
        .Static("RayCast", rayCast)
        .Static("Expand", expand1, expand2, expand4);
    Class<Rect>(env, "Engine.Rect").Method("RayCast", rayCast).Method("Expand", expand1, expand2, expand4);

    Class<MatrixUtils>(env, "MatrixUtils")
        .Static("GetScale", &MatrixUtils::GetScale)
        .Static("GetPostion", &MatrixUtils::GetPostion)
        .Static("GetRotation", &MatrixUtils::GetRotation)
        .Static("IsMirrored", &MatrixUtils::IsMirrored)
        .Static("Matrix4x4", &MatrixUtils::Matrix4x4);
}

void RegisterTexturesAndUi(LuaEnv& env) {
    Class<TextureUtil>(env, "TextureUtil")
        .Static("DrawLine",
                [](Engine::Texture2D& t, Vector2 a, Vector2 b, Color colour) {
                    TextureUtil::DrawLine(t, a, b, colour);
                    return std::static_pointer_cast<Engine::Texture2D>(t.shared_from_this());
                })
        .Static("GetRTPixels", &TextureUtil::GetRTPixels)
        .Static("CutOrCopyTexture", &TextureUtil::CutOrCopyTexture);
    Class<CommUtil>(env, "CommUtil").Static("GetSafeRect", &CommUtil::GetSafeRect);

    using U = UiObjectExtensions;
    auto globalToLocal = [](UiObject* o, float x, float y, Vector2& p) { U::GlobalToLocal(o, x, y, p); };
    auto localToGlobal = [](UiObject* o, float x, float y, Vector2& p) { U::LocalToGlobal(o, x, y, p); };
    auto rayCastWorld = [](UiObject* o, float margin, Vector3 world, Camera* camera, float& x, float& y) {
        return U::RayCast(o, margin, world, camera, x, y);
    };
    auto rayCastTransform = [](UiObject* o, float margin, Transform* t, Camera* camera, float& x, float& y) {
        return U::RayCast(o, margin, t, camera, x, y);
    };
    Class<U>(env, "UiObjectExtensions")
        .Static("GlobalToLocal", globalToLocal)
        .Static("LocalToGlobal", localToGlobal)
        .Static("RayCast", rayCastWorld, rayCastTransform);
    // The toolkit's own conversions of a vector stay; the extension adds the (x, y) forms.
    Class<UiObject>(env, "Engine.UiObject")
        .Method("GlobalToLocal", [](UiObject& o, Vector2 p) { return o.GlobalToLocal(p); }, globalToLocal)
        .Method("LocalToGlobal", [](UiObject& o, Vector2 p) { return o.LocalToGlobal(p); }, localToGlobal)
        .Method("RayCast", rayCastWorld, rayCastTransform);
}

}  // namespace

void RegisterSceneBindings(LuaEnv& env) {
    Require(env, &RegisterPhysics2DSceneBindings);
    RegisterSceneNodeExtension(env);
    RegisterTransformExtension(env);
    RegisterComponentHelpers(env);
    RegisterMathUtil(env);
    RegisterRectAndMatrix(env);
    RegisterTexturesAndUi(env);
}
