#pragma once
// Particle systems and the legacy (clip list) animation component, as data: what was asked
// of them is kept and counted; no particle is simulated.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"

namespace Engine {

class ParticleSystem final : public Behaviour {
public:
    ParticleSystem() = default;

    Color startColor() const { return _startColor; }
    void SetStartColor(Color c) { _startColor = c; }
    bool isPlaying() const { return _playing; }
    // Seconds of the system's own time since it was last reset.
    float time() const { return _time; }
    void SetTime(float t) { _time = t; }
    // Whether emitted particles are present (a stand-in for the particle count).
    bool hasParticles() const { return _hasParticles; }

    // With children, the systems on the objects below (active or not) do the same.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, bool clear = false);
    void Clear(bool withChildren = true);
    // Advances the systems by t seconds (restart: from time 0 first).
    void Advance(float t, bool withChildren = true, bool restart = true);

    int playCount() const { return _plays; }
    int stopCount() const { return _stops; }
    int clearCount() const { return _clears; }
    int advanceCount() const { return _advances; }
    float advancedTime() const { return _advanced; }

private:
    template <class F>
    void Each(bool withChildren, F&& f);
    Color _startColor = Color::white();
    bool _playing = false;
    bool _hasParticles = false;
    float _time = 0;
    int _plays = 0, _stops = 0, _clears = 0, _advances = 0;
    float _advanced = 0;
};

// Plays named clips on its object (the pre-state-machine animation component).
class ClipAnimation final : public Behaviour {
public:
    ClipAnimation() = default;
    std::vector<std::string>& clips() { return _clips; }
    // Plays the first clip (false without clips); counted.
    bool Play();
    bool isPlaying() const { return _playing; }
    void Stop() { _playing = false; }
    int playCount() const { return _plays; }

private:
    std::vector<std::string> _clips;
    bool _playing = false;
    int _plays = 0;
};

}  // namespace Engine

namespace Engine {
class Animator;
// Restarting a state machine's current clip from its start (recorded per component; the
// state machine itself is data only).
class AnimatorReplay {
public:
    static void RestartCurrentClip(Animator& animator);
    static int restarts(const Animator& animator);
    static void ResetForTests();
};
}  // namespace Engine
