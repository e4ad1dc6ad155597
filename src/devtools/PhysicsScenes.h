#pragma once
// Physics and shot-trajectory test scenes: a parabola preview, a slingshot drag preview over a
// one-dimensional integrator, a pushed body, a debris object blown apart, a fixed-step world of
// the fight's physics package, and contact logs. Main thread only; log lines go to the engine log.
#include <functional>
#include <memory>
#include <vector>

#include "battlefield/map/MapComponent.h"
#include "fight/debris/Debris.h"
#include "fight/quendal/FSBodyComponent.h"
#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/RenderOps.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/UiControls.h"
#include "platform/physics2d/Body2D.h"
#include "platform/physics2d/PhysicsWorld2D.h"

// Position, speed and last acceleration along one axis.
class EulerVector {
public:
    float pos = 0;
    float vec = 0;
    float acc = 0;

    EulerVector() = default;
    EulerVector(float position, float speed) : pos(position), vec(speed) {}
    void Clear() { pos = vec = acc = 0; }
    // Semi-implicit step: acc = (force - vec*airFactor - pos*posFactor) / mass, then the speed,
    // then the position with the new speed. A mass of 0 gives no acceleration.
    void ComputeOneEulerStep(int mass, int airFactor, int posFactor, int force, float dt);
};

class ParabolaLine final : public Engine::Behaviour {
public:
    float time = 1;  // seconds of flight drawn
    int power = 20;  // launch speed
    float gravity = -10;
    float stepTime = 0.02f;
    std::vector<Engine::Vector3> positions;  // the points drawn last

    // At most this many steps are drawn; a step time that is not above 0 draws the origin alone.
    static constexpr int kMaxSteps = 100000;

    // Fills positions from this object's position and z angle and hands them to the line
    // renderer on this object (when there is one).
    void DrawLine();
};

class LineTest final : public Engine::GuiBehaviour {
public:
    std::vector<std::shared_ptr<Engine::LineRenderer>> lineRenderers;
    Engine::Vector3 startPoint;  // screen position of the last press
    int mass = 10;
    int windFactor = 1;
    int airResistFactor = 0;  // passed on, not applied
    int gravityFactor = 1;
    int gravity = -980;
    int wind = 0;
    Engine::Vector2 otherForce{2, 0};

    static constexpr int kPoints = 30;
    static constexpr float kMaxDrag = 200;  // pixels
    static constexpr float kDepth = 13.85f;

    void Start() override;
    // Records the press; while the primary button is held afterwards, the pointer drags on this
    // object's collider (the scene's collider covers the screen).
    void Update() override;
    void OnPointerDrag();
    void DrawGui() override;
    void GetFlyPos(int mMass, EulerVector& mPosX, EulerVector& mPosY, int mWind, int mWindFactor, int mAirResistFactor,
                   int mGravity, Engine::Vector2 mOtherForce, float dt, int mGravityFactor) const;
};

class Shoot final : public Engine::Behaviour, public Engine::ContactReceiver2D {
public:
    Engine::Vector2 force{10, 0};
    Engine::Vector3 initPos{0, 0, 0};
    std::shared_ptr<Engine::Body2D> body;
    int touchCount = 0;
    bool isMoving = false;

    void Start() override;
    void FixedUpdate() override;
    void OnTouchBegin2D(const Engine::Contact2D&) override;
    void OnTouchEnd2D(const Engine::Contact2D&) override;
};

class TestExposion final : public Engine::Behaviour {
public:
    int N = 10000;  // points per half of the debug circle
    Engine::Vector3 vector3{0, 0, 0};
    float force = 50;
    float radius = 5;
    bool useMousePos = true;
    std::shared_ptr<Engine::UiButton> resetBtn;
    std::shared_ptr<Vantor::ExplosionForceModify> explosion;
    std::function<std::shared_ptr<Engine::SceneObject>()> debrisTemplate;  // set in the scene
    std::shared_ptr<Engine::SceneObject> tempGo;
    std::vector<float> xPoints1, yPoints1;
    std::shared_ptr<Vantor::MapComponent> map;

    // Points per half at most; fewer than 1 draws the centre marks alone.
    static constexpr int kMaxN = 1000000;

    void Start() override;
    void Update() override;
    void OnCreate();
    // The explosion step (also the press on this object's own collider).
    void OnPointerPress();
    void ResetCircleParams();
};

// Runs a world of the fight's physics package at the fixed step.
class WorldTest final : public Engine::Behaviour {
public:
    void Awake() override;
    void FixedUpdate() override;
};

// Contact logs. The headless engine has no 3D physics: the 2D sensor and touch contacts take
// the trigger and collision callbacks.
class TriggerTest final : public Engine::Behaviour, public Engine::ContactReceiver2D {
public:
    void Start() override {}
    void Update() override {}
    void OnSensorBegin2D(const Engine::Contact2D& contact) override;
    void OnTouchBegin2D(const Engine::Contact2D& contact) override;
};

class BoxTest final : public Engine::Behaviour {
public:
    std::shared_ptr<Quendal::FSBodyComponent> ground;  // set in the scene, not read
};

// The scene builders.
struct PhysicsScenes {
    static void ParabolaScene();   // "parabola": ParabolaLine, its points also shown as dots
    static void LineTestScene();   // "linetest"
    static void ShootScene();      // "shoot": Shoot over a floor, TriggerTest on a sensor
    static void ExplosionScene();  // "explosion": TestExposion over a map root
    static void WorldTestScene();  // "worldtest": WorldTest and BoxTest
    // The debris object of the explosion scene: a root with its own body and collider, and a
    // row of pieces with bodies, colliders and sprites.
    static std::shared_ptr<Engine::SceneObject> DebrisObject();
};
