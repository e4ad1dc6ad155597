/*
 * Works out where resources live on each platform, finds them and reads them for the loaders.
 * InitResourcePath fills the static root paths, and the lookups put them before a relative url, so
 * it has to run first. GetResourceFullPath tries the writable folder, if that has priority, and
 * then the packaged one; its answer tells the caller how to read the file. The module is also a
 * scene component that Instance creates on demand, and its Update drives the clean-up of loaders.
 */
#include "assets/jorvane/JResourceModule.h"

#include <cctype>
#include <filesystem>
#include <string_view>
#include <system_error>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "assets/JorvaneAndroidPlugin.h"
#include "assets/jorvane/AbstractResourceLoader.h"
#include "core/AppConfig.h"
#include "core/log/LogUtil.h"
#include "platform/engine/Application.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

namespace Jorvane {
namespace {

using Engine::Application;
using Engine::PlatformKind;

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty.
std::string ReplaceAll(std::string s, std::string_view from, std::string_view to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
        s.replace(at, from.size(), to);
    }
    return s;
}

// Percent-encodes every byte that is neither unreserved nor reserved in a URI.
std::string EscapeUriString(std::string_view s) {
    // The percent sign is not in this list, so text that is already encoded is encoded again:
    // "%20" becomes "%2520".
    static constexpr std::string_view kKeep = "-._~:/?#[]@!$&'()*+,;=";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || kKeep.find(static_cast<char>(c)) != std::string_view::npos) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The high four bits come first, then the low four: a space (0x20) gives "%20". A
            // character of several UTF-8 bytes gives one such group for each byte.
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
        }
    }
    return out;
}

// Makes a path absolute and resolves "." and ".." by text alone, so the folder need not exist:
// "/a/b/../c/" gives "/a/c". Trailing slashes go because InitResourcePath adds its own; a lone "/"
// is kept.
std::string FullPath(const std::string& path) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    if (ec) full = path;
    std::string s = full.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// The platform folder name without the quality; empty when the platform has none.
std::string PlatformFolder() {
    // In the editor the build target decides, not the machine the editor runs on, so the bundles
    // match the platform being built for.
    if (Application::isEditor()) {
        const std::string target = Application::editorBuildTarget();
        if (target == "StandaloneWindows" || target == "StandaloneWindows64") return "Windows";
        if (target == "StandaloneOSX" || target == "StandaloneOSXIntel" || target == "StandaloneOSXIntel64" ||
            target == "StandaloneOSXUniversal") {
            return "MacOS";
        }
        if (target == "iPhone" || target == "iOS") return "iOS";
        if (target == "Android") return "Android";
        return {};
    }
    switch (Application::platform()) {
        case PlatformKind::IPhone: return "iOS";
        case PlatformKind::Android: return "Android";
        case PlatformKind::MacOS: return "MacOS";
        case PlatformKind::Windows: return "Windows";
        default: return {};
    }
}

// The known module; never destroyed, so no component outlives the engine at exit.
std::shared_ptr<JResourceModule>& Known() {
    static auto* known = new std::shared_ptr<JResourceModule>;
    return *known;
}

}  // namespace

const char* JResourceQualityName(JResourceQuality q) {
    switch (q) {
        case JResourceQuality::Sd: return "Sd";
        case JResourceQuality::Hd: return "Hd";
        case JResourceQuality::Ld: return "Ld";
    }
    return "";
}

