#pragma once
// The engine's own 2D physics: one Box2D world of its own (apart from the fight's), in world
// units, with no game rule.
//
// What it simulates: every enabled collider (Collider.h) on an active object. A collider moves
// with the nearest Body2D on its object or on an ancestor; with none it is fixed where its
// object is. A collider's layer is its object's layer; two colliders touch only when each one's
// collisionMask has the other's layer. Before every step the world takes the objects' poses (an
// object moved by hand is moved there) and the bodies' settings, velocities, forces and sleep
// requests; after it, it moves the objects of dynamic and kinematic bodies and reports the
// velocities back.
//
// When: once per fixed step of the frame loop, after FixedUpdate and before the routines that
// wait for the fixed step (Loop.h), with the fixed step as its time step. Tests may call Step.
//
// Contacts: touches and sensor (trigger) overlaps that begin or end during a step are told,
// after the step, to every component implementing ContactReceiver2D on the collider's object
// and, when it differs, on the object of the body the collider moves with. Both sides are told,
// A before B, in the order Box2D found them. A receiver may destroy objects; an exception it
// throws is logged and the other receivers are still told.
//
// Queries (see each one): a line cast into many hits, a ray with a filter, a circle overlap.
// They see every collider, body and layer as set at the call; objects moved by hand are seen as they
// were at the frame's first query (or the latest step, or the latest change of a collider or
// body, whichever came last). Main thread only, like the rest of the engine.
#include <memory>
#include <vector>

#include "platform/engine/MathTypes.h"

namespace Engine {

class Collider;
class Body2D;

struct LineHit2D {
    std::shared_ptr<Collider> collider;
    Vector2 point{0, 0};
    Vector2 normal{0, 0};
    float fraction = 0;  // along the cast: 0 at its start, 1 at its end
    float distance = 0;  // from the start, in world units
};

struct Contact2D {
    std::shared_ptr<Collider> collider;  // the receiver's side
    std::shared_ptr<Collider> other;
    // The first contact point and the normal from `collider` towards `other`, for touches that
    // begin with contact points; zero otherwise (sensors, ends).
    Vector2 point{0, 0};
    Vector2 normal{0, 0};
};

class ContactReceiver2D {
public:
    virtual ~ContactReceiver2D() = default;
    virtual void OnTouchBegin2D(const Contact2D&) {}
    virtual void OnTouchEnd2D(const Contact2D&) {}
    virtual void OnSensorBegin2D(const Contact2D&) {}
    virtual void OnSensorEnd2D(const Contact2D&) {}
};

struct QueryFilter2D {
    int layerMask = -1;  // a bit per layer
    bool includeTriggers = true;
};

class PhysicsWorld2D {
public:
    // (0, -9.81) at start.
    static Vector2 gravity();
    static void SetGravity(Vector2 value);  // finite, else invalid_argument
    // A body slower than this (units per second) for timeToSleep seconds falls asleep.
    static float linearSleepTolerance();
    static float timeToSleep();

    // One step of dt seconds (finite, > 0; otherwise nothing happens).
    static void Step(float dt);
    static int stepCount();

    // Every collider on the segment from `from` to `to` whose layer is in layerMask (triggers
    // included), nearest first (ties in the colliders' creation order), at most maxHits, into
    // `hits` (cleared first; its storage is reused). Returns the count. A collider is reported
    // once per shape piece it has on the line. A segment of zero length, or maxHits <= 0, finds
    // nothing. Non-finite points throw invalid_argument. Allocates nothing once warm.
    static int LineCast(Vector2 from, Vector2 to, int layerMask, int maxHits, std::vector<LineHit2D>& hits);
    // The nearest collider on the ray from origin along direction for distance units that
    // passes the filter. A zero direction or a distance <= 0 finds nothing. Non-finite input
    // throws invalid_argument. Allocates nothing.
    static bool CastRay(Vector2 origin, Vector2 direction, float distance, const QueryFilter2D& filter,
                        LineHit2D& hit);
    // Every collider whose shape overlaps the circle, in the colliders' creation order, each once,
    // triggers included, into `out` (cleared first). A radius <= 0 finds nothing. Returns the count.
    static int CircleOverlaps(Vector2 centre, float radius, int layerMask,
                              std::vector<std::shared_ptr<Collider>>& out);

    // How many Box2D bodies the world holds (bodies, and fixed colliders each on their own).
    static int solverBodyCount();

    // Drops the world and every record; the gravity goes back to its start value.
    static void ResetForTests();

    // Called by the colliders and bodies when they start and stop taking part.
    static void _Enable(Collider& collider);
    static void _Disable(Collider& collider);
    static void _Enable(Body2D& body);
    static void _Disable(Body2D& body);
};

}  // namespace Engine
