#pragma once
// The scene component that runs the asset cache's unloading every frame.
#include <memory>

#include "platform/engine/Component.h"

class Updater : public Engine::Behaviour {
public:
    // Seconds of each frame that unloading may use; copied to maxUpdateTimeSlice at start.
    float _maxUpdateTimeSlice = 0.002f;

    // The slice in seconds; 0 until an updater has started.
    static float maxUpdateTimeSlice;
    // Real time since start-up at which the last per-frame update began.
    static float _realtimeSinceUpdateStartup;
    // Whether the slice of this frame is used up (always so before an updater has started).
    static bool busy();

    // When no updater exists, makes the object "Updater" with one, kept across scene loads.
    static void InitializeOnLoad();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    static void ResetForTests();
};