// Joins the platform folder and the quality in capitals: Android with Hd gives "AndroidHD", while
// Sd adds nothing. An unknown platform fails the assertion and, if the program goes on, is treated
// as Windows, so the name is never empty.
std::string JResourceModule::BuildPlatformName() {
    std::string name = PlatformFolder();
    if (name.empty()) {
        LogUtil::Assert(false, "");
        name = "Windows";
    }
    if (Quality != JResourceQuality::Sd) {
        for (char c : std::string_view(JResourceQualityName(Quality))) {
            name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    return name;
}

// Sets the relative bundle folder, the writable root and the packaged roots. The resource roots
// that lookups extend end with a slash, so a url is appended to them without one.
// BuildPlatformName uses Quality, so a change of quality takes effect in the bundle path only
// after this runs again.
void JResourceModule::InitResourcePath() {
    const PlatformKind platform = Application::platform();
    const bool windows = platform == PlatformKind::WindowsEditor || platform == PlatformKind::Windows;
    const std::string protocol = windows ? "file:///" : "file://";
    AppConfig& config = AppConfig::Instance();

    BundlesPathRelative = config.streamingBundlesFolderName.load() + "/" + BuildPlatformName() + "/";

    std::string appDataPath;
    if (platform == PlatformKind::WindowsEditor) {
        appDataPath = Application::installFolder();
        std::error_code ec;
        // The error code keeps a failure from throwing, so path setup continues even if the folder
        // cannot be made.
        std::filesystem::create_directories(appDataPath, ec);
    } else {
        appDataPath = Application::persistentFolder();
    }
    DocumentResourcesPath = protocol + appDataPath + "/";

    switch (platform) {
        case PlatformKind::WindowsEditor:
        case PlatformKind::MacEditor:
        case PlatformKind::Windows: {
            // These platforms read from the configured export folder instead of the packaged one.
            // A relative setting is made absolute, because it becomes part of a file URL.
            const std::string product = FullPath(config.assetsExportPath.load());
            ApplicationPath = protocol + product;
            ProductPathWithProtocol = protocol + product + "/";
            ProductPathWithoutFileProtocol = product + "/";
            break;
        }
        case PlatformKind::MacOS: {
            const std::string streaming = ReplaceAll(Application::packagedFolder(), "\\", "/");
            ApplicationPath = protocol + Application::installFolder();
            ProductPathWithProtocol = protocol + streaming + "/";
            ProductPathWithoutFileProtocol = streaming + "/";
            break;
        }
        case PlatformKind::IPhone: {
            const std::string streaming = Application::packagedFolder();
            // Only the URL forms are percent-encoded, so "My App" becomes "My%20App" there. The
            // path without protocol stays as it is, because it is opened directly as a file name.
            ApplicationPath = EscapeUriString(protocol + streaming);
            ProductPathWithProtocol = ApplicationPath + "/";
            ProductPathWithoutFileProtocol = streaming + "/";
            break;
        }
        case PlatformKind::Android: {
            const std::string package = Application::installFolder();
            // With asset delivery the bundles sit in the split package beside the base one.
            const std::string source =
                config.assetDelivery ? ReplaceAll(package, "base.apk", std::string("split_") + "Bundles" + ".apk")
                                     : package;
            ApplicationPath = "jar:" + protocol + source + "!/assets";
            ProductPathWithProtocol = ApplicationPath + "/";
            ProductPathWithoutFileProtocol = package + "!/assets/";
            break;
        }
        default:
            LogUtil::Assert(false, "");
            break;
    }
}

std::shared_ptr<JResourceModule> JResourceModule::Instance() {
    auto& known = Known();
    // A module whose component has been destroyed counts as missing, so callers get a new one
    // instead of a dead object.
    if (!known || !known->IsAlive()) {
        const std::string name = "_ResourceModule_";
        // A scene object of that name is reused if it still exists; only a newly made one has to
        // be marked to survive scene loads.
        auto go = Engine::SceneObject::Find(name);
        if (!go) {
            go = Engine::SceneObject::New(name);
            Engine::SceneObject::SurviveSceneLoads(*go);
        }
        known = go->AddComponent<JResourceModule>();
    }
    return known;
}

void JResourceModule::Awake() {
    // Awake may run inside AddComponent, before Instance has stored the new module. The check
    // therefore applies only when a living module is known, and catches a second one beside it.
    const auto& known = Known();
    if (known && known->IsAlive()) LogUtil::Assert(known.get() == this, "");
    if (Application::isDebugBuild()) {
        LogUtil::Info("ResourceManager ApplicationPath: {0}", {ApplicationPath});
        LogUtil::Info("ResourceManager ProductPathWithProtocol: {0}", {ProductPathWithProtocol});
        LogUtil::Info("ResourceManager ProductPathWithoutProtocol: {0}", {ProductPathWithoutFileProtocol});
        LogUtil::Info("ResourceManager DocumentResourcesPath: {0}", {DocumentResourcesPath});
        LogUtil::Info(std::string(80, '='));
    }
}

namespace {
std::string WithoutProtocol(const std::string& url) {
    if (url.rfind("file:///", 0) == 0 && url.size() > 8 && url[8] == '/') return url.substr(8);
    if (url.rfind("file://", 0) == 0) return url.substr(7);
    return url;
}

// A failed check, such as a folder that may not be entered, counts as not existing instead of
// throwing.
bool FileOrFolder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

bool OnAndroidDevice() { return Application::platform() == PlatformKind::Android; }
}  // namespace

// Collects unused loaders as the component is updated, so without a living module this clean-up
// does not run from here.
void JResourceModule::Update() { AbstractResourceLoader::CheckGcCollect(); }

bool JResourceModule::IsDocumentResourcesExists(const std::string& url) {
    return FileOrFolder(WithoutProtocol(DocumentResourcesPath) + url);
}

bool JResourceModule::IsProductResourceExists(const std::string& url) {
    // Packaged files on Android are entries inside the package, not files on disk, so the plugin
    // has to answer.
    if (OnAndroidDevice()) return JorvaneAndroidPlugin::IsAssetExists(url);
    const std::string path = ProductPathWithoutFileProtocol + url;
    if (FileOrFolder(path)) return true;
    if (Application::isEditor()) {
        // A name that differs only in letter case works on desktops, not on phones.
        std::error_code ec;
        const std::filesystem::path p(path);
        // With the error code, a parent folder that cannot be opened gives an empty loop instead
        // of an exception.
        for (const auto& e : std::filesystem::directory_iterator(p.parent_path(), ec)) {
            const std::string a = e.path().filename().string(), b = p.filename().string();
            // For "icon.png" a file "Icon.png" is reported. The sizes are compared first because
            // std::equal reads as many characters from the second name as the first one has. A
            // match is only logged; the resource still counts as missing.
            if (a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
                }))
                LogUtil::Error(
                    "[大小写敏感]发现一个资源 {0}，大小写出现问题，在Windows可以读取，手机不行，请改表修改！", {url});
        }
    }
    return false;
}

