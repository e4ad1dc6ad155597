/*
 * Flies trail objects along a path of four straight segments. OnEnable builds three waypoints per
 * path from bornPos, targetPos and amplitude, puts the trails at the origin and restarts the
 * clock. Update then advances pastTime and the 1-based segment number index, and asks Along for
 * the shaken place on the current segment. Once the last segment is over, the trails are put
 * exactly on targetPos and finish stops further updates until the next enabling.
 */
#include "fight/aim/TrailBulletRenderer.h"

#include <cmath>

#include "fight/aim/AimLineRenderer.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Random.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

namespace {

using Engine::Vector2;
using Engine::Vector3;

void Offsets(Vector3& up, Vector3& down, Vector3 pos, Vector3 next, float h) {
    Vector2 u, d;
    Vantor::AimLineRenderer::CauqulateUpDownPos(u, d, {pos.x, pos.y}, {next.x, next.y}, h);
    up = {u.x, u.y, 0};
    down = {d.x, d.y, 0};
}

// The stand-in copy of a trail object: its name, layer, trail renderer and animator.
std::shared_ptr<Engine::SceneObject> CopyTrail(const Engine::SceneObject& base) {
    auto copy = Engine::SceneObject::New(base.name());
    copy->SetLayer(base.layer());
    if (auto trail = base.FindComponent<Engine::TrailRenderer>()) copy->AddComponent<Engine::TrailRenderer>()->SetTime(trail->time());
    if (base.FindComponent<Engine::Animator>()) copy->AddComponent<Engine::Animator>();
    return copy;
}

}  // namespace

void TrailBulletRenderer::Place(const std::shared_ptr<Engine::SceneObject>& trail, Vector3 at) {
    if (!trail || !trail->IsAlive()) return;
    trail->transform()->SetPosition(at);
    // The point is added by hand only while the renderer emits, so a trail that is switched off
    // moves without drawing.
    if (auto r = trail->FindComponent<Engine::TrailRenderer>(); r && r->emitting()) r->AddPosition(at);
}

void TrailBulletRenderer::OnEnable() {
    Vector3 d = targetPos - bornPos;
    distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (mode == 1) {
        // The second trail is copied once and then kept for later enablings.
        if (!flashTrail2 && flashTrail && flashTrail->IsAlive()) {
            flashTrail2 = CopyTrail(*flashTrail);
            flashTrail2->transform()->SetParent(transform(), true);
        }
        float h = distance * 0.25f * amplitude;
        Vector3 upB, downB, upT, downT;
        Offsets(upB, downB, bornPos, targetPos, h);
        Offsets(upT, downT, targetPos, bornPos, h);
        Vector3 mid = (bornPos + targetPos) * 0.5f;
        // Both paths share mid, so the two trails meet halfway; their outer waypoints lie at a
        // quarter and three quarters of the lines upB to downT and downB to upT.
        pathPos = {upB + (downT - upB) * 0.25f, mid, upB + (downT - upB) * 0.75f};
        pathPos2 = {downB + (upT - downB) * 0.25f, mid, downB + (upT - downB) * 0.75f};
        Place(flashTrail2, bornPos);
    } else {
        auto q = [&](float t) { return bornPos + (targetPos - bornPos) * t; };
        Vector3 up, down;
        // The single path bulges most in the middle: with distance 12 and amplitude 1 the offsets
        // passed are 4, 6 and 4.
        Offsets(up, down, q(0.25f), targetPos, distance / 3 * amplitude);
        pathPos[0] = up;
        Offsets(up, down, q(0.5f), targetPos, distance * 0.5f * amplitude);
        pathPos[1] = up;
        Offsets(up, down, q(0.75f), targetPos, distance / 3 * amplitude);
        pathPos[2] = up;
    }
    Place(flashTrail, bornPos);
    pastTime = 0;
    finish = false;
    index = 1;
    // Three waypoints make four segments, so a duration of 2 gives 0.5 seconds each.
    interval = duration / static_cast<float>(pathPos.size() + 1);
}

Vector3 TrailBulletRenderer::Along(const std::array<Vector3, 3>& path) {
    int n = static_cast<int>(path.size());
    Vector3 a, b;
    if (index == 1) {
        a = bornPos;
        b = path[0];
    } else if (index == n + 1) {
        a = path[static_cast<size_t>(n - 1)];
        b = targetPos;
    } else {
        a = path[static_cast<size_t>(index - 2)];
        b = path[static_cast<size_t>(index - 1)];
    }
    // With no time per segment (duration 0) a segment is done as soon as it starts.
    float f = interval > 0 ? (pastTime - interval * static_cast<float>(index - 1)) / interval : 1.0f;
    // f is the share of the current segment already covered: with interval 0.5, index 2 and
    // pastTime 0.6 it is 0.2. The shake below is added to the result only, so it does not build up
    // from one update to the next.
    Vector3 at = a + (b - a) * f;
    float r = distance * shakeStength * 0.1f;
    if (r != 0) {
        at.x += Engine::Random::Range(-r, r);
        at.y += Engine::Random::Range(-r, r);
    }
    return at;
}

void TrailBulletRenderer::Update() {
    if (finish) return;
    pastTime += Engine::Time::deltaTime();
    int n = static_cast<int>(pathPos.size());
    // At most one segment is passed per update, and that update does not move the trail unless it
    // ends the flight. Along is therefore called only with pastTime inside the current segment,
    // which keeps f from exceeding 1.
    if (pastTime > interval * static_cast<float>(index)) {
        index += 1;
        if (index > n + 1) {
            Place(flashTrail, targetPos);
            if (mode == 1) Place(flashTrail2, targetPos);
            curPos = targetPos;
            finish = true;
        }
        return;
    }
    curPos = Along(pathPos);
    Place(flashTrail, curPos);
    if (mode == 1) Place(flashTrail2, Along(pathPos2));
}

void TrailBulletRenderer::BulletDie() {
    // Both trails are tried whatever the mode, so a flashTrail2 kept from mode 1 gets the trigger
    // too.
    for (auto* t : {&flashTrail, &flashTrail2})
        if (*t && (*t)->IsAlive())
            if (auto a = (*t)->FindComponent<Engine::Animator>()) a->SetTrigger("die");
}
