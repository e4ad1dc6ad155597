#include "assets/AssetManager.h"

#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "assets/FileHelper.h"
#include "assets/Versions.h"
#include "assets/JorvaneAndroidPlugin.h"
#include "assets/PackedScript.h"
#include "assets/PathManager.h"
#include "core/Utility.h"
#include "platform/engine/Application.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/PlatformLog.h"

namespace {

bool IsFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

std::optional<std::string> AssetManager::LoadScript(std::string& name) {
    if (name == "emmy_core") return std::nullopt;

    std::string p = name;
    for (char& c : p) {
        if (c == '.') c = '/';
    }
    const std::string packed = "Src/" + p + ".txt";
    const std::string plain = "Src/" + p + ".lua";
    name = p + ".lua";

    std::string path = PathManager::GetDownloadDataPath(packed);
    if (IsFile(path)) return PackedScript::Unpack(FileHelper::ReadWholeFile(path), path);

    path = PathManager::GetDownloadDataPath(plain);
    if (IsFile(path)) return FileHelper::ReadWholeFile(path);

    if (JorvaneAndroidPlugin::IsAssetExists(packed)) {
        auto bytes = FileHelper::ReadAllBytesInApp(PathManager::GetPlayerDataPath(packed));
        if (!bytes) throw std::runtime_error("Packed script \"" + packed + "\" could not be read from the package");
        return PackedScript::Unpack(*bytes, packed);
    }
    if (JorvaneAndroidPlugin::IsAssetExists(plain)) {
        return FileHelper::ReadAllBytesInApp(PathManager::GetPlayerDataPath(plain));
    }
    return std::nullopt;
}

bool AssetManager::CheckResVersion() {
    const std::string app = Engine::Application::version();
    const auto& manifest = Versions::Manifest;
    // A downloaded manifest that exists but cannot be read is damaged content: fail, so the
    // downloaded content goes and the packaged manifest is read.
    if (!Versions::DownloadedManifestUnreadable()) {
        if (!manifest) return true;
        if (manifest->version && (manifest->version->empty() || *manifest->version == app)) return true;
    }
    const std::string version = manifest && manifest->version ? *manifest->version : std::string();
    Engine::PlatformLog::Info("CheckResVersion false!  Versions.Manifest.version:" + version +
                              ",Application.version:" + app);
    return false;
}

bool AssetManager::CheckLuaVersion() {
    const std::string app = Engine::Application::version();
    std::string text;
    bool found = false, damaged = false;
    try {
        std::string name = "Version";
        if (auto bytes = LoadScript(name)) {
            text = std::move(*bytes);
            found = true;
        }
    } catch (const std::exception& e) {
        // A damaged "Version" must not stop the start-up: it fails the check, which deletes it.
        Engine::PlatformLog::Warning(std::string("CheckLuaVersion: ") + e.what());
        damaged = true;
    }
    // Content without any "Version" script has nothing to check: deleting the downloaded
    // content could not make it pass, so it passes.
    if (!found && !damaged)
        Engine::PlatformLog::Warning("CheckLuaVersion: no \"Version\" script; the script version is not checked");
    // A substring test, as the content expects; a version-0 script passes every check.
    const bool ok = (!found && !damaged) || (found && (text.find(app + ".") != std::string::npos ||
                                                       text.find("local Version = \"0\"") != std::string::npos));
    Engine::PlatformLog::Info(std::string("CheckLuaVersion ") + (ok ? "True" : "False") + "!  Lua Version:" + text +
                              ",Application.version:" + app);
    return ok;
}

void AssetManager::Initialize() {
    Clear();
    Versions::Initialize();
    if (CheckResVersion() && CheckLuaVersion()) return;
    Engine::PlatformLog::Info("Versions.ClearDownload");
    Versions::ClearDownload();
    Versions::Initialize();
}
