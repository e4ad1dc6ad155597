#pragma once
// The device as the engine reports it: a unique device identifier, the graphics device's
// name and the processor's. Settings of the stand-in; tests set them per case.
#include <string>

namespace Engine {

class SystemInfo {
public:
    static std::string deviceUniqueIdentifier();
    static void SetDeviceUniqueIdentifier(std::string id);
    static std::string graphicsDeviceName();
    static void SetGraphicsDeviceName(std::string name);
    static std::string processorType();
    static void SetProcessorType(std::string name);

    // Restores the defaults (tests).
    static void ResetForTests();
};

}  // namespace Engine
