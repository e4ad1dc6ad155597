/*
 * Runs a Box2D world behind the package's bodies and fixtures. Step claims the world for one
 * thread, notes the touching sensor contacts, hands the forces to the solver and runs one or more
 * sub-steps; then it reports sensor stays, runs queued changes and lets the constraints act.
 * Solver events arrive through Callbacks and reach the listener inside _guard, which keeps the
 * first exception until _rethrowPending. Removals requested while _locked or _deferDepth is set
 * wait in _deferred, because Box2D must not lose bodies while it walks its own lists.
 */
#include "fight/quendal/World.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "fight/quendal/B2Convert.h"

namespace Quendal {

// These stop the build when Box2D is compiled with other constants. PrepareSubSteps divides by
// SolverMaxTranslation, so a mismatch would give too few or too many sub-steps.
static_assert(Settings::SolverAABBMultiplier == b2_aabbMultiplier, "the solver's compiled box multiplier");
static_assert(Settings::SolverMaxTranslation == b2_maxTranslation, "the solver's compiled translation limit");

using detail::FromB2;
using detail::RequireFinite;
using detail::ToB2;

struct World::Callbacks : public b2ContactListener, public b2ContactFilter {
    explicit Callbacks(World& w) : world(w) {}

    // Solver fixtures without a package fixture collide with everything; the package's filter
    // decides only when both sides have one.
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        Fixture* fa = Fixture::_fromSolver(a);
        Fixture* fb = Fixture::_fromSolver(b);
        if (!fa || !fb) return true;
        return Fixture::_shouldCollide(*fa, *fb);
    }
    void BeginContact(b2Contact* c) override { world.OnBegin(c); }
    void EndContact(b2Contact* c) override { world.OnEnd(c); }
    // Box2D calls this for solid contacts only, so stays of sensor contacts take the separate path
    // through SnapshotSensorStays and DispatchSensorStays.
    void PreSolve(b2Contact* c, const b2Manifold* oldManifold) override {
        // A solid contact that already had points before this update is staying.
        if (oldManifold->pointCount > 0) world.OnStay(c);
    }

    World& world;
};

World::World(const QnVector2& gravity) {
    RequireFinite(gravity, "gravity");
    _gravity = gravity;
    // The solver gets only the vertical part. The x part is wind, which PrepareSubSteps applies as
    // a force scaled by each body's own factor.
    _b2 = std::make_unique<b2World>(b2Vec2(0.0f, gravity.y._floatValue));
    _callbacks = std::make_unique<Callbacks>(*this);
    _b2->SetContactListener(_callbacks.get());
    _b2->SetContactFilter(_callbacks.get());
    // Forces must last through all sub-steps of one Step. With automatic clearing they would act
    // in the first sub-step only; Step calls ClearForces itself after the last one.
    _b2->SetAutoClearForces(false);
    _b2->SetContinuousPhysics(Settings::ContinuousPhysics);
}

// Bodies may outlive the world through other shared pointers. Each one takes its snapshot while
// its solver body still exists, then loses its links, so that nothing points into the solver once
// it is freed.
World::~World() {
    _listener = nullptr;
    _b2->SetContactListener(nullptr);
    for (auto& body : _bodies) {
        body->Snapshot();
        body->_b = nullptr;
        body->_world = nullptr;
        body->_forceListed = false;
        for (auto& f : body->_fixtures) f->Detach();
    }
    _bodies.clear();
}

void World::Gravity(const QnVector2& gravity) {
    RequireFinite(gravity, "gravity");
    _gravity = gravity;
    _b2->SetGravity(b2Vec2(0.0f, gravity.y._floatValue));
}

