/*
 * Keeps one game-side fixture in step with the Box2D fixtures in _parts that stand for it.
 * Property setters store the value here and push it to each part, so a fixture without parts
 * simply remembers it. Geometry changes in two steps: SetLocalTransform records the placement and
 * raises isChanged, then UpdateTransform rebuilds the working shape and WriteGeometry copies it
 * into the solver's shapes in place. _shouldCollide decides from the filters and ignore lists of
 * both fixtures whether a pair may touch, so a change to either ends in Refilter.
 */
#include "fight/quendal/Fixture.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "fight/quendal/B2Convert.h"
#include "fight/quendal/Body.h"
#include "fight/quendal/ChainShape.h"
#include "fight/quendal/CircleShape.h"
#include "fight/quendal/EdgeShape.h"
#include "fight/quendal/PolygonShape.h"
#include "fight/quendal/SolverLinks.h"
#include "fight/quendal/World.h"

namespace Quendal {

using detail::FromB2;
using detail::RequireFinite;
using detail::ToB2;

Fixture::~Fixture() = default;

Fixture* Fixture::_fromSolver(b2Fixture* f) { return SolverLinks::FixtureOf(f); }

uint64_t Fixture::NewIdentity() {
    static std::atomic<uint64_t> last{0};
    // Only uniqueness matters, so relaxed ordering is enough. Counting starts at 1, which leaves
    // the 0 that lastPartner starts with matching no fixture.
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::shared_ptr<Quendal::Body> Fixture::Body() const { return _body.lock(); }

void Fixture::Density(FP value) {
    RequireFinite(value, "density");
    if (value._floatValue < 0.0f) throw std::invalid_argument("density must not be negative");
    _density = value;
    // Box2D's SetDensity does not touch the body's mass, which changes only when its mass data is
    // next reset.
    for (b2Fixture* p : _parts) p->SetDensity(value._floatValue);
}

void Fixture::Friction(FP value) {
    RequireFinite(value, "friction");
    if (value._floatValue < 0.0f) throw std::invalid_argument("friction must not be negative");
    _friction = value;
    for (b2Fixture* p : _parts) p->SetFriction(value._floatValue);
}

void Fixture::Restitution(FP value) {
    RequireFinite(value, "restitution");
    _restitution = value;
    for (b2Fixture* p : _parts) p->SetRestitution(value._floatValue);
}

void Fixture::IsSensor(bool value) {
    // Runs before _isSensor is overwritten, because the world's sensor count must move only on a
    // real change: false to true adds 1, and setting true again adds nothing.
    if (value != _isSensor && !_parts.empty()) {
        if (Quendal::Body* body = Quendal::Body::_fromSolver(_parts[0]->GetBody()); body && body->_world)
            body->_world->_countSensorFixture(value ? 1 : -1);
    }
    _isSensor = value;
    for (b2Fixture* p : _parts) p->SetSensor(value);
}

void Fixture::Filter(const Quendal::Filter& filter) {
    _filter = filter;
    Refilter();
}

void Fixture::SetFilterMaskBits(int value) {
    _filter.MaskBits = value;
    Refilter();
}

void Fixture::Refilter() {
    for (b2Fixture* p : _parts) p->Refilter();
}

void Fixture::IgnoreCollisionWith(const std::shared_ptr<Fixture>& other) {
    if (!other) throw std::invalid_argument("fixture is null");
    // The list stays sorted for the binary searches: with {3, 9}, id 5 goes in before 9. An id
    // already present returns early and costs no refilter.
    auto it = std::lower_bound(_ignored.begin(), _ignored.end(), other->_fixtureId);
    if (it != _ignored.end() && *it == other->_fixtureId) return;
    _ignored.insert(it, other->_fixtureId);
    Refilter();
}

void Fixture::RestoreCollisionWith(const std::shared_ptr<Fixture>& other) {
    if (!other) throw std::invalid_argument("fixture is null");
    auto it = std::lower_bound(_ignored.begin(), _ignored.end(), other->_fixtureId);
    if (it == _ignored.end() || *it != other->_fixtureId) return;
    // Removes this side's entry only; the pair stays apart while the other fixture still lists
    // this one.
    _ignored.erase(it);
    Refilter();
}

bool Fixture::IsFixtureIgnored(const std::shared_ptr<Fixture>& other) const {
    return other && std::binary_search(_ignored.begin(), _ignored.end(), other->_fixtureId);
}

bool Fixture::_shouldCollide(const Fixture& a, const Fixture& b) {
    const Quendal::Filter& fa = a._filter;
    const Quendal::Filter& fb = b._filter;
    bool collide;
    // A shared non-zero group overrides the masks: 2 and 2 collide, -2 and -2 do not. Different
    // groups, or 0, fall through to the masks.
    if (fa.GroupIndex == fb.GroupIndex && fa.GroupIndex != 0) {
        collide = fa.GroupIndex > 0;
    } else {
        // Both directions must agree. Category 1 with mask -1 against category 2 with mask 2
        // fails, since 1 & 2 is 0.
        collide = (static_cast<uint32_t>(fa.MaskBits) & static_cast<uint32_t>(fb.CategoryBits)) != 0 &&
                  (static_cast<uint32_t>(fa.CategoryBits) & static_cast<uint32_t>(fb.MaskBits)) != 0;
    }
    if (!collide) return false;
    // Either side's list is enough to veto the pair, even one that a positive group let through.
    if (std::binary_search(a._ignored.begin(), a._ignored.end(), b._fixtureId)) return false;
    if (std::binary_search(b._ignored.begin(), b._ignored.end(), a._fixtureId)) return false;
    return true;
}

void Fixture::SetLocalTransform(const QnVector2& localPos, const QnVector2& localScale, FP localAngle) {
    RequireFinite(localPos, "local position");
    RequireFinite(localScale, "local scale");
    RequireFinite(localAngle, "local angle");
    if (localScale.x._floatValue == 0.0f || localScale.y._floatValue == 0.0f)
        throw std::invalid_argument("a scale component must not be 0");
    FP radians = localAngle * FP::Deg2Rad;
    // The angle is compared in radians, as stored; an unchanged placement does not raise isChanged
    // and so causes no rebuild.
    if (Transform.p == localPos && _localAngle == radians && scale == localScale) return;
    Transform.p = localPos;
    Transform.q.Set(radians);
    _localAngle = radians;
    scale = localScale;
    isChanged = true;
}

void Fixture::UpdateTransform() {
    auto body = _body.lock();
    QnVector2 bodyScale = body ? body->_scale : QnVector2::one;
    if (!isChanged && _bodyScale == bodyScale) return;
    // Scales multiply per axis: a local (2, 1) on a body scaled (3, 3) gives (6, 3).
    QnVector2 shapeScale(scale.x * bodyScale.x, scale.y * bodyScale.y);
    std::string error = _shape->RebuildFromOrigin(Transform.p, Transform.q, bodyScale, shapeScale);
    // Thrown before isChanged and _bodyScale are updated, so the change stays pending and the next
    // call tries again.
    if (!error.empty()) throw std::invalid_argument(error);
    isChanged = false;
    _bodyScale = bodyScale;
    if (!_parts.empty()) WriteGeometry();
}

// Needs at least one part, since the cases read _parts[0]; UpdateTransform checks that before
// calling.
void Fixture::WriteGeometry() {
    switch (_shape->ShapeType()) {
        case Quendal::ShapeType::Circle: {
            auto& c = static_cast<CircleShape&>(*_shape);
            auto* s = static_cast<b2CircleShape*>(_parts[0]->GetShape());
            s->m_p = ToB2(c.Position);
            s->m_radius = c.Radius()._floatValue;
            break;
        }
        case Quendal::ShapeType::Polygon: {
            auto& p = static_cast<PolygonShape&>(*_shape);
            auto pieces = PolygonShape::SplitPieces(p.Vertices);
            // Piece i goes into part i, and the double bound keeps the loop inside both lists.
            for (size_t i = 0; i < pieces.size() && i < _parts.size(); ++i)
                detail::WritePolygon(*static_cast<b2PolygonShape*>(_parts[i]->GetShape()), pieces[i]);
            break;
        }
        case Quendal::ShapeType::Edge: {
            auto& e = static_cast<EdgeShape&>(*_shape);
            auto* s = static_cast<b2EdgeShape*>(_parts[0]->GetShape());
            s->m_vertex1 = ToB2(e.Vertex1);
            s->m_vertex2 = ToB2(e.Vertex2);
            break;
        }
        case Quendal::ShapeType::Chain: {
            auto& c = static_cast<ChainShape&>(*_shape);
            auto* s = static_cast<b2ChainShape*>(_parts[0]->GetShape());
            int n = c.Count();
            for (int i = 0; i < n && i < s->m_count; ++i) s->m_vertices[i] = ToB2(c.Vertices[i]);
            // A Box2D loop stores its first vertex again at the end. With 4 vertices m_count is 5,
            // slot 4 repeats vertex 0, and the neighbours across the seam are vertices 3 and 1.
            if (c.IsLoop) {
                if (s->m_count == n + 1) s->m_vertices[n] = ToB2(c.Vertices[0]);
                s->m_prevVertex = ToB2(c.Vertices[n - 1]);
                s->m_nextVertex = ToB2(c.Vertices[1]);
            } else {
                s->m_prevVertex = ToB2(c.SolverPrevVertex());
                s->m_nextVertex = ToB2(c.SolverNextVertex());
            }
            break;
        }
        default:
            break;
    }
}

bool Fixture::TestPoint(const QnVector2& point) const {
    RequireFinite(point, "point");
    auto body = _body.lock();
    if (!body) return false;
    return _shape->TestPoint(body->GetTransform(), point);
}

bool Fixture::RayCast(RayCastOutput& output, const RayCastInput& input, int childIndex) const {
    auto body = _body.lock();
    if (!body) return false;
    return _shape->RayCast(output, input, body->GetTransform(), childIndex);
}

void Fixture::GetAABB(AABB& aabb, int childIndex) const {
    // ProxyCount is 0 without parts or on a disabled body, so every index throws there and
    // _parts[0] below is never read from an empty list.
    if (childIndex < 0 || childIndex >= ProxyCount()) throw std::out_of_range("child index out of range");
    if (_parts.size() == 1) {
        aabb = FromB2(_parts[0]->GetAABB(childIndex));
        return;
    }
    // Several parts come from one split polygon, so their boxes are merged into a single one
    // around the whole shape.
    aabb = FromB2(_parts[0]->GetAABB(0));
    for (size_t i = 1; i < _parts.size(); ++i) aabb.Combine(FromB2(_parts[i]->GetAABB(0)));
}

// Uses the stored shape and density, so it needs no solver parts.
void Fixture::GetMassData(MassData& massData) const { _shape->ComputeMass(massData, _density); }

int Fixture::ProxyCount() const {
    // The solver keeps broad-phase proxies only for a fixture of an active body in a world.
    if (_parts.empty() || !_parts[0]->GetBody()->IsEnabled()) return 0;
    return _shape->GetChildCount();
}

std::vector<AABB> Fixture::Proxies() const {
    std::vector<AABB> out;
    for (int i = 0; i < ProxyCount(); ++i) {
        AABB box;
        GetAABB(box, i);
        out.push_back(box);
    }
    return out;
}

void Fixture::Dispose() {
    // Does nothing once the body is gone.
    if (auto body = _body.lock()) body->DestroyFixture(shared_from_this());
}

// Forgets the solver fixtures without destroying them; from here IsDisposed is true and setters
// only store.
void Fixture::Detach() { _parts.clear(); }

}  // namespace Quendal
