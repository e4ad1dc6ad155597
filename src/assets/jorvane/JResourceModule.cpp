#include "assets/jorvane/JResourceModule.h"

#include <cctype>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/AppConfig.h"
#include "core/log/LogUtil.h"
#include "platform/engine/Application.h"
#include "platform/engine/SceneObject.h"

namespace Jorvane {
namespace {

using Engine::Application;
using Engine::PlatformKind;

std::string ReplaceAll(std::string s, std::string_view from, std::string_view to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
        s.replace(at, from.size(), to);
    }
    return s;
}

// Percent-encodes every byte that is neither unreserved nor reserved in a URI.
std::string EscapeUriString(std::string_view s) {
    static constexpr std::string_view kKeep = "-._~:/?#[]@!$&'()*+,;=";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || kKeep.find(static_cast<char>(c)) != std::string_view::npos) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
        }
    }
    return out;
}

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
        std::filesystem::create_directories(appDataPath, ec);
    } else {
        appDataPath = Application::persistentFolder();
    }
    DocumentResourcesPath = protocol + appDataPath + "/";

    switch (platform) {
        case PlatformKind::WindowsEditor:
        case PlatformKind::MacEditor:
        case PlatformKind::Windows: {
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
    if (!known || !known->IsAlive()) {
        const std::string name = "_ResourceModule_";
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

}  // namespace Jorvane
