#pragma once
// The engine's navigation mesh, on Detour. Mesh data lies in the x-z plane (y up). Data assets
// are added to the engine and removed by handle; every query runs over the data added so far.
// Area masks: polygons carry area 0; a mask selects areas by bit (-1: all areas).
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/Object.h"

namespace Engine {

enum class NavMeshRouteStatus { RouteComplete = 0, RoutePartial = 1, RouteInvalid = 2 };

// A query record. A failed query leaves position at infinity and hit false.
struct NavMeshPoint {
    Vector3 position{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                     std::numeric_limits<float>::infinity()};
    Vector3 normal;
    float distance = std::numeric_limits<float>::infinity();
    int mask = 0;
    bool hit = false;
};

// The triangles of every loaded polygon (fans), vertices shared per polygon.
struct NavMeshTriangulation {
    std::vector<Vector3> vertices;
    std::vector<int> indices;
    std::vector<int> areas;  // one per triangle
};

// The settings of a mesh built from triangle geometry (Recast).
struct NavMeshBuildSettings {
    float cellSize = 0.1f;
    float cellHeight = 0.1f;
    float agentHeight = 1.0f;
    float agentRadius = 0.0f;
    float agentClimb = 0.2f;
    float maxSlope = 45.0f;  // degrees
};

// A navigation data asset: one Detour tile.
class NavMeshData final : public Object {
    struct Key {
        explicit Key() = default;
    };

public:
    NavMeshData(Key, std::vector<unsigned char> tile);

    // Convex polygons over the vertices, each a list of at least 3 and at most 6 vertex
    // indices, either winding. Polygons connect through shared edges (the same two vertices);
    // a vertex lying inside another polygon's edge does not connect them.
    // invalid_argument on a bad index, a polygon of the wrong size or no polygon at all.
    static std::shared_ptr<NavMeshData> FromPolygons(const std::vector<Vector3>& vertices,
                                                     const std::vector<std::vector<int>>& polygons);
    // Walkable surface from triangle geometry (three vertex indices per triangle), voxelised
    // by Recast. runtime_error when the geometry yields no walkable polygon.
    static std::shared_ptr<NavMeshData> FromTriangles(const std::vector<Vector3>& vertices,
                                                      const std::vector<int>& triangles,
                                                      const NavMeshBuildSettings& settings = {});

    const std::vector<unsigned char>& tile() const { return _tile; }

private:
    std::vector<unsigned char> _tile;
};

// What AddData returns; default-constructed or removed, it is not valid.
struct NavMeshDataHandle {
    int id = 0;
    bool valid() const;
    void Remove();
    friend bool operator==(NavMeshDataHandle a, NavMeshDataHandle b) { return a.id == b.id; }
};

class NavMeshRoute {
public:
    const std::vector<Vector3>& corners() const { return _corners; }
    NavMeshRouteStatus status() const { return _status; }
    void ClearCorners() {
        _corners.clear();
        _status = NavMeshRouteStatus::RouteInvalid;
    }

private:
    friend class NavMesh;
    std::vector<Vector3> _corners;
    NavMeshRouteStatus _status = NavMeshRouteStatus::RouteInvalid;
};

class NavMesh {
public:
    static constexpr int AllAreas = -1;
    // Half extents of the box in which a path's end points are looked up on the mesh.
    static constexpr float kPathExtentXZ = 0.5f;
    static constexpr float kPathExtentY = 1.0f;

    // Null data gives an invalid instance.
    static NavMeshDataHandle AddData(const std::shared_ptr<NavMeshData>& data);
    // Unknown or already removed instances are ignored.
    static void RemoveData(NavMeshDataHandle instance);
    static void RemoveAllData();

    // True for a complete or partial path; false (path emptied, invalid) when either end is
    // not near the mesh or no route starts. A partial path ends at the reachable point
    // nearest to the target. Corners run from the start to the end.
    static bool FindRoute(Vector3 sourcePosition, Vector3 targetPosition, int areaMask, NavMeshRoute& path);
    // The mesh point nearest to sourcePosition within maxDistance (3D).
    static bool NearestPoint(Vector3 sourcePosition, NavMeshPoint& hit, float maxDistance, int areaMask);
    // The boundary point nearest to sourcePosition, which must be on the mesh; the normal
    // points from the boundary toward the source (horizontal).
    static bool NearestEdge(Vector3 sourcePosition, NavMeshPoint& hit, int areaMask);
    // A walk along the mesh surface from source toward target; true when a boundary stops it
    // (hit at the boundary, with the boundary's normal), false when it reaches the target
    // (position = target). A source off the mesh is blocked at once (true, at the source).
    static bool Raycast(Vector3 sourcePosition, Vector3 targetPosition, NavMeshPoint& hit, int areaMask);
    static NavMeshTriangulation MeshTriangles();

    // Internal: the polygon under p within the half extents (0 when none), its data instance
    // and the nearest point. Used by the agent.
    struct Location {
        int instance = 0;
        std::uint64_t poly = 0;
        Vector3 point;
    };
    static Location Locate(Vector3 p, Vector3 halfExtents, int areaMask);
};

// A path agent. It never moves by itself: it stands on the mesh point nearest to where it was
// placed (PlaceAt, its object's position when it becomes active and enabled, or wherever its
// object has been moved to since).
class NavMeshWalker : public Behaviour {
public:
    // Half extents of the box in which a placement is looked up on the mesh.
    static constexpr float kPlaceExtentXZ = 2.0f;
    static constexpr float kPlaceExtentY = 2.0f;

    float speed = 3.5f;
    float stopDistance = 0.0f;

    // Places the agent on the mesh point nearest to p and moves its object there; false (and
    // off the mesh) when no mesh is near or the agent is not active and enabled.
    bool PlaceAt(Vector3 p);
    // Active, enabled, placed, and its data still loaded.
    bool isOnMesh() const;
    // The agent's place on the mesh (its object's position when not on the mesh).
    Vector3 nextPosition() const;
    // A path from where the agent stands; false (path emptied) when it is not on the mesh.
    bool FindRoute(Vector3 targetPosition, NavMeshRoute& path) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    void Place(Vector3 p) const;
    void Follow() const;  // places the agent again when its object has moved
    mutable NavMesh::Location _at;
    mutable Vector3 _placedFrom;
};

}  // namespace Engine
