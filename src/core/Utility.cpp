#include "core/Utility.h"

#include "platform/engine/Application.h"

std::string Utility::GetPlatformName() {
    using Engine::RuntimePlatform;
    switch (Engine::Application::platform()) {
        case RuntimePlatform::Android: return "Android";
        case RuntimePlatform::WindowsPlayer: return "Windows";
        case RuntimePlatform::IPhonePlayer: return "iOS";
        case RuntimePlatform::OSXPlayer: return "MacOS";
        case RuntimePlatform::WebGLPlayer: return "WebGL";
        default: return unsupportedPlatform;
    }
}
