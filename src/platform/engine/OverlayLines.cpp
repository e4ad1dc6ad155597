/*
 * Keeps one process-wide colour and segment list, unlocked; DrawLine copies the current colour
 * into each segment, so a later SetColor leaves recorded lines alone.
 */
#include "platform/engine/OverlayLines.h"

#include "platform/engine/ResetRegistry.h"

namespace Engine {
namespace {
Color g_color = Color::white();
std::vector<OverlayLines::Segment> g_segments;
const ResetRegistry::Join kResetJoin("Engine::OverlayLines", ResetRegistry::Stage::Platform, &OverlayLines::ResetForTests);
}  // namespace

Color OverlayLines::color() { return g_color; }
void OverlayLines::SetColor(Color c) { g_color = c; }
void OverlayLines::DrawLine(Vector3 from, Vector3 to) { g_segments.push_back({from, to, g_color}); }
const std::vector<OverlayLines::Segment>& OverlayLines::segments() { return g_segments; }
void OverlayLines::Clear() { g_segments.clear(); }
// Unlike Clear, this also puts the colour back to white.
void OverlayLines::ResetForTests() {
    g_color = Color::white();
    g_segments.clear();
}

}  // namespace Engine
