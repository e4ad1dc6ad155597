/*
 * Keeps one live manager per process and answers route, edge and ray queries on the navigation
 * mesh for the agents and scripts. Awake claims the shared instance and OnDestroy gives it up
 * together with the mesh data. SetNavData has to load a mesh before CreateNavAgent or SetAgentPos
 * can place a walker, because both start from a random mesh point. SetFindRoute writes its result
 * into one shared path object, which pathCorners and GetPathStatus then read.
 */
#include "battlefield/navigation/NavDataManager.h"

#include <stdexcept>

#include "platform/engine/SceneObject.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/Random.h"
#include "platform/engine/Transform.h"

namespace Vantor {

using Engine::NavMesh;
using Engine::NavMeshPoint;
using Engine::Vector2;
using Engine::Vector3;

// The pointer lives on the heap and is never freed, so no static destructor releases the manager
// at process exit.
std::shared_ptr<NavDataManager>& NavDataManager::_instance = *new std::shared_ptr<NavDataManager>();

std::shared_ptr<NavDataManager> NavDataManager::Instance() {
    // A shared_ptr can outlast the destruction of its component, so a non-null pointer alone is
    // not enough.
    return _instance && _instance->IsAlive() ? _instance : nullptr;
}

bool NavDataManager::IsInitialized() { return Instance() != nullptr; }

void NavDataManager::Awake() {
    // A second manager destroys its own scene object and leaves the live one registered. A dead
    // instance does not count and is replaced.
    if (Instance() && _instance.get() != this) {
        Object::Destroy(sceneObject());
        return;
    }
    _instance = std::static_pointer_cast<NavDataManager>(shared_from_this());
}

void NavDataManager::OnDestroy() {
    Engine::PlatformLog::Info("OnDestroy");
    // A rejected duplicate also ends up here and must not clear the registered manager.
    if (_instance.get() == this) {
        // The data this manager added goes with it: nothing else can remove it.
        NavMesh::RemoveData(_navMeshDataInstance);
        _navMeshDataInstance = {};
        // Last, since this may drop the final reference to the object whose members were just
        // used.
        _instance.reset();
    }
}

void NavDataManager::SetNavData(std::shared_ptr<Engine::NavMeshData> data) {
    NavMesh::RemoveData(_navMeshDataInstance);
    _navMeshDataInstance = NavMesh::AddData(data);
    // Moved only after AddData has read it.
    NavMeshData = std::move(data);
}

// Throws logic_error when no mesh is loaded, in both branches.
void NavDataManager::CreateNavAgent() {
    if (agent && agent->IsAlive()) {
        Engine::PlatformLog::Info("导航网格代理已存在！！！当前挂载导航网格代理对象为：" + agent->sceneObject()->name());
        agent->transform()->SetPosition(GetRandomLoaction());
    } else {
        // Picked before the object is created, so a throw leaves no stray object in the scene.
        Vector3 at = GetRandomLoaction();
        auto go = Engine::SceneObject::New("NavMeshWalker");
        go->transform()->SetPosition(at);
        agent = go->AddComponent<Engine::NavMeshWalker>();
    }
    agent->speed = 0;
}

void NavDataManager::SetAgentPos() {
    if (agent && agent->IsAlive()) agent->transform()->SetPosition(GetRandomLoaction());
}

void NavDataManager::DestroyNavAgent() {
    if (!agent || !agent->IsAlive()) {
        Engine::PlatformLog::Info("导航网格代理组件不存在！！！");
        return;
    }
    Object::Destroy(agent);
    // With the reference gone, the next CreateNavAgent builds a new walker.
    agent.reset();
}

// Tries a direct search first and falls back to the walker only if that fails. The path object is
// reused, so a pointer obtained from GetPath sees each later route too.
void NavDataManager::SetFindRoute(Vector2 start, Vector2 end) {
    if (!path) path = std::make_shared<Engine::NavMeshRoute>();
    Vector3 s = ProjectTo3D(start), e = ProjectTo3D(end);
    if (NavMesh::FindRoute(s, e, NavMesh::AllAreas, *path)) return;
    if (!agent || !agent->IsAlive()) return;
    // If the walker can't be placed at the start, its object is switched off, moved and switched
    // on again, so that it becomes active at the new position.
    if (!agent->PlaceAt(s)) {
        auto go = agent->sceneObject();
        go->SetActive(false);
        go->transform()->SetPosition(s);
        go->SetActive(true);
    }
    auto go = agent->sceneObject();
    if (!go->activeOwn()) go->SetActive(true);
    // A walker still off the mesh can't search, so path keeps what the failed direct search left
    // in it.
    if (!agent->isOnMesh()) return;
    agent->FindRoute(e, *path);
}

std::vector<Vector3> NavDataManager::pathCorners() const { return path ? path->corners() : std::vector<Vector3>{}; }

Engine::NavMeshRouteStatus NavDataManager::GetPathStatus() const {
    return path ? path->status() : Engine::NavMeshRouteStatus::RouteInvalid;
}

void NavDataManager::SetStopDistance(float d) {
    if (agent && agent->IsAlive()) agent->stopDistance = d;
}

float NavDataManager::GetStopDistance() const { return agent && agent->IsAlive() ? agent->stopDistance : 0.0f; }

bool NavDataManager::IsOnNavMesh() const { return agent && agent->IsAlive() && agent->isOnMesh(); }

// Tests nearness rather than strict containment: a point 0.3 outside the mesh passes with dis 0.5.
bool NavDataManager::IsInNavMesh(Vector2 point, float dis) const {
    NavMeshPoint hit;
    return NavMesh::NearestPoint(ProjectTo3D(point), hit, dis, NavMesh::AllAreas);
}

Vector2 NavDataManager::getRangePostionInNavMesh(Vector2 point, float dis) const {
    NavMeshPoint hit;
    NavMesh::NearestPoint(ProjectTo3D(point), hit, dis, NavMesh::AllAreas);
    return ProjectTo2D(hit.position);
}

// Takes mesh coordinates and drops the success flag, unlike FindCloseEdgeToPoint, which takes map
// coordinates and reports it.
NavMeshPoint NavDataManager::FindCloseEdge(Vector3 pos) const {
    NavMeshPoint hit;
    NavMesh::NearestEdge(pos, hit, NavMesh::AllAreas);
    return hit;
}

void NavDataManager::FindCloseEdgeToPoint(Vector2 pos, bool& found, Vector2& point) const {
    NavMeshPoint hit;
    found = NavMesh::NearestEdge(ProjectTo3D(pos), hit, NavMesh::AllAreas);
    point = ProjectTo2D(hit.position);
}

// Both ends are mesh coordinates. Whether the ray was blocked is not returned; NavRayCastHasHit
// tells that.
NavMeshPoint NavDataManager::NavRayCast(Vector3 from, Vector3 to) const {
    NavMeshPoint hit;
    NavMesh::Raycast(from, to, hit, NavMesh::AllAreas);
    return hit;
}

bool NavDataManager::NavRayCastHasHit(Vector3 from, Vector3 to) const {
    NavMeshPoint hit;
    return NavMesh::Raycast(from, to, hit, NavMesh::AllAreas);
}

Vector3 NavDataManager::GetRandomLoaction() const {
    auto tri = NavMesh::MeshTriangles();
    const int triangles = int(tri.indices.size() / 3);
    if (triangles == 0) throw std::logic_error("no navigation mesh is loaded");
    // A whole triangle, so the point lies on the mesh.
    const int k = 3 * Engine::Random::Range(0, triangles);
    // Three indices form a triangle: 12 indices give 4 triangles and k is 0, 3, 6 or 9. The upper
    // bound of Range must stay exclusive, or k + 2 would run past the end.
    Vector3 a = tri.vertices[tri.indices[k]], b = tri.vertices[tri.indices[k + 1]], c = tri.vertices[tri.indices[k + 2]];
    float r1 = Engine::Random::value(), r2 = Engine::Random::value();
    // Both blends stay inside the triangle: r1 = r2 = 0.5 weighs a and b by 0.25 each and c by
    // 0.5.
    return Vector3::Lerp(Vector3::Lerp(a, b, r1), c, r2);
}

}  // namespace Vantor
