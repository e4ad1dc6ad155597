#pragma once
// The rigid-body world on the Box2D solver, with the game's gravity rules, the stay callback,
// sub-stepping up to MaxTranslation per step, deferred structural changes and body constraints.
// An exception thrown by a listener or handler during a step is kept (the first one), the step
// completes, and the exception is then rethrown from Step.
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "fight/quendal/Body.h"
#include "fight/quendal/BodyDef.h"
#include "fight/quendal/CallbackList.h"
#include "fight/quendal/Collision.h"
#include "fight/quendal/Contact.h"
#include "fight/quendal/IBodyConstraint.h"
#include "fight/quendal/Settings.h"

class b2World;
class b2Contact;

namespace Quendal {

class World : public std::enable_shared_from_this<World> {
public:
    explicit World(const QnVector2& gravity);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // x is the wind (acts through each body's WindScale), y the gravity (GravityScale).
    QnVector2 Gravity() const { return _gravity; }
    void Gravity(const QnVector2& gravity);

    std::shared_ptr<Body> CreateBody(const BodyDef& def = BodyDef());
    // Destroys the body (after the step when called during one) and raises BodyRemoved.
    void RemoveBody(const std::shared_ptr<Body>& body);
    bool HasBody(const std::shared_ptr<Body>& body) const;
    const std::vector<std::shared_ptr<Body>>& BodyList() const { return _bodies; }
    int BodyCount() const { return static_cast<int>(_bodies.size()); }

    // Iterations: 1 to MaxIterations velocity, 0 to MaxIterations position. One thread steps a
    // world at a time: a Step (or a change of the world) from another thread meanwhile throws
    // std::logic_error.
    void Step(FP dt, int velocityIterations = Settings::VelocityIterations,
              int positionIterations = Settings::PositionIterations);
    static constexpr int MaxIterations = 256;
    bool IsLocked() const { return _locked.load(); }
    // How many solver steps the last Step took (1 unless something moved fast).
    int LastSubStepCount() const { return _lastSubSteps; }

    void SetContactListener(IContactListener* listener) { _listener = listener; }
    IContactListener* ContactListener() const { return _listener; }

    CallbackList<const std::shared_ptr<Body>&> BodyRemoved;
    std::vector<std::shared_ptr<IBodyConstraint>> bodyConstraints;

    // Ray cast from p1 to p2; the callback returns -1 to skip, 0 to stop, the fraction to
    // clip or 1 to go on. A zero-length ray reports nothing.
    using RayCastCallback = std::function<FP(const std::shared_ptr<Fixture>& fixture, const QnVector2& point,
                                             const QnVector2& normal, FP fraction)>;
    void RayCast(const RayCastCallback& callback, const QnVector2& point1, const QnVector2& point2);
    // Fixtures whose boxes overlap; the callback returns false to stop.
    void QueryAABB(const std::function<bool(const std::shared_ptr<Fixture>&)>& callback, const AABB& aabb);

    // Internal.
    b2World* _solver() const { return _b2.get(); }
    int _nextFixtureId() { return _fixtureCounter++; }
    void _defer(std::function<void()> op) { _deferred.push_back(std::move(op)); }
    // Runs f; while stepping (or dispatching), keeps its first exception for later.
    template <class F>
    void _guard(F&& f) {
        try {
            f();
        } catch (...) {
            if (!_pendingError) _pendingError = std::current_exception();
        }
    }
    void _rethrowPending();
    // Structural changes wait while this holds: during a step and while a removal reports
    // its ended contacts. Throws std::logic_error on a thread other than the one stepping.
    bool _deferring() const {
        RefuseForeignThread();
        return _locked.load() || _deferDepth > 0;
    }
    void _runDeferredIfIdle();
    // Sensor fixtures attached to bodies of this world: without any, no contact is a sensor's.
    void _countSensorFixture(int delta) { _sensorFixtures += delta; }
    // A body whose force or torque accumulates for the next step (they are zeroed after it).
    void _listForce(Body& body) {
        if (body._forceListed) return;
        body._forceListed = true;
        _forced.push_back(&body);
    }

private:
    struct Callbacks;
    friend struct Callbacks;
    friend class Body;

    void DestroyNow(const std::shared_ptr<Body>& body);
    void RefuseForeignThread() const;
    // Keeps the world alive while its callbacks run scripts (which may drop it).
    std::shared_ptr<World> KeepAlive() { return weak_from_this().lock(); }
    // The sub-steps the step needs; hands the game's forces to the solver on the way.
    int PrepareSubSteps(float dt);
    void SnapshotSensorStays();
    void DispatchSensorStays();
    void RunDeferred();
    void RunConstraints();
    void OnBegin(b2Contact* c);
    void OnEnd(b2Contact* c);
    void OnStay(b2Contact* c);

    std::unique_ptr<b2World> _b2;
    std::unique_ptr<Callbacks> _callbacks;
    QnVector2 _gravity;
    std::vector<std::shared_ptr<Body>> _bodies;
    IContactListener* _listener = nullptr;
    std::atomic<bool> _locked{false};
    std::atomic<std::thread::id> _steppingThread{};
    int _deferDepth = 0;
    int _lastSubSteps = 1;
    int _fixtureCounter = 0;
    std::vector<std::function<void()>> _deferred;
    std::vector<std::shared_ptr<Body>> _pendingRemovals;
    std::vector<b2Contact*> _sensorStays;
    std::vector<b2Contact*> _sensorStaysDispatched;  // the copy a dispatch walks
    int _sensorFixtures = 0;
    std::vector<Body*> _forced;  // bodies with _forceListed set
    std::vector<std::pair<int, int>> _staysReported;  // fixture id pairs, this step
    struct PairCount {
        int a, b, count;
    };
    std::vector<PairCount> _multiPartPairs;
    std::exception_ptr _pendingError;
};

}  // namespace Quendal
