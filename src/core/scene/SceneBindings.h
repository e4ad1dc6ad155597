#pragma once
#include "platform/lua/LuaEnv.h"

// Script bindings of the scene helpers, as statics of their classes and as members of the types
// they extend; they build on the engine's scene types and the 2D physics components.
void RegisterSceneBindings(Engine::Lua::LuaEnv& env);
// Its parts: SceneNodeExtension, SceneNodeNameHelper and BaseView; TransformExtension; the
// one-line component helpers, TextureUtil, CommUtil and UiObjectExtensions; MathUtil,
// RectExtensions and MatrixUtils.
void RegisterSceneNodeBindings(Engine::Lua::LuaEnv& env);
void RegisterTransformExtensionBindings(Engine::Lua::LuaEnv& env);
void RegisterSceneHelperBindings(Engine::Lua::LuaEnv& env);
void RegisterSceneMathBindings(Engine::Lua::LuaEnv& env);
