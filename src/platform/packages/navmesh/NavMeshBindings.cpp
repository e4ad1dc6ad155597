/*
 * Describes the navigation types to a Lua environment, so that scripts can build mesh data, search
 * for routes and query the mesh. Queries that in C++ fill a NavMeshPoint passed by reference are
 * wrapped in lambdas that hand back a tuple instead, with the success flag first. NavMeshWalker is
 * also a component, so it goes through a second registration at the end.
 */
#include "platform/packages/navmesh/NavMeshBindings.h"

#include <tuple>

#include "platform/lua/Binder.h"
#include "platform/lua/EngineBindings.h"
#include "platform/lua/EngineSceneBindings.h"
#include "platform/lua/EngineSceneLua.h"
#include "platform/packages/navmesh/NavMeshLua.h"

namespace Engine::Lua {

void RegisterNavMeshBindings(LuaEnv& env) {
    // Both come before the classes below, which take Vector3 arguments and name Behaviour as a
    // base.
    Require(env, &RegisterEngineValueTypes);
    Require(env, &RegisterEngineSceneBindings);

    using S = NavMeshRouteStatus;
    Enum(env, "Engine.NavMeshRouteStatus",
         {{"RouteComplete", static_cast<int>(S::RouteComplete)},
          {"RoutePartial", static_cast<int>(S::RoutePartial)},
          {"RouteInvalid", static_cast<int>(S::RouteInvalid)}});

    Class<NavMeshPoint>(env, "Engine.NavMeshPoint")
        .Constructor([]() { return NavMeshPoint{}; })
        .Field("position", &NavMeshPoint::position)
        .Field("normal", &NavMeshPoint::normal)
        .Field("distance", &NavMeshPoint::distance)
        .Field("mask", &NavMeshPoint::mask)
        .Field("hit", &NavMeshPoint::hit);

    // Handles reach scripts as copies, so __eq compares them with the C++ operator; without it Lua
    // would compare two copies by identity.
    Class<NavMeshDataHandle>(env, "Engine.NavMeshDataHandle")
        .Getter("valid", &NavMeshDataHandle::valid)
        .Method("Remove", &NavMeshDataHandle::Remove)
        .Meta("__eq", [](const NavMeshDataHandle& a, const NavMeshDataHandle& b) { return a == b; });

    Class<NavMeshData>(env, "Engine.NavMeshData")
        .Static("FromPolygons", &NavMeshData::FromPolygons)
        .Static("FromTriangles", [](const std::vector<Vector3>& v, const std::vector<int>& t) {
            return NavMeshData::FromTriangles(v, t);
        });

    // Built with make_shared, so a script holds a route by shared pointer, unlike NavMeshPoint and
    // NavMeshDataHandle, which cross as values.
    Class<NavMeshRoute>(env, "Engine.NavMeshRoute")
        .Constructor([]() { return std::make_shared<NavMeshRoute>(); })
        .Getter("corners", &NavMeshRoute::corners)
        .Getter("status", &NavMeshRoute::status)
        .Method("ClearCorners", &NavMeshRoute::ClearCorners);

    Class<NavMesh>(env, "Engine.NavMesh")
        .Static("AddData", &NavMesh::AddData)
        .Static("RemoveData", &NavMesh::RemoveData)
        .Static("RemoveAllData", &NavMesh::RemoveAllData)
        .Static("FindRoute", &NavMesh::FindRoute)
        .Static("NearestPoint", [](Vector3 p, float maxDistance, int mask) {
            // A script passes (p, maxDistance, mask) and gets (ok, hit). The point starts default
            // constructed, so a script should test ok before it reads the fields.
            NavMeshPoint hit;
            bool ok = NavMesh::NearestPoint(p, hit, maxDistance, mask);
            return std::tuple(ok, hit);
        })
        .Static("NearestEdge", [](Vector3 p, int mask) {
            NavMeshPoint hit;
            bool ok = NavMesh::NearestEdge(p, hit, mask);
            return std::tuple(ok, hit);
        })
        .Static("Raycast", [](Vector3 s, Vector3 t, int mask) {
            NavMeshPoint hit;
            bool ok = NavMesh::Raycast(s, t, hit, mask);
            return std::tuple(ok, hit);
        })
        .Static("MeshTriangles", [] {
            auto t = NavMesh::MeshTriangles();
            // The tuple copies the three members out of the local result, in the order vertices,
            // indices, areas.
            return std::tuple(t.vertices, t.indices, t.areas);
        });

    Class<NavMeshWalker>(env, "Engine.NavMeshWalker")
        .Base<Behaviour>()
        .Field("speed", &NavMeshWalker::speed)
        .Field("stopDistance", &NavMeshWalker::stopDistance)
        .Getter("isOnMesh", &NavMeshWalker::isOnMesh)
        .Getter("nextPosition", &NavMeshWalker::nextPosition)
        .Method("PlaceAt", &NavMeshWalker::PlaceAt)
        .Method("FindRoute", &NavMeshWalker::FindRoute);
    RegisterComponentType<NavMeshWalker>(env);
}

}  // namespace Engine::Lua
