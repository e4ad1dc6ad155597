/*
 * Keeps a clock for the current entry of each track, moves on to queued entries as their start
 * times come, and poses a skeleton from the result. Play and Queue fill the tracks, Update
 * advances the clocks and reports events, and Apply only reads them, so a pose reflects the last
 * Update. The entries' trackTime is the state that joins the two steps; it keeps growing over
 * loops and is folded into the duration only when sampled.
 */
#include "platform/packages/skeletal/AnimationState.h"

#include <cmath>
#include <stdexcept>

namespace Engine::Skeletal {

// Grows the list up to the index, so using track 3 first also creates tracks 0 to 2 with no
// current entry, which Update and Apply skip. Growth may move the tracks, which ends references
// that Play or Queue returned earlier.
AnimationState::Track& AnimationState::TrackAt(int index) {
    if (index < 0 || index >= kMaxTracks)
        throw std::invalid_argument("track index " + std::to_string(index) + " is out of range");
    if (static_cast<size_t>(index) >= _tracks.size()) _tracks.resize(static_cast<size_t>(index) + 1);
    return _tracks[static_cast<size_t>(index)];
}

TrackItem& AnimationState::Play(int track, std::shared_ptr<const Animation> animation, bool loop) {
    if (!animation) throw std::invalid_argument("animation must not be null");
    Track& t = TrackAt(track);
    t.queue.clear();
    t.current = TrackItem{std::move(animation), loop, 0, 0};
    return *t.current;
}

TrackItem& AnimationState::Queue(int track, std::shared_ptr<const Animation> animation, bool loop, float delay) {
    if (!animation) throw std::invalid_argument("animation must not be null");
    if (!std::isfinite(delay)) throw std::invalid_argument("delay must be finite");
    Track& t = TrackAt(track);
    TrackItem e{std::move(animation), loop, delay, 0};
    // An empty track starts the entry at once, whatever its delay; the delay counts only against
    // an entry that precedes it.
    if (!t.current) {
        t.current = e;
        return *t.current;
    }
    t.queue.push_back(std::move(e));
    return t.queue.back();
}

const TrackItem* AnimationState::GetCurrent(int track) const {
    if (track < 0 || static_cast<size_t>(track) >= _tracks.size()) return nullptr;
    const auto& c = _tracks[static_cast<size_t>(track)].current;
    return c ? &*c : nullptr;
}

std::vector<TrackItem> AnimationState::GetQueue(int track) const {
    if (track < 0 || static_cast<size_t>(track) >= _tracks.size()) return {};
    const auto& q = _tracks[static_cast<size_t>(track)].queue;
    return {q.begin(), q.end()};
}

void AnimationState::ClearTracks() { _tracks.clear(); }

namespace {
// When the entry after `cur` may start, in cur's track time.
float StartOfNext(const TrackItem& cur, const TrackItem& next) {
    // A positive delay wins over the duration, so it can cut the current entry short or hold it
    // past its end.
    if (next.delay > 0) return next.delay;
    float d = cur.animation->duration;
    if (!cur.loop || d <= 0) return d;
    // With a duration of 2 and a trackTime of 4.5, floor(2.25) + 1 = 3, so the next entry starts
    // at 6.
    return (std::floor(cur.trackTime / d) + 1) * d;  // the end of the current loop
}

void FireEvents(const AnimationState& s, int track, const TrackItem& e, float from, float to) {
    if (!s.onEvent || e.animation->events.empty()) return;
    float d = e.animation->duration;
    for (const auto& ev : e.animation->events) {
        bool passed;
        if (e.loop && d > 0) {
            // any occurrence at ev.time + k·d within (from, to]
            float k = std::floor((to - ev.time) / d);
            float at = ev.time + k * d;
            passed = at > from && at <= to;
        } else {
            passed = ev.time > from && ev.time <= to;
        }
        if (passed) s.onEvent(track, ev.name);
    }
}
}  // namespace

void AnimationState::Update(float delta) {
    delta *= timeScale;
    for (size_t i = 0; i < _tracks.size(); ++i) {
        Track& t = _tracks[i];
        if (!t.current) continue;
        float left = delta;
        // Bounded: each pass starts one queued entry.
        while (true) {
            TrackItem& cur = *t.current;
            float from = cur.trackTime;
            if (t.queue.empty()) {
                cur.trackTime += left;
                FireEvents(*this, static_cast<int>(i), cur, from, cur.trackTime);
                break;
            }
            float start = StartOfNext(cur, t.queue.front());
            if (cur.trackTime + left < start) {
                cur.trackTime += left;
                FireEvents(*this, static_cast<int>(i), cur, from, cur.trackTime);
                break;
            }
            // Zero when the current entry has already run past its start point, as when something
            // is queued after a non-looping entry has ended.
            float used = std::max(0.0f, start - cur.trackTime);
            cur.trackTime = start;
            FireEvents(*this, static_cast<int>(i), cur, from, start);
            // The unused time goes to the next entry. With a duration of 2, a trackTime of 1.5 and
            // a step of 1, the next entry begins with 0.5 to play.
            left -= used;
            t.current = std::move(t.queue.front());
            t.queue.pop_front();
        }
    }
}

void AnimationState::Apply(Skeleton& skeleton) const {
    auto& bones = skeleton.bones();
    for (auto& b : bones) b.ResetToSetupPose();
    for (const auto& t : _tracks) {
        if (!t.current) continue;
        const TrackItem& e = *t.current;
        float d = e.animation->duration;
        float time = e.trackTime;
        // A looping entry wraps and any other holds its last pose: at a trackTime of 5 with a
        // duration of 2 they sample 1 and 2.
        if (d > 0) time = e.loop ? std::fmod(time, d) : std::min(time, d);
        for (const auto& tl : e.animation->timelines) {
            if (tl.bone < 0 || static_cast<size_t>(tl.bone) >= bones.size()) continue;
            Bone& b = bones[static_cast<size_t>(tl.bone)];
            float v = tl.Sample(time);
            switch (tl.property) {
                // Added to the setup value, not to the bone's present one, so a later track
                // replaces an earlier one on the same property.
                case BoneTimeline::Property::Rotate: b.rotation = b.data->rotation + v; break;
                case BoneTimeline::Property::X: b.x = b.data->x + v; break;
                case BoneTimeline::Property::Y: b.y = b.data->y + v; break;
            }
        }
    }
}

}  // namespace Engine::Skeletal
