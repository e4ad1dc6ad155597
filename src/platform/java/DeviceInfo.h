#pragma once
// The device as the engine reports it: a unique device identifier, the graphics device's
// name, the processor's, and the current region (a two-letter ISO 3166 code, "US" by
// default). Settings of the stand-in; tests set them per case.
#include <string>

namespace Engine {

class DeviceInfo {
public:
    static std::string deviceId();
    static void SetDeviceId(std::string id);
    static std::string gpuName();
    static void SetGpuName(std::string name);
    static std::string cpuName();
    static void SetCpuName(std::string name);
    static std::string region();
    static void SetRegion(std::string code);

    // Restores the defaults (tests).
    static void ResetForTests();
};

}  // namespace Engine
