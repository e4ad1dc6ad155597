#include "fight/quendal/Physics2DWorldManager.h"

#include <box2d/box2d.h>

#include <atomic>
#include <stdexcept>

#include "fight/quendal/SolverLinks.h"
#include "platform/engine/SharedSlot.h"
#include "platform/lua/LuaEnv.h"

namespace Quendal {

namespace {
// The event names as strings made once, so raising an event allocates nothing; in the order
// of EventKind.
const std::string& NameOf(int kind) {
    static const std::string names[] = {
        Physics2DWorldManager::OnSyncedCollisionEnter, Physics2DWorldManager::OnSyncedCollisionStay,
        Physics2DWorldManager::OnSyncedCollisionExit,  Physics2DWorldManager::OnSyncedTriggerEnter,
        Physics2DWorldManager::OnSyncedTriggerStay,    Physics2DWorldManager::OnSyncedTriggerExit};
    return names[kind];
}

// Never 0, which no tag or mark is made with.
uint64_t NextSerial() {
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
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

Physics2DWorldManager::Physics2DWorldManager() : _serial(NextSerial()), _stepSerial(NextSerial()) {}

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

    // Fresh serials: every body tag and fixture mark made so far is stale.
    _serial = NextSerial();
    _stepSerial = NextSerial();

    npcMap.Clear();
    npcMap2.Clear();
    nearActtackExceptList.clear();
    entityMap.Clear();
    bodyMap.Clear();
    fixtureMap.clear();
    collisionInfo.Clear();
    _records.Clear();
    sensorStayMap.Clear();
    collisionStayMap.Clear();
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
    // A step under way, on another thread or on this one (a handler asking for another), is
    // refused before anything of this step is touched; the hold closes the gap to the step.
    if (stepped->_deferring()) throw std::logic_error("Step: the world is already stepping");
    auto hold = World::HoldSteps(stepped);
    _stepSerial = NextSerial();  // no fixture has reported in this step yet
    struct Stepping {
        Physics2DWorldManager& m;
        ~Stepping() {
            m._steppingHooked = nullptr;
            m._stepHandlers.Reset();
        }
    } stepping{*this};
    if (self && stepped == _hooked.lock()) {
        _steppingHooked = stepped.get();
        std::swap(_visits, _lastVisits);
        _visits.tags.clear();
        _visits.records.clear();
        _visit = 0;
        _recordCursor = 0;
    }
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
    ForgetTags(*body);
    bodyMap.Set(entityId, body);
}

void Physics2DWorldManager::ReuseBody(const std::shared_ptr<Body>& body, int entityId) {
    auto hold = World::HoldSteps(world);
    if (!body) return;
    entityMap.Set(body, entityId);
    ForgetTags(*body);
    bodyMap.Set(entityId, body);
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
    if (entityMap.Remove(body)) ForgetTags(*body);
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
    const auto* body = bodyMap.Find(entityId);
    return body ? *body : nullptr;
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

const int* Physics2DWorldManager::EntityIdOf(Fixture* fixture, Body* body) {
    auto& tag = fixture->_managerTag;
    if (tag.owner == _serial) return &tag.entityId;
    const int* id = entityMap.Find(body);
    if (!id) return nullptr;
    tag.owner = _serial;
    tag.stayVersion = 0;
    tag.entityId = *id;
    tag.lastPartner = 0;
    return &tag.entityId;
}

void Physics2DWorldManager::ForgetTags(const Body& body) {
    for (const auto& f : body.FixtureList())
        if (f->_managerTag.owner == _serial) f->_managerTag.owner = 0;
}

bool Physics2DWorldManager::InStays(Fixture* fixture, StayBits bit) {
    auto& tag = fixture->_managerTag;
    if (tag.stayVersion != _stayVersion) {
        tag.stays = static_cast<uint8_t>((collisionStayMap.Contains(tag.entityId) ? InCollisionStays : 0) |
                                         (sensorStayMap.Contains(tag.entityId) ? InSensorStays : 0));
        tag.stayVersion = _stayVersion;
    }
    return (tag.stays & bit) != 0;
}

bool Physics2DWorldManager::MarkReported(Fixture* fixture, EventKind kind) const {
    auto& tag = fixture->_managerTag;
    if (tag.step != _stepSerial) {
        tag.step = _stepSerial;
        tag.reported = 0;
    }
    auto bit = static_cast<uint8_t>(1u << kind);
    if (tag.reported & bit) return false;
    tag.reported |= bit;
    return true;
}

bool Physics2DWorldManager::Sides(Contact& contact, Side& a, Side& b) {
    b2Contact* c = contact._solver();
    b2Fixture* fa = c->GetFixtureA();
    b2Fixture* fb = c->GetFixtureB();
    a.fixture = SolverLinks::FixtureOf(fa);
    b.fixture = SolverLinks::FixtureOf(fb);
    a.solver = fa->GetBody();
    b.solver = fb->GetBody();
    a.body = SolverLinks::BodyOf(a.solver);
    b.body = SolverLinks::BodyOf(b.solver);
    if (!a.fixture || !b.fixture || !a.body || !b.body) return false;
    const int* idA = EntityIdOf(a.fixture, a.body);
    const int* idB = idA ? EntityIdOf(b.fixture, b.body) : nullptr;
    if (!idB) return false;  // an event needs both bodies registered
    a.id = *idA;
    b.id = *idB;
    a.sensor = fa->IsSensor();  // the solver's pieces carry the fixture's flag
    b.sensor = fb->IsSensor();
    return true;
}

void Physics2DWorldManager::BeginContact(Contact& contact) {
    if (!OnCollisionDetected) return;  // nobody listens: nothing to route or record
    Side s1, s2;
    if (!Sides(contact, s1, s2)) return;
    RaiseEvent(s1.sensor || s2.sensor ? TriggerEnter : CollisionEnter, &contact, s1, s2, true);
}

void Physics2DWorldManager::EndContact(Contact& contact) {
    if (!OnCollisionDetected) return;  // nobody listens: nothing to route or record
    Side s1, s2;
    if (!Sides(contact, s1, s2)) return;
    if (s1.sensor || s2.sensor) RaiseEvent(TriggerExit, &contact, s1, s2, false);
    else RaiseEvent(CollisionExit, nullptr, s1, s2, false);
}

void Physics2DWorldManager::AskAhead() {
    constexpr uint32_t kAhead = 8;
    uint32_t ahead = _visit + kAhead;
    const auto& last = _lastVisits;
    if (size_t at = size_t{ahead} * 2; at + 1 < last.tags.size()) {
        __builtin_prefetch(last.tags[at]);
        __builtin_prefetch(last.tags[at + 1]);
    }
    for (; _recordCursor < last.records.size() && last.records[_recordCursor].first <= ahead; ++_recordCursor)
        __builtin_prefetch(last.records[_recordCursor].second);
}

void Physics2DWorldManager::StayContact(Contact& contact) {
    if (!OnCollisionDetected) return;  // nobody listens: nothing to route or record
    Side s1, s2;
    if (_steppingHooked) AskAhead();
    bool sides = Sides(contact, s1, s2);
    if (_steppingHooked) {
        _visits.tags.push_back(s1.fixture ? &s1.fixture->_managerTag : nullptr);
        _visits.tags.push_back(s2.fixture ? &s2.fixture->_managerTag : nullptr);
        ++_visit;
    }
    if (!sides) return;
    if (s1.sensor && s2.sensor) return;
    // A stay needs both entity ids nonzero and one of them in the stay map of its kind.
    if (s1.id == 0 || s2.id == 0) return;
    bool trigger = s1.sensor != s2.sensor;
    StayBits bit = trigger ? InSensorStays : InCollisionStays;
    if (!InStays(s1.fixture, bit) && !InStays(s2.fixture, bit)) return;
    RaiseEvent(trigger ? TriggerStay : CollisionStay, &contact, s1, s2, false);
}

const std::shared_ptr<QnCollision2D>& Physics2DWorldManager::Record(const Side& a, const Side& b, Contact* contact,
                                                                    bool enter) {
    // a's tag is ours (Sides made it so) and remembers the last record asked for with a first.
    auto& tag = a.fixture->_managerTag;
    RecordRef ref{tag.lastRecord, tag.lastHandle};
    if (tag.lastPartner != b.fixture->_managerTag.identity) {
        ref = _records.Find(a.fixture, b.fixture);
        if (!ref.handle) {
            auto* inner = collisionInfo.Find(a.fixture);
            if (!inner) inner = collisionInfo.TryAdd(a.fixture->shared_from_this(), {}).first;
            ref.handle = inner->TryAdd(b.fixture->shared_from_this(), _collisionPool->Get()).first;
            ref.record = ref.handle->get();
            _records.Add(a.fixture, b.fixture, ref);
        }
        tag.lastPartner = b.fixture->_managerTag.identity;
        tag.lastRecord = ref.record;
        tag.lastHandle = ref.handle;
    }
    if (_steppingHooked) _visits.records.emplace_back(_visit, ref.record);
    QnCollision2D& rec = *ref.record;
    rec.entityAId = a.id;
    rec.entityBId = b.id;
    if (contact) {
        // Handles are copied only when they change (a pair's record keeps its bodies and fixtures).
        if (rec.bodyA.get() != a.body) rec.bodyA = a.body->shared_from_this();
        if (rec.bodyB.get() != b.body) rec.bodyB = b.body->shared_from_this();
        if (rec.fixtureA.get() != a.fixture) rec.fixtureA = a.fixture->shared_from_this();
        if (rec.fixtureB.get() != b.fixture) rec.fixtureB = b.fixture->shared_from_this();
        if (enter) {
            QnVector2 normal;
            std::array<QnVector2, 2> points;
            contact->GetWorldManifold(normal, points);
            if (SolverLinks::FixtureOf(contact->_solver()->GetFixtureA()) != a.fixture) normal = -normal;
            rec.contacts.assign(1, QnContactPoint2D{points[0], normal});
        }
    }
    const b2Vec2& va = a.solver->GetLinearVelocity();
    const b2Vec2& vb = b.solver->GetLinearVelocity();
    rec.relativeVelocity = QnVector2(FP(va.x), FP(va.y)) - QnVector2(FP(vb.x), FP(vb.y));
    return *ref.handle;
}

void Physics2DWorldManager::RaiseEvent(EventKind kind, Contact* contact, const Side& s1, const Side& s2, bool enter) {
    if (s1.sensor && s2.sensor) return;
    const std::string& name = NameOf(kind);
    // The events run protected by the world raising them (the scripts may replace `world`), so
    // that a failing handler does not keep the others from their events. A handler may drop the
    // manager: outside a step, the first event raised takes it and the world.
    std::shared_ptr<Physics2DWorldManager> self;
    std::shared_ptr<Quendal::World> w;
    bool raising = false;
    auto raise = [&](int a, int b, const std::shared_ptr<QnCollision2D>& rec) {
        if (Quendal::World* stepping = _steppingHooked) {
            stepping->_guard([&] { OnCollisionDetected.Invoke(_stepHandlers, name, a, b, rec); });
            return;
        }
        if (!raising) {
            raising = true;
            self = weak_from_this().lock();
            w = _hooked.lock();
        }
        if (w) w->_guard([&] { OnCollisionDetected.Invoke(name, a, b, rec); });
        else OnCollisionDetected.Invoke(name, a, b, rec);
    };
    if (s1.sensor) {
        raise(s1.id, s2.id, Record(s1, s2, contact, enter));
        return;
    }
    if (s2.sensor) {
        raise(s2.id, s1.id, Record(s2, s1, contact, enter));
        return;
    }
    // Each fixture reports each name once per step, to the first partner met. A record is
    // refreshed before it is handed out, both before either is (a handler may move the bodies);
    // on enter both are, as they keep the contact point for the pair's later events.
    const std::shared_ptr<QnCollision2D>* r12 = nullptr;
    const std::shared_ptr<QnCollision2D>* r21 = nullptr;
    bool raise12 = MarkReported(s1.fixture, kind);
    if (enter || raise12) r12 = &Record(s1, s2, contact, enter);
    if (enter || !Reported(s2.fixture, kind)) r21 = &Record(s2, s1, contact, enter);
    if (raise12) raise(s1.id, s2.id, *r12);
    if (MarkReported(s2.fixture, kind)) raise(s2.id, s1.id, r21 ? *r21 : Record(s2, s1, contact, enter));
}

void Physics2DWorldManager::OnRemovedRigidBody(const std::shared_ptr<Body>& body) {
    RemoveEntityByBody(body);
    ForgetTags(*body);  // also when the body had no entity: its records go below
    for (auto& f : body->FixtureList()) {
        if (auto* inner = collisionInfo.Find(f)) {
            inner->ForEach([&](const std::shared_ptr<Fixture>& partner, const std::shared_ptr<QnCollision2D>& rec) {
                _collisionPool->Return(rec);
                _records.Remove(f.get(), partner.get());
            });
            collisionInfo.Remove(f);
        }
    }
    // Records of other fixtures that point at the removed ones go too.
    for (auto& f : body->FixtureList()) {
        collisionInfo.ForEachMutable(
            [&](const std::shared_ptr<Fixture>& owner,
                OrderedMap<std::shared_ptr<Fixture>, std::shared_ptr<QnCollision2D>>& inner) {
                if (auto* rec = inner.Find(f)) {
                    _collisionPool->Return(*rec);
                    _records.Remove(owner.get(), f.get());
                    inner.Remove(f);
                }
            });
    }
}

}  // namespace Quendal
