/*
 * Connects Lua class tables to C++ component classes, so scripts can name a component type by its
 * table. Each state keeps its own registry table from class table to class record, while the
 * factories that create components sit in one process-wide map behind a mutex. Registration fills
 * both; lookup reads the first, adding reads the second.
 */
#include "platform/lua/EngineSceneBindings.h"

#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "platform/engine/Animator.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Image.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Selectable.h"
#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneLua.h"

namespace Engine::Lua {

namespace {
const char* kComponentTypesKey = "vantor.componentTypes";

// The mutex and the map are allocated once and not deleted, so they stay usable during static
// destruction at exit.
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
    // Leaves exactly one table on the stack either way. On a miss the non-table value is popped,
    // and the new table is duplicated because setfield consumes one copy.
    if (lua_getfield(L, LUA_REGISTRYINDEX, kComponentTypesKey) == LUA_TTABLE) return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, kComponentTypesKey);
}

void RegisterEngineComponentTypes(LuaEnv& env) {
    // False means no factory: these types can be searched for but not added.
    RegisterComponentType<Component>(env, false);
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
    // The factory mutex is already released here, so the two locks are not held together.
    StateLock lock(env.core().get());
    lua_State* L = env.L();
    PushComponentTypes(L);
    GetClassPart(L, cls, "class");
    lua_pushlightuserdata(L, cls);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

ClassInfo* ComponentClassAt(lua_State* L, int idx) {
    // Made absolute because the pushes below would shift a negative index.
    idx = lua_absindex(L, idx);
    ClassInfo* cls = nullptr;
    if (lua_type(L, idx) == LUA_TTABLE) {
        PushComponentTypes(L);
        lua_pushvalue(L, idx);
        lua_rawget(L, -2);
        // An unregistered table yields nil, which becomes a null pointer and reaches the throw
        // below.
        cls = static_cast<ClassInfo*>(lua_touserdata(L, -1));
        lua_pop(L, 2);
    }
    if (!cls) throw std::invalid_argument("a component type expected, got " + TypeNameAt(L, idx));
    return cls;
}

std::shared_ptr<Component> FindComponent(const SceneObject& go, ClassInfo* cls) {
    for (auto& c : go.FindComponents<Component>()) {
        // typeid on a reference to the object gives its dynamic type, so a search for Renderer
        // also matches a SpriteRenderer.
        const Component& component = *c;
        if (DerivesFrom(FindClass(typeid(component)), cls)) return c;
    }
    return nullptr;
}

std::shared_ptr<Component> AddComponentOf(SceneObject& go, ClassInfo* cls) {
    ComponentFactory make = nullptr;
    {
        std::lock_guard lock(FactoryMutex());
        // Copies the pointer under the lock, so the component is constructed outside it.
        if (auto it = Factories().find(cls); it != Factories().end()) make = it->second;
    }
    if (!make) throw std::invalid_argument("a component of type '" + cls->name + "' cannot be added");
    auto c = make();
    go.AddComponentInstance(c);
    return c;
}

void RegisterEngineSceneBindings(LuaEnv& env) {
    Require(env, &RegisterEngineObjectBindings);
    Require(env, &RegisterEngineRenderBindings);
    Require(env, &RegisterEngineUiBindings);
    // Comes last because the component classes must already be bound.
    RegisterEngineComponentTypes(env);
}

}  // namespace Engine::Lua
