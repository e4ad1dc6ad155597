#pragma once
// The engine's scene-side value types as they cross into scripts (copied in and out), and the
// component types that scripts name by their class table (`go:FindComponent(Engine.Camera)`).
// Every file that passes these types to or from scripts includes this header.
#include <memory>

#include "platform/engine/Bounds.h"
#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/MathTypes.h"
#include "platform/lua/EngineLua.h"
#include "platform/lua/Stack.h"

namespace Engine::Lua {
template <>
struct IsValueClass<Engine::Vector4> : std::true_type {};
template <>
struct IsValueClass<Engine::Quaternion> : std::true_type {};
template <>
struct IsValueClass<Engine::Matrix4x4> : std::true_type {};
template <>
struct IsValueClass<Engine::Color> : std::true_type {};
template <>
struct IsValueClass<Engine::Color32> : std::true_type {};
template <>
struct IsValueClass<Engine::Rect> : std::true_type {};
template <>
struct IsValueClass<Engine::Bounds> : std::true_type {};

using ComponentFactory = std::shared_ptr<Engine::Component> (*)();

// Lets the scripts of this state name component class `cls` (already bound in it) by its class
// table; `make` is null for the kinds that cannot be added (abstract ones, the transform).
void RegisterComponentType(LuaEnv& env, ClassInfo* cls, ComponentFactory make);
template <class T>
void RegisterComponentType(LuaEnv& env, bool addable = true) {
    ComponentFactory make = nullptr;
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        if (addable) make = []() -> std::shared_ptr<Engine::Component> { return std::make_shared<T>(); };
    RegisterComponentType(env, RequireClass<T>(), make);
}

// The component class named by the value at idx; throws invalid_argument when the value is
// not a component type of this state.
ClassInfo* ComponentClassAt(lua_State* L, int idx);
// The object's first component of that class (subclasses included), null when it has none.
std::shared_ptr<Engine::Component> FindComponent(const Engine::SceneObject& go, ClassInfo* cls);
// Adds a component of that class; throws invalid_argument for a kind that cannot be added.
std::shared_ptr<Engine::Component> AddComponentOf(Engine::SceneObject& go, ClassInfo* cls);

// The host object at idx as T without the liveness check (for members that must accept
// destroyed objects); null when the value is nil or not a T.
template <class T>
std::shared_ptr<T> PeekShared(lua_State* L, int idx) {
    Box* b = ToBox(L, idx);
    ClassInfo* want = ClassOf<T>();
    if (!b || !b->ptr || !want) return nullptr;
    auto up = b->cls == want ? b->ptr : UpcastShared(b->cls, want, b->ptr);
    return std::static_pointer_cast<T>(up);
}
}  // namespace Engine::Lua
