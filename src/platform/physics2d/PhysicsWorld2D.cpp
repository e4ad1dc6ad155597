/*
 * Mirrors the scene's colliders and bodies into a single Box2D world, steps it, and copies the
 * results back. Enabling a component only files a record; Sync later builds the Box2D bodies and
 * fixtures from it, so a step or a query has to sync before it touches the world. A step runs
 * Sync, the solver, Pull and then Dispatch: scene state goes in, poses and velocities come out,
 * and the contacts gathered by the listener are told last, when the solver is no longer running.
 * The functions share one State, and fixtures point back at their collider record, which ties the
 * life of a record to that of its fixtures.
 */
#include "platform/physics2d/PhysicsWorld2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "platform/engine/Loop.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/physics2d/Body2D.h"
#include "platform/physics2d/BoxCollider.h"
#include "platform/physics2d/CircleCollider.h"
#include "platform/physics2d/PolygonCollider.h"

namespace Engine {
namespace {

constexpr float kDeg2Rad = 0.017453292f;
constexpr float kRad2Deg = 57.29578f;
// Shorter edges and smaller areas would make Box2D weld the points and give up on the shape.
constexpr float kMinEdge = 0.01f;
// Both limits have to be passed. The points (0,0), (1,0), (0.5,0.00001) have long edges but an
// area of only 0.000005, so that triangle is dropped.
constexpr float kMinArea = 1e-5f;

struct BodyRec {
    // Weak, so a record does not keep its component alive; users lock it and skip the record when
    // that fails.
    std::weak_ptr<Body2D> body;
    Body2D* key = nullptr;
    b2Body* b2 = nullptr;
    int rev = -1;
    // Box2D recomputes a body's mass itself when its fixtures, type or fixed rotation change,
    // which would overwrite a mass set by hand. Code that causes such a change sets this flag, and
    // Sync applies the mass again.
    bool massDirty = true;
    // The object's pose when the scene and Box2D last agreed. Sync compares the current pose with
    // it to find objects moved by something other than the solver.
    Vector2 placedPos{0, 0};
    float placedAngle = 0;
    bool placed = false;
};

// A 2D affine map: x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    // Within rounding: a body's own colliders keep their shapes while it turns.
    bool Near(const Affine& o) const {
        // The tolerance is relative above 1 and absolute below: a translation of 500 may differ by
        // 0.005, a scale of 1 by 0.00001.
        auto close = [](float p, float q) { return std::fabs(p - q) <= 1e-5f * std::max(1.0f, std::fabs(p)); };
        return close(a, o.a) && close(b, o.b) && close(c, o.c) && close(d, o.d) && close(tx, o.tx) && close(ty, o.ty);
    }
    // Takes a point in the collider's local space to the space of the Box2D body: relative to the
    // attached body, or world space for a fixed collider.
    b2Vec2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    bool finite() const {
        return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) && std::isfinite(tx) &&
               std::isfinite(ty);
    }
};

struct ColliderRec {
    std::weak_ptr<Collider> collider;
    Collider* key = nullptr;
    // Grows with every enabling, so it sorts query results and breaks ties the same way on every
    // run.
    std::uint64_t order = 0;
    // A plain pointer into State::bodies. Disabling the body clears it before the body's record is
    // freed, or it would dangle.
    BodyRec* attached = nullptr;
    b2Body* ownStatic = nullptr;  // when it moves with no body
    std::vector<b2Fixture*> fixtures;
    // The collider revision the fixtures were built from; a different one at the next sync forces
    // a rebuild.
    int rev = -1;
    int layer = 0;
    int mask = -1;
    // The map the fixtures were built with. Scale is baked into the shapes, so a changed scale
    // means new fixtures.
    Affine pose;
    bool built = false;
};

// Holds weak references because receivers run after the step and may destroy a collider that a
// later event in the queue still names.
struct Event {
    std::weak_ptr<Collider> a, b;
    bool begin = false;
    bool sensor = false;
    Vector2 point{0, 0};
    Vector2 normal{0, 0};  // from a towards b
};

// The pointer stays good while the vector of records grows, because the records sit behind
// unique_ptr and do not move.
ColliderRec* RecOf(b2Fixture* f) { return reinterpret_cast<ColliderRec*>(f->GetUserData().pointer); }

struct Filter final : b2ContactFilter {
    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
        ColliderRec* a = RecOf(fa);
        ColliderRec* b = RecOf(fb);
        if (!a || !b) return false;
        // Both sides must agree. With a on layer 3 and b on layer 5, a's mask needs bit 5 and b's
        // mask needs bit 3; one missing bit means no contact.
        return (static_cast<unsigned>(a->mask) & (1u << b->layer)) && (static_cast<unsigned>(b->mask) & (1u << a->layer));
    }
};

