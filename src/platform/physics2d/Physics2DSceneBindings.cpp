#include "platform/physics2d/Physics2DSceneBindings.h"

#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneBindings.h"
#include "platform/lua/EngineSceneLua.h"
#include "platform/physics2d/BoxCollider.h"
#include "platform/physics2d/CircleCollider.h"
#include "platform/physics2d/Physics2DBindings.h"
#include "platform/physics2d/PolygonCollider.h"
#include "platform/physics2d/Body2D.h"

namespace Engine::Lua {

void RegisterPhysics2DSceneBindings(LuaEnv& env) {
    Require(env, &RegisterEngineSceneBindings);
    Require(env, &RegisterPhysics2DBindings);

    Class<Collider>(env, "Engine.Collider").Base<Behaviour>();
    Class<Body2D>(env, "Engine.Body2D")
        .Base<Component>()
        .Property("simulated", &Body2D::simulated, &Body2D::SetSimulated);

    RegisterComponentType<Collider>(env);
    RegisterComponentType<BoxCollider>(env);
    RegisterComponentType<CircleCollider>(env);
    RegisterComponentType<PolygonCollider>(env);
    RegisterComponentType<Body2D>(env);
}

}  // namespace Engine::Lua
