/*
 * Gathers the four groups of scene bindings behind one call, passing each to Require for the given
 * environment.
 */
#include "core/scene/SceneBindings.h"

#include "platform/lua/LuaEnv.h"

using Engine::Lua::LuaEnv;
using Engine::Lua::Require;

void RegisterSceneBindings(LuaEnv& env) {
    Require(env, &RegisterSceneNodeBindings);
    Require(env, &RegisterTransformExtensionBindings);
    Require(env, &RegisterSceneHelperBindings);
    Require(env, &RegisterSceneMathBindings);
}
