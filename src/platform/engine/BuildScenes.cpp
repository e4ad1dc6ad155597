/*
 * Keeps a process-wide list of named scene builders and the name of the one loaded last. Loading
 * by name or by index ends in the same helper, which logs a miss or records the name and hands the
 * builder to the Loop. The list and the name are shared static state, emptied through the reset
 * registry.
 */
#include "platform/engine/BuildScenes.h"

#include <mutex>
#include <vector>

#include "platform/engine/Loop.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/ResetRegistry.h"

namespace Engine {
namespace {

struct BuildScene {
    std::string name;
    std::function<void()> build;
};

// Built on first use, so scenes can be added from static initialisers in other files.
std::vector<BuildScene>& Build() {
    static std::vector<BuildScene> scenes;
    return scenes;
}

std::string& Current() {
    static std::string name;
    return name;
}

bool Load(const BuildScene* scene, const std::string& what) {
    if (!scene) {
        PlatformLog::Error("scene '" + what + "' is not in the build");
        return false;
    }
    std::function<void()> build = scene->build;  // the list may change while the scene builds
    // Set before the Loop gets the builder, so a builder that asks for currentName already sees
    // the new scene.
    Current() = scene->name;
    Loop::LoadScene(build);
    return true;
}

}  // namespace

// Indices hold until the whole list is cleared, since scenes are not removed singly: adding A, B
// and A again returns 0, 1 and 0.
int BuildScenes::AddToBuild(const std::string& name, std::function<void()> build) {
    auto& scenes = Build();
    for (size_t i = 0; i < scenes.size(); ++i) {
        if (scenes[i].name == name) {
            scenes[i].build = std::move(build);
            return static_cast<int>(i);
        }
    }
    scenes.push_back({name, std::move(build)});
    return static_cast<int>(scenes.size() - 1);
}

int BuildScenes::sceneCount() { return static_cast<int>(Build().size()); }

bool BuildScenes::LoadScene(const std::string& name) {
    for (auto& s : Build())
        if (s.name == name) return Load(&s, name);
    return Load(nullptr, name);
}

bool BuildScenes::LoadScene(int buildIndex) {
    auto& scenes = Build();
    if (buildIndex < 0 || static_cast<size_t>(buildIndex) >= scenes.size())
        return Load(nullptr, "#" + std::to_string(buildIndex));
    return Load(&scenes[static_cast<size_t>(buildIndex)], scenes[static_cast<size_t>(buildIndex)].name);
}

const std::string& BuildScenes::currentName() { return Current(); }

// Passes a copy, because Load assigns Current() while its caller's name is still in use.
bool BuildScenes::ReloadCurrent() { return LoadScene(std::string(Current())); }

void BuildScenes::ResetForTests() {
    Build().clear();
    Current().clear();
}

namespace {
const Engine::ResetRegistry::Join kResetJoin("Engine::BuildScenes", Engine::ResetRegistry::Stage::Platform,
                                             &BuildScenes::ResetForTests);
}  // namespace

}  // namespace Engine
