#pragma once
// Lasers that stop at blockers, and explosion debris, on the engine's own 2D physics (main thread).
// Layers by name: "Crumb" (pieces in play), "Map" (the whole broken object), "HideLayer" (pieces at
// rest), "Land" and "LaserBlock" (what a laser meets); a name the project lacks leaves the layer
// as it is.
#include <memory>
#include <vector>

#include "fight/quendal/FSBodyComponent.h"
#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"
#include "platform/physics2d/Body2D.h"
#include "platform/physics2d/PhysicsWorld2D.h"

class ExplosionForce;

namespace Vantor {

class LaserBlock : public Engine::Behaviour {
public:
    static constexpr int MaxHits = 10;
    std::shared_ptr<Engine::Transform> __transfrom;
    std::vector<Engine::LineHit2D> results;

    void Awake() override;
    // Whether the beam meets this object among the first 10 things on "Land" and "LaserBlock" it
    // crosses; then result is where. Otherwise result is left as it was.
    bool RayCast(Engine::Vector3 startPos, Engine::Vector3 dir, float distance, Engine::Vector3& result);
    bool RayCast(Engine::Vector3 startPos, Engine::Vector3 endPos, Engine::Vector3& result);
};

// Keeps a set of piece bodies assembled until an explosion, then pushes them away from a centre,
// watches them settle and hides them.
class ExplosionForceModify : public Engine::Behaviour {
public:
    std::vector<std::shared_ptr<ExplosionForce>> ExplosionForceList;  // kept for the scripts
    float force = 50;
    float radius = 5;
    std::shared_ptr<Engine::Transform> forceTransform;
    int downLevel = -10;
    bool isAllSleeping = false;
    Engine::Vector3 forcePos;
    bool addFsBody = false;
    std::vector<Engine::Vector3> startPosList;
    std::vector<Engine::Quaternion> startRotationList;
    std::vector<std::shared_ptr<Engine::Body2D>> bodys;
    std::vector<int> sleeps;

    void Awake() override;
    void Update() override;

    void DoExplosion(Engine::Vector3 position);
    void DoExplosion();
    void Reset();
    void doExplosionInGame();
    void doExplosionInGame(float x, float y);
    // unit(d) * explosionForce * max(1 - |d| / explosionRadius, 0) as an impulse at the body's
    // position, d from the centre to the body (nothing at the centre or beyond the radius).
    static void AddExplosionForce(Engine::Body2D& body, float explosionForce, Engine::Vector3 explosionPosition,
                                  float explosionRadius);
    static void AddExplosionForceInGame(Quendal::FSBodyComponent& body, float explosionForce,
                                        Engine::Vector3 explosionPosition, float explosionRadius);

private:
    void Simulate();
    Engine::Vector3 Centre() const;
};

// Launches one piece with a random speed, angle and spin after `delay`, from every enabling.
class ExplosionSpeedSetting : public Engine::Behaviour {
public:
    Engine::Vector2 linearRange{20, 20};
    Engine::Vector2 linearAngleRange{45, 45};  // degrees
    Engine::Vector2 angularRange{0, 0};
    float delay = 0;
    float linearMin = 0, linearMax = 50;
    float linearAngleMin = 0, linearAngleMax = 180;
    float angularRangeMin = -360, angularRangeMax = 360;
    float sleepTime = 0;
    std::shared_ptr<Engine::Body2D> body;
    float downLevel = -10;
    Engine::Vector3 _startPos;
    Engine::Quaternion _startQuaternion;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    void DoExplosion();
    // DoExplosion on every active ExplosionSpeedSetting under the grandparent (none without one).
    void DoAllExplosion();
    void Save() {}
    void SaveAll() {}
};

}  // namespace Vantor

// Pushes every engine body whose collider overlaps the circle of `radius` around this object,
// after the next fixed step.
class ExplosionForce : public Engine::Behaviour {
public:
    float force = 50;
    float radius = 5;
    float upliftModifer = 5;

    void doExplosion(Engine::Vector3 position);
    // A continuous force unit(d) * force * max(1 - |d| / radius, 0) (an explosion never pulls)
    // and, when upliftModifer is not 0, force * (1 - upliftModifer / radius) straight up.
    static void AddExplosionForce(Engine::Body2D& body, float force, Engine::Vector3 position, float radius,
                                  float upliftModifer);
};
