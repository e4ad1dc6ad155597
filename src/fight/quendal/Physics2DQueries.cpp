// The world manager's queries. Touch tests run Box2D's distance algorithm between the query
// shape and each solver part of a fixture (every child edge of a chain), with the shapes' skins,
// and count a distance below 10 epsilon as a touch, as Box2D's own overlap test does.
#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "fight/quendal/B2Convert.h"
#include "fight/quendal/ChainShape.h"
#include "fight/quendal/CircleShape.h"
#include "fight/quendal/EdgeShape.h"
#include "fight/quendal/Physics2DWorldManager.h"
#include "fight/quendal/World.h"

namespace Quendal {
namespace {

using detail::FromB2;
using detail::ToB2;

// About 1.2e-6, as b2_epsilon is the float machine epsilon. The slack lets shapes that just meet
// count despite rounding.
constexpr float kTouch = 10.0f * b2_epsilon;

// The match is exact: true selects sensors and leaves out solid fixtures, false does the reverse,
// so no single query returns both kinds.
bool Passes(const Fixture& f, bool isTrigger) { return f.IsSensor() == isTrigger; }

// A query shape as Box2D's distance proxy, in its own frame. Polygons may have up to 32 points
// (more than Box2D's polygons take), which the distance algorithm handles.
struct QueryShape {
    // The proxy stores a pointer into points, not a copy. Pass this struct by reference: the proxy
    // in a copied one would still point at the first one's array.
    b2DistanceProxy proxy;
    b2Vec2 points[64];
    b2Transform xf;
    // Stays false for a polygon without points and for a shape kind that has no branch in the
    // constructor. Touches then answers false for every fixture.
    bool ok = false;

