#pragma once
// Platform identity, folders, version and the application moments (quit, pause, focus).
#include <atomic>
#include <string>

namespace Engine {

enum class PlatformKind {
    Android,
    IPhone,
    Windows,
    MacOS,
    Browser,
    WindowsEditor,
    MacEditor,
    Linux,
    LinuxEditor,
};

const char* PlatformKindName(PlatformKind p);

// Settings of the stand-in: tests set them per case, the player from its command line.
// Strings are guarded, so the fight thread may read them while the main thread runs.
class Application {
public:
    static PlatformKind platform();
    static void SetPlatform(PlatformKind p);
    static bool isEditor();
    static bool isMobile();

    // The editor's active build target ("Android", "StandaloneWindows64", ...).
    static std::string editorBuildTarget();
    static void SetEditorBuildTarget(std::string target);

    static bool isDebugBuild();
    static void SetDebugBuild(bool value);

    static std::string persistentFolder();      // downloaded root, writable
    static void SetPersistentFolder(std::string path);
    static std::string packagedFolder();     // packaged root
    static void SetPackagedFolder(std::string path);
    static std::string installFolder();                // the installed package (Android) or data folder
    static void SetInstallFolder(std::string path);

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
