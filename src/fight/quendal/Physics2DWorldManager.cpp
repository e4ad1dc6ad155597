#include "fight/quendal/Physics2DWorldManager.h"

#include <stdexcept>

#include "platform/engine/SharedSlot.h"
#include "platform/lua/LuaEnv.h"

namespace Quendal {

namespace {
// The event names as strings made once, so raising an event allocates nothing.
const std::string& Name(const char* name) {
    static const std::string names[] = {
        Physics2DWorldManager::OnSyncedCollisionEnter, Physics2DWorldManager::OnSyncedCollisionStay,
        Physics2DWorldManager::OnSyncedCollisionExit,  Physics2DWorldManager::OnSyncedTriggerEnter,
        Physics2DWorldManager::OnSyncedTriggerStay,    Physics2DWorldManager::OnSyncedTriggerExit};
    for (auto& n : names)
        if (n == name) return n;
    throw std::logic_error("unknown contact event name");
}
}  // namespace

const Physics2DWorldManager::InstanceSlot Physics2DWorldManager::instance;

namespace {
const char kInstanceKey = 0;
// Never destroyed: a detached fight thread may read it at exit.
Engine::SharedSlot<Physics2DWorldManager>& ProcessInstance() {
    static auto* slot = new Engine::SharedSlot<Physics2DWorldManager>();
    return *slot;
}
}  // namespace

std::shared_ptr<Physics2DWorldManager> Physics2DWorldManager::InstanceSlot::load() const {
    if (auto* core = Engine::Lua::CurrentState())
        return std::static_pointer_cast<Physics2DWorldManager>(Engine::Lua::GetStateValue(core, &kInstanceKey));
    return ProcessInstance().load();
}

void Physics2DWorldManager::InstanceSlot::store(std::shared_ptr<Physics2DWorldManager> manager) const {
    if (auto* core = Engine::Lua::CurrentState()) Engine::Lua::SetStateValue(core, &kInstanceKey, std::move(manager));
    else ProcessInstance().store(std::move(manager));
}

Physics2DWorldManager::Physics2DWorldManager() = default;

Physics2DWorldManager::~Physics2DWorldManager() { Unhook(); }

void Physics2DWorldManager::Unhook() {
    auto hooked = _hooked.lock();
    if (!hooked) return;
    if (hooked->ContactListener() == this) hooked->SetContactListener(nullptr);
    hooked->BodyRemoved.Remove(_removedHandler);
    _hooked.reset();
}

void Physics2DWorldManager::Init() {
    for (const auto& w : {world, _hooked.lock()})
        if (w && w->_deferring()) throw std::logic_error("Physics2DWorldManager.Init: the world is stepping; call Init outside the step");
    auto created = std::make_shared<Quendal::World>(_gravity);
    Settings::ContinuousPhysics = _continuousPhysics;
    Unhook();
    world = created;
    _hooked = created;
    created->SetContactListener(this);
    // A handler may drop the manager while the world reports a removal: the hook holds it weakly
    // (a manager that no shared pointer owns is called directly).
    std::weak_ptr<Physics2DWorldManager> weak = weak_from_this();
    bool shared = !weak.expired();
    _removedHandler = created->BodyRemoved.Add([this, weak, shared](const std::shared_ptr<Body>& body) {
        if (!shared) OnRemovedRigidBody(body);
        else if (auto self = weak.lock()) self->OnRemovedRigidBody(body);
    });

    concactDictionary.clear();
    for (const char* name : {OnSyncedCollisionEnter, OnSyncedCollisionStay, OnSyncedCollisionExit,
                             OnSyncedTriggerEnter, OnSyncedTriggerStay, OnSyncedTriggerExit})
        concactDictionary[name];

    npcMap.Clear();
    npcMap2.Clear();
    nearActtackExceptList.clear();
    entityMap.Clear();
    bodyMap.clear();
    fixtureMap.clear();
    collisionInfo.Clear();
    sensorStayMap.clear();
    collisionStayMap.clear();
    StepCount = 0;

    using Physics2D::Common::ObjectPool;
    _collisionPool = std::make_shared<ObjectPool<QnCollision2D>>(
        [] { return std::make_shared<QnCollision2D>(); },
        [](const std::shared_ptr<QnCollision2D>& r) {
            r->Reset();
            return true;
        },
        1024);
    raycastHitPool = std::make_shared<ObjectPool<QnRaycastHit2D>>(
        [] { return std::make_shared<QnRaycastHit2D>(); },
        [](const std::shared_ptr<QnRaycastHit2D>& r) {
            r->Reset();
            return true;
        },
        1024);
}

void Physics2DWorldManager::UpdateStep() {
    if (!world) throw std::logic_error("Physics2DWorldManager.UpdateStep: Init has not been called");
    // The handlers of the step may drop the manager or replace its world.
    auto self = weak_from_this().lock();
    auto stepped = world;
    for (auto& [name, reported] : concactDictionary) reported.Clear();
    try {
        stepped->Step(_lockedTimeStep, Settings::VelocityIterations, Settings::PositionIterations);
    } catch (...) {
        CountStep();  // the step completed; a handler failed in it
        throw;
    }
    CountStep();
}

void Physics2DWorldManager::AddBody(const std::shared_ptr<Body>& body, int entityId) {
    auto hold = World::HoldSteps(world);
    if (!body || entityMap.Contains(body)) return;
    entityMap.TryAdd(body, entityId);
    bodyMap[entityId] = body;
}

void Physics2DWorldManager::ReuseBody(const std::shared_ptr<Body>& body, int entityId) {
    auto hold = World::HoldSteps(world);
    if (!body) return;
    entityMap.Set(body, entityId);
    bodyMap[entityId] = body;
}

void Physics2DWorldManager::AddNpc(const std::shared_ptr<Body>& body, int entityId, int type) {
    if (!body || npcMap.Contains(body)) return;
    if (type == 1) npcMap.TryAdd(body, entityId);
    else if (type == 2) npcMap2.TryAdd(body, entityId);
}

void Physics2DWorldManager::RemoveBody(const std::shared_ptr<Body>& body) {
    if (!body || body->IsDisposed() || !world) return;
    world->RemoveBody(body);
}

bool Physics2DWorldManager::HasBody(const std::shared_ptr<Body>& body) const {
    return world && world->HasBody(body);
}

int Physics2DWorldManager::OnRemoveBody(std::function<void(const std::shared_ptr<Body>&)> action) {
    if (!world) throw std::logic_error("Physics2DWorldManager.OnRemoveBody: Init has not been called");
    if (!action) throw std::invalid_argument("OnRemoveBody: the action is null");
    return world->BodyRemoved.Add(std::move(action));
}

void Physics2DWorldManager::RemoveEntityByBody(const std::shared_ptr<Body>& body) {
    auto hold = World::HoldSteps(world);
    entityMap.Remove(body);
    npcMap.Remove(body);
    npcMap2.Remove(body);
}

int Physics2DWorldManager::GetEntityId(const std::shared_ptr<Body>& body) const {
    const int* id = body ? entityMap.Find(body) : nullptr;
    return id ? *id : 0;
}

std::shared_ptr<Body> Physics2DWorldManager::GetEntity(int entityId) const {
    std::shared_ptr<Body> found;
    entityMap.ForEach([&](const std::shared_ptr<Body>& body, int id) {
        if (!found && id == entityId) found = body;
    });
    return found;
}

std::shared_ptr<Body> Physics2DWorldManager::GetBody(int entityId) const {
    auto it = bodyMap.find(entityId);
    return it == bodyMap.end() ? nullptr : it->second;
}

void Physics2DWorldManager::AddFixture(const std::shared_ptr<Fixture>& fixture) {
    if (!fixture) return;
    fixtureMap.emplace(fixture->FixtureId(), fixture);
}

std::shared_ptr<Fixture> Physics2DWorldManager::GetFixture(int fixtureId) const {
    auto it = fixtureMap.find(fixtureId);
    return it == fixtureMap.end() ? nullptr : it->second;
}

bool Physics2DWorldManager::IsCollisionEnabled(const std::shared_ptr<Body>& body1,
                                               const std::shared_ptr<Body>& body2) const {
    if (!CheckCollisionEnabled) return true;
    const int* id1 = body1 ? entityMap.Find(body1) : nullptr;
    const int* id2 = body2 ? entityMap.Find(body2) : nullptr;
    if (!id1 || !id2) return true;
    return CheckCollisionEnabled(*id1, *id2);
}

void Physics2DWorldManager::BeginContact(Contact& contact) {
    if (!OnCollisionDetected) return;  // nobody listens: nothing to route or record
    auto f1 = contact.FixtureA(), f2 = contact.FixtureB();
    if (!f1 || !f2) return;
    bool sensor = f1->IsSensor() || f2->IsSensor();
    RaiseEvent(Name(sensor ? OnSyncedTriggerEnter : OnSyncedCollisionEnter), &contact, f1, f2, true);
}

void Physics2DWorldManager::EndContact(Contact& contact) {
    if (!OnCollisionDetected) return;  // nobody listens: nothing to route or record
    auto f1 = contact.FixtureA(), f2 = contact.FixtureB();
    if (!f1 || !f2) return;
    if (f1->IsSensor() || f2->IsSensor()) RaiseEvent(Name(OnSyncedTriggerExit), &contact, f1, f2, false);
    else RaiseEvent(Name(OnSyncedCollisionExit), nullptr, f1, f2, false);
}

bool Physics2DWorldManager::HasStay(const std::map<int, int>& stays, const std::shared_ptr<Fixture>& a,
                                    const std::shared_ptr<Fixture>& b) const {
    int idA = GetEntityId(a->Body()), idB = GetEntityId(b->Body());
    if (idA == 0 || idB == 0) return false;
    return stays.count(idA) || stays.count(idB);
}

void Physics2DWorldManager::StayContact(Contact& contact) {
    if (!OnCollisionDetected) return;  // nobody listens: nothing to route or record
    auto f1 = contact.FixtureA(), f2 = contact.FixtureB();
    if (!f1 || !f2) return;
    bool s1 = f1->IsSensor(), s2 = f2->IsSensor();
    if (s1 && s2) return;
    if (s1 != s2) {
        if (HasStay(sensorStayMap, f1, f2)) RaiseEvent(Name(OnSyncedTriggerStay), &contact, f1, f2, false);
    } else if (HasStay(collisionStayMap, f1, f2)) {
        RaiseEvent(Name(OnSyncedCollisionStay), &contact, f1, f2, false);
    }
}

std::shared_ptr<QnCollision2D> Physics2DWorldManager::Record(const std::shared_ptr<Fixture>& fa,
                                                             const std::shared_ptr<Fixture>& fb, Contact* contact,
                                                             bool enter) {
    auto* inner = collisionInfo.TryAdd(fa, {}).first;
    std::shared_ptr<QnCollision2D> rec;
    if (auto* found = inner->Find(fb)) {
        rec = *found;
    } else {
        rec = _collisionPool->Get();
        inner->TryAdd(fb, rec);
    }
    auto bodyA = fa->Body(), bodyB = fb->Body();
    rec->entityAId = GetEntityId(bodyA);
    rec->entityBId = GetEntityId(bodyB);
    if (contact) {
        rec->bodyA = bodyA;
        rec->bodyB = bodyB;
        rec->fixtureA = fa;
        rec->fixtureB = fb;
        if (enter) {
            QnVector2 normal;
            std::array<QnVector2, 2> points;
            contact->GetWorldManifold(normal, points);
            if (contact->FixtureA() != fa) normal = -normal;
            rec->contacts.assign(1, QnContactPoint2D{points[0], normal});
        }
    }
    rec->relativeVelocity = bodyA && bodyB ? bodyA->LinearVelocity() - bodyB->LinearVelocity() : QnVector2::zero;
    return rec;
}

void Physics2DWorldManager::RaiseEvent(const std::string& name, Contact* contact, const std::shared_ptr<Fixture>& f1,
                                       const std::shared_ptr<Fixture>& f2, bool enter) {
    if (!OnCollisionDetected) return;
    auto self = weak_from_this().lock();  // a handler may drop the manager
    const int* p1 = entityMap.Find(f1->Body());
    const int* p2 = entityMap.Find(f2->Body());
    if (!p1 || !p2) return;
    int id1 = *p1, id2 = *p2;
    bool s1 = f1->IsSensor(), s2 = f2->IsSensor();
    if (s1 && s2) return;
    // Each event runs protected: a failing handler does not keep the others from their events.
    auto w = _hooked.lock();  // the world raising the event (the scripts may replace `world`)
    auto raise = [&](int a, int b, const std::shared_ptr<QnCollision2D>& rec) {
        if (w) w->_guard([&] { OnCollisionDetected.Invoke(name, a, b, rec); });
        else OnCollisionDetected.Invoke(name, a, b, rec);
    };
    if (s1) {
        raise(id1, id2, Record(f1, f2, contact, enter));
        return;
    }
    if (s2) {
        raise(id2, id1, Record(f2, f1, contact, enter));
        return;
    }
    auto r12 = Record(f1, f2, contact, enter);
    auto r21 = Record(f2, f1, contact, enter);
    auto& reported = concactDictionary[name];
    if (reported.TryAdd(f1, f2).second) raise(id1, id2, r12);
    if (reported.TryAdd(f2, f1).second) raise(id2, id1, r21);
}

void Physics2DWorldManager::OnRemovedRigidBody(const std::shared_ptr<Body>& body) {
    RemoveEntityByBody(body);
    for (auto& f : body->FixtureList()) {
        if (auto* inner = collisionInfo.Find(f)) {
            inner->ForEach([&](const std::shared_ptr<Fixture>&, const std::shared_ptr<QnCollision2D>& rec) {
                _collisionPool->Return(rec);
            });
            collisionInfo.Remove(f);
        }
    }
    // Records of other fixtures that point at the removed ones go too.
    for (auto& f : body->FixtureList()) {
        collisionInfo.ForEachMutable(
            [&](const std::shared_ptr<Fixture>&, OrderedMap<std::shared_ptr<Fixture>, std::shared_ptr<QnCollision2D>>& inner) {
                if (auto* rec = inner.Find(f)) {
                    _collisionPool->Return(*rec);
                    inner.Remove(f);
                }
            });
    }
}

}  // namespace Quendal
