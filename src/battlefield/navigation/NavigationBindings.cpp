/*
 * Makes the navigation manager and both agent types available to Lua under their Vantor names. The
 * public entry point first requires the bindings whose types appear in these signatures, then
 * registers the manager, then the agents. Most members are bound directly; small lambdas step in
 * where a C++ signature has output parameters, which become several return values, or where a
 * static helper is offered as a method of the manager.
 */
#include "battlefield/navigation/NavigationBindings.h"

#include <optional>
#include <tuple>

#include "battlefield/navigation/NavAgentData.h"
#include "battlefield/navigation/NavDataManager.h"
#include "fight/quendal/QuendalBindings.h"
#include "fight/quendal/QuendalLua.h"
#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneLua.h"
#include "platform/packages/navmesh/NavMeshBindings.h"
#include "platform/packages/navmesh/NavMeshLua.h"

using namespace Engine::Lua;
using Engine::Vector2;
using Engine::Vector3;
using Quendal::QnVector2;
using Vantor::NavAgentData;
using Vantor::NavAgentData2;
using Vantor::NavDataManager;
using M = NavDataManager;

namespace {

void RegisterManager(LuaEnv& env) {
    // The conversion helpers are static in C++ but bound as methods, so their lambdas take a
    // manager and ignore it. ScaleTo3D accepts a 3D or a 2D scale; either way x and y become x and
    // z with 1 between them, so (2, 3) gives (2, 1, 3). NavMeshData is writable, but assigning it
    // only swaps the stored pointer; SetNavData is what changes the loaded mesh. The handle is
    // read-only because RemoveData needs the exact one AddData returned.
    Class<M>(env, "Vantor.NavDataManager")
        .Base<Engine::Behaviour>()
        .StaticGetter("Instance", &M::Instance)
        .StaticGetter("IsInitialized", &M::IsInitialized)
        .Field("NavMeshData", &M::NavMeshData)
        .Field("agent", &M::agent)
        .Field("path", &M::path)
        .ReadOnlyField("_navMeshDataInstance", &M::_navMeshDataInstance)
        .Method("SetNavData", &M::SetNavData)
        .Method("CreateNavAgent", &M::CreateNavAgent)
        .Method("SetAgentPos", &M::SetAgentPos)
        .Method("DestroyNavAgent", &M::DestroyNavAgent)
        .Method("GetAgent", &M::GetAgent)
        .Method("SetFindRoute", &M::SetFindRoute)
        .Method("GetPath", &M::GetPath)
        .Getter("pathCorners", &M::pathCorners)
        .Method("GetPathStatus", &M::GetPathStatus)
        .Method("SetStopDistance", &M::SetStopDistance)
        .Method("GetStopDistance", &M::GetStopDistance)
        .Getter("IsOnNavMesh", &M::IsOnNavMesh)
        .Method("IsInNavMesh", &M::IsInNavMesh)
        .Method("getRangePostionInNavMesh", &M::getRangePostionInNavMesh)
        .Method("FindCloseEdge", &M::FindCloseEdge)
        .Method("FindCloseEdgeToPoint", [](const M& m, Vector2 pos) {
            bool found = false;
            Vector2 point;
            m.FindCloseEdgeToPoint(pos, found, point);
            // Scripts should test the first value before using the second, as the point is
            // infinite when no edge was found.
            return std::tuple(found, point);
        })
        .Method("NavRayCast", &M::NavRayCast)
        .Method("NavRayCastHasHit", &M::NavRayCastHasHit)
        .Method("GetRandomLoaction", &M::GetRandomLoaction)
        .Method("ProjectTo2D", [](const M&, Vector3 v) { return M::ProjectTo2D(v); })
        .Method("ProjectTo3D", [](const M&, Vector2 v) { return M::ProjectTo3D(v); })
        .Method("RotationTo3D", [](const M&, Vector3 e) { return M::RotationTo3D(e); })
        .Method("ScaleTo3D", [](const M&, Vector3 s) { return M::ScaleTo3D(s); },
                [](const M&, Vector2 s) { return M::ScaleTo3D(s); })
        .Method("QnVector2ToVector3", [](const M&, const QnVector2& v) { return M::QnVector2ToVector3(v); })
        .Method("Vector3ToQnVector2", [](const M&, Vector3 v) { return M::Vector3ToQnVector2(v); });
    // Needed for the manager because it is a scene component; the agents below are plain objects
    // and have no such call.
    RegisterComponentType<M>(env);
}

void RegisterAgents(LuaEnv& env) {
    using A = NavAgentData;
    // Scripts create agents themselves and share ownership through the shared_ptr. The stepping
    // state is writable: setting isStopped to false lets Execute run again, and currentPathCorners
    // picks the corner to head for. Facing is not bound; its result reaches scripts as the first
    // value of GetMsg.
    Class<A>(env, "Vantor.NavAgentData")
        .Constructor([]() { return std::make_shared<A>(); })
        .Field("targetPos", &A::targetPos)
        .Field("velocity", &A::velocity)
        .Field("position", &A::position)
        .Field("speed", &A::speed)
        .Field("stopDistance", &A::stopDistance)
        .Field("currentPathCorners", &A::currentPathCorners)
        .Field("path2D", &A::path2D)
        .Field("edgePath2D", &A::edgePath2D)
        .Field("isStopped", &A::isStopped)
        .Field("pathType", &A::pathType)
        .Field("pathDir", &A::pathDir)
        .Method("Reset", &A::Reset)
        .Method("Init", &A::Init)
        .Method("FindRoute", &A::FindRoute)
        .Method("Execute", &A::Execute)
        .Method("GetMsg", [](const A& a) {
            int dir = 0;
            float x = 0, y = 0;
            bool stoped = false;
            a.GetMsg(dir, x, y, stoped);
            // Order matters to scripts: facing, x, y, then the stop flag.
            return std::tuple(dir, x, y, stoped);
        })
        .Static("ConvertToXY", &A::ConvertToXY)
        .Static("ConvertToXZ", &A::ConvertToXZ);

    using B = NavAgentData2;
    // The index is writable because GetCorner never advances it. On a three-corner path a script
    // reads index 1 and gets false with that corner, sets 2, and gets true with the last one.
    Class<B>(env, "Vantor.NavAgentData2")
        .Constructor([]() { return std::make_shared<B>(); })
        .Field("path2D", &B::path2D)
        .Field("currentPathCornerIndex", &B::currentPathCornerIndex)
        .Method("Reset", &B::Reset)
        .Method("FindRoute", &B::FindRoute)
        .Method("GetCorner", [](B& b) {
            QnVector2 corner;
            // False alone is ambiguous, since it also means that more corners follow. The empty
            // second value marks a path without corners.
            if (b.path2D.empty()) return std::tuple(false, std::optional<QnVector2>());
            // May also correct the stored index, which is why the lambda takes a non-const agent.
            bool last = b.GetCorner(corner);
            return std::tuple(last, std::optional<QnVector2>(corner));
        });
}

}  // namespace

void RegisterNavigationBindings(LuaEnv& env) {
    // Both calls come before the registrations because those use QnVector2 and the mesh types.
    Require(env, &RegisterQuendalBindings);
    Require(env, &RegisterNavMeshBindings);
    RegisterManager(env);
    RegisterAgents(env);
}
