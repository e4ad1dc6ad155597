#include "battlefield/navigation/NavDataManager.h"

#include <stdexcept>

#include "platform/engine/GameObject.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/Random.h"
#include "platform/engine/Transform.h"

namespace Vantor {

using Engine::NavMesh;
using Engine::NavMeshHit;
using Engine::Vector2;
using Engine::Vector3;

std::shared_ptr<NavDataManager>& NavDataManager::_instance = *new std::shared_ptr<NavDataManager>();

std::shared_ptr<NavDataManager> NavDataManager::Instance() {
    return _instance && _instance->IsAlive() ? _instance : nullptr;
}

bool NavDataManager::IsInitialized() { return Instance() != nullptr; }

void NavDataManager::Awake() {
    if (Instance() && _instance.get() != this) {
        Object::Destroy(gameObject());
        return;
    }
    _instance = std::static_pointer_cast<NavDataManager>(shared_from_this());
}

void NavDataManager::OnDestroy() {
    Engine::PlatformLog::Info("OnDestroy");
    if (_instance.get() == this) {
        // The data this manager added goes with it: nothing else can remove it.
        NavMesh::RemoveNavMeshData(_navMeshDataInstance);
        _navMeshDataInstance = {};
        _instance.reset();
    }
}

void NavDataManager::SetNavData(std::shared_ptr<Engine::NavMeshData> data) {
    NavMesh::RemoveNavMeshData(_navMeshDataInstance);
    _navMeshDataInstance = NavMesh::AddNavMeshData(data);
    NavMeshData = std::move(data);
}

void NavDataManager::CreateNavAgent() {
    if (agent && agent->IsAlive()) {
        Engine::PlatformLog::Info("导航网格代理已存在！！！当前挂载导航网格代理对象为：" + agent->gameObject()->name());
        agent->transform()->SetPosition(GetRandomLoaction());
    } else {
        Vector3 at = GetRandomLoaction();
        auto go = Engine::GameObject::New("NavMeshAgent");
        go->transform()->SetPosition(at);
        agent = go->AddComponent<Engine::NavMeshAgent>();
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
    agent.reset();
}

void NavDataManager::SetCalculatePath(Vector2 start, Vector2 end) {
    if (!path) path = std::make_shared<Engine::NavMeshPath>();
    Vector3 s = ProjectTo3D(start), e = ProjectTo3D(end);
    if (NavMesh::CalculatePath(s, e, NavMesh::AllAreas, *path)) return;
    if (!agent || !agent->IsAlive()) return;
    if (!agent->Warp(s)) {
        auto go = agent->gameObject();
        go->SetActive(false);
        go->transform()->SetPosition(s);
        go->SetActive(true);
    }
    auto go = agent->gameObject();
    if (!go->activeSelf()) go->SetActive(true);
    if (!agent->isOnNavMesh()) return;
    agent->CalculatePath(e, *path);
}

std::vector<Vector3> NavDataManager::pathCorners() const { return path ? path->corners() : std::vector<Vector3>{}; }

Engine::NavMeshPathStatus NavDataManager::GetPathStatus() const {
    return path ? path->status() : Engine::NavMeshPathStatus::PathInvalid;
}

void NavDataManager::SetStopDistance(float d) {
    if (agent && agent->IsAlive()) agent->stoppingDistance = d;
}

float NavDataManager::GetStopDistance() const { return agent && agent->IsAlive() ? agent->stoppingDistance : 0.0f; }

bool NavDataManager::IsOnNavMesh() const { return agent && agent->IsAlive() && agent->isOnNavMesh(); }

bool NavDataManager::IsInNavMesh(Vector2 point, float dis) const {
    NavMeshHit hit;
    return NavMesh::SamplePosition(ProjectTo3D(point), hit, dis, NavMesh::AllAreas);
}

Vector2 NavDataManager::getRangePostionInNavMesh(Vector2 point, float dis) const {
    NavMeshHit hit;
    NavMesh::SamplePosition(ProjectTo3D(point), hit, dis, NavMesh::AllAreas);
    return ProjectTo2D(hit.position);
}

NavMeshHit NavDataManager::FindCloseEdge(Vector3 pos) const {
    NavMeshHit hit;
    NavMesh::FindClosestEdge(pos, hit, NavMesh::AllAreas);
    return hit;
}

void NavDataManager::FindCloseEdgeToPoint(Vector2 pos, bool& found, Vector2& point) const {
    NavMeshHit hit;
    found = NavMesh::FindClosestEdge(ProjectTo3D(pos), hit, NavMesh::AllAreas);
    point = ProjectTo2D(hit.position);
}

NavMeshHit NavDataManager::NavRayCast(Vector3 from, Vector3 to) const {
    NavMeshHit hit;
    NavMesh::Raycast(from, to, hit, NavMesh::AllAreas);
    return hit;
}

bool NavDataManager::NavRayCastHasHit(Vector3 from, Vector3 to) const {
    NavMeshHit hit;
    return NavMesh::Raycast(from, to, hit, NavMesh::AllAreas);
}

Vector3 NavDataManager::GetRandomLoaction() const {
    auto tri = NavMesh::CalculateTriangulation();
    const int triangles = int(tri.indices.size() / 3);
    if (triangles == 0) throw std::logic_error("no navigation mesh is loaded");
    // A whole triangle, so the point lies on the mesh.
    const int k = 3 * Engine::Random::Range(0, triangles);
    Vector3 a = tri.vertices[tri.indices[k]], b = tri.vertices[tri.indices[k + 1]], c = tri.vertices[tri.indices[k + 2]];
    float r1 = Engine::Random::value(), r2 = Engine::Random::value();
    return Vector3::Lerp(Vector3::Lerp(a, b, r1), c, r2);
}

}  // namespace Vantor
