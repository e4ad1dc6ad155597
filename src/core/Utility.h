#pragma once
// Path constants and the platform folder name.
#include <string>

class Utility {
public:
    static inline const std::string resPath = "Res";
    static inline const std::string luaPath = "Src";
    static inline const std::string audioPath = "Audio/GeneratedSoundBanks";
    static inline const std::string logPath = "Log";
    static inline const std::string unsupportedPlatform = "Unsupported";
    // Length of the prefix before every bundle file and packed script file.
    static constexpr int offsetBundle = 89;

    // "Android", "Windows", "iOS", "MacOS", "WebGL", or "Unsupported" (editors included).
    static std::string GetPlatformName();
};
