/*
 * Binds the scene's object hierarchy for scripts: objects, scene objects, components, behaviours
 * and transforms. Bases are registered before the classes that name them, and the value types used
 * by their properties come before them all. Component lookups and additions take a class table
 * from the Lua stack, turn it into a class record with ComponentClassAt and hand that to the
 * shared find and add functions.
 */
#include "platform/lua/EngineSceneBindings.h"

#include <optional>
#include <string>
#include <string_view>

#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneLua.h"

namespace Engine::Lua {

namespace {

// Object.Destroy(obj [, seconds]) takes nil and destroyed objects too (it does nothing then).
Pushed DestroyFromScript(lua_State* L) {
    // PeekShared skips the liveness check and gives null for nil or a value of another type, so
    // neither raises an error at this step.
    auto obj = PeekShared<Object>(L, 1);
    // The argument count picks the overload. Destroy(obj, 2) passes a delay of 2, while
    // Destroy(obj) passes none; an explicit nil in second place still counts as an argument and
    // goes through the float read.
    if (lua_gettop(L) >= 2) Object::Destroy(obj, Stack<float>::Get(L, 2));
    else Object::Destroy(obj);
    // The number is the count of Lua results: 0 here, 1 where a value was pushed first.
    return {0};
}

}  // namespace

void RegisterEngineObjectBindings(LuaEnv& env) {
    Require(env, &RegisterEngineSceneValueBindings);
    Class<Object>(env, "Engine.Object")
        .Property("name", &Object::name, &Object::SetName)
        .Method("GetObjectId", &Object::GetObjectId)
        .Static("Destroy", &DestroyFromScript)
        .Static("DestroyNow", [](lua_State* L) -> Pushed {
            // Uses the same lenient read as Destroy, so an already destroyed object can be passed
            // again.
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
            // In go:FindComponent(Engine.Camera) the object itself sits at index 1, so the class
            // table is at 2. A null result means that no component matched.
            Push(L, FindComponent(go, ComponentClassAt(L, 2)));
            return {1};
        })
        .Method("AddComponent", [](SceneObject& go, lua_State* L) -> Pushed {
            // Throws when index 2 is not a registered component type, or when its type has no
            // factory, as with Engine.Transform.
            Push(L, AddComponentOf(go, ComponentClassAt(L, 2)));
            return {1};
        });

    Class<Component>(env, "Engine.Component")
        .Base<Object>()
        .Getter("sceneObject", &Component::sceneObject)
        .Getter("transform", &Component::transform)
        .Method("FindComponent", [](Component& c, lua_State* L) -> Pushed {
            // Searches the whole owning scene object, so the component on which the call is made
            // can itself be the answer.
            Push(L, FindComponent(*c.sceneObject(), ComponentClassAt(L, 2)));
            return {1};
        });
    Class<Behaviour>(env, "Engine.Behaviour")
        .Base<Component>()
        .Property("enabled", &Behaviour::enabled, &Behaviour::SetEnabled)
        .Getter("enabledInScene", &Behaviour::enabledInScene);

    using T = Transform;
    // Vectors cross by copy: changing x on a position that was read leaves the transform alone
    // until the vector is assigned back. Assigning `parent` does the same as SetParent(p) with its
    // last argument left out, since both pass true.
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

}  // namespace Engine::Lua
