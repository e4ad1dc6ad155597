/*
 * Translates the running platform into the name used for its folder.
 */
#include "core/Utility.h"

#include "platform/engine/Application.h"

std::string Utility::GetPlatformName() {
    using Engine::PlatformKind;
    switch (Engine::Application::platform()) {
        case PlatformKind::Android: return "Android";
        case PlatformKind::Windows: return "Windows";
        case PlatformKind::IPhone: return "iOS";
        case PlatformKind::MacOS: return "MacOS";
        case PlatformKind::Browser: return "WebGL";
        // A platform without a case gets this shared name rather than an error.
        default: return unsupportedPlatform;
    }
}
