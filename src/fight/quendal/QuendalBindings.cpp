/*
 * Gives scripts the whole physics package in one call, passing each part to Require in turn, from
 * the maths up to the world.
 */
#include "fight/quendal/QuendalBindings.h"

#include "platform/lua/LuaEnv.h"

using Engine::Lua::LuaEnv;
using Engine::Lua::Require;

void RegisterQuendalBindings(LuaEnv& env) {
    Require(env, &RegisterQuendalMathBindings);
    Require(env, &RegisterQuendalVectorBindings);
    Require(env, &RegisterQuendalMatrixBindings);
    Require(env, &RegisterQuendalShapeBindings);
    Require(env, &RegisterQuendalBodyBindings);
    Require(env, &RegisterQuendalWorldBindings);
}
