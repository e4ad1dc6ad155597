#pragma once
// The script-facing owner of the fight's world: entity maps, the fixed step, contact events
// routed by name and the record pools.
#include <array>
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fight/quendal/Body.h"
#include "fight/quendal/CallbackList.h"
#include "fight/quendal/Contact.h"
#include "fight/quendal/Fixture.h"
#include "fight/quendal/IdMap.h"
#include "fight/quendal/ObjectPool.h"
#include "fight/quendal/OrderedMap.h"
#include "fight/quendal/PairIndex.h"
#include "fight/quendal/QnCollision2D.h"
#include "fight/quendal/QnRaycastHit2D.h"
#include "fight/quendal/PolygonShape.h"
#include "fight/quendal/Shape.h"
#include "fight/quendal/World.h"
#include "platform/engine/Event.h"

namespace Quendal {

struct DistanceOutput {
    QnVector2 PointA;  // on the query's side
    QnVector2 PointB;  // on the body
    FP Distance = FP::MaxValue;
};

struct NearAttackTarget {
    int id = -1;
    QnVector2 Point;
};

class Physics2DWorldManager : public IContactListener, public std::enable_shared_from_this<Physics2DWorldManager> {
public:
    using CollisionDetectedDelegate =
        Engine::Event<const std::string&, int, int, const std::shared_ptr<QnCollision2D>&>;

    // The current manager. Each Lua state has its own (the fight scripts set the fight's): a
    // thread holding a state's lock reads and writes that state's; outside every state, a
    // process-wide one.
    struct InstanceSlot {
        std::shared_ptr<Physics2DWorldManager> load() const;
        void store(std::shared_ptr<Physics2DWorldManager> manager) const;
    };
    static const InstanceSlot instance;

    Physics2DWorldManager();
    ~Physics2DWorldManager() override;

    std::shared_ptr<Quendal::World> world;
    OrderedMap<std::shared_ptr<Body>, int> entityMap;  // changed by the manager only (the fixtures cache it)
    IdMap<std::shared_ptr<Body>> bodyMap;  // never pruned by removals
    std::map<int, std::shared_ptr<Fixture>> fixtureMap;
    OrderedMap<std::shared_ptr<Body>, int> npcMap;
    OrderedMap<std::shared_ptr<Body>, int> npcMap2;
    std::vector<int> nearActtackExceptList;
    // Changed by the manager only (an index of its pairs sits beside it).
    OrderedMap<std::shared_ptr<Fixture>, OrderedMap<std::shared_ptr<Fixture>, std::shared_ptr<QnCollision2D>>>
        collisionInfo;
    // Which fixtures reported which event name this step is marked on the fixtures themselves
    // (Fixture::_managerTag, against the step's serial), so that the contact path reads memory
    // it already holds; a new step's serial clears every mark at once.
    // Changed through Add/Remove...Stay only (the fixtures cache what these hold).
    OrderedMap<int, int> sensorStayMap;
    OrderedMap<int, int> collisionStayMap;
    // Shared: a pool the scripts hold outlives the Init that replaces it.
    std::shared_ptr<Physics2D::Common::ObjectPool<QnCollision2D>> _collisionPool;
    std::shared_ptr<Physics2D::Common::ObjectPool<QnRaycastHit2D>> raycastHitPool;
    int StepCount = 0;
    std::vector<std::shared_ptr<QnRaycastHit2D>> _result;

    QnVector2 Gravity() const { return _gravity; }
    void Gravity(const QnVector2& value) { _gravity = value; }
    bool ContinuousPhysics() const { return _continuousPhysics; }
    void ContinuousPhysics(bool value) { _continuousPhysics = value; }
    FP LockedTimeStep() const { return _lockedTimeStep; }
    void LockedTimeStep(FP value) { _lockedTimeStep = value; }

    CollisionDetectedDelegate OnCollisionDetected;
    std::function<bool(int, int)> CheckCollisionEnabled;

    // Refused (std::logic_error) while the world is stepping or reporting a removal.
    void Init();
    void UpdateStep();
    std::shared_ptr<Quendal::World> GetWorld() const { return world; }

