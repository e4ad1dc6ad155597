/*
 * Keeps the fog settings in one static struct that the accessors read and write directly. Setters
 * store what they are given, without range checks or notifying anyone.
 */
#include "platform/engine/SceneFog.h"

namespace Engine {
namespace {
// These initialisers are also the values a reset restores.
struct FogState {
    bool enabled = false;
    FogMode mode = FogMode::SteepFalloff;
    Color color{0.5f, 0.5f, 0.5f, 1};
    float start = 0;
    float end = 300;
};
FogState& State() {
    static FogState s;
    return s;
}
}  // namespace

bool SceneFog::enabled() { return State().enabled; }
void SceneFog::SetEnabled(bool on) { State().enabled = on; }
FogMode SceneFog::mode() { return State().mode; }
void SceneFog::SetMode(FogMode mode) { State().mode = mode; }
Color SceneFog::color() { return State().color; }
void SceneFog::SetColor(Color c) { State().color = c; }
float SceneFog::startDistance() { return State().start; }
void SceneFog::SetStartDistance(float d) { State().start = d; }
float SceneFog::endDistance() { return State().end; }
void SceneFog::SetEndDistance(float d) { State().end = d; }
// Assigning a fresh state resets every field, including ones added later.
void SceneFog::ResetForTests() { State() = FogState{}; }

}  // namespace Engine
