/*
 * Throws debris about with physics and puts the pieces to rest again. ExplosionForceModify blasts
 * a group of bodies from one centre and can restore their start pose, ExplosionSpeedSetting
 * launches a single piece with random velocity, and ExplosionForce pushes whatever lies within a
 * circle. Their blasts run in routines that wait first and read force, centre or speed ranges
 * afterwards, so values changed during the wait still count. LaserBlock stands apart and tests
 * whether a line hits its own collider.
 */
#include "fight/debris/Debris.h"

#include <algorithm>
#include <cmath>

#include "fight/quendal/World.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Random.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/physics2d/Collider.h"

using Engine::Vector2;
using Engine::Vector3;

namespace {

void SetLayerByName(const std::shared_ptr<Engine::SceneObject>& obj, const char* name) {
    int layer = Engine::Layers::LayerIndex(name);
    // A negative layer index leaves the object on its present layer.
    if (obj && obj->IsAlive() && layer >= 0) obj->SetLayer(layer);
}

bool Alive(const std::shared_ptr<Engine::Body2D>& b) { return b && b->IsAlive(); }

// unit(d) * strength * max(1 - |d| / radius, 0); zero at the centre and from the radius on.
Vector3 Falloff(Vector3 d, float strength, float radius) {
    float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Written as negated comparisons so that NaN is caught along with zero, before the division by
    // len and radius.
    if (!(len > 0) || !(radius > 0)) return {0, 0, 0};
    float k = std::max(1 - len / radius, 0.0f);
    // Dividing by len turns d into a unit vector: strength 100, radius 5 and a distance of 2 give
    // k = 0.6 and a push of length 60.
    return d * (strength * k / len);
}

}  // namespace

