#include "platform/physics2d/Physics2DBindings.h"

#include "platform/lua/Binder.h"
#include "platform/lua/EngineBindings.h"
#include "platform/lua/EngineLua.h"
#include "platform/physics2d/BoxCollider.h"
#include "platform/physics2d/CircleCollider.h"
#include "platform/physics2d/PolygonCollider.h"

namespace Engine::Lua {

void RegisterPhysics2DBindings(LuaEnv& env) {
    Require(env, &RegisterEngineValueTypes);

    Class<Collider>(env, "Engine.Collider")
        .Property("offset", &Collider::offset, &Collider::SetOffset)
        .Property("isTrigger", &Collider::isTrigger, &Collider::SetIsTrigger)
        .Property("density", &Collider::density, &Collider::SetDensity)
        .Property("enabled", &Collider::enabled, &Collider::SetEnabled);

    Class<BoxCollider>(env, "Engine.BoxCollider")
        .Base<Collider>()
        .Property("size", &BoxCollider::size, &BoxCollider::SetSize);

    Class<CircleCollider>(env, "Engine.CircleCollider")
        .Base<Collider>()
        .Property("radius", &CircleCollider::radius, &CircleCollider::SetRadius);

    Class<PolygonCollider>(env, "Engine.PolygonCollider")
        .Base<Collider>()
        .Property("pathCount", &PolygonCollider::pathCount, &PolygonCollider::SetPathCount)
        .Method("GetPath", &PolygonCollider::GetPath)
        .Method("SetPath", &PolygonCollider::SetPath);
}

}  // namespace Engine::Lua
