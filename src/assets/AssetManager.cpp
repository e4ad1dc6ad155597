#include "assets/AssetManager.h"

#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "assets/FileHelper.h"
#include "assets/JorvaneAndroidPlugin.h"
#include "assets/Lz4Frame.h"
#include "assets/PathManager.h"
#include "core/Utility.h"

namespace {

bool IsFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// A packed script: a fixed prefix that is skipped, then LZ4 frame data.
std::string UnpackScript(const std::string& file, const std::string& where) {
    const size_t prefix = static_cast<size_t>(Utility::offsetBundle);
    if (file.size() < prefix) {
        throw std::runtime_error("Packed script \"" + where + "\" is " + std::to_string(file.size()) +
                                 " bytes, shorter than its " + std::to_string(prefix) + "-byte prefix");
    }
    try {
        return Lz4Frame::Decode(std::string_view(file).substr(prefix));
    } catch (const std::exception& e) {
        throw std::runtime_error("Packed script \"" + where + "\": " + e.what());
    }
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
    if (IsFile(path)) return UnpackScript(FileHelper::ReadWholeFile(path), path);

    path = PathManager::GetDownloadDataPath(plain);
    if (IsFile(path)) return FileHelper::ReadWholeFile(path);

    if (JorvaneAndroidPlugin::IsAssetExists(packed)) {
        auto bytes = FileHelper::ReadAllBytesInApp(PathManager::GetPlayerDataPath(packed));
        if (!bytes) throw std::runtime_error("Packed script \"" + packed + "\" could not be read from the package");
        return UnpackScript(*bytes, packed);
    }
    if (JorvaneAndroidPlugin::IsAssetExists(plain)) {
        return FileHelper::ReadAllBytesInApp(PathManager::GetPlayerDataPath(plain));
    }
    return std::nullopt;
}
