#pragma once
// The scenes of the build, by name and build index: each is a function that builds its
// objects. Loading one replaces the current scene (Loop::LoadScene). A scene that is not in
// the build is the platform's failure: an error line in the platform log, and nothing loads.
#include <functional>
#include <string>

namespace Engine {

class BuildScenes {
public:
    // Adds a scene to the build; its build index is the number of scenes added before it.
    // Adding a name again replaces that scene's build function and keeps its index.
    static int AddToBuild(const std::string& name, std::function<void()> build);
    static int sceneCount();
    // False (after the error line) when the scene is not in the build.
    static bool LoadScene(const std::string& name);
    static bool LoadScene(int buildIndex);
    // The scene loaded last through this list ("" before any).
    static const std::string& currentName();
    // Loads that scene again; false (after the error line) when there is none.
    static bool ReloadCurrent();
    // Empties the build (tests).
    static void ResetForTests();
};

}  // namespace Engine