GetResourceFullPathType JResourceModule::GetResourceFullPath(const std::string& url, bool withFileProtocol,
                                                             std::string& fullPath, bool isLog) {
    // Cleared first, so a caller that gets Invalid does not keep an old path.
    fullPath.clear();
    if (url.empty()) LogUtil::Error("尝试获取一个空的资源路径！");
    // A file in the writable folder hides the packaged file with the same url, but only under this
    // priority; otherwise the writable folder is not looked at.
    if (ResourcePathPriorityType == JResourcePathPriorityType::PersistentFolderPriority &&
        IsDocumentResourcesExists(url)) {
        fullPath = (withFileProtocol ? DocumentResourcesPath : WithoutProtocol(DocumentResourcesPath)) + url;
        if (Application::isEditor()) LogUtil::Warning("[Use PersistentDataPath] {0}", {fullPath});
        return GetResourceFullPathType::InDocument;
    }
    if (IsProductResourceExists(url)) {
        fullPath = (withFileProtocol ? ProductPathWithProtocol : ProductPathWithoutFileProtocol) + url;
        return GetResourceFullPathType::InApp;
    }
    if (isLog) LogUtil::Error("[Not Found] StreamingAssetsPath Url Resource: {0}", {url});
    return GetResourceFullPathType::Invalid;
}

// Throws for a missing resource instead of returning an empty string, which would look like an
// empty file. JBytesLoader::Run and BytesOf catch this.
std::string JResourceModule::LoadSyncFromStreamingAssets(const std::string& url) {
    if (!IsProductResourceExists(url)) throw std::runtime_error("Not exist StreamingAssets path: " + url);
    if (OnAndroidDevice()) {
        auto bytes = JorvaneAndroidPlugin::GetAssetBytes(url);
        // The plugin may still fail to deliver an asset that was reported as existing, so its
        // answer is checked as well.
        if (!bytes) throw std::runtime_error("Not exist StreamingAssets path: " + url);
        return *bytes;
    }
    return ReadAllBytes(Application::packagedFolder() + "/" + url);
}

std::string JResourceModule::ReadAllBytes(const std::string& path) {
    // Binary mode keeps line ends and other control bytes as they are, which bundle data needs.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    // The extra parentheses keep this from being parsed as a function declaration. An empty file
    // gives an empty string, whereas one that cannot be opened has already thrown.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error("cannot read " + path);
    return bytes;
}

void JResourceModule::LogRequest(const std::string& type, const std::string& url) {
    // Requests are logged from level 2 on, load times already from level 1.
    if (LogLevel >= 2) LogUtil::Info("[Request] {0}, {1}", {type, url});
}

void JResourceModule::LogLoadTime(const std::string& type, const std::string& path, float begin) {
    if (LogLevel >= 1) LogUtil::Info("[Load] {0}, {1}, {2}s", {type, path, Engine::Time::realTime() - begin});
}

}  // namespace Jorvane