    void AddBody(const std::shared_ptr<Body>& body, int entityId);
    void ReuseBody(const std::shared_ptr<Body>& body, int entityId);
    void AddNpc(const std::shared_ptr<Body>& body, int entityId, int type);
    void RemoveBody(const std::shared_ptr<Body>& body);
    bool HasBody(const std::shared_ptr<Body>& body) const;
    // Adds a handler to the world's body-removed event; returns its id for removal.
    int OnRemoveBody(std::function<void(const std::shared_ptr<Body>&)> action);
    void RemoveEntityByBody(const std::shared_ptr<Body>& body);
    void RemoveObjectByBody(const std::shared_ptr<Body>& body) {}
    int GetEntityId(const std::shared_ptr<Body>& body) const;
    std::shared_ptr<Body> GetEntity(int entityId) const;
    std::shared_ptr<Body> GetBody(int entityId) const;
    void AddFixture(const std::shared_ptr<Fixture>& fixture);
    std::shared_ptr<Fixture> GetFixture(int fixtureId) const;
    void AddSensorStay(int id) {
        if (sensorStayMap.TryAdd(id, id).second) ++_stayVersion;
    }
    void RemoveSensorStay(int id) {
        if (sensorStayMap.Remove(id)) ++_stayVersion;
    }
    void AddCollisionStay(int id) {
        if (collisionStayMap.TryAdd(id, id).second) ++_stayVersion;
    }
    void RemoveCollisionStay(int id) {
        if (collisionStayMap.Remove(id)) ++_stayVersion;
    }
    bool IsCollisionEnabled(const std::shared_ptr<Body>& body1, const std::shared_ptr<Body>& body2) const;

    // The world's contact listener.
    void BeginContact(Contact& contact) override;
    void EndContact(Contact& contact) override;
    void StayContact(Contact& contact) override;
    void PreSolve(Contact& contact) {}
    void PostSolve(Contact& contact) {}

    // ---- queries (Physics2DQueries.cpp), on the thread that steps the world. A query that takes
    // isTrigger sees only fixtures whose IsSensor equals it. Results are records from
    // raycastHitPool (single results null when nothing matched); the "All" forms allocate their
    // array, the others allocate nothing once the pool is warm. Orders are Box2D's, which depend
    // only on the order bodies and fixtures were made in.
    std::shared_ptr<QnRaycastHit2D> Raycast(const QnVector2& origin, const QnVector2& direction, FP distance,
                                            bool isTrigger);
    // The hits go to _result (cleared first); returns their count.
    int RaycastAll(const QnVector2& origin, const QnVector2& direction, FP distance, bool isTrigger);
    std::shared_ptr<QnRaycastHit2D> BoxCast(const QnVector2& min, const QnVector2& max, bool isTrigger);
    std::vector<std::shared_ptr<QnRaycastHit2D>> BoxCastAll(const QnVector2& min, const QnVector2& max,
                                                            bool isTrigger);
    std::shared_ptr<QnRaycastHit2D> CircleCast(const QnVector2& origin, FP radius, bool isTrigger);
    std::vector<std::shared_ptr<QnRaycastHit2D>> CircleCastAll(const QnVector2& origin, FP radius, bool isTrigger);
    // rotation in radians.
    std::shared_ptr<QnRaycastHit2D> PolygonCast(const QnVector2& point, FP rotation, const PolygonShape& shape,
                                                bool isTrigger);
    std::vector<std::shared_ptr<QnRaycastHit2D>> PolygonCastAll(const QnVector2& point, FP rotation,
                                                                const PolygonShape& shape, bool isTrigger);
    // With the shapes' skins; FP::MaxValue when no fixture passes.
    FP PointMinDistance(const QnVector2& origin, const Body& body, bool isTrigger) const;
    DistanceOutput getClosestPoint(const QnVector2& origin, const Body& body, bool isTrigger) const;
    // Whether b's position lies in the 19.2 by 10.8 box around a's position, scaled by |a's scale x|.
    bool TestOverlap(const Body& a, const Body& b, bool sensorA, bool sensorB) const;
    static bool TestOverlap(const QnVector2& min, const QnVector2& max, const QnVector2& position);
    // filterType 2: the body's position in the shape; 1: a fixture touches it; other: either,
    // the fixture test only unless the body IsBanish.
    bool ShapeCollide(const Shape& shape, const Transform& transform, const Body& body, int filterType,
                      bool isTrigger) const;
    bool ShapeCollide(const Shape& shape, const QnVector2& point, FP rotationDegrees, const Body& body,
                      int filterType, bool isTrigger) const;
    // Reads a count, then that many entity ids; writes 1 or -1 per id (no count).
    void ShapeCollides(const Shape& shape, const QnVector2& point, FP rotationDegrees, int filterType, bool isTrigger,
                       const std::function<int()>& read, const std::function<void(int)>& write) const;
    static bool ShapeCollideFixture(const Shape& shape, const Transform& transform, const Fixture& fixture);
    void NearAttackExcept(int id, bool except);
    void FindNearAttackTarget(const QnVector2& position, FP radius, NearAttackTarget& target) const;

