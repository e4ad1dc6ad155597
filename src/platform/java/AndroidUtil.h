#pragma once
// The makers' Android helper class as a fake, answering from device settings. Its static
// methods take no arguments:
//   "GetAndroidVersion" -> int
//   "GetDeviceUuid", "GetInstallId", "GetCPUName" -> String (null when the setting is none)
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/java/JavaBridge.h"

namespace Engine::Java {

class AndroidUtil {
public:
    static constexpr const char* ClassName = "AndroidUtil";

    struct Device {
        std::int32_t androidVersion;
        std::optional<std::string> deviceUuid;
        std::optional<std::string> installId;
        std::optional<std::string> cpuName;
    };
    // The settings of the class the bridge registers by default.
    static Device DefaultDevice();

    static std::shared_ptr<FakeJavaClass> MakeClass();
    static std::shared_ptr<FakeJavaClass> MakeClass(const Device& device);
};

}  // namespace Engine::Java
