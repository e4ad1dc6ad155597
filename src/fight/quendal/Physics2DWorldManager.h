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
#include "fight/quendal/World.h"
#include "platform/engine/Event.h"

namespace Quendal {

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
    OrderedMap<std::shared_ptr<Body>, int> entityMap;  // changed by the manager only (indexed beside)
    IdMap<std::shared_ptr<Body>> bodyMap;  // never pruned by removals
    std::map<int, std::shared_ptr<Fixture>> fixtureMap;
    OrderedMap<std::shared_ptr<Body>, int> npcMap;
    OrderedMap<std::shared_ptr<Body>, int> npcMap2;
    std::vector<int> nearActtackExceptList;
    // Changed by the manager only (an index of its pairs sits beside it).
    OrderedMap<std::shared_ptr<Fixture>, OrderedMap<std::shared_ptr<Fixture>, std::shared_ptr<QnCollision2D>>>
        collisionInfo;
    // Per event name (OnSyncedCollisionEnter to OnSyncedTriggerExit, in the order below): the
    // fixture ids that reported it this step, each to the id of the first partner met.
    std::array<IdMap<int>, 6> concactDictionary;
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
    void AddSensorStay(int id) { sensorStayMap.TryAdd(id, id); }
    void RemoveSensorStay(int id) { sensorStayMap.Remove(id); }
    void AddCollisionStay(int id) { collisionStayMap.TryAdd(id, id); }
    void RemoveCollisionStay(int id) { collisionStayMap.Remove(id); }
    bool IsCollisionEnabled(const std::shared_ptr<Body>& body1, const std::shared_ptr<Body>& body2) const;

    // The world's contact listener.
    void BeginContact(Contact& contact) override;
    void EndContact(Contact& contact) override;
    void StayContact(Contact& contact) override;
    void PreSolve(Contact& contact) {}
    void PostSolve(Contact& contact) {}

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

    void OnRemovedRigidBody(const std::shared_ptr<Body>& body);
    // The two sides of the contact, false when either is not a fixture of the package or its
    // body has no entity id.
    bool Sides(Contact& contact, Side& a, Side& b) const;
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
    // collisionInfo's pairs: the record slot of (fixture, partner).
    PairIndex<std::shared_ptr<QnCollision2D>*> _records;
    // entityMap's ids by body address (the id in the slot), for the contact path.
    PairIndex<int> _entityIds;
    // The world Init made and hooked (the scripts may replace `world`).
    std::weak_ptr<Quendal::World> _hooked;
    int _removedHandler = 0;
};

}  // namespace Quendal