// The checks come before anything is built, so a refused definition leaves the world unchanged.
// The new body is both stored in the list and returned.
std::shared_ptr<Body> World::CreateBody(const BodyDef& def) {
    if (_deferring()) throw std::logic_error("CreateBody: the world is stepping; create bodies outside the step");
    auto hold = HoldSteps();
    RequireFinite(def.Position, "position");
    RequireFinite(def.LinearVelocity, "linear velocity");
    RequireFinite(def.Angle, "angle");
    RequireFinite(def.AngularVelocity, "angular velocity");
    RequireFinite(def.LinearDamping, "linear damping");
    RequireFinite(def.AngularDamping, "angular damping");
    RequireFinite(def.GravityScale, "gravity scale");
    if (def.LinearDamping._floatValue < 0.0f || def.AngularDamping._floatValue < 0.0f)
        throw std::invalid_argument("damping must not be negative");
    int type = static_cast<int>(def.BodyType);
    if (type < 0 || type > 2) throw std::invalid_argument("unknown body type");

    std::shared_ptr<Body> body(new Body());
    b2BodyDef bd;
    bd.type = static_cast<b2BodyType>(type);
    bd.position = ToB2(def.Position);
    bd.angle = def.Angle._floatValue;
    bd.linearVelocity = ToB2(def.LinearVelocity);
    bd.angularVelocity = def.AngularVelocity._floatValue;
    bd.allowSleep = def.AllowSleep;
    bd.awake = def.Awake;
    bd.fixedRotation = def.FixedRotation;
    bd.bullet = def.Bullet;
    bd.enabled = def.Active;
    // The raw address is the way back from solver to package. It stays valid because the Body
    // lives on the heap and DestroyNow removes the solver body before the world gives up its
    // reference.
    bd.userData.pointer = reinterpret_cast<uintptr_t>(body.get());
    body->_world = this;
    body->_b = _b2->CreateBody(&bd);
    // The solver definition above carries no damping or gravity scale; they go into the body's own
    // fields, which must be filled before ApplySolverParameters runs.
    body->_linearDamping = def.LinearDamping;
    body->_angularDamping = def.AngularDamping;
    body->_gravityScale = def.GravityScale;
    body->UserData = def.UserData;
    body->ApplySolverParameters();
    body->Snapshot();
    _bodies.push_back(body);
    return body;
}

// False for null, for a body of another world and for one already removed, since removal clears
// both links.
bool World::HasBody(const std::shared_ptr<Body>& body) const {
    return body && body->_world == this && body->_b != nullptr;
}

void World::RefuseForeignThread() const {
    // A default thread id means that no step is running, and then any thread passes.
    std::thread::id stepper = _steppingThread.load();
    if (stepper != std::thread::id() && stepper != std::this_thread::get_id())
        throw std::logic_error("the world is being stepped on another thread");
}

void World::RemoveBody(const std::shared_ptr<Body>& body) {
    if (!HasBody(body)) return;
    auto keep = KeepAlive();
    if (_deferring()) {
        // The lambda holds its own reference, so the body survives until the queue runs. It checks
        // membership again because the same body may have been queued twice; the second entry then
        // does nothing.
        _deferred.push_back([this, body] {
            if (HasBody(body)) DestroyNow(body);
        });
        return;
    }
    DestroyNow(body);
    _rethrowPending();
}

void World::DestroyNow(const std::shared_ptr<Body>& body) {
    auto hold = HoldSteps();
    body->Snapshot();
    b2Body* b = body->_b;
    // The solver reports the ended contacts of the body while it goes; changes asked for by
    // those handlers wait until it is gone.
    _deferDepth++;
    _b2->DestroyBody(b);
    _deferDepth--;
    body->_b = nullptr;
    body->_world = nullptr;  // a disposed body outlives its world
    for (auto& f : body->_fixtures) {
        // Counted before Detach, as the test reads _parts. SnapshotSensorStays skips its whole
        // walk when this count is zero.
        if (f->_isSensor && !f->_parts.empty()) _sensorFixtures--;
        f->Detach();
    }
    if (body->_forceListed) {  // its force stays as it is, as for any body outside the world
        body->_forceListed = false;
        // _forced holds raw pointers that Step writes through, so a removed body must leave it
        // before its last reference can go.
        _forced.erase(std::find(_forced.begin(), _forced.end(), body.get()));
    }
    auto it = std::find(_bodies.begin(), _bodies.end(), body);
    if (it != _bodies.end()) _bodies.erase(it);
    // Raised once the body has left the list and lost its world, so handlers already get false
    // from HasBody.
    _guard([&] { BodyRemoved.Invoke(body); });
    _runDeferredIfIdle();
}

