/*
 * Records what callers ask of particle systems, clip animations and animators as flags, times and
 * counters. The ParticleSystem operations go through Each, which picks the systems to change,
 * while animator restarts are kept in a separate map by instance id.
 */
#include "platform/engine/Particles.h"

#include "platform/engine/SceneObject.h"

namespace Engine {

// With children, the search result is the whole list: f is not applied to this system separately.
template <class F>
void ParticleSystem::Each(bool withChildren, F&& f) {
    CheckAlive();
    if (!withChildren) {
        f(*this);
        return;
    }
    for (auto& ps : sceneObject()->FindComponentsBelow<ParticleSystem>(true)) f(*ps);
}

void ParticleSystem::Play(bool withChildren) {
    Each(withChildren, [](ParticleSystem& p) {
        p._playing = true;
        p._hasParticles = true;
        ++p._plays;
    });
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    Each(withChildren, [clear](ParticleSystem& p) {
        p._playing = false;
        if (clear) p._hasParticles = false;
        ++p._stops;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    Each(withChildren, [](ParticleSystem& p) {
        p._hasParticles = false;
        ++p._clears;
    });
}

// Only _time restarts; _advanced keeps the sum. Two calls with t = 0.5 and restart leave _time at
// 0.5 and _advanced at 1.0.
void ParticleSystem::Advance(float t, bool withChildren, bool restart) {
    Each(withChildren, [t, restart](ParticleSystem& p) {
        if (restart) p._time = 0;
        p._time += t;
        p._advanced += t;
        p._hasParticles = true;
        p._playing = false;  // simulating pauses the system, as a scrub does
        ++p._advances;
    });
}

// Without clips it returns before touching the flag or the count.
bool ClipAnimation::Play() {
    CheckAlive();
    if (_clips.empty()) return false;
    _playing = true;
    ++_plays;
    return true;
}

}  // namespace Engine

#include <map>

#include "platform/engine/Animator.h"

namespace Engine {
namespace {
std::map<int, int>& Restarts() {
    static auto* m = new std::map<int, int>;
    return *m;
}
}  // namespace
void AnimatorReplay::RestartCurrentClip(Animator& animator) { ++Restarts()[animator.GetObjectId()]; }
int AnimatorReplay::restarts(const Animator& animator) {
    // Looked up with find, so asking about an animator adds no entry.
    auto it = Restarts().find(animator.GetObjectId());
    return it == Restarts().end() ? 0 : it->second;
}
void AnimatorReplay::ResetForTests() { Restarts().clear(); }
}  // namespace Engine
