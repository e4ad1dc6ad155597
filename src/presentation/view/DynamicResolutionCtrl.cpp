/*
 * Keeps a sliding window of frame times, fed once per Update, and derives a whole-number frame
 * rate from its newest part.
 */
#include "presentation/view/DynamicResolutionCtrl.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/engine/Time.h"

void DynamicResolutionCtrl::Update() { Record(Engine::Time::unscaledFrameTime()); }

void DynamicResolutionCtrl::Record(float frameTime) {
    if (_frames.size() >= static_cast<size_t>(FrameBufferSize)) _frames.pop_front();
    _frames.push_back(frameTime);
}

int DynamicResolutionCtrl::GetFrameRate(int n) const {
    int k = std::min(n, static_cast<int>(_frames.size()));
    if (k < 1) return 0;
    double sum = 0;
    for (int i = 0; i < k; ++i) sum += _frames[_frames.size() - 1 - static_cast<size_t>(i)];
    float average = static_cast<float>(sum) / static_cast<float>(k);
    // An average of 0.0167 s gives 59.88, so 59.
    float rate = std::floor(1.0f / average);
    // An average of zero makes the rate infinite; casting that or an out-of-range value to int
    // would be undefined.
    if (!std::isfinite(rate) || rate < static_cast<float>(INT_MIN) || rate >= 2147483648.0f) return 0;
    return static_cast<int>(rate);
}
