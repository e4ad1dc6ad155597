#pragma once
// The 2D navigation agent: each frame it walks its object toward its destination at its speed
// in x and y. The stand-in has no navigation mesh, so the way is a straight line. Main thread
// only.
#include <cmath>

#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

namespace Engine {

class NavigationAgent2D final : public Behaviour {
public:
    NavigationAgent2D() = default;
    Vector2 destination;
    bool hasDestination = false;
    float speed = 3.5f;

    void SetDestination(Vector2 target) {
        destination = target;
        hasDestination = true;
    }
    void Update() override {
        if (!hasDestination) return;
        auto t = transform();
        Vector3 p = t->position();
        float dx = destination.x - p.x, dy = destination.y - p.y;
        float dist = std::sqrt(dx * dx + dy * dy);
        float step = speed * Time::deltaTime();
        if (!(dist > step)) {
            t->SetPosition({destination.x, destination.y, p.z});
            return;
        }
        t->SetPosition({p.x + dx / dist * step, p.y + dy / dist * step, p.z});
    }
};

}  // namespace Engine
