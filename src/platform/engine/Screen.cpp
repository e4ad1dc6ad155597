/*
 * Holds the screen size and an optional safe area in one static state that tests can set and
 * reset.
 */
#include "platform/engine/Screen.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace Engine {
namespace {
struct ScreenState {
    int width = 1920;
    int height = 1080;
    // Empty means the safe area follows the current size.
    std::optional<Rect> safeArea;
};
ScreenState& State() {
    static auto* s = new ScreenState;
    return *s;
}
}  // namespace

int Screen::width() { return State().width; }
int Screen::height() { return State().height; }

Rect Screen::safeArea() {
    auto& s = State();
    // Computed on each read: after SetResolution(800, 600) an unset area reads 0, 0, 800, 600.
    return s.safeArea ? *s.safeArea : Rect(0, 0, static_cast<float>(s.width), static_cast<float>(s.height));
}

void Screen::SetResolution(int width, int height) {
    // Checked before storing, so a rejected size leaves the old one in place.
    if (width < 1 || height < 1)
        throw std::invalid_argument("Screen::SetResolution: the size must be at least 1 x 1 (got " +
                                    std::to_string(width) + " x " + std::to_string(height) + ")");
    State().width = width;
    State().height = height;
}

void Screen::SetSafeArea(Rect area) { State().safeArea = area; }

void Screen::ResetForTests() { State() = ScreenState{}; }

}  // namespace Engine
