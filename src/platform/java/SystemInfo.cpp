/*
 * Holds three process-wide strings, the device identifier, the graphics device name and the
 * processor name, which the setters replace and the getters read. One mutex covers every access.
 * The getters return copies, so a string already handed out does not change when a setter runs
 * later.
 */
#include "platform/java/SystemInfo.h"

#include <mutex>

namespace Engine {
namespace {
struct Settings {
    std::string deviceId = "3c9d5e7f1a2b4c6d8e0f1a2b3c4d5e6f";
    std::string gpu = "Headless Software Renderer";
    std::string cpu = "Headless CPU";
};
std::mutex& Mutex() {
    static auto* m = new std::mutex;  // never destroyed, like the settings
    return *m;
}
Settings& S() {
    static auto* s = new Settings;
    return *s;
}
}  // namespace

std::string SystemInfo::deviceUniqueIdentifier() {
    std::lock_guard lock(Mutex());
    return S().deviceId;
}
void SystemInfo::SetDeviceUniqueIdentifier(std::string id) {
    std::lock_guard lock(Mutex());
    S().deviceId = std::move(id);
}
std::string SystemInfo::graphicsDeviceName() {
    std::lock_guard lock(Mutex());
    return S().gpu;
}
void SystemInfo::SetGraphicsDeviceName(std::string name) {
    std::lock_guard lock(Mutex());
    S().gpu = std::move(name);
}
std::string SystemInfo::processorType() {
    std::lock_guard lock(Mutex());
    return S().cpu;
}
void SystemInfo::SetProcessorType(std::string name) {
    std::lock_guard lock(Mutex());
    S().cpu = std::move(name);
}
void SystemInfo::ResetForTests() {
    std::lock_guard lock(Mutex());
    // A fresh Settings brings back the member initialisers, so a field added there with a default
    // is reset here too.
    S() = Settings{};
}

}  // namespace Engine