void World::_runDeferredIfIdle() {
    if (!_deferring()) RunDeferred();
}

// Does nothing while changes are still deferred, leaving the error for the outermost call. The
// stored error is cleared before the throw, so it surfaces once.
void World::_rethrowPending() {
    if (_deferring() || !_pendingError) return;
    std::exception_ptr e = _pendingError;
    _pendingError = nullptr;
    std::rethrow_exception(e);
}

int World::PrepareSubSteps(float dt) {
    // One walk over the solver's bodies; only awake dynamic ones count. A sleeping body takes no
    // force (the solver drops forces on sleeping bodies) and travels nothing.
    float windX = _gravity.x._floatValue;
    double maxTravel = 0.0;
    // The solver's bodies are at hand but the package's are not: ask for those a few ahead.
    constexpr int kAhead = 8;
    b2Body* ahead = _b2->GetBodyList();
    auto askAhead = [&ahead] {
        if (!ahead) return;
        if (Body* later = Body::_fromSolver(ahead)) later->_prefetchGameFields();
        ahead = ahead->GetNext();
    };
    for (int i = 0; i < kAhead; ++i) askAhead();
    for (b2Body* b = _b2->GetBodyList(); b; b = b->GetNext()) {
        askAhead();
        if (b->GetType() != b2_dynamicBody || !b->IsAwake()) continue;
        Body* body = Body::_fromSolver(b);
        if (!body || body->_isHover) continue;
        if (b->IsEnabled()) {
            double mass = b->GetMass();
            double invMass = mass > 0.0 ? 1.0 / mass : 0.0;
            double ax = body->_force.x._floatValue * invMass, ay = body->_force.y._floatValue * invMass;
            if (!body->_ignoreGravity) {
                ax += body->_windScale._floatValue * _gravity.x._floatValue;
                ay += body->_gravityScale._floatValue * _gravity.y._floatValue;
            }
            double v = b->GetLinearVelocity().Length();
            // An upper estimate: present speed plus the speed gained over the whole step, times
            // the step, with damping left out. At dt 0.1, speed 60 and no acceleration it gives 6.
            double travel = dt * (v + dt * std::sqrt(ax * ax + ay * ay));
            maxTravel = std::max(maxTravel, travel);
        }
        // The game's forces: the accumulated force and torque, and the wind.
        b2Vec2 force = ToB2(body->_force);
        if (!body->_ignoreGravity && body->_windScale._floatValue != 0.0f)
            force.x += b->GetMass() * body->_windScale._floatValue * windX;
        if (force.x != 0.0f || force.y != 0.0f) b->ApplyForceToCenter(force, false);
        if (body->_torque._floatValue != 0.0f) b->ApplyTorque(body->_torque._floatValue, false);
    }
    // A little below the solver's limit, so that a sub-step never touches it.
    double perStep = Settings::SolverMaxTranslation * 0.99;
    // With a solver limit of 2, perStep is 1.98, so a travel of 6 gives 3.03, rounded up to 4
    // sub-steps of 1.5 each. Nothing moving gives 0 and returns 1. The cap is applied before the
    // cast, so a huge or infinite value cannot overflow the int.
    double n = std::ceil(maxTravel / perStep);
    if (!(n >= 1.0)) return 1;
    return static_cast<int>(std::min<double>(n, Settings::MaxTranslationSubSteps));
}