    QueryShape(const Shape& shape, const Transform& at) {
        xf = ToB2(at);
        if (shape.ShapeType() == ShapeType::Circle) {
            const auto& c = static_cast<const CircleShape&>(shape);
            points[0] = ToB2(c.Position);
            // A circle is a single point whose skin is the full radius; the distance algorithm
            // subtracts that skin, so no outline has to be sampled.
            proxy.Set(points, 1, shape.Radius().AsFloat());
            ok = true;
        } else if (shape.ShapeType() == ShapeType::Polygon) {
            const auto& p = static_cast<const PolygonShape&>(shape);
            // The cap is the size of points; vertices past the 64th would be left out of the
            // query.
            int n = std::min<int>(p.Count(), 64);
            for (int i = 0; i < n; ++i) points[i] = ToB2(p.Vertices[static_cast<size_t>(i)]);
            if (n > 0) {
                proxy.Set(points, n, b2_polygonRadius);
                ok = true;
            }
        } else if (shape.ShapeType() == ShapeType::Edge) {
            const auto& e = static_cast<const EdgeShape&>(shape);
            points[0] = ToB2(e.Vertex1);
            points[1] = ToB2(e.Vertex2);
            proxy.Set(points, 2, b2_polygonRadius);
            ok = true;
        }
    }
    // The box around the placed shape (its skin included), without allocating.
    AABB Box() const {
        // Without a proxy there is no vertex to start from, so the box shrinks to the position.
        if (!ok) return AABB(FromB2(xf.p), FromB2(xf.p));
        // The vertices are placed before the minimum and maximum are taken, so the box fits the
        // turned shape. A circle of radius 2 centred at (1, 0) starts with lo = hi = (1, 0) and
        // ends as (-1, -2) to (3, 2).
        b2Vec2 lo = b2Mul(xf, proxy.m_vertices[0]), hi = lo;
        for (int i = 1; i < proxy.m_count; ++i) {
            b2Vec2 p = b2Mul(xf, proxy.m_vertices[i]);
            lo = b2Min(lo, p);
            hi = b2Max(hi, p);
        }
        b2Vec2 r(proxy.m_radius, proxy.m_radius);
        return AABB(FromB2(lo - r), FromB2(hi + r));
    }
};

// The nearest distance (with skins) from the query to any solver part of the fixture.
bool Distance(const QueryShape& q, const Fixture& f, b2DistanceOutput& best) {
    // Becomes the return value. When it is false no part was measured and best was not written, so
    // callers must check it before they read best.
    bool any = false;
    for (b2Fixture* part : f._solverParts()) {
        const b2Shape* shape = part->GetShape();
        for (int i = 0; i < shape->GetChildCount(); ++i) {
            b2DistanceInput in;
            in.proxyA = q.proxy;
            in.proxyB.Set(shape, i);
            in.transformA = q.xf;
            in.transformB = part->GetBody()->GetTransform();
            // Measures from skin to skin. Overlapping shapes give 0, not a negative depth, so the
            // result cannot rank how deeply they overlap.
            in.useRadii = true;
            b2SimplexCache cache;
            // A count of 0 makes b2Distance start afresh. The cache is meant to carry a simplex
            // between calls on one pair of shapes, and each child here is a new pair; left unset,
            // the count would be garbage.
            cache.count = 0;
            b2DistanceOutput out;
            b2Distance(&out, &cache, &in);
            // The strict comparison keeps the earlier part on a tie, such as two parts that both
            // overlap the query at distance 0.
            if (!any || out.distance < best.distance) best = out;
            any = true;
        }
    }
    return any;
}

bool Touches(const QueryShape& q, const Fixture& f) {
    // Must come first: an unset proxy has no vertices for b2Distance to read.
    if (!q.ok) return false;
    b2DistanceOutput out;
    return Distance(q, f, out) && out.distance < kTouch;
}

bool BoxesOverlap(const AABB& a, const AABB& b) {
    // Negates "separated on some axis", so boxes that share just a border overlap: an upper x of 1
    // against a lower x of 1 is not greater and passes.
    return !(b.LowerBound.x > a.UpperBound.x || b.LowerBound.y > a.UpperBound.y || a.LowerBound.x > b.UpperBound.x ||
             a.LowerBound.y > b.UpperBound.y);
}

// The entity id of a fixture's body, found by address (no reference to the body taken).
int EntityOf(const Physics2DWorldManager& m, const Fixture& f) {
    const auto& parts = f._solverParts();
    // The solver body leads back to its Body when the fixture has parts; a fixture without parts
    // is asked directly.
    const Body* body = parts.empty() ? f.Body().get() : Body::_fromSolver(parts.front()->GetBody());
    const int* id = body ? m.entityMap.Find(body) : nullptr;
    // 0 stands for a body that entityMap does not hold.
    return id ? *id : 0;
}

// The records come from the pool Init makes; a world set by hand has none.
void RequirePool(const Physics2DWorldManager& m) {
    // Queries call this after their check for a world, so without a world they return an empty
    // result and do not throw.
    if (!m.raycastHitPool) throw std::logic_error("Physics2DWorldManager: Init has not been called");
}

QnVector2 Direction(const QnVector2& direction, FP distance, bool& ok) {
    float x = direction.x.AsFloat(), y = direction.y.AsFloat(), d = distance.AsFloat();
    float len = std::sqrt(x * x + y * y);
    // len is also infinite when the squares overflow a float, so huge components are refused along
    // with zero and non-finite ones. A negative distance is accepted and reverses the ray.
    ok = std::isfinite(len) && len > 0 && std::isfinite(d) && d != 0;
    if (!ok) return QnVector2::zero;
    // Dividing by len makes the length of direction irrelevant: (3, 4) with distance 10 has len 5
    // and gives (6, 8); with distance -10 it gives (-6, -8).
    return QnVector2(FP(x / len * d), FP(y / len * d));
}

}  // namespace

namespace {

// Box2D's own traversals, straight: the queries call no script, so nothing needs deferring.
struct RayQuery final : b2RayCastCallback {
    Physics2DWorldManager* m;
    bool isTrigger;
    bool all;
    std::shared_ptr<QnRaycastHit2D> first;
    float ReportFixture(b2Fixture* part, const b2Vec2& p, const b2Vec2& n, float) override {
        Fixture* f = Fixture::_fromSolver(part);
        // To Box2D, -1 means ignore this fixture and go on with the ray unchanged.
        if (!f || !Passes(*f, isTrigger)) return -1;
        auto hit = m->raycastHitPool->Get();
        hit->Init(nullptr, f->shared_from_this(), EntityOf(*m, *f), FromB2(p), FromB2(n));
        if (all) {
            m->_result.push_back(std::move(hit));
            // 1 leaves the ray at full length, so fixtures behind this one are still reported. The
            // records come in traversal order, not sorted by distance, and a fixture with several
            // parts can appear once per part crossed.
            return 1;
        }
        first = std::move(hit);
        // 0 ends the cast. The hit is the first accepted fixture in traversal order, which need
        // not be the nearest along the ray.
        return 0;
    }
};

}  // namespace

std::shared_ptr<QnRaycastHit2D> Physics2DWorldManager::Raycast(const QnVector2& origin, const QnVector2& direction,
                                                               FP distance, bool isTrigger) {
    bool ok = false;
    QnVector2 span = Direction(direction, distance, ok);
    QnVector2 end = origin + span;
    // The length is tested on the converted end points, not on span, because a short span can
    // vanish beside a large origin: as floats, 1e8 + 1 equals 1e8. Writing it as !(x > 0) refuses
    // NaN as well.
    if (!ok || !world || !(b2DistanceSquared(ToB2(origin), ToB2(end)) > 0.0f)) return nullptr;  // Box2D refuses a ray of no length
    RequirePool(*this);
    world->_deferring();  // refuses another thread's step
    RayQuery q;
    q.m = this;
    q.isTrigger = isTrigger;
    q.all = false;
    world->_solver()->RayCast(&q, ToB2(origin), ToB2(end));
    return std::move(q.first);
}

int Physics2DWorldManager::RaycastAll(const QnVector2& origin, const QnVector2& direction, FP distance,
                                      bool isTrigger) {
    // Cleared before any check, so a refused ray leaves an empty list and not the hits of the call
    // before.
    _result.clear();
    bool ok = false;
    QnVector2 span = Direction(direction, distance, ok);
    QnVector2 end = origin + span;
    if (!ok || !world || !(b2DistanceSquared(ToB2(origin), ToB2(end)) > 0.0f)) return 0;
    RequirePool(*this);
    world->_deferring();
    RayQuery q;
    q.m = this;
    q.isTrigger = isTrigger;
    q.all = true;
    world->_solver()->RayCast(&q, ToB2(origin), ToB2(end));
    return static_cast<int>(_result.size());
}

namespace {

// Visits the fixtures whose boxes overlap the box and that pass `accept`, in Box2D's order;
// `take` returns false to stop.
template <class Accept, class Take>
void Candidates(World& world, const AABB& box, Accept& accept, Take& take) {
    // Holds plain pointers to the caller's callables. That is enough because QueryAABB calls back
    // before it returns and nothing keeps q afterwards.
    struct Query final : b2QueryCallback {
        Accept* accept;
        Take* take;
        bool ReportFixture(b2Fixture* part) override {
            Fixture* f = Fixture::_fromSolver(part);
            // True tells Box2D to continue, so a rejected fixture does not end the search.
            if (!f || !(*accept)(*f)) return true;
            // Box2D reports tree proxies, so a fixture with several parts or child edges may reach
            // take more than once.
            return (*take)(f->shared_from_this());
        }
    } q;
    q.accept = &accept;
    q.take = &take;
    world._deferring();  // refuses another thread's step
    b2AABB b;
    b.lowerBound = ToB2(box.LowerBound);
    b.upperBound = ToB2(box.UpperBound);
    world._solver()->QueryAABB(&q, b);
}

}  // namespace

std::shared_ptr<QnRaycastHit2D> Physics2DWorldManager::BoxCast(const QnVector2& min, const QnVector2& max,
                                                               bool isTrigger) {
    if (!world) return nullptr;
    RequirePool(*this);
    std::shared_ptr<Fixture> found;
    auto accept = [isTrigger](const Fixture& f) { return Passes(f, isTrigger); };
    auto take = [&found](const std::shared_ptr<Fixture>& f) {
        found = f;
        // Stops at the first accepted fixture; the order is that of Box2D's tree, not of distance.
        return false;
    };
    // No shape test follows: a fixture counts when its box is met, even if its outline lies
    // outside. Box2D's tree also keeps its boxes slightly enlarged.
    Candidates(*world, AABB(min, max), accept, take);
    if (!found) return nullptr;
    auto hit = raycastHitPool->Get();
    // A box overlap yields no contact point or normal, so both are zero in the record.
    hit->Init(nullptr, found, EntityOf(*this, *found), QnVector2::zero, QnVector2::zero);
    return hit;
}

std::vector<std::shared_ptr<QnRaycastHit2D>> Physics2DWorldManager::BoxCastAll(const QnVector2& min,
                                                                               const QnVector2& max, bool isTrigger) {
    // A fresh list, unlike RaycastAll, which fills the shared _result; a box query leaves the hits
    // of the last ray in place.
    std::vector<std::shared_ptr<QnRaycastHit2D>> out;
    if (!world) return out;
    RequirePool(*this);
    auto accept = [isTrigger](const Fixture& f) { return Passes(f, isTrigger); };
    auto take = [this, &out](const std::shared_ptr<Fixture>& f) {
        auto hit = raycastHitPool->Get();
        hit->Init(nullptr, f, EntityOf(*this, *f), QnVector2::zero, QnVector2::zero);
        out.push_back(std::move(hit));
        return true;
    };
    Candidates(*world, AABB(min, max), accept, take);
    return out;
}

namespace {

template <class Sink>
void ShapeCandidates(World& world, const Shape& shape, const Transform& at, bool isTrigger, Sink& sink) {
    QueryShape q(shape, at);
    AABB box = q.Box();
    // Runs the cheap sensor filter before the distance test, and only on fixtures the tree found
    // near the box. Since the touch test sits in accept, the sink sees real touches and may stop
    // at the first one.
    auto accept = [&q, isTrigger](const Fixture& f) { return Passes(f, isTrigger) && Touches(q, f); };
    Candidates(world, box, accept, sink);
}

std::shared_ptr<QnRaycastHit2D> FirstTouch(Physics2DWorldManager& m, const Shape& shape, const Transform& at,
                                           bool isTrigger) {
    if (!m.world) return nullptr;
    RequirePool(m);
    std::shared_ptr<Fixture> found;
    auto take = [&found](const std::shared_ptr<Fixture>& f) {
        found = f;
        return false;
    };
    // The search is over before a record is taken from the pool, so a miss uses none.
    ShapeCandidates(*m.world, shape, at, isTrigger, take);
    if (!found) return nullptr;
    auto hit = m.raycastHitPool->Get();
    hit->Init(nullptr, found, EntityOf(m, *found), QnVector2::zero, QnVector2::zero);
    return hit;
}

std::vector<std::shared_ptr<QnRaycastHit2D>> AllTouches(Physics2DWorldManager& m, const Shape& shape,
                                                        const Transform& at, bool isTrigger) {
    std::vector<std::shared_ptr<QnRaycastHit2D>> out;
    if (!m.world) return out;
    RequirePool(m);
    auto take = [&m, &out](const std::shared_ptr<Fixture>& f) {
        auto hit = m.raycastHitPool->Get();
        hit->Init(nullptr, f, EntityOf(m, *f), QnVector2::zero, QnVector2::zero);
        out.push_back(std::move(hit));
        return true;
    };
    ShapeCandidates(*m.world, shape, at, isTrigger, take);
    return out;
}

void RequireRadius(FP radius) {
    // NaN < 0 is false, so the finite test is what catches NaN. A radius of 0 is allowed and
    // queries a single point.
    if (!std::isfinite(radius.AsFloat()) || radius.AsFloat() < 0)
        throw std::invalid_argument("the radius must be a finite number >= 0");
}

}  // namespace

std::shared_ptr<QnRaycastHit2D> Physics2DWorldManager::CircleCast(const QnVector2& origin, FP radius, bool isTrigger) {
    // Comes before the check for a world, so a bad radius throws even when there is none.
    RequireRadius(radius);
    CircleShape circle(radius);
    // Nothing is swept: the circle is tested where it stands, at origin.
    return FirstTouch(*this, circle, Transform(origin, Rot(FP::Zero)), isTrigger);
}

std::vector<std::shared_ptr<QnRaycastHit2D>> Physics2DWorldManager::CircleCastAll(const QnVector2& origin, FP radius,
                                                                                  bool isTrigger) {
    RequireRadius(radius);
    CircleShape circle(radius);
    return AllTouches(*this, circle, Transform(origin, Rot(FP::Zero)), isTrigger);
}

std::shared_ptr<QnRaycastHit2D> Physics2DWorldManager::PolygonCast(const QnVector2& point, FP rotation,
                                                                   const PolygonShape& shape, bool isTrigger) {
    // An empty polygon returns here, before the pool is required, so it does not throw when Init
    // has not run.
    if (shape.Count() == 0) return nullptr;
    // The rotation is in radians here, whereas the ShapeCollide overload that takes a point
    // expects degrees.
    return FirstTouch(*this, shape, Transform(point, Rot(rotation)), isTrigger);
}

std::vector<std::shared_ptr<QnRaycastHit2D>> Physics2DWorldManager::PolygonCastAll(const QnVector2& point,
                                                                                  FP rotation,
                                                                                  const PolygonShape& shape,
                                                                                  bool isTrigger) {
    if (shape.Count() == 0) return {};
    return AllTouches(*this, shape, Transform(point, Rot(rotation)), isTrigger);
}

DistanceOutput Physics2DWorldManager::getClosestPoint(const QnVector2& origin, const Body& body, bool isTrigger) const {
    DistanceOutput result;
    // The point as a zero-length edge, with the edge's skin.
    EdgeShape point(QnVector2::zero, QnVector2::zero);
    QueryShape q(point, Transform(origin, Rot(FP::Zero)));
    // Both ends of the edge are the same point, so one vertex replaces the two; the transform and
    // the skin stay the same.
    q.proxy.Set(q.points, 1, b2_polygonRadius);
    bool any = false;
    for (const auto& f : body.FixtureList()) {
        if (!f || !Passes(*f, isTrigger)) continue;
        b2DistanceOutput out;
        if (!Distance(q, *f, out)) continue;
        // any lets the first measured fixture in whatever distance the result starts with. If no
        // fixture passes, the result keeps its initial values, and FindNearAttackTarget reads a
        // Distance of FP::MaxValue as that case.
        if (!any || FP(out.distance) < result.Distance) {
            result.PointA = FromB2(out.pointA);
            // PointB lies on the body's side, as the query shape is proxy A in Distance.
            result.PointB = FromB2(out.pointB);
            result.Distance = FP(out.distance);
            any = true;
        }
    }
    return result;
}

FP Physics2DWorldManager::PointMinDistance(const QnVector2& origin, const Body& body, bool isTrigger) const {
    return getClosestPoint(origin, body, isTrigger).Distance;
}

bool Physics2DWorldManager::TestOverlap(const Body& a, const Body& b, bool, bool) const {
    // The test is not symmetric: b must be active, a need not be.
    if (a.IsDisposed() || b.IsDisposed() || !b.IsActive()) return false;
    // The absolute scale: a mirrored body's box is the same box.
    FP sx = FP::Abs(a.Scale().x);
    // The box is centred on a and scaled by x on both axes. With a scale x of -2, sx is 2 and half
    // is (19.2, 10.8), so for a at the origin a body at (19, 10) is inside and one at (20, 0) is
    // not.
    QnVector2 half(FP(9.6f) * sx, FP(5.4f) * sx);
    QnVector2 c = a.Position();
    // b counts as a point: its fixtures and size play no part.
    return TestOverlap(c - half, c + half, b.Position());
}

bool Physics2DWorldManager::TestOverlap(const QnVector2& min, const QnVector2& max, const QnVector2& position) {
    // Borders are inside. min must not exceed max on either axis, or no position passes.
    return position.x >= min.x && position.x <= max.x && position.y >= min.y && position.y <= max.y;
}

bool Physics2DWorldManager::ShapeCollideFixture(const Shape& shape, const Transform& transform, const Fixture& fixture) {
    if (fixture.IsDisposed()) return false;
    QueryShape q(shape, transform);
    // Applies neither the sensor filter nor a box check first; the caller picks the fixture.
    return Touches(q, fixture);
}

bool Physics2DWorldManager::ShapeCollide(const Shape& shape, const Transform& transform, const Body& body,
                                         int filterType, bool isTrigger) const {
    if (body.IsDisposed()) return false;
    // A lambda, so that the query shape is built just for the filter types that reach the
    // fixtures.
    auto fixtureTest = [&] {
        QueryShape q(shape, transform);
        AABB box = q.Box();
        for (const auto& f : body.FixtureList()) {
            if (!f || !Passes(*f, isTrigger)) continue;
            for (int i = 0; i < f->ProxyCount(); ++i) {
                AABB fb;
                f->GetAABB(fb, i);
                // The box check spares the costlier distance run. Touches covers the whole
                // fixture, so one overlapping proxy box is enough to ask it; a fixture with a
                // ProxyCount of 0 is not tested at all.
                if (BoxesOverlap(box, fb) && Touches(q, *f)) return true;
            }
        }
        return false;
    };
    // 2 tests the body's position alone and 1 its fixtures alone. Any other value accepts either
    // one. The position test ignores isTrigger.
    if (filterType == 2) return shape.TestPoint(transform, body.Position());
    if (filterType == 1) return fixtureTest();
    if (shape.TestPoint(transform, body.Position())) return true;
    // IsBanish blocks the fixtures in this combined mode only; filter type 1 tests them
    // regardless.
    return !body.IsBanish && fixtureTest();
}

bool Physics2DWorldManager::ShapeCollide(const Shape& shape, const QnVector2& point, FP rotationDegrees,
                                         const Body& body, int filterType, bool isTrigger) const {
    return ShapeCollide(shape, Transform(point, Rot(rotationDegrees * FP::Deg2Rad)), body, filterType, isTrigger);
}

void Physics2DWorldManager::ShapeCollides(const Shape& shape, const QnVector2& point, FP rotationDegrees,
                                          int filterType, bool isTrigger, const std::function<int()>& read,
                                          const std::function<void(int)>& write) const {
    // The first value read is the count, followed by that many body ids. A count of 0 writes
    // nothing.
    int count = read();
    if (count < 0) throw std::invalid_argument("ShapeCollides: a negative count");
    Transform at(point, Rot(rotationDegrees * FP::Deg2Rad));
    for (int i = 0; i < count; ++i) {
        auto body = GetBody(read());
        // Each id gets one answer before the next id is read, so answers line up with ids. For 2,
        // 7, 9 two answers are written, for body 7 and then body 9. An unknown id answers -1, just
        // like a miss.
        write(body && ShapeCollide(shape, at, *body, filterType, isTrigger) ? 1 : -1);
    }
}

void Physics2DWorldManager::NearAttackExcept(int id, bool except) {
    auto it = std::find(nearActtackExceptList.begin(), nearActtackExceptList.end(), id);
    // Adding checks for the id first, so the list has no duplicates from here and the single erase
    // below removes the id completely.
    if (except && it == nearActtackExceptList.end()) nearActtackExceptList.push_back(id);
    if (!except && it != nearActtackExceptList.end()) nearActtackExceptList.erase(it);
}

void Physics2DWorldManager::FindNearAttackTarget(const QnVector2& position, FP radius, NearAttackTarget& target) const {
    // Reset first, so a search that finds nothing does not leave an earlier target behind.
    target = NearAttackTarget{};
    FP best = FP::MaxValue;
    FP r = radius / FP(100);  // pixels, 100 per world unit
    // Squared, so that body distances can be compared without a square root. A radius of 500 gives
    // r = 5 and limit = 25; a body at offset (3, 4) has exactly 25 and is out, as the comparison
    // is strict.
    FP limit = r * r;
    auto excepted = [this](int id) {
        return std::find(nearActtackExceptList.begin(), nearActtackExceptList.end(), id) != nearActtackExceptList.end();
    };
    // These bodies are measured to their position, and the target's point stays zero.
    npcMap.ForEach([&](const std::shared_ptr<Body>& body, int id) {
        if (!body || body->IsDisposed() || excepted(id)) return;
        FP d2 = QnVector2::DistanceSquared(position, body->Position());
        if (d2 < limit && d2 < best) {
            best = d2;
            target = NearAttackTarget{id, QnVector2::zero};
        }
    });
    // These are measured to the nearest solid fixture, and the target carries the point found
    // there. best runs on from the first pass, so a body here must be strictly nearer to replace a
    // target from npcMap.
    npcMap2.ForEach([&](const std::shared_ptr<Body>& body, int id) {
        if (!body || body->IsDisposed() || excepted(id)) return;
        DistanceOutput d = getClosestPoint(position, *body, false);
        // The body had no solid fixture to measure. Leaving here also avoids squaring
        // FP::MaxValue.
        if (d.Distance == FP::MaxValue) return;
        FP d2 = d.Distance * d.Distance;
        if (d2 < limit && d2 < best) {
            best = d2;
            target = NearAttackTarget{id, d.PointB};
        }
    });
}

}  // namespace Quendal
