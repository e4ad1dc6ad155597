/*
 * Presents a Box2D contact in the package's own types. Flags and child indices are forwarded
 * directly, fixtures are mapped back to their wrappers, and manifolds are copied out, so a
 * returned manifold outlives the callback even though the contact does not.
 */
#include "fight/quendal/Contact.h"

#include "fight/quendal/B2Convert.h"
#include "fight/quendal/Fixture.h"

namespace Quendal {

using detail::FromB2;

namespace {
// Returns a shared owner, so the caller may keep the fixture. A solver fixture without a wrapper
// gives null.
std::shared_ptr<Fixture> Wrap(b2Fixture* f) {
    Fixture* fixture = Fixture::_fromSolver(f);
    return fixture ? fixture->shared_from_this() : nullptr;
}
}  // namespace

std::shared_ptr<Fixture> Contact::FixtureA() const { return Wrap(_c->GetFixtureA()); }
std::shared_ptr<Fixture> Contact::FixtureB() const { return Wrap(_c->GetFixtureB()); }
int Contact::ChildIndexA() const { return _c->GetChildIndexA(); }
int Contact::ChildIndexB() const { return _c->GetChildIndexB(); }
bool Contact::IsTouching() const { return _c->IsTouching(); }
bool Contact::IsEnabled() const { return _c->IsEnabled(); }
void Contact::Enabled(bool value) { _c->SetEnabled(value); }

Quendal::Manifold Contact::Manifold() const {
    const b2Manifold* m = _c->GetManifold();
    Quendal::Manifold out;
    out.PointCount = m->pointCount;
    out.LocalNormal = FromB2(m->localNormal);
    out.LocalPoint = FromB2(m->localPoint);
    // Relies on ManifoldType having the same numeric values as the solver's enum.
    out.Type = static_cast<ManifoldType>(m->type);
    // The extra bound of 2 keeps the index inside the fixed Points array.
    for (int i = 0; i < m->pointCount && i < 2; ++i) {
        out.Points[i].LocalPoint = FromB2(m->points[i].localPoint);
        out.Points[i].NormalImpulse = FP(m->points[i].normalImpulse);
        out.Points[i].TangentImpulse = FP(m->points[i].tangentImpulse);
        out.Points[i].Id = m->points[i].id.key;
    }
    return out;
}

int Contact::GetWorldManifold(QnVector2& normal, std::array<QnVector2, 2>& points) const {
    b2WorldManifold wm{};  // a contact without points leaves it as it is: zero
    int count = _c->GetManifold()->pointCount;
    if (count > 0) _c->GetWorldManifold(&wm);
    normal = FromB2(wm.normal);
    points[0] = FromB2(wm.points[0]);
    // With a single contact point this entry is still zero, since the solver fills just the points
    // it has.
    points[1] = FromB2(wm.points[1]);
    return count;
}

}  // namespace Quendal
