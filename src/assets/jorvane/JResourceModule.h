#pragma once
// The resource framework's module: a scene component whose state is static, holding the
// paths of the packaged and writable roots as URLs and file paths for the framework loaders.
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Component.h"

namespace Jorvane {

enum class JResourceQuality { Sd = 2, Hd = 1, Ld = 4 };
const char* JResourceQualityName(JResourceQuality q);  // "Sd", "Hd", "Ld"

enum class GetResourceFullPathType { Invalid = 0, InApp = 1, InDocument = 2 };

enum class JResourcePathPriorityType { Invalid = 0, InAppPathPriority = 1, PersistentFolderPriority = 2 };

class JResourceModule : public Engine::Behaviour {
public:
    // Any quality but Sd is appended, upper-cased, to the build platform name.
    static inline JResourceQuality Quality = JResourceQuality::Sd;
    static inline bool LoadByQueue = false;
    // Level of the framework loaders' request and load-time logging.
    static inline int LogLevel = 0;
    // Set by InitResourcePath.
    static inline std::string ProductPathWithProtocol;         // URL of the packaged root, ending in "/"
    static inline std::string ProductPathWithoutFileProtocol;  // file path of the packaged root, ending in "/"
    static inline std::string BundlesPathRelative;             // framework bundles below a root, ending in "/"
    static inline std::string ApplicationPath;                 // URL of the packaged root, no final "/"
    static inline std::string DocumentResourcesPath;           // URL of the writable folder, ending in "/"
    // Which root the framework loaders try first.
    static inline JResourcePathPriorityType ResourcePathPriorityType =
        JResourcePathPriorityType::PersistentFolderPriority;
    // A path hook the scripts may set; empty when none.
    static inline std::function<std::string(const std::string&)> CustomGetResourcesPath;

    // The module component: on "_ResourceModule_" (found, or made and kept across scene loads).
    static std::shared_ptr<JResourceModule> Instance();

    // The framework's platform folder name ("Android", "iOS", "MacOS", "Windows"), with the
    // quality appended unless it is Sd. An unknown platform asserts and gives "Windows".
    static std::string BuildPlatformName();

    // Fills the path fields for the running platform. Called once at start-up.
    static void InitResourcePath();

    // Checks that no other module is known; in a debug build logs the paths.
    void Awake() override;
    // The framework loaders' collection check.
    void Update() override;

    // The document copy when it exists and the writable folder comes first, else the
    // in-package copy, else Invalid (an error line when isLog). fullPath is a URL when
    // withFileProtocol, a file path otherwise; empty for Invalid.
    static GetResourceFullPathType GetResourceFullPath(const std::string& url, bool withFileProtocol,
                                                       std::string& fullPath, bool isLog = true);
    static bool IsDocumentResourcesExists(const std::string& url);
    static bool IsProductResourceExists(const std::string& url);
    // The in-package file's bytes; throws "Not exist StreamingAssets path: " + url.
    static std::string LoadSyncFromStreamingAssets(const std::string& url);
    // The whole file; throws when it cannot be read.
    static std::string ReadAllBytes(const std::string& path);
    static void LogRequest(const std::string& type, const std::string& url);
    static void LogLoadTime(const std::string& type, const std::string& path, float begin);
};

}  // namespace Jorvane
