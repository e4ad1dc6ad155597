#include "assets/JorvaneAndroidPlugin.h"

#include <memory>
#include <mutex>
#include <stdexcept>

#include "platform/java/AndroidAssetAccess.h"
#include "platform/java/JavaBridge.h"

namespace {

using Engine::Java::JavaClass;

std::mutex& HandleMutex() {
    static auto* m = new std::mutex;  // never destroyed: the fight thread may call at exit
    return *m;
}
std::shared_ptr<JavaClass>& Handle() {
    static auto* h = new std::shared_ptr<JavaClass>;
    return *h;
}

// The shared class handle, made once; a failed attempt is retried by the next call.
// A handle from a bridge session that has ended (the bridge was reset) is made again.
std::shared_ptr<JavaClass> Class() {
    std::lock_guard lock(HandleMutex());
    auto& handle = Handle();
    if (handle && handle->IsValid()) return handle;
    handle.reset();
    try {
        handle = std::make_shared<JavaClass>(Engine::Java::AndroidAssetAccess::ClassName);
    } catch (const std::exception&) {
        throw std::runtime_error(JorvaneAndroidPlugin::ErrorMessage);
    }
    return handle;
}

std::optional<std::string> ToBytes(std::optional<Engine::Java::JavaBytes> bytes) {
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace

bool JorvaneAndroidPlugin::IsAssetExists(const std::string& relativePath) {
    return Class()->CallStatic<bool>("isAssetExists", relativePath);
}

std::optional<std::string> JorvaneAndroidPlugin::GetAssetString(const std::string& relativePath) {
    return Class()->CallStatic<std::optional<std::string>>("getAssetString", relativePath);
}

std::optional<std::string> JorvaneAndroidPlugin::GetAssetBytes(const std::string& relativePath) {
    return ToBytes(Class()->CallStatic<std::optional<Engine::Java::JavaBytes>>("getAssetBytes", relativePath));
}
