#pragma once
// Tracks of animations applied to a skeleton. Each track plays one entry and holds a queue of
// entries that follow it: an entry queued with delay <= 0 starts when the one before it
// completes (its duration, or the end of its current loop); with delay > 0, that many seconds
// after the one before it started. Tracks apply in index order, later ones over earlier.
// Main thread only.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/packages/skeletal/Skeleton.h"

namespace Engine::Skeletal {

struct TrackItem {
    std::shared_ptr<const Animation> animation;
    bool loop = false;
    float delay = 0;
    float trackTime = 0;  // seconds played
};

class AnimationState {
public:
    static constexpr int kMaxTracks = 64;

    // Clears the track's queue and plays the animation now. A null animation or a track
    // outside [0, kMaxTracks) is invalid_argument.
    TrackItem& Play(int track, std::shared_ptr<const Animation> animation, bool loop);
    // Queues the animation on the track (plays it now when the track is empty).
    TrackItem& Queue(int track, std::shared_ptr<const Animation> animation, bool loop, float delay);
    // The entry playing on the track, null when none.
    const TrackItem* GetCurrent(int track) const;
    // The entries queued after the current one, in order.
    std::vector<TrackItem> GetQueue(int track) const;
    int trackCount() const { return static_cast<int>(_tracks.size()); }
    void ClearTracks();

    float timeScale = 1;
    // Told (track, event name) for each event key passed while advancing.
    std::function<void(int, const std::string&)> onEvent;

    void Update(float delta);
    // Poses the skeleton's bones from the setup pose plus every track's current entry.
    void Apply(Skeleton& skeleton) const;

private:
    struct Track {
        std::optional<TrackItem> current;
        std::deque<TrackItem> queue;
    };
    Track& TrackAt(int index);
    std::vector<Track> _tracks;
};

}  // namespace Engine::Skeletal