struct Listener final : b2ContactListener {
    std::vector<Event>* events = nullptr;
    bool* inStep = nullptr;
    void Record(b2Contact* contact, bool begin) {
        // Destroying a fixture makes Box2D report the end of its contacts, so without this test
        // each rebuild in Sync would be told to receivers as a touch that ended.
        if (!*inStep) return;  // a shape rebuilt or removed between steps tells nothing
        ColliderRec* a = RecOf(contact->GetFixtureA());
        ColliderRec* b = RecOf(contact->GetFixtureB());
        if (!a || !b) return;
        Event e;
        e.a = a->collider;
        e.b = b->collider;
        e.begin = begin;
        e.sensor = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
        // The manifold is read here because the contact belongs to Box2D and may be gone by the
        // time Dispatch runs.
        if (begin && !e.sensor && contact->GetManifold()->pointCount > 0) {
            b2WorldManifold wm;
            contact->GetWorldManifold(&wm);
            e.point = {wm.points[0].x, wm.points[0].y};
            e.normal = {wm.normal.x, wm.normal.y};
        }
        events->push_back(std::move(e));
    }
    void BeginContact(b2Contact* contact) override { Record(contact, true); }
    void EndContact(b2Contact* contact) override { Record(contact, false); }
};

struct State {
    std::unique_ptr<b2World> world;
    Filter filter;
    Listener listener;
    std::vector<std::unique_ptr<BodyRec>> bodies;
    std::vector<std::unique_ptr<ColliderRec>> colliders;  // creation order
    std::unordered_map<const Body2D*, BodyRec*> bodyIndex;
    std::vector<Event> events, dispatching;
    struct RawHit {
        std::uint64_t order;
        float fraction;
        ColliderRec* rec;
        b2Vec2 point, normal;
    };
    // This and the next vector are cleared after use but keep their capacity, so repeated queries
    // reuse the storage.
    std::vector<RawHit> scratch;
    std::vector<ColliderRec*> found;
    Vector2 gravity{0, -9.81f};
    std::uint64_t nextOrder = 1;
    int hook = 0;
    int steps = 0;
    bool inStep = false;
    // What the last sync saw: the frame, the step count and the colliders' and bodies' changes.
    int syncedFrame = -1;
    int syncedSteps = -1;
    // Copies of global change counters; a query compares them with the current values to learn
    // whether the world is stale.
    unsigned syncedChanges = 0;
    unsigned syncedLayers = 0;
};

State& S() {
    static State* s = new State();  // never destroyed: the loop hook may outlive statics
    return *s;
}

void RequireFinite(Vector2 v, const char* what) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) throw std::invalid_argument(std::string(what) + " must be finite");
}

// Creates the world on first use and hooks the step into the frame loop. Box2D keeps plain
// pointers to the filter and listener, which is why they live in the same State as the world. The
// hook is tested apart from the world, 0 meaning none, so a reset can remove it and the next call
// adds it again.
b2World& World() {
    State& s = S();
    if (!s.world) {
        s.world = std::make_unique<b2World>(b2Vec2(s.gravity.x, s.gravity.y));
        s.world->SetContactFilter(&s.filter);
        s.listener.events = &s.events;
        s.listener.inStep = &s.inStep;
        s.world->SetContactListener(&s.listener);
    }
    if (!s.hook) s.hook = Loop::AddHook(LoopHook::AfterFixedStep, [] { PhysicsWorld2D::Step(Time::fixedStep()); });
    return *s.world;
}

// Removes what Build made and leaves the record ready for another build. It has to run while the
// record still names its old body, because that is the body whose mass changes.
void DropFixtures(ColliderRec& r) {
    for (b2Fixture* f : r.fixtures) f->GetBody()->DestroyFixture(f);
    if (r.attached && !r.fixtures.empty()) r.attached->massDirty = true;
    r.fixtures.clear();
    if (r.ownStatic) S().world->DestroyBody(r.ownStatic);
    r.ownStatic = nullptr;
    r.built = false;
}

// The object's pose without scale: position and the z angle in degrees.
void PoseOf(const Transform& t, Vector2& pos, float& angle) {
    Vector3 p = t.position();
    pos = {p.x, p.y};
    angle = t.eulerAngles().z;
}

// Takes the x and y rows and columns and drops z, so the shape is the collider's flat projection
// onto the plane.
Affine AffineOf(const Matrix4x4& m) { return {m(0, 0), m(1, 0), m(0, 1), m(1, 1), m(0, 3), m(1, 3)}; }

