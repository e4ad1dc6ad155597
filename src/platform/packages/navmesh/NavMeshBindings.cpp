#include "platform/packages/navmesh/NavMeshBindings.h"

#include <tuple>

#include "platform/lua/Binder.h"
#include "platform/lua/EngineBindings.h"
#include "platform/lua/EngineSceneBindings.h"
#include "platform/lua/EngineSceneLua.h"
#include "platform/packages/navmesh/NavMeshLua.h"

namespace Engine::Lua {

void RegisterNavMeshBindings(LuaEnv& env) {
    if (!HasTypeTable(env, "Engine.Vector3")) RegisterEngineValueTypes(env);
    if (!HasTypeTable(env, "Engine.GameObject")) RegisterEngineSceneBindings(env);

    using S = NavMeshPathStatus;
    Enum(env, "Engine.NavMeshPathStatus",
         {{"PathComplete", static_cast<int>(S::PathComplete)},
          {"PathPartial", static_cast<int>(S::PathPartial)},
          {"PathInvalid", static_cast<int>(S::PathInvalid)}});

    Class<NavMeshHit>(env, "Engine.NavMeshHit")
        .Constructor([]() { return NavMeshHit{}; })
        .Field("position", &NavMeshHit::position)
        .Field("normal", &NavMeshHit::normal)
        .Field("distance", &NavMeshHit::distance)
        .Field("mask", &NavMeshHit::mask)
        .Field("hit", &NavMeshHit::hit);

    Class<NavMeshDataInstance>(env, "Engine.NavMeshDataInstance")
        .Getter("valid", [](const NavMeshDataInstance& i) { return i.valid(); })
        .Method("Remove", [](NavMeshDataInstance& i) { i.Remove(); })
        .Meta("__eq", [](const NavMeshDataInstance& a, const NavMeshDataInstance& b) { return a == b; });

    Class<NavMeshData>(env, "Engine.NavMeshData")
        .Static("FromPolygons", &NavMeshData::FromPolygons)
        .Static("FromTriangles", [](const std::vector<Vector3>& v, const std::vector<int>& t) {
            return NavMeshData::FromTriangles(v, t);
        });

    Class<NavMeshPath>(env, "Engine.NavMeshPath")
        .Constructor([]() { return std::make_shared<NavMeshPath>(); })
        .Getter("corners", [](const NavMeshPath& p) { return p.corners(); })
        .Getter("status", [](const NavMeshPath& p) { return p.status(); })
        .Method("ClearCorners", [](NavMeshPath& p) { p.ClearCorners(); });

    Class<NavMesh>(env, "Engine.NavMesh")
        .Static("AddNavMeshData", &NavMesh::AddNavMeshData)
        .Static("RemoveNavMeshData", &NavMesh::RemoveNavMeshData)
        .Static("RemoveAllNavMeshData", &NavMesh::RemoveAllNavMeshData)
        .Static("CalculatePath", [](Vector3 s, Vector3 t, int mask, NavMeshPath& p) {
            return NavMesh::CalculatePath(s, t, mask, p);
        })
        .Static("SamplePosition", [](Vector3 p, float maxDistance, int mask) {
            NavMeshHit hit;
            bool ok = NavMesh::SamplePosition(p, hit, maxDistance, mask);
            return std::tuple(ok, hit);
        })
        .Static("FindClosestEdge", [](Vector3 p, int mask) {
            NavMeshHit hit;
            bool ok = NavMesh::FindClosestEdge(p, hit, mask);
            return std::tuple(ok, hit);
        })
        .Static("Raycast", [](Vector3 s, Vector3 t, int mask) {
            NavMeshHit hit;
            bool ok = NavMesh::Raycast(s, t, hit, mask);
            return std::tuple(ok, hit);
        })
        .Static("CalculateTriangulation", [] {
            auto t = NavMesh::CalculateTriangulation();
            return std::tuple(t.vertices, t.indices, t.areas);
        });

    Class<NavMeshAgent>(env, "Engine.NavMeshAgent")
        .Base<Behaviour>()
        .Field("speed", &NavMeshAgent::speed)
        .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .Getter("isOnNavMesh", [](const NavMeshAgent& a) { return a.isOnNavMesh(); })
        .Getter("nextPosition", [](const NavMeshAgent& a) { return a.nextPosition(); })
        .Method("Warp", &NavMeshAgent::Warp)
        .Method("CalculatePath", [](const NavMeshAgent& a, Vector3 t, NavMeshPath& p) { return a.CalculatePath(t, p); });
    RegisterComponentType<NavMeshAgent>(env);
}

}  // namespace Engine::Lua
