#include "platform/physics2d/Physics2DBindings.h"

#include "platform/lua/Binder.h"
#include "platform/lua/EngineBindings.h"
#include "platform/lua/EngineLua.h"
#include "platform/physics2d/BoxCollider2D.h"
#include "platform/physics2d/CircleCollider2D.h"
#include "platform/physics2d/PolygonCollider2D.h"

namespace Engine::Lua {

void RegisterPhysics2DBindings(LuaEnv& env) {
    RegisterEngineValueTypes(env);

    Class<Collider2D>(env, "Engine.Collider2D")
        .Property("offset", [](Collider2D* c) { return c->offset(); },
                  [](Collider2D* c, Vector2 v) { c->SetOffset(v); })
        .Property("isTrigger", [](Collider2D* c) { return c->isTrigger(); },
                  [](Collider2D* c, bool v) { c->SetIsTrigger(v); })
        .Property("density", [](Collider2D* c) { return c->density(); },
                  [](Collider2D* c, float v) { c->SetDensity(v); })
        .Property("enabled", [](Collider2D* c) { return c->enabled(); },
                  [](Collider2D* c, bool v) { c->SetEnabled(v); });

    Class<BoxCollider2D>(env, "Engine.BoxCollider2D")
        .Base<Collider2D>()
        .Property("size", [](BoxCollider2D* c) { return c->size(); },
                  [](BoxCollider2D* c, Vector2 v) { c->SetSize(v); });

    Class<CircleCollider2D>(env, "Engine.CircleCollider2D")
        .Base<Collider2D>()
        .Property("radius", [](CircleCollider2D* c) { return c->radius(); },
                  [](CircleCollider2D* c, float v) { c->SetRadius(v); });

    Class<PolygonCollider2D>(env, "Engine.PolygonCollider2D")
        .Base<Collider2D>()
        .Property("pathCount", [](PolygonCollider2D* c) { return c->pathCount(); },
                  [](PolygonCollider2D* c, int n) { c->SetPathCount(n); })
        .Method("GetPath", [](PolygonCollider2D* c, int index) { return c->GetPath(index); })
        .Method("SetPath", [](PolygonCollider2D* c, int index, const std::vector<Vector2>& points) {
            c->SetPath(index, points);
        });
}

}  // namespace Engine::Lua
