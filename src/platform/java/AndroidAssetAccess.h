#pragma once
// The Android-side helper that reads files out of the installed package, as a fake Java
// class served from the packaged folder (Application::packagedFolder()). Its static
// methods take one path relative to that folder:
//   "isAssetExists"  -> boolean: a regular file is there
//   "getAssetString" -> String, or null when there is no such file
//   "getAssetBytes"  -> byte[], or null when there is no such file
// Paths that are absolute or climb out of the folder name no file, as in a real package.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/java/JavaBridge.h"

namespace Engine::Java {

class AndroidAssetAccess {
public:
    static constexpr const char* ClassName = "AndroidAssetAccess";

    // The fake class as the bridge registers it by default.
    static std::shared_ptr<FakeJavaClass> MakeClass();

    // One call received by the helper.
    struct Call {
        std::string method;
        std::string path;
        bool operator==(const Call&) const = default;
    };
    // The calls made on the helper, in order, from the bridge's call record.
    static std::vector<Call> Calls();
    // Empties the bridge's call record.
    static void ClearCalls();

    // The full file path the helper serves for a relative path, or none when the path
    // would leave the packaged folder.
    static std::optional<std::string> ResolvePath(const std::string& relativePath);
};

}  // namespace Engine::Java
