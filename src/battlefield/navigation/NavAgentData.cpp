/*
 * Moves scripted agents over the map along routes taken from NavDataManager. FindRoute copies the
 * manager's corners into 2D lists, and each Execute then advances the position by one step, either
 * corner by corner or straight for the last edge point while sliding along walls. A step that
 * arrives sets isStopped, which blocks further steps until Init, Reset or a script clears it. The
 * second agent type does no moving: it stores a route and hands out the corner its index selects.
 */
#include "battlefield/navigation/NavAgentData.h"

#include <algorithm>
#include <cmath>

#include "battlefield/navigation/NavDataManager.h"

namespace Vantor {

using Engine::NavMeshPoint;
using Engine::Vector2;
using Engine::Vector3;

namespace {

// Degrees between two vectors from the origin; 0 when either is (nearly) zero.
float AngleBetween(Vector2 a, Vector2 b) {
    double den = std::sqrt(double(a.sqrMagnitude()) * double(b.sqrMagnitude()));
    if (den < 1e-15) return 0;
    // Rounding can push the quotient just past 1 or -1, where acos gives NaN, hence the clamp.
    double c = std::clamp(double(Vector2::Dot(a, b)) / den, -1.0, 1.0);
    return float(std::acos(c) * 57.29577951308232);
}

// The direction along the boundary that the side probe ran into: the same probe cast again
// from two units off the wall along its normal, from the wall point to where it ends.
Vector2 WallFollow(const NavDataManager& mgr, const NavMeshPoint& h, Vector3 probe) {
    Vector3 from = h.position + h.normal * 2.0f;
    NavMeshPoint second = mgr.NavRayCast(from, from + probe);
    Vector2 a{h.position.x, h.position.z}, b{second.position.x, second.position.z};
    if (std::fabs(AngleBetween(a, b) - 90.0f) <= 0.0001f) return {0, 1};
    return (b - a).normalized();
}

}  // namespace

// ---------------------------------------------------------------- NavAgentData

void NavAgentData::Reset() { *this = NavAgentData{}; }

// Leaves path2D and edgePath2D as they were, so FindRoute has to follow before the agent steps
// towards the new target.
void NavAgentData::Init(float x, float y, float speed_, float stopDistance_, int currentPathCorners_, float targetX,
                        float targetY, int pathType_, int pathDir_) {
    position = {x, y};
    speed = speed_;
    stopDistance = stopDistance_;
    currentPathCorners = currentPathCorners_;
    targetPos = {targetX, targetY};
    pathType = pathType_;
    pathDir = pathDir_;
    isStopped = false;
}

// Compares squares to spare the root.
bool NavAgentData::HasTarget() const { return targetPos.sqrMagnitude() > 0.00001f * 0.00001f; }

int NavAgentData::Facing() const {
    float dx = targetPos.x - position.x;
    return dx > 0.01f ? 1 : dx < -0.01f ? -1 : 0;
}

// Both lists are emptied first, so without a manager the agent has no route and its steps do
// nothing. targetPos itself stays unchanged even when edge mode routes to another point, and
// Facing keeps using it.
void NavAgentData::FindRoute() {
    path2D.clear();
    edgePath2D.clear();
    auto mgr = NavDataManager::Instance();
    if (!mgr) return;
    Vector2 target = targetPos;
    if (pathType != 0) {
        // The point of the mesh straight below (pathDir set) or above the target in the map.
        Vector3 from = ConvertToXZ(targetPos);
        Vector3 dir = pathDir ? Vector3(0, 0, -1) : Vector3(0, 0, 1);
        target = ConvertToXY(mgr->NavRayCast(from, from + dir * 100.0f).position);
    }
    mgr->SetFindRoute(position, target);
    for (const Vector3& c : mgr->pathCorners()) {
        path2D.push_back(ConvertToXY(c));
        // Only pathType 1 with pathDir 0 collects edge points; otherwise edgePath2D stays empty
        // and EdgeStep returns at once. Corners without a nearby edge are skipped, so the two
        // lists can differ in length.
        if (pathType == 1 && pathDir == 0) {
            bool found = false;
            Vector2 edge;
            mgr->FindCloseEdgeToPoint(ConvertToXY(c), found, edge);
            if (found) edgePath2D.push_back(edge);
        }
    }
}

// True means a step was attempted, not that the agent moved: a route with fewer than two points
// also gives true. The arriving call still returns true, the next one false.
bool NavAgentData::Execute(float velocityRate, float deltaTime, int direction) {
    if (!HasTarget() || isStopped) return false;
    if (pathType != 0) EdgeStep(velocityRate, deltaTime, direction);
    else PathStep(velocityRate, deltaTime);
    return true;
}

void NavAgentData::PathStep(float velocityRate, float deltaTime) {
    const int count = int(path2D.size());
    if (count < 2) return;
    // The default index 2 on a two-corner path becomes 1, the goal.
    currentPathCorners = std::clamp(currentPathCorners, 0, count - 1);
    Vector2 c = path2D[currentPathCorners];
    Vector2 diff = c - position;
    float d = diff.magnitude();
    // With speed 2, rate 1 and deltaTime 0.5 the step is 1 unit long, whatever the distance to the
    // corner.
    Vector2 step = diff.normalized() * (speed * velocityRate) * deltaTime;
    float s = step.magnitude();
    // Arrival is tested before stopDistance. With d 0.3 and stopDistance 0.5, a step of 0.4 lands
    // on the goal, while a step of 0.2 stops where the agent stands.
    if (currentPathCorners == count - 1) {
        // At or within one step of the goal: arrive (also when already on it).
        if (d <= s) {
            position = c;
            isStopped = true;
        } else if (d < stopDistance) {
            isStopped = true;
        } else {
            position += step;
        }
    } else if (d < 0.1f || d < s) {
        position = c;
        ++currentPathCorners;
    } else {
        position += step;
    }
}

void NavAgentData::EdgeStep(float velocityRate, float deltaTime, int direction) {
    if (edgePath2D.size() < 2) return;
    auto mgr = NavDataManager::Instance();
    if (!mgr) return;
    // Only the last edge point is a goal; the ones before it are not visited.
    Vector2 g = edgePath2D.back();
    Vector3 p = ConvertToXZ(position);
    Vector3 probe = direction == 1 ? Vector3(0.1f, 0, 0) : Vector3(-0.1f, 0, 0);
    NavMeshPoint side;
    bool blocked = Engine::NavMesh::Raycast(p, p + probe, side, Engine::NavMesh::AllAreas);
    Vector2 w = blocked ? WallFollow(*mgr, side, probe) : g - position;
    float m = w.magnitude();
    Vector2 step = w.normalized() * speed * velocityRate * deltaTime;
    if (m <= stopDistance) {
        isStopped = true;
    } else if (!blocked && m <= step.magnitude()) {
        // The goal is within this step: end on it rather than overshoot.
        position = g;
        isStopped = true;
    } else {
        position += step;
    }
}

void NavAgentData::GetMsg(int& dir, float& x, float& y, bool& stoped) const {
    dir = Facing();
    // The position goes through Quendal::FP and back, so scripts get the value that type holds,
    // which may differ from the float.
    Quendal::QnVector2 v(Quendal::FP(position.x), Quendal::FP(position.y));
    x = v.xNumber();
    y = v.yNumber();
    stoped = isStopped;
}

// ---------------------------------------------------------------- NavAgentData2

void NavAgentData2::Reset() {
    path2D.clear();
    // Index 1 passes over the first corner; GetCorner brings it back to 0 on a one-corner path.
    currentPathCornerIndex = 1;
}

bool NavAgentData2::FindRoute(float px, float py, float tx, float ty) {
    path2D.clear();
    auto mgr = NavDataManager::Instance();
    if (mgr) {
        mgr->SetFindRoute({px, py}, {tx, ty});
        for (const Vector3& c : mgr->pathCorners()) path2D.push_back(NavAgentData::ConvertToXY(c));
    }
    currentPathCornerIndex = 1;
    return !path2D.empty();
}

// Does not advance the index; the caller does that through currentPathCornerIndex. With three
// corners, index 1 gives false, while 2, 5 or -1 give the last corner and true.
bool NavAgentData2::GetCorner(Quendal::QnVector2& corner) {
    const int count = int(path2D.size());
    if (count == 0) return false;
    if (currentPathCornerIndex < 0 || currentPathCornerIndex > count - 1) currentPathCornerIndex = count - 1;
    const Vector2& c = path2D[currentPathCornerIndex];
    corner = Quendal::QnVector2(Quendal::FP(c.x), Quendal::FP(c.y));
    return currentPathCornerIndex == count - 1;
}

}  // namespace Vantor
