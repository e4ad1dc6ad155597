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
using SceneLua::Same;
using SceneLua::TransformOf;
using SNE = SceneNodeExtension;
using TE = TransformExtension;

namespace {

// The float argument at idx, with the binder's message when it is not a number.
float FloatAt(lua_State* L, int idx) {
    try {
        return Stack<float>::Get(L, idx);
    } catch (const ArgError& e) {
        ThrowBadArgument(idx, e.what());
    }
}

// ---- SceneNodeExtension

Pushed GetOrAddComponent(SceneObject& go, lua_State* L) {
    ClassInfo* cls = ComponentClassAt(L, 2);
    auto found = FindComponent(go, cls);
    Push(L, found ? found : AddComponentOf(go, cls));
    return {1};
}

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

void RegisterSceneNodeExtension(LuaEnv& env) {
    Extension<SNE, SceneObject>(env, "SceneNodeExtension", "Engine.SceneObject")
        .Member("Show", &SNE::Show)
        .Member("Hide", &SNE::Hide)
        .Member("SetAllLayer", &SNE::SetAllLayer)
        .Member("ChangeObjLayer", &SNE::ChangeObjLayer)
        .Member("Name", &SNE::Name)
        .Member("GetOrAddComponent", &GetOrAddComponent)
        .Member("ResetSorting", &SNE::ResetSorting)
        .Member("ReOrderChildrenZ", &SNE::ReOrderChildrenZ)
        .Member("SetAnimatorCulling", &SNE::SetAnimatorCulling)
        .Member("ClearTrails", &SNE::ClearTrails)
        .Member("DestroyRigidbodies", &SNE::DestroyRigidbodies)
        .Member("UnSimulateRigidbodies", &SNE::UnSimulateRigidbodies)
        .Member("DestroyColliders", &SNE::DestroyColliders)
        .Member("EnableAnimators", &SNE::EnableAnimators)
        .Member("ReturnGameObj", [](SceneObject& go, Transform* parent) { SNE::ReturnGameObj(go, parent); })
        .Member("GetGameObj", &SNE::GetGameObj)
        .Member("HasRegionFollow", &SNE::HasRegionFollow)
        .Member("HasBoneFollow", &SNE::HasBoneFollow)
        .Member("Layer", [](SceneObject& go, int layer) -> SceneObject& { return SNE::Layer(go, layer); },
                [](SceneObject& go, std::string_view name) -> SceneObject& { return SNE::Layer(go, name); });
    Extension<SNE, Component>(env, "SceneNodeExtension", "Engine.Component")
        .Member("DestroyGameObj", &SNE::DestroyGameObj)
        .Member("DestroyGameObjGracefully", &DestroyGracefully)
        .Member("DestroyGameObjAfterDelay", &SNE::DestroyGameObjAfterDelay)
        .Member("DestroyGameObjAfterDelayGracefully", &DestroyAfterDelayGracefully)
        .Member("Layer", [](Component& c, int layer) -> Component& { return SNE::Layer(c, layer); },
                [](Component& c, std::string_view name) -> Component& { return SNE::Layer(c, name); });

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

using TransformMembers = Extension<TE, Component>;

// PositionX/Y/Z: a number, or a function from the old coordinate to the new.
template <Transform& (*ByValue)(Transform&, float),
          Transform& (*ByChange)(Transform&, const std::function<float(float)>&)>
void Axis(TransformMembers& te, const char* name) {
    te.Member(
        name,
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
    // Members of every component, each acting on the component's transform.
    TransformMembers te(env, "TransformExtension", "Engine.Component");
    te.Member("Identity", Reset<&TE::Identity>());
    te.Member("LocalIdentity", Reset<&TE::LocalIdentity>());
    te.Member("PositionIdentity", Reset<&TE::PositionIdentity>());
    te.Member("LocalPositionIdentity", Reset<&TE::LocalPositionIdentity>());
    te.Member("RotationIdentity", Reset<&TE::RotationIdentity>());
    te.Member("LocalRotationIdentity", Reset<&TE::LocalRotationIdentity>());
    te.Member("LocalScaleIdentity", Reset<&TE::LocalScaleIdentity>());

    te.Member("Position",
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
    te.Member("LocalPosition",
        [](Component& c, Vector3 p) {
            TE::LocalPosition(TransformOf(c), p);
            return Same(c);
        },
        [](Component& c, float x, float y) {
            TE::LocalPosition(TransformOf(c), x, y);
            return Same(c);
        });
    te.Member("Rotation",
        [](Component& c, Quaternion q) {
            TE::Rotation(TransformOf(c), q);
            return Same(c);
        },
        [](Component& c, float x, float y, float z) {
            TE::Rotation(TransformOf(c), x, y, z);
            return Same(c);
        });
    te.Member("LocalRotation", [](Component& c, Quaternion q) {
        TE::LocalRotation(TransformOf(c), q);
        return Same(c);
    });
    te.Member("LocalScale",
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

    Axis<&TE::PositionX, &TE::PositionX>(te, "PositionX");
    Axis<&TE::PositionY, &TE::PositionY>(te, "PositionY");
    Axis<&TE::PositionZ, &TE::PositionZ>(te, "PositionZ");
    te.Member("LocalPositionX", Set1<&TE::LocalPositionX>());
    te.Member("LocalPositionY", Set1<&TE::LocalPositionY>());
    te.Member("LocalPositionZ", Set1<&TE::LocalPositionZ>());
    te.Member("LocalScaleX", Set1<&TE::LocalScaleX>());
    te.Member("LocalScaleY", Set1<&TE::LocalScaleY>());
    te.Member("LocalScaleZ", Set1<&TE::LocalScaleZ>());
    te.Member("RotationZ", Set1<&TE::RotationZ>());
    te.Member("LocalRotationZ", Set1<&TE::LocalRotationZ>());

    te.Member("GetPosition", Get<Vector3, &TE::GetPosition>());
    te.Member("GetLocalPosition", Get<Vector3, &TE::GetLocalPosition>());
    te.Member("GetRotation", Get<Quaternion, &TE::GetRotation>());
    te.Member("GetLocalRotation", Get<Quaternion, &TE::GetLocalRotation>());
    te.Member("GetEulerAngles", Get<Vector3, &TE::GetEulerAngles>());
    te.Member("GetLocalEulerAngles", Get<Vector3, &TE::GetLocalEulerAngles>());
    te.Member("GetLocalScale", Get<Vector3, &TE::GetLocalScale>());
    te.Member("GetScale", Get<Vector3, &TE::GetScale>());
    te.Member("GetGlobalScale", Get<Vector3, &TE::GetGlobalScale>());
    te.Member("GetWorldScale", Get<Vector3, &TE::GetWorldScale>());
    te.Member("GetLossyScale", Get<Vector3, &TE::GetLossyScale>());

    te.Member("Parent", [](Component& c, Transform* parent) {
        TE::Parent(TransformOf(c), parent);
        return Same(c);
    });
    te.Member("AsRootTransform", Reset<&TE::AsRootTransform>());
    te.Member("AsFirstSibling", Reset<&TE::AsFirstSibling>());
    te.Member("AsLastSibling", Reset<&TE::AsLastSibling>());
    te.Member("SiblingIndex", [](Component& c, int index) {
        TE::SiblingIndex(TransformOf(c), index);
        return Same(c);
    });
    te.Member("DestroyAllChild", [](Component& c) { TE::DestroyAllChild(TransformOf(c)); });
    te.Member("CopyDataFromTrans", [](Component& c, const Transform& other) {
        TE::CopyDataFromTrans(TransformOf(c), other);
        return Same(c);
    });

    te.Member("FindByPath",
                        [](Component& c, std::string_view path) { return TE::FindByPath(TransformOf(c), path); });
    te.Member("SeekTrans",
                        [](Component& c, std::string_view name) { return TE::SeekTrans(TransformOf(c), name); });
    te.Member("FindChildRecursion",
        [](Component& c, std::string_view name, std::optional<Engine::TextCompare> comparison) {
            return TE::FindChildRecursion(TransformOf(c), name, comparison.value_or(Engine::TextCompare::Ordinal));
        },
        [](Component& c, std::function<bool(std::shared_ptr<Transform>)> predicate) {
            if (!predicate) throw std::invalid_argument("a name or a predicate expected");
            return TE::FindChildRecursion(TransformOf(c), [&](Transform& t) {
                return predicate(std::static_pointer_cast<Transform>(t.shared_from_this()));
            });
        });
    te.Member("GetPath", [](Component& c, Transform* root) { return TE::GetPath(TransformOf(c), root); });

    te.Member("ActionRecursion", [](Component& c, std::function<void(std::shared_ptr<Transform>)> action) {
        if (!action) throw std::invalid_argument("a function expected");
        TE::ActionRecursion(TransformOf(c), [&](Transform& t) {
            action(std::static_pointer_cast<Transform>(t.shared_from_this()));
        });
    });
    te.Member("HideByPrefix",
                        [](Component& c, std::string_view prefix) { TE::HideByPrefix(TransformOf(c), prefix); });
    te.Member("ShowChildTransByPath", [](Component& c, std::string_view path) {
        TE::ShowChildTransByPath(TransformOf(c), path);
        return Same(c);
    });
    te.Member("HideChildTransByPath", [](Component& c, std::string_view path) {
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

    Extension<BehaviourExtension, Behaviour>(env, "BehaviourExtension", "Engine.Behaviour")
        .Member("Enable", &BehaviourExtension::Enable)
        .Member("Disable", &BehaviourExtension::Disable);
    Extension<SpriteRendererExtension, SpriteRenderer>(env, "SpriteRendererExtension", "Engine.SpriteRenderer")
        .Member("ColorAlpha", &SpriteRendererExtension::ColorAlpha)
        .Member("GetAlpha", &SpriteRendererExtension::GetAlpha);
    Extension<ImageExtension, Image>(env, "ImageExtension", "Engine.Image")
        .Member("FillAmount", &ImageExtension::FillAmount);
    // Keyed by the script function, so that `toggle.onChanged:Remove(fn)` removes it too.
    Extension<ToggleExtension, Toggle>(env, "ToggleExtension", "Engine.Toggle")
        .Member("RegOnValueChangedEvent",
                [](Toggle& toggle, EventHandler<bool> handler) { AddHandler(toggle.onChanged, std::move(handler)); });
    Extension<SelectableExtension, Selectable>(env, "SelectableExtension", "Engine.Selectable")
        .Member("CancalAllTransitions", &SelectableExtension::CancalAllTransitions)
        .Member("DisableInteract", &SelectableExtension::DisableInteract)
        .Member("EnableInteract", &SelectableExtension::EnableInteract);
    Extension<LineRendererExtension, LineRenderer>(env, "LineRendererExtension", "Engine.LineRenderer")
        .Member("CopyPositionFrom", &LineRendererExtension::CopyPositionFrom);
    Extension<Color32Extension, Engine::Color32>(env, "Color32Extension", "Engine.Color32")
        .Member("EqualsTo", &Color32Extension::EqualsTo);

    Class<LightmapExtension>(env, "LightmapExtension")
        .Static("SetAmbientLightHTMLStringColor", &LightmapExtension::SetAmbientLightHTMLStringColor);
    Class<ColorExtension>(env, "ColorExtension")
        .Static("HtmlStringToColor", &ColorExtension::HtmlStringToColor)
        .Static("HtmlStringToColorRef",
                [](std::string_view text, Ref<Color>& colour) { return ColorExtension::HtmlStringToColorRef(text, colour); })
        .StaticField("White", &ColorExtension::White);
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
        .Static("GlobalUIPosToScreen", &M::GlobalUIPosToScreen)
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
        .Static("ClacBounds", &M::ClacBounds)
        .Static("RecursionClacBounds", [](const Transform& t, Ref<Vector3>& max, Ref<Vector3>& min) {
            M::RecursionClacBounds(t, max, min);
        })
        .Static("ClacCenter", &M::ClacCenter);
    Class<M>(env, "MathUtil").Static("RectOverlaps", &M::RectOverlaps);
}

void RegisterRectAndMatrix(LuaEnv& env) {
    using RE = RectExtensions;
    Extension<RE, Rect>(env, "RectExtensions", "Engine.Rect")
        .Member("RayCast", &RE::RayCast)
        .Member("Expand", [](const Rect& r, float e) { return RE::Expand(r, e); },
                [](const Rect& r, float h, float v) { return RE::Expand(r, h, v); },
                [](const Rect& r, float l, float rt, float t, float b) { return RE::Expand(r, l, rt, t, b); });
    Class<RE>(env, "RectExtensions").StaticGetter("Epsilon", &RE::Epsilon);

    Class<MatrixUtils>(env, "MatrixUtils")
        .Static("GetScale", &MatrixUtils::GetScale)
        .Static("GetPostion", &MatrixUtils::GetPostion)
        .Static("GetRotation", &MatrixUtils::GetRotation)
        .Static("IsMirrored", &MatrixUtils::IsMirrored)
        .Static("Matrix4x4", &MatrixUtils::Matrix4x4);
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

void RegisterSceneBindings(LuaEnv& env) {
    Require(env, &RegisterPhysics2DSceneBindings);
    RegisterSceneNodeExtension(env);
    RegisterTransformExtension(env);
    RegisterComponentHelpers(env);
    RegisterMathUtil(env);
    RegisterRectAndMatrix(env);
    RegisterTexturesAndUi(env);
}
