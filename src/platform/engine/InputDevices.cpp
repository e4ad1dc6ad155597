/*
 * Turns presses and releases into per-frame edges. Each button or key stores whether it is held
 * and the frame numbers of its last press and release; a query compares those numbers with the
 * current frame, so edges expire without any clearing step.
 */
#include "platform/engine/InputDevices.h"

#include <map>
#include <stdexcept>

#include "platform/engine/Loop.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/engine/Time.h"

namespace Engine {
namespace {
struct Edges {
    bool held = false;
    // -1 means that no press or release has been fed yet.
    int downFrame = -1, upFrame = -1;
};

// The frame a press fed now belongs to.
int FedFrame() { return Loop::inFrame() ? Time::frameCount() : Time::frameCount() + 1; }

Edges& Button(int b) {
    static Edges buttons[3];
    if (b < 0 || b > 2) throw std::out_of_range("pointer button index");
    return buttons[b];
}
std::map<std::string, Edges>& KeyMap() {
    static std::map<std::string, Edges> keys;
    return keys;
}
// Looks up without inserting, so asking about a key never fed does not add an entry.
const Edges* FindKey(const std::string& key) {
    auto it = KeyMap().find(key);
    return it == KeyMap().end() ? nullptr : &it->second;
}

void ResetInput() {
    PointerButtons::ResetForTests();
    Keys::ResetForTests();
}
const ResetRegistry::Join kResetJoin("InputDevices", ResetRegistry::Stage::Platform, &ResetInput);
}  // namespace

bool PointerButtons::Held(int b) { return Button(b).held; }
bool PointerButtons::WentDown(int b) { return Button(b).downFrame == Time::frameCount(); }
bool PointerButtons::WentUp(int b) { return Button(b).upFrame == Time::frameCount(); }
// Fed between frames 7 and 8, the press is stamped 8 and WentDown holds during frame 8. Pressing
// again while held makes a new edge.
void PointerButtons::Press(int b) {
    Button(b).held = true;
    Button(b).downFrame = FedFrame();
}
// The press stamp stays, so a press and release fed between the same two frames show both edges in
// the next frame, with Held false.
void PointerButtons::Release(int b) {
    Button(b).held = false;
    Button(b).upFrame = FedFrame();
}
void PointerButtons::ResetForTests() {
    for (int b = 0; b < 3; ++b) Button(b) = {};
}

bool Keys::Held(const std::string& key) {
    auto* e = FindKey(key);
    return e && e->held;
}
bool Keys::WentDown(const std::string& key) {
    auto* e = FindKey(key);
    return e && e->downFrame == Time::frameCount();
}
bool Keys::WentUp(const std::string& key) {
    auto* e = FindKey(key);
    return e && e->upFrame == Time::frameCount();
}
bool Keys::AnyWentDown() {
    // Goes through every key fed since the last reset.
    for (const auto& entry : KeyMap())
        if (entry.second.downFrame == Time::frameCount()) return true;
    return false;
}
void Keys::Press(const std::string& key) {
    auto& e = KeyMap()[key];
    e.held = true;
    e.downFrame = FedFrame();
}
void Keys::Release(const std::string& key) {
    auto& e = KeyMap()[key];
    e.held = false;
    e.upFrame = FedFrame();
}
void Keys::ResetForTests() { KeyMap().clear(); }

}  // namespace Engine
