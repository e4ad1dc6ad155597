#include "platform/engine/Input.h"

namespace Engine {
namespace {
Vector2& Pointer() {
    static Vector2 p;
    return p;
}
}  // namespace

Vector3 Input::pointerPosition() { return {Pointer().x, Pointer().y, 0}; }
void Input::SetPointerPosition(Vector2 position) { Pointer() = position; }
void Input::ResetForTests() { Pointer() = {}; }

}  // namespace Engine