    static constexpr const char* OnSyncedCollisionEnter = "OnSyncedCollisionEnter";
    static constexpr const char* OnSyncedCollisionStay = "OnSyncedCollisionStay";
    static constexpr const char* OnSyncedCollisionExit = "OnSyncedCollisionExit";
    static constexpr const char* OnSyncedTriggerEnter = "OnSyncedTriggerEnter";
    static constexpr const char* OnSyncedTriggerStay = "OnSyncedTriggerStay";
    static constexpr const char* OnSyncedTriggerExit = "OnSyncedTriggerExit";

private:
    enum EventKind { CollisionEnter, CollisionStay, CollisionExit, TriggerEnter, TriggerStay, TriggerExit };
    // One side of a contact as the solver reports it (the fixture and its body, both live), with
    // the body's entity id once looked up.
    struct Side {
        Fixture* fixture;
        Body* body;
        b2Body* solver;  // the body's
        bool sensor;
        int id;
    };

    enum StayBits : uint8_t { InCollisionStays = 1, InSensorStays = 2 };

    void OnRemovedRigidBody(const std::shared_ptr<Body>& body);
    // The two sides of the contact, false when either is not a fixture of the package or its
    // body has no entity id.
    bool Sides(Contact& contact, Side& a, Side& b);
    // The entity id of the body of a fixture of the contact path, null when it has none; leaves
    // the fixture's tag ours when it has one.
    const int* EntityIdOf(Fixture* fixture, Body* body);
    // Forgets what the fixtures of the body keep for this manager (its registration changed).
    void ForgetTags(const Body& body);
    // Whether the entity of a fixture just passed through EntityIdOf is in the stay map of the bit.
    bool InStays(Fixture* fixture, StayBits bit);
    // Marks the fixture as having reported the kind this step; false when it already had.
    bool MarkReported(Fixture* fixture, EventKind kind) const;
    bool Reported(const Fixture* fixture, EventKind kind) const {
        return fixture->_managerTag.step == _stepSerial && (fixture->_managerTag.reported >> kind & 1u);
    }
    // Prefetches what the stay visit a few ahead read in the last step (see _lastVisits).
    void AskAhead();
    void RaiseEvent(EventKind kind, Contact* contact, const Side& s1, const Side& s2, bool enter);
    // The record of (a, b), refreshed; it stays in collisionInfo while the events are raised
    // (removals wait until the step or the removal reporting ends).
    const std::shared_ptr<QnCollision2D>& Record(const Side& a, const Side& b, Contact* contact, bool enter);

    void Unhook();
    void CountStep() {
        if (StepCount < INT_MAX) StepCount += 1;  // the scripts may set it: it saturates
    }

    QnVector2 _gravity;
    bool _continuousPhysics = false;
    FP _lockedTimeStep = FP(0.04f);
    // collisionInfo's pairs: the record of (fixture, partner) and its handle in the map.
    struct RecordRef {
        QnCollision2D* record = nullptr;
        std::shared_ptr<QnCollision2D>* handle = nullptr;
    };
    PairIndex<RecordRef> _records;
    // The world Init made and hooked (the scripts may replace `world`).
    std::weak_ptr<Quendal::World> _hooked;
    // The hooked world while UpdateStep steps it: the step holds it and the manager, so its
    // events need not take either.
    Quendal::World* _steppingHooked = nullptr;
    // The handlers the events of that step run (taken again when the subscribers change).
    CollisionDetectedDelegate::Run _stepHandlers;
    // What the contact path read in the last step, in order: the solver visits its contacts in
    // the same order from step to step, so a visit asks early for what the one a few ahead read
    // then (only asked for: an address from the last step may be gone).
    struct Visits {
        std::vector<const void*> tags;                       // two per stay visit
        std::vector<std::pair<uint32_t, const void*>> records;  // at the visit count of their use
    };
    Visits _visits, _lastVisits;
    uint32_t _visit = 0;
    size_t _recordCursor = 0;
    int _removedHandler = 0;
    // Process-wide serials: this manager's since its last Init (the owner of the fixtures' tags),
    // its current step's (the fixtures' report marks), and a count of the stay maps' changes.
    uint64_t _serial;
    uint64_t _stepSerial;
    uint64_t _stayVersion = 1;
};

}  // namespace Quendal
