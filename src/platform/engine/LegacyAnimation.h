#pragma once
// The clip player of the older animation system, as data: named clips, each with a playback
// speed, and the default clip played on its own. Nothing is sampled. Main thread only.
#include <string>
#include <deque>

#include "platform/engine/Component.h"

namespace Engine {

class LegacyAnimation : public Behaviour {
public:
    struct ClipState {
        std::string name;
        float speed = 1;
    };

    // Adds a clip (speed 1), or returns the one of that name; the first becomes the default.
    ClipState& AddClip(const std::string& name) {
        CheckAlive();
        if (ClipState* c = FindClip(name)) return *c;
        _clips.push_back({name, 1});
        if (_defaultClip.empty()) _defaultClip = name;
        return _clips.back();
    }
    // Null when there is no clip of that name.
    ClipState* FindClip(const std::string& name) {
        CheckAlive();
        for (auto& c : _clips)
            if (c.name == name) return &c;
        return nullptr;
    }
    int clipCount() const {
        CheckAlive();
        return static_cast<int>(_clips.size());
    }
    // "" when none is set.
    const std::string& defaultClip() const {
        CheckAlive();
        return _defaultClip;
    }
    void SetDefaultClip(std::string name) {
        CheckAlive();
        _defaultClip = std::move(name);
    }

private:
    std::deque<ClipState> _clips;  // references stay valid as clips are added
    std::string _defaultClip;
};

}  // namespace Engine
