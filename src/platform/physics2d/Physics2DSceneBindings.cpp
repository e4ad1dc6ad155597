#include "platform/physics2d/Physics2DSceneBindings.h"

#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneBindings.h"
#include "platform/lua/EngineSceneLua.h"
#include "platform/physics2d/BoxCollider2D.h"
#include "platform/physics2d/CircleCollider2D.h"
#include "platform/physics2d/Physics2DBindings.h"
#include "platform/physics2d/PolygonCollider2D.h"
#include "platform/physics2d/Rigidbody2D.h"

namespace Engine::Lua {

void RegisterPhysics2DSceneBindings(LuaEnv& env) {
    if (!HasTypeTable(env, "Engine.GameObject")) RegisterEngineSceneBindings(env);
    if (!HasTypeTable(env, "Engine.Collider2D")) RegisterPhysics2DBindings(env);

    Class<Collider2D>(env, "Engine.Collider2D").Base<Behaviour>();
    Class<Rigidbody2D>(env, "Engine.Rigidbody2D")
        .Base<Component>()
        .Property("simulated", [](const Rigidbody2D& b) { return b.simulated(); },
                  [](Rigidbody2D& b, bool v) { b.SetSimulated(v); });

    RegisterComponentType<Collider2D>(env);
    RegisterComponentType<BoxCollider2D>(env);
    RegisterComponentType<CircleCollider2D>(env);
    RegisterComponentType<PolygonCollider2D>(env);
    RegisterComponentType<Rigidbody2D>(env);
}

}  // namespace Engine::Lua