namespace Vantor {

// ---------------------------------------------------------------- LaserBlock

void LaserBlock::Awake() {
    __transfrom = transform();
    results.reserve(MaxHits);
}

bool LaserBlock::RayCast(Vector3 startPos, Vector3 dir, float distance, Vector3& result) {
    // dir is not normalised, so its length multiplies distance.
    return RayCast(startPos, startPos + dir * distance, result);
}

bool LaserBlock::RayCast(Vector3 startPos, Vector3 endPos, Vector3& result) {
    CheckAlive();
    if (!__transfrom) __transfrom = transform();
    int mask = Engine::Layers::MaskOf({"Land", "LaserBlock"});
    int n = Engine::PhysicsWorld2D::LineCast({startPos.x, startPos.y}, {endPos.x, endPos.y}, mask, MaxHits, results);
    // Hits on other objects are skipped rather than treated as blocking; only a collider on this
    // object's own transform counts. On a miss, result is left as it was.
    for (int i = 0; i < n; ++i) {
        const auto& hit = results[static_cast<size_t>(i)];
        if (hit.collider && hit.collider->IsAlive() && hit.collider->transform() == __transfrom) {
            result = {hit.point.x, hit.point.y, 0};
            // Clearing drops the references to the colliders that were hit but keeps the reserved
            // capacity for the next cast.
            results.clear();
            return true;
        }
    }
    results.clear();
    return false;
}

// ---------------------------------------------------------------- ExplosionForceModify

void ExplosionForceModify::Awake() {
    bodys.clear();
    for (auto& b : sceneObject()->FindComponentsBelow<Engine::Body2D>(true))
        if (Alive(b)) bodys.push_back(b);
    // The start lists and sleeps run parallel to bodys: Reset and Update pair them by index, so
    // bodys must not be changed alone.
    startPosList.clear();
    startRotationList.clear();
    for (auto& b : bodys) {
        startPosList.push_back(b->transform()->localPosition());
        startRotationList.push_back(b->transform()->localRotation());
        // Pieces stay out of the simulation, and so in place, until Simulate switches them on.
        b->SetSimulated(false);
        SetLayerByName(b->sceneObject(), "Crumb");
    }
    sleeps.assign(bodys.size(), 0);
    SetLayerByName(sceneObject(), "Map");
}

Vector3 ExplosionForceModify::Centre() const {
    if (forceTransform && forceTransform->IsAlive()) return forceTransform->position();
    return transform()->position();
}

void ExplosionForceModify::Simulate() {
    for (auto& b : bodys)
        if (Alive(b)) {
            b->SetSimulated(true);
            // Update moves pieces at rest to HideLayer, so each blast has to bring them back.
            SetLayerByName(b->sceneObject(), "Crumb");
        }
    std::fill(sleeps.begin(), sleeps.end(), 0);
    auto self = std::static_pointer_cast<ExplosionForceModify>(shared_from_this());
    // The lambda captures nothing and takes the component as a parameter: a coroutine keeps copies
    // of its parameters, whereas captures would die with the temporary lambda. The shared pointer
    // also keeps the component in existence during the wait.
    StartRoutine([](std::shared_ptr<ExplosionForceModify> me) -> Engine::Routine {
        co_await Engine::WaitFixedStep{};
        // Until the impulse lands the bodies may be still, and Update may already have counted
        // them as sleeping.
        me->isAllSleeping = false;
        for (auto& b : me->bodys)
            if (Alive(b)) AddExplosionForce(*b, me->force, me->forcePos, me->radius);
    }(self));
}

void ExplosionForceModify::DoExplosion(Vector3 position) {
    CheckAlive();
    // Without a Reset, the pieces are blasted from wherever they lie now; the overload without a
    // position puts them back to their start pose first.
    forcePos = position;
    Simulate();
}

void ExplosionForceModify::DoExplosion() {
    CheckAlive();
    Reset();
    forcePos = Centre();
    Simulate();
}

void ExplosionForceModify::Reset() {
    CheckAlive();
    for (size_t i = 0; i < bodys.size(); ++i) {
        auto& b = bodys[i];
        if (!Alive(b)) continue;
        b->SetSimulated(false);
        // Old motion is cleared, otherwise the pieces would carry it into the next blast.
        b->SetVelocity({0, 0});
        b->SetAngularVelocity(0);
        b->transform()->SetLocalPosition(startPosList[i]);
        b->transform()->SetLocalRotation(startRotationList[i]);
        SetLayerByName(b->sceneObject(), "Crumb");
    }
}

void ExplosionForceModify::doExplosionInGame() {
    CheckAlive();
    forcePos = Centre();
    auto self = std::static_pointer_cast<ExplosionForceModify>(shared_from_this());
    StartRoutine([](std::shared_ptr<ExplosionForceModify> me) -> Engine::Routine {
        co_await Engine::WaitFixedStep{};
        // Bodies are looked up after the wait, so this acts on those present at that moment and
        // not on the list made in Awake.
        for (auto& fs : me->sceneObject()->FindComponentsBelow<Quendal::FSBodyComponent>(false))
            AddExplosionForceInGame(*fs, me->force, me->forcePos, me->radius);
    }(self));
}

void ExplosionForceModify::doExplosionInGame(float x, float y) {
    // This call sets forcePos to Centre(), so the given point has to be written after it.
    doExplosionInGame();
    forcePos = {x, y, transform()->position().z};  // read by the routine after its wait
}

void ExplosionForceModify::AddExplosionForce(Engine::Body2D& body, float explosionForce, Vector3 explosionPosition,
                                             float explosionRadius) {
    Vector3 at = body.transform()->position();
    Vector3 impulse = Falloff(at - explosionPosition, explosionForce, explosionRadius);
    if (impulse.x == 0 && impulse.y == 0) return;
    body.ApplyImpulseAtPoint({impulse.x, impulse.y}, {at.x, at.y});
}

void ExplosionForceModify::AddExplosionForceInGame(Quendal::FSBodyComponent& fs, float explosionForce,
                                                   Vector3 explosionPosition, float explosionRadius) {
    auto body = fs.PhysicsBody();
    if (!body || body->IsDisposed()) return;
    Vector3 at = fs.transform()->position();
    Vector3 d = at - explosionPosition;
    // Depth is dropped so that the falloff depends on the x and y distance alone.
    d.z = 0;
    Vector3 impulse = Falloff(d, explosionForce, explosionRadius);
    using Quendal::FP;
    // Kept in a named local so that it lives until after the impulse; an unnamed temporary would
    // be destroyed before that call.
    auto hold = Quendal::World::HoldSteps(body->World());
    body->ApplyLinearImpulse(Quendal::QnVector2(FP(impulse.x), FP(impulse.y)), Quendal::QnVector2(FP(at.x), FP(at.y)),
                             true);
}

void ExplosionForceModify::Update() {
    // Starts as true and is cleared by any live body that is moving, so a group without live
    // bodies counts as sleeping.
    isAllSleeping = true;
    float tolerance = Engine::PhysicsWorld2D::linearSleepTolerance();
    for (size_t i = 0; i < bodys.size() && i < sleeps.size(); ++i) {
        auto& b = bodys[i];
        if (!Alive(b)) continue;
        if (b->position().y < static_cast<float>(downLevel)) {
            b->PutToSleep();
            b->SetSimulated(false);
            sleeps[i] = 1;
        }
        if (b->velocity().magnitude() < tolerance) {
            // sleeps counts consecutive slow updates and is capped so that it cannot overflow. A
            // piece that comes to rest reaches 3 and goes to HideLayer, then reaches 4 and is put
            // to sleep.
            if (sleeps[i] < 1000000) sleeps[i] += 1;
            if (sleeps[i] > 3) b->PutToSleep();
        } else {
            sleeps[i] = 0;
        }
        if (sleeps[i] == 0) isAllSleeping = false;
        // The test for exactly 3 sets the layer once per rest, since the count then climbs past
        // it.
        if (sleeps[i] == 3) SetLayerByName(b->sceneObject(), "HideLayer");
    }
}

// ---------------------------------------------------------------- ExplosionSpeedSetting

void ExplosionSpeedSetting::Awake() {
    _startPos = transform()->localPosition();
    _startQuaternion = transform()->localRotation();
}

void ExplosionSpeedSetting::OnEnable() { DoExplosion(); }

void ExplosionSpeedSetting::DoExplosion() {
    CheckAlive();
    sleepTime = 0;
    body = sceneObject()->FindComponent<Engine::Body2D>();
    // Simulation stays off during the delay, so the piece waits at its start pose instead of
    // falling.
    if (Alive(body)) body->SetSimulated(false);
    transform()->SetLocalPosition(_startPos);
    transform()->SetLocalRotation(_startQuaternion);
    SetLayerByName(sceneObject(), "Crumb");
    auto self = std::static_pointer_cast<ExplosionSpeedSetting>(shared_from_this());
    StartRoutine([](std::shared_ptr<ExplosionSpeedSetting> me) -> Engine::Routine {
        co_await Engine::WaitSeconds{me->delay};
        float speed = Engine::Random::Range(me->linearRange.x, me->linearRange.y);
        // The factor is pi / 180, from degrees to radians: speed 10 at 60 degrees gives a velocity
        // of about (5, 8.66).
        float angle = Engine::Random::Range(me->linearAngleRange.x, me->linearAngleRange.y) * 0.017453292f;
        Vector2 v{speed * std::cos(angle), speed * std::sin(angle)};
        float spin = Engine::Random::Range(me->angularRange.x, me->angularRange.y);
        // A mirrored piece flies mirrored: (5, 8.66) with spin 90 becomes (-5, 8.66) with spin
        // -90.
        if (me->transform()->worldScale().x < 0) {
            v.x = -v.x;
            spin = -spin;
        }
        // The body may have been destroyed during the delay.
        if (!Alive(me->body)) co_return;
        me->body->SetSimulated(true);
        me->body->SetVelocity(v);
        me->body->SetAngularVelocity(spin);
    }(self));
}

void ExplosionSpeedSetting::DoAllExplosion() {
    CheckAlive();
    auto parent = transform()->parent();
    auto grandparent = parent ? parent->parent() : nullptr;
    // Pieces are searched from two levels up, so those under sibling parents go off together;
    // without a grandparent nothing happens.
    if (!grandparent) return;
    for (auto& piece : grandparent->sceneObject()->FindComponentsBelow<ExplosionSpeedSetting>(false)) piece->DoExplosion();
}

void ExplosionSpeedSetting::Update() {
    // Rest is reached in steps: slow for longer than timeToSleep, or below downLevel while moving,
    // puts the body to sleep. The next update that finds it asleep hides it and ends its
    // simulation, after which this line returns early until another DoExplosion.
    if (!Alive(body) || !body->simulated()) return;
    if (body->IsAsleep()) {
        SetLayerByName(sceneObject(), "HideLayer");
        body->SetSimulated(false);
    } else if (body->velocity().magnitude() < Engine::PhysicsWorld2D::linearSleepTolerance()) {
        sleepTime += Engine::Time::deltaTime();
        if (sleepTime > Engine::PhysicsWorld2D::timeToSleep()) body->PutToSleep();
    } else {
        sleepTime = 0;
        if (body->position().y < downLevel) body->PutToSleep();
    }
}

}  // namespace Vantor