// Twice the signed area of the triangle o, a, b: positive when it turns counterclockwise. For
// (0,0), (1,0), (0,1) it gives 1.
float Cross(b2Vec2 o, b2Vec2 a, b2Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

bool UsableTriangle(b2Vec2 a, b2Vec2 b, b2Vec2 c) {
    if (b2Distance(a, b) < kMinEdge || b2Distance(b, c) < kMinEdge || b2Distance(c, a) < kMinEdge) return false;
    // A NaN coordinate fails this comparison too, so such a triangle is refused.
    return std::fabs(Cross(a, b, c)) * 0.5f > kMinArea;
}

// Ear clipping of a simple polygon into triangles (either winding); pieces too thin are dropped.
void Triangulate(std::vector<b2Vec2> pts, std::vector<std::array<b2Vec2, 3>>& out) {
    if (pts.size() < 3) return;
    float area = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const b2Vec2& p = pts[i];
        const b2Vec2& q = pts[(i + 1) % pts.size()];
        area += p.x * q.y - q.x * p.y;
    }
    // The sum is twice the signed area, negative for a clockwise outline. The corner tests below
    // assume counterclockwise order.
    if (area < 0) std::reverse(pts.begin(), pts.end());
    size_t guard = pts.size() * pts.size() + 8;
    while (pts.size() > 3 && guard-- > 0) {
        bool clipped = false;
        for (size_t i = 0; i < pts.size(); ++i) {
            b2Vec2 a = pts[(i + pts.size() - 1) % pts.size()], b = pts[i], c = pts[(i + 1) % pts.size()];
            if (Cross(a, b, c) <= 0) continue;  // reflex or flat
            bool inside = false;
            for (const b2Vec2& p : pts) {
                // Compares coordinates, not indices, so a repeated point that coincides with a
                // corner of the ear does not block it.
                if ((p.x == a.x && p.y == a.y) || (p.x == b.x && p.y == b.y) || (p.x == c.x && p.y == c.y)) continue;
                // A point on the ear's edge counts as inside, hence >= and not >.
                if (Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0) {
                    inside = true;
                    break;
                }
            }
            if (inside) continue;
            // The corner is removed from the outline even when its triangle is too thin to keep;
            // otherwise the same ear would be found again on the next pass.
            if (UsableTriangle(a, b, c)) out.push_back({a, b, c});
            pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        if (!clipped) break;  // not simple: keep what was found
    }
    if (pts.size() == 3 && UsableTriangle(pts[0], pts[1], pts[2])) out.push_back({pts[0], pts[1], pts[2]});
}

void AddPolygon(ColliderRec& r, b2Body* body, const b2FixtureDef& base, const b2Vec2* pts, int n) {
    b2PolygonShape shape;
    // Set copies the points and builds their convex hull, so the winding does not matter and a
    // mirrored transform needs no special case.
    shape.Set(pts, n);
    b2FixtureDef def = base;
    def.shape = &shape;
    r.fixtures.push_back(body->CreateFixture(&def));
}

// Turns one collider into fixtures on the given body, with m already applied to the points. A
// degenerate shape yields no fixtures but still counts as built, so Sync does not try again until
// the collider or its pose changes.
void Build(ColliderRec& r, Collider& c, b2Body* body, const Affine& m) {
    b2FixtureDef def;
    // A density that is negative or not finite becomes 0, which adds no mass.
    def.density = std::isfinite(c.density()) && c.density() > 0 ? c.density() : 0.0f;
    def.isSensor = c.isTrigger();
    def.friction = 0.4f;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&r);
    Vector2 off = c.offset();
    if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
        Vector2 h = box->size() * 0.5f;
        b2Vec2 pts[4] = {m.Apply(off + Vector2{-h.x, -h.y}), m.Apply(off + Vector2{h.x, -h.y}),
                         m.Apply(off + Vector2{h.x, h.y}), m.Apply(off + Vector2{-h.x, h.y})};
        // Three corners are enough to judge the box: an affine map turns it into a parallelogram,
        // and this triangle is exactly half of it.
        if (UsableTriangle(pts[0], pts[1], pts[2])) AddPolygon(r, body, def, pts, 4);
    } else if (auto* circle = dynamic_cast<CircleCollider*>(&c)) {
        // The lengths of the mapped x and y axes. A circle cannot become an ellipse, so the larger
        // one wins: scales 2 and 3 turn a radius of 0.5 into 1.5.
        float sx = std::sqrt(m.a * m.a + m.b * m.b), sy = std::sqrt(m.c * m.c + m.d * m.d);
        float radius = circle->radius() * std::max(sx, sy);
        if (std::isfinite(radius) && radius > 0) {
            b2CircleShape shape;
            shape.m_p = m.Apply(off);
            shape.m_radius = radius;
            def.shape = &shape;
            r.fixtures.push_back(body->CreateFixture(&def));
        }
    } else if (auto* poly = dynamic_cast<PolygonCollider*>(&c)) {
        std::vector<std::array<b2Vec2, 3>> tris;
        for (int i = 0; i < poly->pathCount(); ++i) {
            std::vector<b2Vec2> pts;
            for (Vector2 p : poly->GetPath(i)) {
                b2Vec2 q = m.Apply(p + off);
                if (std::isfinite(q.x) && std::isfinite(q.y)) pts.push_back(q);
            }
            // Each path is filled on its own, so a path inside another one does not cut a hole.
            Triangulate(std::move(pts), tris);
        }
        for (auto& t : tris) AddPolygon(r, body, def, t.data(), 3);
    }
    r.built = true;
}

