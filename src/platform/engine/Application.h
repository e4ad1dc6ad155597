#pragma once
// Platform identity, folders, version and the application moments (quit, pause, focus).
#include <atomic>
#include <string>

namespace Engine {

enum class RuntimePlatform {
    Android,
    IPhonePlayer,
    WindowsPlayer,
    OSXPlayer,
    WebGLPlayer,
    WindowsEditor,
    OSXEditor,
    LinuxPlayer,
    LinuxEditor,
};

const char* RuntimePlatformName(RuntimePlatform p);

// Settings of the stand-in: tests set them per case, the player from its command line.
// Strings are guarded, so the fight thread may read them while the main thread runs.
class Application {
public:
    static RuntimePlatform platform();
    static void SetPlatform(RuntimePlatform p);
    static bool isEditor();
    static bool isMobilePlatform();

    // The editor's active build target ("Android", "StandaloneWindows64", ...).
    static std::string editorBuildTarget();
    static void SetEditorBuildTarget(std::string target);

    static bool isDebugBuild();
    static void SetDebugBuild(bool value);

    static std::string persistentDataPath();      // downloaded root, writable
    static void SetPersistentDataPath(std::string path);
    static std::string streamingAssetsPath();     // packaged root
    static void SetStreamingAssetsPath(std::string path);
    static std::string dataPath();                // the installed package (Android) or data folder
    static void SetDataPath(std::string path);

    static std::string version();
    static void SetVersion(std::string v);
    static std::string identifier();
    static void SetIdentifier(std::string id);

    // Asks the loop to quit at the end of the frame (the quit moment runs then).
    static void Quit();
    static bool quitRequested();
    static void ClearQuitRequest();

    // Restores every setting to its default (tests).
    static void ResetForTests();
};

}  // namespace Engine