// ---------------------------------------------------------------- ExplosionForce

void ExplosionForce::doExplosion(Vector3 position) {
    CheckAlive();
    // The position is local to the parent, while the routine reads the resulting world position
    // for the overlap test.
    transform()->SetLocalPosition(position);
    auto self = std::static_pointer_cast<ExplosionForce>(shared_from_this());
    StartRoutine([](std::shared_ptr<ExplosionForce> me) -> Engine::Routine {
        co_await Engine::WaitFixedStep{};
        Vector3 at = me->transform()->position();
        std::vector<std::shared_ptr<Engine::Collider>> hit;
        // The mask -1 has all bits set, so no layer is filtered out.
        Engine::PhysicsWorld2D::CircleOverlaps({at.x, at.y}, me->radius, -1, hit);
        for (auto& c : hit) {
            if (!c->IsAlive() || c->sceneObject()->name() == "hero") continue;
            if (auto b = c->sceneObject()->FindComponent<Engine::Body2D>())
                AddExplosionForce(*b, me->force, at, me->radius, me->upliftModifer);
        }
    }(self));
}

void ExplosionForce::AddExplosionForce(Engine::Body2D& body, float force, Vector3 position, float radius,
                                       float upliftModifer) {
    Vector3 push = Falloff(body.transform()->position() - position, force, radius);
    if (push.x != 0 || push.y != 0) body.ApplyForce({push.x, push.y});
    if (upliftModifer != 0 && radius > 0) {
        // The uplift does not weaken with distance: force 100, radius 4 and upliftModifer 1 give
        // 75 upwards, and a modifier of 6 gives 50 downwards. A modifier of 0 means no uplift at
        // all.
        float up = force * (1 - upliftModifer / radius);
        if (std::isfinite(up) && up != 0) body.ApplyForce({0, up});
    }
}