// Walks from the collider's own object up through its parents. Only a body with a record counts,
// so one that is not enabled is passed over and the search goes on above it.
BodyRec* AttachedBody(const Collider& c) {
    State& s = S();
    for (auto t = c.transform(); t; t = t->parent()) {
        auto obj = t->sceneObject();
        if (auto b = obj->FindComponent<Body2D>()) {
            auto it = s.bodyIndex.find(b.get());
            if (it != s.bodyIndex.end()) return it->second;
        }
    }
    return nullptr;
}

void ApplyMass(BodyRec& r, Body2D& b) {
    // Leaves massDirty set, so the mass is still applied if the body turns dynamic later.
    if (!r.b2 || r.b2->GetType() != b2_dynamicBody) return;
    if (b.useAutoMass()) {
        r.b2->ResetMassData();
    } else {
        b2MassData md;
        md.mass = b.mass();
        md.center = {b.centerOfMass().x, b.centerOfMass().y};
        // Box2D wants the inertia about the body's origin, while the component's value is about
        // the centre of mass, so the mass times the squared distance is added. With mass 2, centre
        // (3,0) and inertia 1 that is 1 + 2 * 9 = 19.
        md.I = b.inertia() + md.mass * b2Dot(md.center, md.center);
        r.b2->SetMassData(&md);
    }
    r.massDirty = false;
}

b2BodyType TypeOf(Body2D::Kind k) {
    switch (k) {
        case Body2D::Kind::Kinematic: return b2_kinematicBody;
        case Body2D::Kind::Static: return b2_staticBody;
        default: return b2_dynamicBody;
    }
}