// Collects sensor contacts that touch before the solver runs. OnEnd takes out those that end
// during the sub-steps, so what remains has stayed; contacts that begin in this step are not in
// the list.
void World::SnapshotSensorStays() {
    _sensorStays.clear();
    if (_sensorFixtures == 0) return;  // no contact is a sensor's
    for (b2Contact* c = _b2->GetContactList(); c; c = c->GetNext()) {
        if (!c->IsTouching()) continue;
        b2Fixture* fa = c->GetFixtureA();
        b2Fixture* fb = c->GetFixtureB();
        if (!fa->IsSensor() && !fb->IsSensor()) continue;
        b2Body* ba = fa->GetBody();
        b2Body* bb = fb->GetBody();
        // At least one body must be awake and not static, so a sleeping pair reports no stay.
        bool active = (ba->IsAwake() && ba->GetType() != b2_staticBody) ||
                      (bb->IsAwake() && bb->GetType() != b2_staticBody);
        if (active) _sensorStays.push_back(c);
    }
}

void World::DispatchSensorStays() {
    if (_sensorStays.empty() || !_listener) return;
    // Walks a copy, so that an entry leaving _sensorStays meanwhile cannot upset the loop.
    _sensorStaysDispatched.assign(_sensorStays.begin(), _sensorStays.end());
    _staysReported.clear();
    for (b2Contact* c : _sensorStaysDispatched) {
        // Skip contacts that ended meanwhile (their entry is gone).
        if (std::find(_sensorStays.begin(), _sensorStays.end(), c) == _sensorStays.end()) continue;
        // A fixture made of several solver pieces touches through several contacts: one stay
        // per fixture pair.
        Fixture* fa = Fixture::_fromSolver(c->GetFixtureA());
        Fixture* fb = Fixture::_fromSolver(c->GetFixtureB());
        if (fa && fb && (fa->_parts.size() > 1 || fb->_parts.size() > 1)) {
            // The ids are put in order so that both orders of a pair give one key: fixtures 7 and
            // 3 become (3, 7) either way.
            std::pair<int, int> key(std::min(fa->_fixtureId, fb->_fixtureId), std::max(fa->_fixtureId, fb->_fixtureId));
            if (std::find(_staysReported.begin(), _staysReported.end(), key) != _staysReported.end()) continue;
            _staysReported.push_back(key);
        }
        Contact contact(c);
        _guard([&] { _listener->StayContact(contact); });
        // A handler may clear the listener, so it is tested again after each call.
        if (!_listener) break;
    }
    _sensorStays.clear();
}

void World::RunDeferred() {
    // An operation may queue further ones. Swapping the queue out keeps the running list intact,
    // and the loop goes on until nothing new appears. Each operation is guarded, so a failing one
    // does not stop the rest.
    while (!_deferred.empty()) {
        std::vector<std::function<void()>> ops;
        ops.swap(_deferred);
        for (auto& op : ops) _guard(op);
    }
}

void World::RunConstraints() {
    if (bodyConstraints.empty()) return;
    // PostStep may add or remove constraints, so a copy is walked and finished ones are looked up
    // again before erasing. A constraint that throws stays in the list, because keep is still
    // true.
    std::vector<std::shared_ptr<IBodyConstraint>> list = bodyConstraints;
    std::vector<std::shared_ptr<IBodyConstraint>> finished;
    for (auto& c : list) {
        if (!c) continue;
        bool keep = true;
        _guard([&] { keep = c->PostStep(); });
        if (!keep) finished.push_back(c);
    }
    for (auto& c : finished) {
        auto it = std::find(bodyConstraints.begin(), bodyConstraints.end(), c);
        if (it != bodyConstraints.end()) bodyConstraints.erase(it);
    }
}

