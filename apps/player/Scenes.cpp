#include "Scenes.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "devtools/SocketExample.h"
#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

namespace {

// Holds each frame to its frame time in real time, so a frame count is also a span of time for
// scenes that wait on real sockets and threads. Frames that are already slow are not held.
class RealTimePace : public Engine::Behaviour {
public:
    void LateUpdate() override {
        const auto frame = std::chrono::duration<double>(Engine::Time::deltaTime());
        const auto due = _last + std::chrono::duration_cast<std::chrono::steady_clock::duration>(frame);
        std::this_thread::sleep_until(due);
        _last = std::max(due, std::chrono::steady_clock::now());
    }

private:
    std::chrono::steady_clock::time_point _last = std::chrono::steady_clock::now();
};

void SocketScene() {
    SocketExample::BuildScene();
    Engine::SceneObject::New("RealTimePace")->AddComponent<RealTimePace>();
}

}  // namespace

const std::map<std::string, SceneBuilder>& PlayerScenes() {
    static const std::map<std::string, SceneBuilder> scenes = {
        {"socket", &SocketScene},
    };
    return scenes;
}
