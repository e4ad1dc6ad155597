#pragma once
// Script-driven movers over the navigation mesh, stepped by the scripts frame by frame.
// NavAgentData walks the path corners (or, in edge mode, along the mesh edges);
// NavAgentData2 only hands the path corners out. Both need the NavDataManager instance.
#include <vector>

#include "fight/quendal/QnVector2.h"
#include "platform/engine/MathTypes.h"

namespace Vantor {

class NavAgentData {
public:
    Engine::Vector2 targetPos;  // within 0.00001 of (0, 0): no target
    Engine::Vector2 velocity;   // for the scripts
    Engine::Vector2 position;
    float speed = 2;
    float stopDistance = 0;
    int currentPathCorners = 2;  // clamped into path2D when a step reads it
    std::vector<Engine::Vector2> path2D;
    std::vector<Engine::Vector2> edgePath2D;
    bool isStopped = false;
    int pathType = 0;  // 0 follows path2D; any other value is edge mode
    int pathDir = 0;

    void Reset();
    void Init(float x, float y, float speed, float stopDistance, int currentPathCorners, float targetX, float targetY,
              int pathType, int pathDir);
    void FindRoute();
    // One step of deltaTime; false (and nothing done) without a target or when stopped.
    // direction 1 probes to the right in edge mode, any other value to the left.
    bool Execute(float velocityRate, float deltaTime, int direction);
    void GetMsg(int& dir, float& x, float& y, bool& stoped) const;
    // 1 when the target is more than 0.01 to the right, -1 more than 0.01 to the left, else 0.
    int Facing() const;

    static Engine::Vector2 ConvertToXY(Engine::Vector3 v) { return {v.x, v.z}; }
    static Engine::Vector3 ConvertToXZ(Engine::Vector2 v) { return {v.x, 0, v.y}; }

private:
    bool HasTarget() const;
    void PathStep(float velocityRate, float deltaTime);
    void EdgeStep(float velocityRate, float deltaTime, int direction);
};

class NavAgentData2 {
public:
    std::vector<Engine::Vector2> path2D;
    int currentPathCornerIndex = 0;

    void Reset();
    bool FindRoute(float px, float py, float tx, float ty);
    // False on an empty path (corner untouched); otherwise the index is clamped into the
    // path and stored, corner gets that corner, and the result says whether it is the last.
    bool GetCorner(Quendal::QnVector2& corner);
};

}  // namespace Vantor
