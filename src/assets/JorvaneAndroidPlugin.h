#pragma once
// Reads packaged files out of the installed package through the Android-side helper class
// "AndroidAssetAccess", one static Java call per operation, with the path relative to the
// packaged root. The class handle is made on first use and shared by every thread.
// Where the handle cannot be made (the class is missing, or the platform is not Android)
// every operation throws std::runtime_error with ErrorMessage.
#include <optional>
#include <string>

class JorvaneAndroidPlugin {
public:
    static constexpr const char* ErrorMessage =
        "[JorvaneAndroidPlugin]Error on Android Plugin. Check if Jorvane.Android.jar file exist in your "
        "Plugins/Android/libs? Jorvane DLL mode also not support.";

    static bool IsAssetExists(const std::string& relativePath);
    // The file's text, or none when the helper has no such file.
    static std::optional<std::string> GetAssetString(const std::string& relativePath);
    // The file's bytes, or none when the helper has no such file.
    static std::optional<std::string> GetAssetBytes(const std::string& relativePath);

    JorvaneAndroidPlugin() = delete;
};
