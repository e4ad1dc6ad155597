/*
 * Answers button presses at once from the pointer state and records each control with its frame
 * number. The record is one shared list, trimmed to the current frame whenever a control is drawn.
 */
#include "platform/engine/ImmediateGui.h"

#include "platform/engine/Input.h"
#include "platform/engine/InputDevices.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"

namespace Engine {
namespace {
std::vector<ImmediateGui::Control>& Drawn() {
    static std::vector<ImmediateGui::Control> drawn;
    return drawn;
}
const ResetRegistry::Join kResetJoin("ImmediateGui", ResetRegistry::Stage::Platform, &ImmediateGui::ResetForTests);
// Past this many controls in a frame, further ones are not recorded, though buttons still report
// presses.
constexpr size_t kMaxRecorded = 1024;
}  // namespace

Vector2 ImmediateGui::PointerInGui() {
    Vector3 p = Input::pointerPosition();
    // Flips y from bottom-up to top-down: at a height of 1080, a pointer y of 1000 becomes 80.
    return {p.x, static_cast<float>(Screen::height()) - p.y};
}

bool ImmediateGui::Button(Rect rect, const std::string& text, const std::string& style) {
    auto& drawn = Drawn();
    int frame = Time::frameCount();
    std::erase_if(drawn, [frame](const Control& c) { return c.frame != frame; });
    if (drawn.size() < kMaxRecorded) drawn.push_back({rect, text, style, frame});
    return PointerButtons::WentDown(0) && rect.Contains(PointerInGui());
}

void ImmediateGui::Label(Rect rect, const std::string& text) {
    auto& drawn = Drawn();
    int frame = Time::frameCount();
    std::erase_if(drawn, [frame](const Control& c) { return c.frame != frame; });
    if (drawn.size() < kMaxRecorded) drawn.push_back({rect, text, "label", frame});
}

std::vector<ImmediateGui::Control> ImmediateGui::DrawnThisFrame() {
    std::vector<Control> out;
    // The filter is needed because old records stay in the list until the next control is drawn.
    for (auto& c : Drawn())
        if (c.frame == Time::frameCount()) out.push_back(c);
    return out;
}

void ImmediateGui::ResetForTests() { Drawn().clear(); }

}  // namespace Engine
