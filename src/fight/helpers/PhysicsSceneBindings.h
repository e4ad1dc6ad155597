#pragma once
// Script bindings of PhysicsSceneHelpers: TransformExtension.Position and LocalPosition (and the
// component members of the same names) gain a Quendal.QnVector2 form, MathUtil.RectOverlaps its
// body forms. Registers the scene helpers and the physics package first when the state lacks
// them; registered after the scene helpers, so that their whole overload sets stay.
namespace Engine::Lua {
class LuaEnv;
}
void RegisterPhysicsSceneBindings(Engine::Lua::LuaEnv& env);
