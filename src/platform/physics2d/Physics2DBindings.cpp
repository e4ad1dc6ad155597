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
        .Property("offset", [](Collider* c) { return c->offset(); },
                  [](Collider* c, Vector2 v) { c->SetOffset(v); })
        .Property("isTrigger", [](Collider* c) { return c->isTrigger(); },
                  [](Collider* c, bool v) { c->SetIsTrigger(v); })
        .Property("density", [](Collider* c) { return c->density(); },
                  [](Collider* c, float v) { c->SetDensity(v); })
        .Property("enabled", [](Collider* c) { return c->enabled(); },
                  [](Collider* c, bool v) { c->SetEnabled(v); });

    Class<BoxCollider>(env, "Engine.BoxCollider")
        .Base<Collider>()
        .Property("size", [](BoxCollider* c) { return c->size(); },
                  [](BoxCollider* c, Vector2 v) { c->SetSize(v); });

    Class<CircleCollider>(env, "Engine.CircleCollider")
        .Base<Collider>()
        .Property("radius", [](CircleCollider* c) { return c->radius(); },
                  [](CircleCollider* c, float v) { c->SetRadius(v); });

    Class<PolygonCollider>(env, "Engine.PolygonCollider")
        .Base<Collider>()
        .Property("pathCount", [](PolygonCollider* c) { return c->pathCount(); },
                  [](PolygonCollider* c, int n) { c->SetPathCount(n); })
        .Method("GetPath", [](PolygonCollider* c, int index) { return c->GetPath(index); })
        .Method("SetPath", [](PolygonCollider* c, int index, const std::vector<Vector2>& points) {
            c->SetPath(index, points);
        });
}

}  // namespace Engine::Lua
