#pragma once
// Measures the frame rate from the unscaled frame times of the last FrameBufferSize frames.
#include <deque>

#include "platform/engine/Component.h"

class DynamicResolutionCtrl : public Engine::Behaviour {
public:
    static constexpr int FrameBufferSize = 400;

    void Update() override;

    // floor(1 / average) over the min(n, stored) newest frame times (summed in double, the
    // average in single precision); 0 when there is no sample in the window or the rate is
    // not a finite integer (frames of zero length).
    int GetFrameRate(int n) const;

    const std::deque<float>& _frameBuffer() const { return _frames; }

private:
    // Adds one frame time, dropping the oldest when FrameBufferSize are stored.
    void Record(float frameTime);
    std::deque<float> _frames;  // oldest first
};