void World::Step(FP dt, int velocityIterations, int positionIterations) {
    float h = dt._floatValue;
    if (!std::isfinite(h) || h < 0.0f) throw std::invalid_argument("the time step must be a finite number >= 0");
    if (velocityIterations < 1 || velocityIterations > MaxIterations || positionIterations < 0 ||
        positionIterations > MaxIterations)
        throw std::invalid_argument("bad iteration counts: velocity 1 to 256, position 0 to 256");
    std::thread::id none, me = std::this_thread::get_id();
    // On failure the exchange writes the current holder into none, which tells a nested call on
    // this thread from a call on another one.
    if (!_steppingThread.compare_exchange_strong(none, me)) {
        if (none == me) throw std::logic_error("Step: the world is already stepping");
        throw std::logic_error("Step: the world is being stepped on another thread");
    }
    auto keep = KeepAlive();  // the handlers may drop the world
    auto hold = HoldSteps();
    // Gives the world back on every exit, including exceptions. Declared after keep, it is
    // destroyed first, while the world is still held.
    struct Release {
        World& w;
        ~Release() {
            w._locked = false;
            w._steppingThread = std::thread::id();
        }
    } release{*this};
    // Catches a Step called from a ray, query or removal callback: those raise _deferDepth without
    // claiming the stepping thread, so the exchange above succeeds.
    if (_deferDepth > 0) throw std::logic_error("Step: the world is already stepping");
    _b2->SetContinuousPhysics(Settings::ContinuousPhysics);
    _locked = true;
    SnapshotSensorStays();
    int n = PrepareSubSteps(h);
    _lastSubSteps = n;
    float sub = h / static_cast<float>(n);
    for (int i = 0; i < n; ++i) _b2->Step(sub, velocityIterations, positionIterations);
    // Still locked here, so removals asked for by handlers wait and the stored contact pointers
    // stay valid.
    DispatchSensorStays();
    _b2->ClearForces();
    // The forces of the step are spent (the bodies outside the list have none).
    for (Body* body : _forced) {
        body->_force = QnVector2::zero;
        body->_torque = FP::Zero;
        body->_forceListed = false;
    }
    _forced.clear();
    // Unlocked before the queue runs, so that queued operations and constraints change the world
    // directly instead of queuing again.
    _locked = false;
    RunDeferred();
    RunConstraints();
    RunDeferred();
    _steppingThread = std::thread::id();
    _rethrowPending();
}

void World::OnBegin(b2Contact* c) {
    Fixture* fa = Fixture::_fromSolver(c->GetFixtureA());
    Fixture* fb = Fixture::_fromSolver(c->GetFixtureB());
    if (!fa || !fb) return;
    if (fa->_parts.size() > 1 || fb->_parts.size() > 1) {
        // Several solver pieces make one fixture: the pair begins with its first touching piece.
        int a = std::min(fa->_fixtureId, fb->_fixtureId), b = std::max(fa->_fixtureId, fb->_fixtureId);
        auto it = std::find_if(_multiPartPairs.begin(), _multiPartPairs.end(),
                               [&](const PairCount& p) { return p.a == a && p.b == b; });
        // Say fixture 3 meets fixture 7, which has two pieces. The first touching piece stores a
        // count of 1 and is reported; the second only raises it to 2. In OnEnd the first end
        // lowers it to 1 silently, and the second erases the pair and reports the end.
        if (it != _multiPartPairs.end()) {
            it->count++;
            return;
        }
        _multiPartPairs.push_back({a, b, 1});
    }
    if (!_listener) return;
    Contact contact(c);
    _guard([&] { _listener->BeginContact(contact); });
}

void World::OnEnd(b2Contact* c) {
    // Done before any early return: Box2D frees the contact after this callback, so its pointer
    // must not remain for DispatchSensorStays.
    auto s = std::find(_sensorStays.begin(), _sensorStays.end(), c);
    if (s != _sensorStays.end()) _sensorStays.erase(s);
    Fixture* fa = Fixture::_fromSolver(c->GetFixtureA());
    Fixture* fb = Fixture::_fromSolver(c->GetFixtureB());
    if (!fa || !fb) return;
    if (fa->_parts.size() > 1 || fb->_parts.size() > 1) {
        int a = std::min(fa->_fixtureId, fb->_fixtureId), b = std::max(fa->_fixtureId, fb->_fixtureId);
        auto it = std::find_if(_multiPartPairs.begin(), _multiPartPairs.end(),
                               [&](const PairCount& p) { return p.a == a && p.b == b; });
        if (it != _multiPartPairs.end() && --it->count > 0) return;
        if (it != _multiPartPairs.end()) _multiPartPairs.erase(it);
    }
    if (!_listener) return;
    Contact contact(c);
    _guard([&] { _listener->EndContact(contact); });
}

