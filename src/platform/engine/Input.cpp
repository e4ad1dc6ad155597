/*
 * Keeps the fed input in one shared state and answers queries from it. The setters replace values
 * that then stay until fed again, while mouse-button queries also ask PointerButtons, whose edges
 * last for one frame.
 */
#include "platform/engine/Input.h"

#include "platform/engine/InputDevices.h"

#include <stdexcept>
#include <string>

namespace Engine {
namespace {
struct Button {
    bool down = false, held = false, up = false;
};
struct State {
    Vector2 pointer;
    bool touchSupported = true;
    std::vector<Touch> touches;
    Button buttons[3];
    Vector2 scroll;
    bool overUi = false;
};
State& S() {
    // Allocated once and never freed, so it stays usable while other statics are destroyed at
    // exit.
    static auto* s = new State;
    return *s;
}
constexpr size_t kMaxTouches = 10;
// Null for a button outside 0 to 2, which makes the queries return false.
const Button* ButtonAt(int button) { return button >= 0 && button < 3 ? &S().buttons[button] : nullptr; }
}  // namespace

Vector3 Input::pointerPosition() { return {S().pointer.x, S().pointer.y, 0}; }
bool Input::touchSupported() { return S().touchSupported; }
int Input::touchCount() { return static_cast<int>(S().touches.size()); }
Touch Input::GetTouch(int index) {
    if (index < 0 || index >= touchCount()) throw std::out_of_range("no touch at index " + std::to_string(index));
    return S().touches[static_cast<size_t>(index)];
}
bool Input::GetMouseButtonDown(int button) {
    auto* b = ButtonAt(button);
    // The null test comes first because PointerButtons throws for an index outside 0 to 2.
    return b && (b->down || PointerButtons::WentDown(button));
}
bool Input::GetMouseButton(int button) {
    auto* b = ButtonAt(button);
    return b && (b->held || PointerButtons::Held(button));
}
bool Input::GetMouseButtonUp(int button) {
    auto* b = ButtonAt(button);
    return b && (b->up || PointerButtons::WentUp(button));
}
Vector2 Input::mouseScrollDelta() { return S().scroll; }
bool Input::pointerOverUi() { return S().overUi; }

void Input::SetPointerPosition(Vector2 position) { S().pointer = position; }
void Input::SetTouchSupported(bool value) { S().touchSupported = value; }
void Input::SetTouches(std::vector<Touch> touches) {
    // The first ten touches are kept and the rest dropped.
    if (touches.size() > kMaxTouches) touches.resize(kMaxTouches);
    S().touches = std::move(touches);
}
// Replaces all three flags at once. Unlike the queries, it throws for an unknown button.
void Input::SetMouseButton(int button, bool down, bool held, bool up) {
    if (button < 0 || button >= 3) throw std::out_of_range("no mouse button " + std::to_string(button));
    S().buttons[button] = {down, held, up};
}
void Input::SetMouseScrollDelta(Vector2 delta) { S().scroll = delta; }
void Input::SetPointerOverUi(bool value) { S().overUi = value; }
// Back to the defaults, which include touch being supported.
void Input::ResetForTests() { S() = State{}; }

}  // namespace Engine
