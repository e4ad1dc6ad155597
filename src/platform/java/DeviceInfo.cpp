/*
 * Holds one process-wide set of device settings behind a single mutex. Getters return copies made
 * under the lock, so a caller's string stays intact when another thread sets a new one. A static
 * object at the end joins ResetForTests to the reset registry.
 */
#include "platform/java/DeviceInfo.h"

#include "platform/engine/ResetRegistry.h"

#include <mutex>

namespace Engine {
namespace {
// The initializers are the defaults, and a reset assigns a fresh Settings, so a new field needs
// only an initializer to be restored.
struct Settings {
    std::string deviceId = "3c9d5e7f1a2b4c6d8e0f1a2b3c4d5e6f";
    std::string gpu = "Headless Software Renderer";
    std::string cpu = "Headless CPU";
    std::string region = "US";
};
// Built on first use, so static objects of other files can call in before this file's own are
// initialized.
std::mutex& Mutex() {
    static auto* m = new std::mutex;  // never destroyed, like the settings
    return *m;
}
Settings& S() {
    static auto* s = new Settings;
    return *s;
}
}  // namespace

std::string DeviceInfo::deviceId() {
    std::lock_guard lock(Mutex());
    return S().deviceId;
}
void DeviceInfo::SetDeviceId(std::string id) {
    std::lock_guard lock(Mutex());
    S().deviceId = std::move(id);
}
std::string DeviceInfo::gpuName() {
    std::lock_guard lock(Mutex());
    return S().gpu;
}
void DeviceInfo::SetGpuName(std::string name) {
    std::lock_guard lock(Mutex());
    S().gpu = std::move(name);
}
std::string DeviceInfo::cpuName() {
    std::lock_guard lock(Mutex());
    return S().cpu;
}
void DeviceInfo::SetCpuName(std::string name) {
    std::lock_guard lock(Mutex());
    S().cpu = std::move(name);
}
std::string DeviceInfo::region() {
    std::lock_guard lock(Mutex());
    return S().region;
}
void DeviceInfo::SetRegion(std::string code) {
    std::lock_guard lock(Mutex());
    S().region = std::move(code);
}
void DeviceInfo::ResetForTests() {
    std::lock_guard lock(Mutex());
    // Assigns directly because the mutex is held and not recursive; calling a setter here would
    // deadlock.
    S() = Settings{};
}

namespace {
const Engine::ResetRegistry::Join kResetJoin("Engine::DeviceInfo", Engine::ResetRegistry::Stage::Platform,
                                             &DeviceInfo::ResetForTests);
}  // namespace

}  // namespace Engine
