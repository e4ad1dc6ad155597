#pragma once
// The physics package for scripts: every type under the global table `Quendal`, bound in parts
// by concept, each requiring the parts it builds on.
namespace Engine::Lua {
class LuaEnv;
}

// Every part.
void RegisterQuendalBindings(Engine::Lua::LuaEnv& env);
// FP and QnMath.
void RegisterQuendalMathBindings(Engine::Lua::LuaEnv& env);
// The vectors, their conversions to the engine's, and QnRandom.
void RegisterQuendalVectorBindings(Engine::Lua::LuaEnv& env);
// The quaternion and the matrices.
void RegisterQuendalMatrixBindings(Engine::Lua::LuaEnv& env);
// Rotations, transforms, boxes, ray casts, mass and contact records, MathUtils, the shapes.
void RegisterQuendalShapeBindings(Engine::Lua::LuaEnv& env);
// Settings, body and fixture definitions, constraints, fixtures, bodies and the world.
void RegisterQuendalBodyBindings(Engine::Lua::LuaEnv& env);
// Collisions, ray cast hits and the world manager.
void RegisterQuendalWorldBindings(Engine::Lua::LuaEnv& env);