// Brings the Box2D world in line with the scene.
void Sync() {
    State& s = S();
    b2World& w = World();
    s.syncedFrame = Time::frameCount();
    s.syncedSteps = s.steps;
    s.syncedChanges = Collider::_changes;
    s.syncedLayers = SceneObject::layerChanges();
    for (auto& rp : s.bodies) {
        BodyRec& r = *rp;
        auto body = r.body.lock();
        if (!body || !body->IsAlive()) continue;
        Transform& t = *body->transform();
        Vector2 pos;
        float angle;
        PoseOf(t, pos, angle);
        // A pose that is not finite leaves the Box2D body as it was, or not yet created, until the
        // object has a usable pose again.
        if (!std::isfinite(pos.x) || !std::isfinite(pos.y) || !std::isfinite(angle)) continue;
        if (!r.b2) {
            b2BodyDef def;
            def.type = TypeOf(body->bodyType());
            def.position = {pos.x, pos.y};
            def.angle = angle * kDeg2Rad;
            r.b2 = w.CreateBody(&def);
            r.placed = true;
            r.placedPos = pos;
            r.placedAngle = angle;
        } else if (!r.placed || pos.x != r.placedPos.x || pos.y != r.placedPos.y ||
                   std::fabs(std::remainder(angle - r.placedAngle, 360.0f)) > 1e-4f) {
            // Only reached for a real move. The angle is compared modulo a full turn, so 360
            // against 0 leaves a remainder of 0 and the body is not disturbed.
            r.b2->SetTransform({pos.x, pos.y}, angle * kDeg2Rad);
            r.placedPos = pos;
            r.placedAngle = angle;
            r.placed = true;
        }
        if (body->_revision() != r.rev) {
            r.b2->SetType(TypeOf(body->bodyType()));
            r.b2->SetEnabled(body->simulated());
            r.b2->SetGravityScale(body->gravityScale());
            r.b2->SetLinearDamping(body->drag());
            r.b2->SetAngularDamping(body->angularDrag());
            r.b2->SetFixedRotation(body->fixedRotation());
            r.rev = body->_revision();
            r.massDirty = true;
        }
        // Comes after the settings because Box2D clears velocities when a body becomes static, and
        // the spin when fixed rotation changes; set earlier, the new values would be lost.
        if (body->_velocityDirty) {
            r.b2->SetLinearVelocity({body->velocity().x, body->velocity().y});
            r.b2->SetAngularVelocity(body->angularVelocity() * kDeg2Rad);
            body->_velocityDirty = false;
        }
    }
    for (auto& rp : s.colliders) {
        ColliderRec& r = *rp;
        auto c = r.collider.lock();
        if (!c || !c->IsAlive()) continue;
        BodyRec* attach = AttachedBody(*c);
        // The body may have no Box2D counterpart yet because its pose was not finite; until it
        // does, the collider is treated as fixed.
        if (attach && !attach->b2) attach = nullptr;
        Affine m = AffineOf(c->transform()->localToWorldMatrix());
        if (attach) {
            auto bt = attach->body.lock()->transform();
            Vector2 pos;
            float angle;
            PoseOf(*bt, pos, angle);
            // Expresses the collider relative to its body, without the body's scale, so that scale
            // ends up in the shape. With the body at (10,0) and the collider at (12,0), tx is 2,
            // and it is still 2 after both move by 5, so nothing is rebuilt.
            Matrix4x4 inv = (Matrix4x4::Translate({pos.x, pos.y, 0}) *
                             Matrix4x4::Rotate(Quaternion::Euler(0, 0, angle)))
                                .inverse();
            m = AffineOf(inv * c->transform()->localToWorldMatrix());
        }
        // Keeps the fixtures of the last usable pose.
        if (!m.finite()) continue;
        int layer = c->sceneObject()->layer();
        if (!r.built || r.rev != c->_revision() || attach != r.attached || !m.Near(r.pose)) {
            DropFixtures(r);
            r.attached = attach;
            r.rev = c->_revision();
            r.pose = m;
            r.layer = layer;
            r.mask = c->collisionMask();
            b2Body* target = attach ? attach->b2 : nullptr;
            if (!target) {
                b2BodyDef def;
                // This body stays at the origin and the points carry world coordinates, so moving
                // a fixed collider changes its pose and rebuilds it.
                def.type = b2_staticBody;
                r.ownStatic = w.CreateBody(&def);
                target = r.ownStatic;
            }
            Build(r, *c, target, m);
            if (attach) attach->massDirty = true;
        } else if (layer != r.layer) {
            r.layer = layer;
            // A layer matters only to filtering, so the fixtures stay and Box2D is asked to run
            // the contact filter on them again.
            for (b2Fixture* f : r.fixtures) f->Refilter();
        }
    }
    for (auto& rp : s.bodies) {
        BodyRec& r = *rp;
        auto body = r.body.lock();
        if (!body || !body->IsAlive() || !r.b2) continue;
        if (r.massDirty) ApplyMass(r, *body);
        // A query's sync may get here before the step does. That loses nothing: Box2D adds up
        // forces until its next step uses them.
        for (const auto& p : body->_pushes) {
            b2Vec2 v{p.vector.x, p.vector.y};
            b2Vec2 at = p.atCentre ? r.b2->GetWorldCenter() : b2Vec2{p.point.x, p.point.y};
            if (p.impulse) r.b2->ApplyLinearImpulse(v, at, true);
            else r.b2->ApplyForce(v, at, true);
        }
        body->_pushes.clear();
        if (body->_torque != 0) r.b2->ApplyTorque(body->_torque, true);
        body->_torque = 0;
        // Follows the pushes on purpose: they wake the body, and putting it to sleep clears its
        // velocity and pending forces. When both requests are set, waking wins.
        if (body->_sleepRequest) r.b2->SetAwake(false);
        if (body->_wakeRequest) r.b2->SetAwake(true);
        body->_sleepRequest = body->_wakeRequest = false;
    }
}

// Queries sync once a frame, and again after a step or a change of a collider or body; layers
// whenever one changed.
void SyncForQuery() {
    State& s = S();
    if (!s.world || s.syncedFrame != Time::frameCount() || s.syncedSteps != s.steps ||
        s.syncedChanges != Collider::_changes) {
        Sync();
        return;
    }
    // With nothing but layers changed, the cheap path below refilters the affected colliders and
    // leaves poses alone.
    if (s.syncedLayers == SceneObject::layerChanges()) return;
    s.syncedLayers = SceneObject::layerChanges();
    for (auto& rp : s.colliders) {
        auto c = rp->collider.lock();
        if (!c || !c->IsAlive()) continue;
        int layer = c->sceneObject()->layer();
        if (layer == rp->layer) continue;
        rp->layer = layer;
        for (b2Fixture* f : rp->fixtures) f->Refilter();
    }
}

