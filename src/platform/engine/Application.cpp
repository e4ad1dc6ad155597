/*
 * Keeps process-wide settings in one struct behind one mutex, plus an atomic quit flag that needs
 * no lock. Each getter copies its field out under the lock and each setter moves the new value in,
 * so threads never share a reference to a string. Quit only raises the flag; it stays raised until
 * ClearQuitRequest or ResetForTests lowers it.
 */
#include "platform/engine/Application.h"

#include "platform/engine/ResetRegistry.h"

#include <mutex>

namespace Engine {
namespace {
// The initializers are the defaults that ResetForTests restores, so a new field needs one here to
// be reset properly.
struct Settings {
    PlatformKind platform = PlatformKind::Android;
    std::string buildTarget = "Android";
    bool debugBuild = false;
    std::string persistent = "/tmp/vantor/persistent";
    std::string streaming = "/tmp/vantor/streaming";
    std::string data = "/data/app/com.vantor.game/base.apk";
    std::string version = "1.0.0";
    std::string identifier = "com.vantor.game";
};
std::mutex& Mutex() {
    static auto* m = new std::mutex;  // never destroyed: detached threads may read settings at exit
    return *m;
}
// Hold Mutex() while using the returned reference. Being created on first use, the settings also
// work when called from another file's static initializers.
Settings& S() {
    static auto* s = new Settings;
    return *s;
}
std::atomic<bool> g_quit{false};
}  // namespace

const char* PlatformKindName(PlatformKind p) {
    switch (p) {
        case PlatformKind::Android: return "Android";
        case PlatformKind::IPhone: return "IPhone";
        case PlatformKind::Windows: return "Windows";
        case PlatformKind::MacOS: return "MacOS";
        case PlatformKind::Browser: return "Browser";
        case PlatformKind::WindowsEditor: return "WindowsEditor";
        case PlatformKind::MacEditor: return "MacEditor";
        case PlatformKind::Linux: return "Linux";
        case PlatformKind::LinuxEditor: return "LinuxEditor";
    }
    // Reached only by a value outside the enum, such as a cast integer.
    return "Unknown";
}

// Each macro expands to several statements and has to be the whole function body. The return value
// is copied before the lock is released, so the caller owns its string.
#define VANTOR_GET(field) std::lock_guard lock(Mutex()); return S().field
#define VANTOR_SET(field, value) std::lock_guard lock(Mutex()); S().field = value

PlatformKind Application::platform() { VANTOR_GET(platform); }
void Application::SetPlatform(PlatformKind p) { VANTOR_SET(platform, p); }
bool Application::isEditor() {
    // Read once, so all comparisons see the same platform even if another thread sets it
    // meanwhile. The mutex isn't recursive, so the lock must not be held here when platform()
    // takes it.
    auto p = platform();
    return p == PlatformKind::WindowsEditor || p == PlatformKind::MacEditor ||
           p == PlatformKind::LinuxEditor;
}
bool Application::isMobile() {
    auto p = platform();
    return p == PlatformKind::Android || p == PlatformKind::IPhone;
}
std::string Application::editorBuildTarget() { VANTOR_GET(buildTarget); }
void Application::SetEditorBuildTarget(std::string t) { VANTOR_SET(buildTarget, std::move(t)); }
bool Application::isDebugBuild() { VANTOR_GET(debugBuild); }
void Application::SetDebugBuild(bool v) { VANTOR_SET(debugBuild, v); }
std::string Application::persistentFolder() { VANTOR_GET(persistent); }
void Application::SetPersistentFolder(std::string p) { VANTOR_SET(persistent, std::move(p)); }
std::string Application::packagedFolder() { VANTOR_GET(streaming); }
void Application::SetPackagedFolder(std::string p) { VANTOR_SET(streaming, std::move(p)); }
std::string Application::installFolder() { VANTOR_GET(data); }
void Application::SetInstallFolder(std::string p) { VANTOR_SET(data, std::move(p)); }
std::string Application::version() { VANTOR_GET(version); }
void Application::SetVersion(std::string v) { VANTOR_SET(version, std::move(v)); }
std::string Application::identifier() { VANTOR_GET(identifier); }
void Application::SetIdentifier(std::string id) { VANTOR_SET(identifier, std::move(id)); }

void Application::Quit() { g_quit = true; }
bool Application::quitRequested() { return g_quit; }
void Application::ClearQuitRequest() { g_quit = false; }

void Application::ResetForTests() {
    {
        std::lock_guard lock(Mutex());
        // Assigning a fresh Settings replaces all fields under one lock, so a reader never sees a
        // half-reset struct. The quit flag is reset separately, after the lock is released.
        S() = Settings{};
    }
    g_quit = false;
}

namespace {
// Constructed during static initialization, which hands the reset function to the registry without
// any explicit call.
const Engine::ResetRegistry::Join kResetJoin("Engine::Application", Engine::ResetRegistry::Stage::Platform,
                                             &Application::ResetForTests);
}  // namespace

}  // namespace Engine
