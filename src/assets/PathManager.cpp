#include "assets/PathManager.h"

#include <filesystem>
#include <system_error>

#include "core/Utility.h"
#include "platform/engine/Application.h"

// The roots are the engine's folders, which are fixed for the life of the process on a
// device; they are read from the engine on each use so a test may point them elsewhere.
std::string PathManager::PlayerDataPath() { return Engine::Application::packagedFolder(); }
std::string PathManager::DownloadDataPath() { return Engine::Application::persistentFolder(); }
std::string PathManager::PlatformName() { return Utility::GetPlatformName(); }

std::string PathManager::GetDownloadDataPath(const std::string& relativePath) {
    return DownloadDataPath() + "/" + relativePath;
}

std::string PathManager::GetPlayerDataPath(const std::string& relativePath) {
    return PlayerDataPath() + "/" + relativePath;
}

std::string PathManager::GetActualPath(const std::string& relativePath, bool& isBuiltIn) {
    isBuiltIn = false;
    std::string downloaded = GetDownloadDataPath(relativePath);
    std::error_code ec;
    if (std::filesystem::is_regular_file(downloaded, ec)) return downloaded;
    isBuiltIn = true;
    return GetPlayerDataPath(relativePath);
}

std::string PathManager::GetActualPath(const std::string& relativePath) {
    bool isBuiltIn = false;
    return GetActualPath(relativePath, isBuiltIn);
}