void Tell(const std::shared_ptr<SceneObject>& obj, const Contact2D& contact, bool begin, bool sensor) {
    for (auto& comp : obj->FindComponents<Component>()) {
        // The receiver interface is not derived from Component, so this is a cast across to a
        // second base and gives null for components that do not implement it.
        auto* receiver = dynamic_cast<ContactReceiver2D*>(comp.get());
        // An earlier receiver in this same loop may have destroyed the component.
        if (!receiver || !comp->IsAlive()) continue;
        if (auto* b = dynamic_cast<Behaviour*>(comp.get()); b && !b->enabledInScene()) continue;
        try {
            if (sensor) begin ? receiver->OnSensorBegin2D(contact) : receiver->OnSensorEnd2D(contact);
            else begin ? receiver->OnTouchBegin2D(contact) : receiver->OnTouchEnd2D(contact);
        } catch (const std::exception& e) {
            PlatformLog::Exception(e.what());
        }
    }
}

void TellSide(const std::shared_ptr<Collider>& self, const std::shared_ptr<Collider>& other, const Event& e, bool flip) {
    // Checked for each side, because the receivers of the first side may have destroyed either
    // collider.
    if (!self->IsAlive() || !other->IsAlive()) return;
    // The stored normal runs from a to b, so b's side gets it reversed: (0,1) for a becomes (0,-1)
    // for b.
    Contact2D contact{self, other, e.point, flip ? -e.normal : e.normal};
    auto obj = self->sceneObject();
    Tell(obj, contact, e.begin, e.sensor);
    // Looks up the body at the time of telling, so a receiver that has just changed the hierarchy
    // or disabled the body affects who hears next.
    if (BodyRec* body = AttachedBody(*self)) {
        auto b = body->body.lock();
        if (b && b->IsAlive() && b->sceneObject() != obj) Tell(b->sceneObject(), contact, e.begin, e.sensor);
    }
}

void Dispatch() {
    State& s = S();
    s.dispatching.clear();
    // Swapping empties the queue before receivers run and lets the two vectors trade their storage
    // instead of allocating.
    std::swap(s.dispatching, s.events);
    for (const Event& e : s.dispatching) {
        auto a = e.a.lock();
        auto b = e.b.lock();
        if (!a || !b) continue;
        TellSide(a, b, e, false);
        TellSide(b, a, e, true);
    }
    s.dispatching.clear();
}

// Writes the solver's results to the scene. Only enabled bodies that are not static move their
// objects, but the velocity and sleep state of the others are reported too.
void Pull() {
    State& s = S();
    for (auto& rp : s.bodies) {
        BodyRec& r = *rp;
        auto body = r.body.lock();
        if (!body || !body->IsAlive() || !r.b2) continue;
        if (r.b2->GetType() != b2_staticBody && r.b2->IsEnabled()) {
            Transform& t = *body->transform();
            b2Vec2 p = r.b2->GetPosition();
            Vector3 old = t.position();
            // The solver knows nothing of depth or of tilt about x and y, so those are taken from
            // the object and put back.
            t.SetPosition({p.x, p.y, old.z});
            Vector3 e = t.eulerAngles();
            t.SetRotation(Quaternion::Euler(e.x, e.y, r.b2->GetAngle() * kRad2Deg));
            // Reads the pose back from the transform instead of storing Box2D's numbers. Rounding
            // in the transform would otherwise look like a move by hand, and the next sync would
            // place the body again.
            PoseOf(t, r.placedPos, r.placedAngle);
        }
        b2Vec2 v = r.b2->GetLinearVelocity();
        body->_ReportState({v.x, v.y}, r.b2->GetAngularVelocity() * kRad2Deg, !r.b2->IsAwake());
    }
}

const ResetRegistry::Join kResetJoin("PhysicsWorld2D", ResetRegistry::Stage::Platform, &PhysicsWorld2D::ResetForTests);

}  // namespace

Vector2 PhysicsWorld2D::gravity() { return S().gravity; }

void PhysicsWorld2D::SetGravity(Vector2 value) {
    RequireFinite(value, "gravity");
    // Kept in State as well, so a world created later starts with it.
    S().gravity = value;
    if (S().world) S().world->SetGravity({value.x, value.y});
}

float PhysicsWorld2D::linearSleepTolerance() { return b2_linearSleepTolerance; }
float PhysicsWorld2D::timeToSleep() { return b2_timeToSleep; }
int PhysicsWorld2D::stepCount() { return S().steps; }
int PhysicsWorld2D::solverBodyCount() { return S().world ? S().world->GetBodyCount() : 0; }

void PhysicsWorld2D::Step(float dt) {
    if (!std::isfinite(dt) || dt <= 0) return;
    State& s = S();
    // Also creates the world if there is none, so the pointer used below is set.
    Sync();
    s.inStep = true;
    // The last two arguments are the solver's velocity and position iterations.
    s.world->Step(dt, 8, 3);
    s.inStep = false;
    Pull();
    // Counted before Dispatch, so a query made by a receiver sees a new step count and syncs
    // again.
    s.steps++;
    Dispatch();
}

