#pragma once
// The scene component that owns the loaded navigation mesh data, a path agent and the last
// calculated path. The map is 2D (x right, y up); the mesh lies in the engine's x-z plane, and
// every conversion maps (x, y) to (x, 0, y) and back. Every query uses all areas.
#include <memory>
#include <vector>

#include "fight/quendal/QnVector2.h"
#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"
#include "platform/packages/navmesh/NavMesh.h"

namespace Vantor {

class NavDataManager : public Engine::Behaviour {
public:
    // The single instance (kept while its component lives).
    static std::shared_ptr<NavDataManager>& _instance;
    // The instance, or none.
    static std::shared_ptr<NavDataManager> Instance();
    static bool IsInitialized();

    std::shared_ptr<Engine::NavMeshData> NavMeshData;
    Engine::NavMeshDataHandle _navMeshDataInstance;
    std::shared_ptr<Engine::NavMeshWalker> agent;
    std::shared_ptr<Engine::NavMeshRoute> path;

    // Removes the data the previous call added, adds `data` (none: nothing added) and keeps it.
    void SetNavData(std::shared_ptr<Engine::NavMeshData> data);
    void CreateNavAgent();
    void SetAgentPos();
    void DestroyNavAgent();
    std::shared_ptr<Engine::NavMeshWalker> GetAgent() const { return agent; }

    void SetFindRoute(Engine::Vector2 start, Engine::Vector2 end);
    std::shared_ptr<Engine::NavMeshRoute> GetPath() const { return path; }
    // The path's corners (none without a path).
    std::vector<Engine::Vector3> pathCorners() const;
    // RouteInvalid without a path.
    Engine::NavMeshRouteStatus GetPathStatus() const;

    // The agent's stopping distance; without an agent nothing is set and 0 is read.
    void SetStopDistance(float d);
    float GetStopDistance() const;
    // False without an agent.
    bool IsOnNavMesh() const;

    bool IsInNavMesh(Engine::Vector2 point, float dis) const;
    // The sample's position in 2D: infinite coordinates when no mesh point lies within dis.
    Engine::Vector2 getRangePostionInNavMesh(Engine::Vector2 point, float dis) const;
    Engine::NavMeshPoint FindCloseEdge(Engine::Vector3 pos) const;
    // point: the edge point in 2D; infinite coordinates when no edge was found.
    void FindCloseEdgeToPoint(Engine::Vector2 pos, bool& found, Engine::Vector2& point) const;
    Engine::NavMeshPoint NavRayCast(Engine::Vector3 from, Engine::Vector3 to) const;
    bool NavRayCastHasHit(Engine::Vector3 from, Engine::Vector3 to) const;

    // A random point of one random triangle of the loaded mesh; logic_error without one.
    Engine::Vector3 GetRandomLoaction() const;

    static Engine::Vector2 ProjectTo2D(Engine::Vector3 v) { return {v.x, v.z}; }
    static Engine::Vector3 ProjectTo3D(Engine::Vector2 v) { return {v.x, 0, v.y}; }
    static Engine::Vector3 RotationTo3D(Engine::Vector3 e) { return {0, -e.z, 0}; }
    static Engine::Vector3 ScaleTo3D(Engine::Vector3 s) { return {s.x, 1, s.y}; }
    static Engine::Vector3 QnVector2ToVector3(const Quendal::QnVector2& v) { return {v.xNumber(), 0, v.yNumber()}; }
    static Quendal::QnVector2 Vector3ToQnVector2(Engine::Vector3 v) { return {Quendal::FP(v.x), Quendal::FP(v.z)}; }

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace Vantor