void World::OnStay(b2Contact* c) {
    if (!_listener) return;
    Contact contact(c);
    _guard([&] { _listener->StayContact(contact); });
}

namespace {
struct RayCastAdapter : public b2RayCastCallback {
    RayCastAdapter(World& w, const World::RayCastCallback& cb) : world(w), callback(cb) {}
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
        Fixture* f = Fixture::_fromSolver(fixture);
        // Minus one makes Box2D ignore this fixture and go on with the ray unchanged.
        if (!f) return -1.0f;
        float result = 0.0f;
        bool failed = true;
        world._guard([&] {
            result = callback(f->shared_from_this(), FromB2(point), FromB2(normal), FP(fraction))._floatValue;
            failed = false;
        });
        // A callback that threw or returned a non-finite number ends the ray; the exception waits
        // in _pendingError.
        if (failed || !std::isfinite(result)) return 0.0f;
        return result;
    }
    World& world;
    const World::RayCastCallback& callback;
};

struct QueryAdapter : public b2QueryCallback {
    QueryAdapter(World& w, const std::function<bool(const std::shared_ptr<Fixture>&)>& cb) : world(w), callback(cb) {}
    bool ReportFixture(b2Fixture* fixture) override {
        Fixture* f = Fixture::_fromSolver(fixture);
        if (!f) return true;
        // Stays false when the callback throws, which ends the query.
        bool go = false;
        world._guard([&] { go = callback(f->shared_from_this()); });
        return go;
    }
    World& world;
    const std::function<bool(const std::shared_ptr<Fixture>&)>& callback;
};
}  // namespace

void World::RayCast(const RayCastCallback& callback, const QnVector2& point1, const QnVector2& point2) {
    RequireFinite(point1, "ray start");
    RequireFinite(point2, "ray end");
    if (!callback) return;
    // Box2D asserts on a ray without length. The test uses the squared distance, so points so
    // close that the square underflows to zero are also skipped.
    if (!(b2DistanceSquared(ToB2(point1), ToB2(point2)) > 0.0f)) return;
    RefuseForeignThread();
    auto keep = KeepAlive();
    RayCastAdapter adapter(*this, callback);
    // Removals asked for by the callback wait until the solver has finished its walk, and until
    // the step ends when the cast is made inside one. The adapter guards the callback, so its
    // exceptions cannot skip the decrement.
    _deferDepth++;
    _b2->RayCast(&adapter, ToB2(point1), ToB2(point2));
    _deferDepth--;
    _runDeferredIfIdle();
    _rethrowPending();
}

void World::QueryAABB(const std::function<bool(const std::shared_ptr<Fixture>&)>& callback, const AABB& aabb) {
    RequireFinite(aabb.LowerBound, "box lower bound");
    RequireFinite(aabb.UpperBound, "box upper bound");
    if (!callback) return;
    RefuseForeignThread();
    auto keep = KeepAlive();
    QueryAdapter adapter(*this, callback);
    b2AABB box;
    box.lowerBound = ToB2(aabb.LowerBound);
    box.upperBound = ToB2(aabb.UpperBound);
    _deferDepth++;
    // Box2D tests the enlarged boxes of its broad phase, so a fixture close to the box may be
    // reported without truly overlapping it. A fixture of several solver pieces can be reported
    // once for each piece.
    _b2->QueryAABB(&adapter, box);
    _deferDepth--;
    _runDeferredIfIdle();
    _rethrowPending();
}

}  // namespace Quendal
