#include "platform/engine/Application.h"

#include <mutex>

namespace Engine {
namespace {
struct Settings {
    RuntimePlatform platform = RuntimePlatform::Android;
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
Settings& S() {
    static auto* s = new Settings;
    return *s;
}
std::atomic<bool> g_quit{false};
}  // namespace

const char* RuntimePlatformName(RuntimePlatform p) {
    switch (p) {
        case RuntimePlatform::Android: return "Android";
        case RuntimePlatform::IPhonePlayer: return "IPhonePlayer";
        case RuntimePlatform::WindowsPlayer: return "WindowsPlayer";
        case RuntimePlatform::OSXPlayer: return "OSXPlayer";
        case RuntimePlatform::WebGLPlayer: return "WebGLPlayer";
        case RuntimePlatform::WindowsEditor: return "WindowsEditor";
        case RuntimePlatform::OSXEditor: return "OSXEditor";
        case RuntimePlatform::LinuxPlayer: return "LinuxPlayer";
        case RuntimePlatform::LinuxEditor: return "LinuxEditor";
    }
    return "Unknown";
}

#define VANTOR_GET(field) std::lock_guard lock(Mutex()); return S().field
#define VANTOR_SET(field, value) std::lock_guard lock(Mutex()); S().field = value

RuntimePlatform Application::platform() { VANTOR_GET(platform); }
void Application::SetPlatform(RuntimePlatform p) { VANTOR_SET(platform, p); }
bool Application::isEditor() {
    auto p = platform();
    return p == RuntimePlatform::WindowsEditor || p == RuntimePlatform::OSXEditor ||
           p == RuntimePlatform::LinuxEditor;
}
bool Application::isMobilePlatform() {
    auto p = platform();
    return p == RuntimePlatform::Android || p == RuntimePlatform::IPhonePlayer;
}
std::string Application::editorBuildTarget() { VANTOR_GET(buildTarget); }
void Application::SetEditorBuildTarget(std::string t) { VANTOR_SET(buildTarget, std::move(t)); }
bool Application::isDebugBuild() { VANTOR_GET(debugBuild); }
void Application::SetDebugBuild(bool v) { VANTOR_SET(debugBuild, v); }
std::string Application::persistentDataPath() { VANTOR_GET(persistent); }
void Application::SetPersistentDataPath(std::string p) { VANTOR_SET(persistent, std::move(p)); }
std::string Application::streamingAssetsPath() { VANTOR_GET(streaming); }
void Application::SetStreamingAssetsPath(std::string p) { VANTOR_SET(streaming, std::move(p)); }
std::string Application::dataPath() { VANTOR_GET(data); }
void Application::SetDataPath(std::string p) { VANTOR_SET(data, std::move(p)); }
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
        S() = Settings{};
    }
    g_quit = false;
}

}  // namespace Engine
