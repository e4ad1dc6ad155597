/*
 * Makes the scene helpers callable from Lua: the members of SceneNodeExtension join the script
 * types for scene objects and for components, the naming helpers become static functions, and
 * BaseView is registered as a class and as a component type. Both Extension blocks use one name
 * but differ in receiver, so a call reaches the form for an object or the form for a component.
 * Functions that take the lua_State read arguments by stack index and return how many results they
 * pushed.
 */
#include "core/scene/SceneBindings.h"

#include <string_view>

#include "core/scene/BaseView.h"
#include "core/scene/SceneNodeExtension.h"
#include "core/scene/SceneNodeNameHelper.h"
#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneLua.h"
#include "platform/physics2d/Physics2DSceneBindings.h"

using namespace Engine::Lua;
using Engine::Component;
using Engine::SceneObject;
using SNE = SceneNodeExtension;

namespace {

// The float argument at idx, with the binder's message when it is not a number.
float FloatAt(lua_State* L, int idx) {
    try {
        return Stack<float>::Get(L, idx);
    } catch (const ArgError& e) {
        // There is no return after the catch, so ThrowBadArgument has to leave by throwing.
        ThrowBadArgument(idx, e.what());
    }
}

// The class arrives as a script value at index 2 and is known only at run time, which is why the
// C++ template of the same name cannot be bound. A component is added only when the lookup finds
// none.
Pushed GetOrAddComponent(SceneObject& go, lua_State* L) {
    ClassInfo* cls = ComponentClassAt(L, 2);
    auto found = FindComponent(go, cls);
    Push(L, found ? found : AddComponentOf(go, cls));
    return {1};
}

// The graceful forms take components that are already destroyed (they do nothing then).
Pushed DestroyGracefully(lua_State* L) {
    if (auto c = PeekShared<Component>(L, 1)) SNE::DestroyGameObjGracefully(*c);
    // Hands back the script's own argument rather than c, so chaining works even when c is null.
    lua_pushvalue(L, 1);
    return {1};
}
Pushed DestroyAfterDelayGracefully(lua_State* L) {
    // Read before the component is looked at, so a bad delay raises an error even for a destroyed
    // component.
    float seconds = FloatAt(L, 2);
    if (auto c = PeekShared<Component>(L, 1)) SNE::DestroyGameObjAfterDelayGracefully(*c, seconds);
    lua_pushvalue(L, 1);
    return {1};
}

void RegisterSceneNodeExtension(LuaEnv& env) {
    // The lambdas for Layer choose an overload by parameter type, which the bare name could not
    // do.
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
        .Member("ReturnGameObj", [](SceneObject& go, Engine::Transform* parent) { SNE::ReturnGameObj(go, parent); })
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

}  // namespace

void RegisterSceneNodeBindings(LuaEnv& env) {
    Require(env, &RegisterPhysics2DSceneBindings);
    RegisterSceneNodeExtension(env);
}
