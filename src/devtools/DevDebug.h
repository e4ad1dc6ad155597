#pragma once
// The developer touch-gesture tool: a zig-zag drag up and down the screen shows or hides a
// memory overlay made from an object template. On phones it listens only with the
// configuration's isDebug set and one finger down; elsewhere it follows the primary pointer
// button. Main thread only.
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/ObjectTemplate.h"
#include "platform/engine/RenderOps.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/UiControls.h"

// The overlay's content: a text with the bytes each live Lua state holds and the host
// process's resident memory, refreshed every frame.
class MemoryOverlay final : public Engine::Behaviour {
public:
    std::shared_ptr<Engine::UiText> text;
    void Awake() override;
    void Update() override;
    // "Lua state 1: 812.5 KB" per state, then "Host: 41.3 MB" (or "Host: unknown").
    static std::string Report();
};

class DevDebug final : public Engine::GuiBehaviour {
public:
    std::shared_ptr<Engine::ObjectTemplate> MemoryTemplate;
    std::vector<float> _touch_position;
    int _sample_count = 0;
    bool _show_memory_overlay = false;
    bool _check_complete = false;
    std::shared_ptr<Engine::SceneObject> _memory_instance;

    void Awake() override;
    void DrawGui() override;

    // The gesture test over the samples (start direction -1: hide, +1: show).
    bool CheckGesture(int startDirection);
    void AddPosition(Engine::Vector2 position);

    // A scene with the tool and an overlay template.
    static void BuildScene();
};
