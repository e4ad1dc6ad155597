/*
 * Brings a body and its fixtures in line with a tree of pose records, writing only what has
 * drifted beyond a tolerance. Fixtures come first, and whether one changed decides what happens to
 * the body afterwards.
 */
#include <cmath>

#include "fight/helpers/BodyExtensions.h"
#include "fight/helpers/BodyInfo.h"
#include "fight/quendal/QnMath.h"
#include "fight/quendal/World.h"

using Quendal::FP;
using Quendal::QnMath;
using Quendal::QnVector2;

std::atomic<FP> BodyExtensions::posEpsilon{FP(0.03f)};
std::atomic<FP> BodyExtensions::scaleEpsilon{FP(0.03f)};
std::atomic<FP> BodyExtensions::angleEpsilon{FP(0.03f)};

namespace {

bool Beyond(FP a, FP b, FP eps) { return FP::Abs(a - b) > eps; }
bool Beyond(const QnVector2& a, const QnVector2& b, FP eps) { return Beyond(a.x, b.x, eps) || Beyond(a.y, b.y, eps); }
// DeltaAngle takes the short way round, so 359.99 and 0.01 degrees are 0.02 apart and within the
// default tolerance.
bool AngleBeyond(FP degreesA, FP degreesB, FP eps) { return FP::Abs(QnMath::DeltaAngle(degreesA, degreesB)) > eps; }

}  // namespace

void BodyExtensions::SyncBodyAndFixtureInfo(Body& body, const BodyInfo& info, bool syncBody) {
    // Never beside a step on another thread, nor beside a pose set-up reading the fixtures.
    std::unique_lock<std::recursive_mutex> hold;
    // The lock is declared outside the if, so it lasts until the function returns. A body without
    // a world is handled without it.
    if (auto world = body.World()) hold = world->HoldSteps();
    // Each tolerance is read once, so a change from another thread cannot split one call between
    // two values.
    const FP pe = posEpsilon.load(), se = scaleEpsilon.load(), ae = angleEpsilon.load();
    bool changed = false;
    for (const auto& c : info.fixtures) {
        if (!c) continue;
        QnVector2 pos(FromUnits(c->x), FromUnits(c->y));
        QnVector2 scale(FromUnits(c->scaleX), FromUnits(c->scaleY));
        FP angle = FromUnits(c->angle);
        if (scale.x == FP::Zero || scale.y == FP::Zero) continue;
        for (const auto& f : c->fixture2ds) {
            if (!f || f->IsDisposed()) continue;
            FP localAngle = f->Transform.q.GetAngle() * FP::Rad2Deg;
            // With the default tolerance, a fixture at x = 1 stays put for a record x of 10200 but
            // moves for 10400.
            if (Beyond(f->Transform.p, pos, pe) || AngleBeyond(localAngle, angle, ae) || Beyond(f->scale, scale, se)) {
                f->SetLocalTransform(pos, scale, angle);
                changed = true;
            }
        }
    }
    if (!syncBody) {
        if (changed) body.SynchronizeFixture();
        return;
    }
    QnVector2 pos(FromUnits(info.x), FromUnits(info.y));
    QnVector2 scale(FromUnits(info.scaleX), FromUnits(info.scaleY));
    FP angle = FromUnits(info.angle);
    // A changed fixture is reason enough to set the body's pose, since SynchronizeFixture is not
    // called on this path.
    if (changed || Beyond(body.Position(), pos, pe) || AngleBeyond(body.Rotation() * FP::Rad2Deg, angle, ae) ||
        Beyond(body.Scale(), scale, se))
        body.SetPosAngleScale(pos, angle * FP::Deg2Rad, scale);
}
