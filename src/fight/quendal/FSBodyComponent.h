#pragma once
// Binds a scene object to a physics package body in the current world manager's world. When it
// starts it takes over the engine's 2D rigid body on the object (its settings become the package
// body's and the engine body is destroyed at once) and adds one fixture per engine 2D collider on
// the object. Every frame the object follows the body (see InterpolateMode).
//
// Threads: a main-thread component. It reads and changes the manager's world holding the
// world's step lock, so it never overlaps a step on another thread; with no manager it has no
// body, and the forwarders throw std::logic_error. The current manager is the calling state's
// (Physics2DWorldManager::instance) or, in frame callbacks, the one the body was made in.
#include <memory>

#include "fight/quendal/Body.h"
#include "fight/quendal/BodyDef.h"
#include "fight/quendal/Collision.h"
#include "fight/quendal/QnCollision2D.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Transform.h"

namespace Quendal {

class Physics2DWorldManager;

enum class InterpolateMode { None = 0, Interpolate = 1, Extrapolate = 2 };

class FSBodyComponent : public Engine::Behaviour {
public:
    using CollisionEvent = Engine::Event<const std::shared_ptr<QnCollision2D>&>;
    CollisionEvent OnSyncedCollisionEnterEvent, OnSyncedCollisionStayEvent, OnSyncedCollisionExitEvent;
    CollisionEvent OnSyncedTriggerEnterEvent, OnSyncedTriggerStayEvent, OnSyncedTriggerExitEvent;

    std::shared_ptr<Quendal::Body> body;
    static constexpr int DELTA_TIME_FACTOR = 10;
    MassData _massData;
    BodyDef _bodyDef;
    std::shared_ptr<Engine::Transform> mapTransform;
    bool _useAutoMass = true;
    bool _useGravity = true;
    int _collisionCategories = 1;
    int _collidesWith = -1;
    InterpolateMode interpolation = InterpolateMode::None;
    QnVector2 _velocity;
    FP _angularVelocity;

    // The body, made again when it is missing, disposed or in another world than the current
    // manager's; null without a manager.
    std::shared_ptr<Quendal::Body> PhysicsBody();

    void OnSyncedCollisionEnter(const std::shared_ptr<QnCollision2D>& c) { OnSyncedCollisionEnterEvent.Invoke(c); }
    void OnSyncedCollisionStay(const std::shared_ptr<QnCollision2D>& c) { OnSyncedCollisionStayEvent.Invoke(c); }
    void OnSyncedCollisionExit(const std::shared_ptr<QnCollision2D>& c) { OnSyncedCollisionExitEvent.Invoke(c); }
    void OnSyncedTriggerEnter(const std::shared_ptr<QnCollision2D>& c) { OnSyncedTriggerEnterEvent.Invoke(c); }
    void OnSyncedTriggerStay(const std::shared_ptr<QnCollision2D>& c) { OnSyncedTriggerStayEvent.Invoke(c); }
    void OnSyncedTriggerExit(const std::shared_ptr<QnCollision2D>& c) { OnSyncedTriggerExitEvent.Invoke(c); }

    // Forwarders to the body (angles in degrees).
    void AddForce(const QnVector2& force);
    void AddForceAtPosition(const QnVector2& force, const QnVector2& position);
    void AddTorque(FP torque);
    void MovePosition(const QnVector2& position);
    void MoveRotation(FP degrees);
    QnVector2 GetPointVelocity(const QnVector2& worldPoint);

    FP mass();
    void mass(FP value);
    int bodyType();
    void bodyType(int value);  // Static 0, Kinematic 1, Dynamic 2
    FP inertia();
    void inertia(FP value);
    bool useAutoMass();
    void useAutoMass(bool value);
    bool useGravity();
    void useGravity(bool value);
    FP GravityScale();
    void GravityScale(FP value);
    int CollisionCategories();
    void CollisionCategories(int value);
    int CollidesWith();
    void CollidesWith(int value);
    FP drag();
    void drag(FP value);
    FP angularDrag();
    void angularDrag(FP value);
    bool FixedRotation();
    void FixedRotation(bool value);
    QnVector2 position();
    void position(const QnVector2& value);
    FP rotation();
    void rotation(FP degrees);
    QnVector2 velocity();
    void velocity(const QnVector2& value);
    FP angularVelocity();
    void angularVelocity(FP value);

    void Start() override;
    void Update() override;

private:
    // The current manager: the calling state's, or the one the body was made in (frame callbacks
    // run outside every state).
    std::shared_ptr<Physics2DWorldManager> Manager();
    void Create();
    std::weak_ptr<Physics2DWorldManager> _manager;
    Body& Live();
};

}  // namespace Quendal