int PhysicsWorld2D::LineCast(Vector2 from, Vector2 to, int layerMask, int maxHits, std::vector<LineHit2D>& hits) {
    RequireFinite(from, "line start");
    RequireFinite(to, "line end");
    hits.clear();
    Vector2 d = to - from;
    if (maxHits <= 0 || d.x * d.x + d.y * d.y <= 0) return 0;
    SyncForQuery();
    State& s = S();
    s.scratch.clear();
    struct Cb final : b2RayCastCallback {
        std::vector<State::RawHit>* out;
        unsigned mask;
        float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fraction) override {
            ColliderRec* r = RecOf(f);
            // Returning -1 tells Box2D to ignore this fixture and go on; the 1 below goes on
            // without shortening the ray, so farther hits are found too.
            if (!r || !(mask & (1u << r->layer))) return -1;
            out->push_back({r->order, fraction, r, p, n});
            return 1;
        }
    } cb;
    cb.out = &s.scratch;
    cb.mask = static_cast<unsigned>(layerMask);
    s.world->RayCast(&cb, {from.x, from.y}, {to.x, to.y});
    // Box2D reports fixtures in no useful order, so the hits are sorted before maxHits cuts the
    // list; cutting earlier could lose the nearest.
    std::sort(s.scratch.begin(), s.scratch.end(), [](const auto& a, const auto& b) {  // no buffer, unlike a stable sort
        if (a.fraction != b.fraction) return a.fraction < b.fraction;
        return a.order < b.order;
    });
    float length = d.magnitude();
    for (const auto& h : s.scratch) {
        if (static_cast<int>(hits.size()) >= maxHits) break;
        auto c = h.rec->collider.lock();
        if (!c) continue;
        hits.push_back({std::move(c), {h.point.x, h.point.y}, {h.normal.x, h.normal.y}, h.fraction, h.fraction * length});
    }
    s.scratch.clear();
    return static_cast<int>(hits.size());
}

bool PhysicsWorld2D::CastRay(Vector2 origin, Vector2 direction, float distance, const QueryFilter2D& filter,
                             LineHit2D& hit) {
    RequireFinite(origin, "ray origin");
    RequireFinite(direction, "ray direction");
    if (!std::isfinite(distance)) throw std::invalid_argument("ray distance must be finite");
    float len = direction.magnitude();
    if (!(len > 0) || !(distance > 0)) return false;
    // Scales by the direction's length, so it need not be a unit vector: direction (0,2) and
    // distance 5 give a factor of 2.5 and an end 5 units up.
    Vector2 to = origin + direction * (distance / len);
    // Measured from the rounded end point: at a coordinate of 100000000 a distance of 1 is lost in
    // a float and the span is zero.
    Vector2 span = to - origin;
    if (!(span.x * span.x + span.y * span.y > 0)) return false;  // Box2D refuses a ray of no length
    SyncForQuery();
    struct Cb final : b2RayCastCallback {
        const QueryFilter2D* filter;
        b2Fixture* best = nullptr;
        b2Vec2 point, normal;
        float fraction = 1;
        float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fr) override {
            ColliderRec* r = RecOf(f);
            if (!r || !(static_cast<unsigned>(filter->layerMask) & (1u << r->layer))) return -1;
            if (f->IsSensor() && !filter->includeTriggers) return -1;
            // On an equal fraction the collider enabled first stays. Returning the fraction
            // shortens the ray to this hit, so whatever is reported afterwards is no farther away.
            if (best && fr == fraction && RecOf(best)->order < r->order) return fr;
            best = f;
            point = p;
            normal = n;
            fraction = fr;
            return fr;
        }
    } cb;
    cb.filter = &filter;
    S().world->RayCast(&cb, {origin.x, origin.y}, {to.x, to.y});
    if (!cb.best) return false;
    auto c = RecOf(cb.best)->collider.lock();
    if (!c) return false;
    hit = {std::move(c), {cb.point.x, cb.point.y}, {cb.normal.x, cb.normal.y}, cb.fraction, cb.fraction * distance};
    return true;
}

