/*
 * Turns a drag into a list of height samples and looks for a zig-zag in it to show or hide a
 * memory overlay. DrawGui picks the input source by platform and feeds AddPosition, which thins
 * the calls, stores a sample and runs the gesture test for both directions. The overlay it creates
 * then rewrites its own text from Report on every update.
 */
#include "devtools/DevDebug.h"

#include <cstdio>
#include <string>

#include "core/AppConfig.h"
#include "platform/engine/Application.h"
#include "platform/engine/Input.h"
#include "platform/engine/InputDevices.h"
#include "platform/lua/LuaMemory.h"

using namespace Engine;

namespace {
constexpr int kSampleSkip = 10;  // one call in eleven is sampled
constexpr size_t kMinSamples = 5;
constexpr size_t kMaxSamples = 16;
constexpr int kMinTurns = 4;

int Sign(float d) { return d > 0 ? 1 : d < 0 ? -1 : 0; }
}  // namespace

void MemoryOverlay::Awake() {
    text = sceneObject()->FindComponent<UiText>();
    if (!text) text = sceneObject()->AddComponent<UiText>();
}

void MemoryOverlay::Update() {
    if (text && text->IsAlive()) text->text = Report();
}

std::string MemoryOverlay::Report() {
    std::string out;
    char line[96];
    int n = 0;
    for (std::int64_t bytes : Lua::LuaMemory::LiveStates()) {
        std::snprintf(line, sizeof line, "Lua state %d: %.1f KB\n", ++n, static_cast<double>(bytes) / 1024.0);
        out += line;
    }
    std::int64_t host = Lua::LuaMemory::HostResidentBytes();
    // A negative size means that the host's memory could not be read.
    if (host < 0) {
        out += "Host: unknown";
    } else {
        std::snprintf(line, sizeof line, "Host: %.1f MB", static_cast<double>(host) / (1024.0 * 1024.0));
        out += line;
    }
    return out;
}

void DevDebug::Awake() { SceneObject::SurviveSceneLoads(*sceneObject()); }

void DevDebug::DrawGui() {
    auto platform = Application::platform();
    if (platform == PlatformKind::Android || platform == PlatformKind::IPhone) {
        if (!AppConfig::Instance().isDebug || Input::touchCount() != 1) return;
        Touch t = Input::GetTouch(0);
        if (t.phase == TouchPhase::Moved) {
            if (!_check_complete) AddPosition(t.position);
        } else if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Ended) {
            // A finger going down or up starts a fresh attempt, so samples from two strokes don't
            // mix.
            _touch_position.clear();
            _sample_count = 0;
            _check_complete = false;
        }
        return;
    }
    if (PointerButtons::WentUp(0)) {
        _touch_position.clear();
        _check_complete = false;
    } else if (PointerButtons::Held(0) && !_check_complete) {
        Vector3 p = Input::pointerPosition();
        AddPosition({p.x, p.y});
    }
}

void DevDebug::AddPosition(Vector2 position) {
    // The counter makes this skip ten calls after each stored sample.
    if (_sample_count > 0) {
        --_sample_count;
        return;
    }
    _sample_count = kSampleSkip;
    _touch_position.push_back(position.y);
    // Hiding is tested just while the overlay is shown, and before the show test, on the same
    // samples.
    if (_show_memory_overlay && CheckGesture(-1)) {
        _show_memory_overlay = false;
        if (_memory_instance) Object::Destroy(_memory_instance);
        _memory_instance.reset();
    }
    if (CheckGesture(1)) {
        _show_memory_overlay = true;
        // The alive check keeps a second show gesture from making another overlay, and allows a
        // new one if the old was destroyed elsewhere.
        if (MemoryTemplate && !(_memory_instance && _memory_instance->IsAlive())) {
            _memory_instance = MemoryTemplate->Instantiate();
            _memory_instance->AddComponent<MemoryOverlay>();
        }
    }
}

bool DevDebug::CheckGesture(int startDirection) {
    if (_touch_position.size() < kMinSamples) return false;
    // Sixteen samples without a result end the attempt: the list is emptied and _check_complete
    // stops sampling until the input is released or a new touch begins.
    if (_touch_position.size() >= kMaxSamples) {
        _touch_position.clear();
        _check_complete = true;
        return false;
    }
    // Counts changes of direction, with startDirection as the one before the first sample. Heights
    // 0, 10, 0, 10, 0 go up, down, up, down: four turns from -1, which hides, but three from +1,
    // which isn't enough to show.
    int turns = 0;
    int last = startDirection;
    for (size_t i = 1; i < _touch_position.size(); ++i) {
        int d = Sign(_touch_position[i] - _touch_position[i - 1]);
        if (d != 0 && d != last) ++turns;
        last = d;
    }
    return turns >= kMinTurns;
}

void DevDebug::BuildScene() {
    auto go = SceneObject::New("DevDebug");
    auto tool = go->AddComponent<DevDebug>();
    tool->MemoryTemplate = std::make_shared<ObjectTemplate>("MemoryOverlay");
}
