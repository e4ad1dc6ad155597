/*
 * Maps scene names to the functions that build them, and produces the picture a snapshot saves.
 * The player looks a name up in PlayerScenes, runs the builder through the engine's scene loading,
 * and later passes the same name to ScenePicture. That call first tries a small table of scenes
 * with a picture of their own and otherwise draws the main camera's view. Both tables are built on
 * first use and stay unchanged afterwards.
 */
#include "Scenes.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "devtools/DemoScripts.h"
#include "devtools/DevDebug.h"
#include "devtools/DigDrivers.h"
#include "devtools/LookDev.h"
#include "devtools/Overdraw.h"
#include "devtools/PhysicsScenes.h"
#include "devtools/SocketExample.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Rasteriser.h"
#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

namespace {

// Holds each frame to its frame time in real time, so a frame count is also a span of time for
// scenes that wait on real sockets and threads. Frames that are already slow are not held.
class RealTimePace : public Engine::Behaviour {
public:
    // The next due time is the previous one plus the frame time, not now plus the frame time, so
    // small oversleeps do not add up.
    void LateUpdate() override {
        const auto frame = std::chrono::duration<double>(Engine::Time::deltaTime());
        const auto due = _last + std::chrono::duration_cast<std::chrono::steady_clock::duration>(frame);
        std::this_thread::sleep_until(due);
        // Taking the later of the two drops lost time: with 20 ms frames, one that ends 50 ms late
        // moves the base to now, and the next frames are not rushed to catch up.
        _last = std::max(due, std::chrono::steady_clock::now());
    }

private:
    std::chrono::steady_clock::time_point _last = std::chrono::steady_clock::now();
};

void SocketScene() {
    SocketExample::BuildScene();
    Engine::SceneObject::New("RealTimePace")->AddComponent<RealTimePace>();
}

void OverdrawMonitorScene() {
    BuildOverdrawDemoScene();
    OverdrawMonitor::AssignCamera("MainCamera");
}

using PictureFn = std::function<std::shared_ptr<Engine::Texture2D>()>;
// Names here must match those in PlayerScenes, because ScenePicture receives the scene's name as
// the player was given it.
const std::map<std::string, PictureFn>& OwnPictures() {
    static const std::map<std::string, PictureFn> pictures = {
        {"overdraw", &OverdrawHeatMap},
    };
    return pictures;
}

}  // namespace

const std::map<std::string, SceneBuilder>& PlayerScenes() {
    static const std::map<std::string, SceneBuilder> scenes = {
        {"animators", &DemoScenes::AnimatorScene},
        {"art_editor", &ArtEditor::BuildScene},
        {"devdebug", &DevDebug::BuildScene},
        {"dig", &DigDrawer::BuildScene},
        {"explosion", &PhysicsScenes::ExplosionScene},
        {"linetest", &PhysicsScenes::LineTestScene},
        {"lookdev", &ModelLookDevControl::BuildScene},
        {"movers", &DemoScenes::MoversScene},
        {"overdraw", &Overdraw::BuildScene},
        {"overdraw_monitor", &OverdrawMonitorScene},
        {"parabola", &PhysicsScenes::ParabolaScene},
        {"shader_dig", &ShaderDigMain::BuildScene},
        {"shoot", &PhysicsScenes::ShootScene},
        {"socket", &SocketScene},
        {"sprite_cutter", &DemoScenes::SpriteCutterScene},
        {"union_poly", &UnionPoly::BuildScene},
        {"worldtest", &PhysicsScenes::WorldTestScene},
    };
    return scenes;
}

std::shared_ptr<Engine::Texture2D> ScenePicture(const std::string& scene) {
    auto own = OwnPictures().find(scene);
    // An own picture is returned as it is, even when null, with no fallback to the camera.
    if (own != OwnPictures().end()) return own->second();
    auto cam = Engine::Camera::main();
    if (!cam) return nullptr;
    Engine::Color bg = cam->backgroundColor();
    // bg is a copy, so the camera keeps its own alpha; the saved background is opaque.
    bg.a = 1;
    return Engine::Rasteriser::Picture(*cam, bg);
}
