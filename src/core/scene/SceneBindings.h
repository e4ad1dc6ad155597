#pragma once
#include "platform/lua/LuaEnv.h"

// Script bindings of the scene helpers: SceneNodeExtension, SceneNodeNameHelper,
// TransformExtension, the one-line component helpers, BaseView, MathUtil, RectExtensions,
// MatrixUtils, TextureUtil, CommUtil and UiObjectExtensions, as statics of their classes and
// as members of the types they extend. Registers the engine's scene types and the 2D physics
// components first when the state lacks them.
void RegisterSceneBindings(Engine::Lua::LuaEnv& env);