int PhysicsWorld2D::CircleOverlaps(Vector2 centre, float radius, int layerMask,
                                   std::vector<std::shared_ptr<Collider>>& out) {
    RequireFinite(centre, "circle centre");
    if (!std::isfinite(radius)) throw std::invalid_argument("circle radius must be finite");
    out.clear();
    if (!(radius > 0)) return 0;
    SyncForQuery();
    State& s = S();
    s.found.clear();
    struct Cb final : b2QueryCallback {
        std::vector<ColliderRec*>* found;
        unsigned mask;
        b2CircleShape circle;
        b2Transform at;
        bool ReportFixture(b2Fixture* f) override {
            ColliderRec* r = RecOf(f);
            if (!r || !(mask & (1u << r->layer))) return true;
            // A polygon collider has one fixture per triangle, so its record can turn up several
            // times.
            if (std::find(found->begin(), found->end(), r) != found->end()) return true;
            for (int i = 0; i < f->GetShape()->GetChildCount(); ++i)
                if (b2TestOverlap(&circle, 0, f->GetShape(), i, at, f->GetBody()->GetTransform())) {
                    found->push_back(r);
                    break;
                }
            return true;
        }
    } cb;
    cb.found = &s.found;
    cb.mask = static_cast<unsigned>(layerMask);
    cb.circle.m_radius = radius;
    // The circle shape sits at its own origin and this transform carries it to the centre.
    cb.at.SetIdentity();
    cb.at.p = {centre.x, centre.y};
    b2AABB box;
    box.lowerBound = {centre.x - radius, centre.y - radius};
    box.upperBound = {centre.x + radius, centre.y + radius};
    s.world->QueryAABB(&cb, box);
    std::sort(s.found.begin(), s.found.end(), [](ColliderRec* a, ColliderRec* b) { return a->order < b->order; });
    for (ColliderRec* r : s.found)
        if (auto c = r->collider.lock()) out.push_back(std::move(c));
    s.found.clear();
    return static_cast<int>(out.size());
}

// Only files the record; the fixtures are built by the next sync. A second call for the same
// collider does nothing. The component must already be owned by a shared_ptr for shared_from_this
// to work.
void PhysicsWorld2D::_Enable(Collider& collider) {
    State& s = S();
    for (auto& r : s.colliders)
        if (r->key == &collider) return;
    World();
    auto rec = std::make_unique<ColliderRec>();
    rec->collider = std::static_pointer_cast<Collider>(collider.shared_from_this());
    rec->key = &collider;
    // A collider that was disabled and enabled again gets a new number and so moves to the end of
    // the order.
    rec->order = s.nextOrder++;
    s.colliders.push_back(std::move(rec));
    ++Collider::_changes;
}

void PhysicsWorld2D::_Disable(Collider& collider) {
    State& s = S();
    auto it = std::find_if(s.colliders.begin(), s.colliders.end(), [&](auto& r) { return r->key == &collider; });
    if (it == s.colliders.end()) return;
    // The fixtures point at the record, so they go before it is erased.
    if (s.world) DropFixtures(**it);
    s.colliders.erase(it);
    ++Collider::_changes;
}

void PhysicsWorld2D::_Enable(Body2D& body) {
    State& s = S();
    if (s.bodyIndex.count(&body)) return;
    World();
    auto rec = std::make_unique<BodyRec>();
    rec->body = std::static_pointer_cast<Body2D>(body.shared_from_this());
    rec->key = &body;
    s.bodyIndex[&body] = rec.get();
    s.bodies.push_back(std::move(rec));
    ++Collider::_changes;
}

// The order protects the plain pointers: first the colliders let go of the body, then Box2D
// destroys it, and the record is freed last.
void PhysicsWorld2D::_Disable(Body2D& body) {
    State& s = S();
    auto found = s.bodyIndex.find(&body);
    if (found == s.bodyIndex.end()) return;
    BodyRec* rec = found->second;
    // Its colliders fall back to being fixed (or move to a body above) at the next sync.
    for (auto& c : s.colliders)
        if (c->attached == rec) {
            DropFixtures(*c);
            c->attached = nullptr;
        }
    if (s.world && rec->b2) s.world->DestroyBody(rec->b2);
    s.bodyIndex.erase(found);
    std::erase_if(s.bodies, [&](auto& r) { return r.get() == rec; });
    ++Collider::_changes;
}

// Forgets the records without telling the components. A collider or body that is still enabled
// takes no further part until it is enabled again, and disabling it finds no record and returns.
void PhysicsWorld2D::ResetForTests() {
    State& s = S();
    if (s.hook) Loop::RemoveHook(s.hook);
    s.hook = 0;
    s.colliders.clear();
    s.bodies.clear();
    s.bodyIndex.clear();
    s.events.clear();
    s.dispatching.clear();
    s.scratch.clear();
    s.found.clear();
    s.world.reset();
    s.gravity = {0, -9.81f};
    s.steps = 0;
    s.inStep = false;
    // Forces the next query to do a full sync.
    s.syncedFrame = s.syncedSteps = -1;
}

}  // namespace Engine
