/*
 * Joins relative paths to the two roots by plain concatenation and asks the disk on each lookup
 * which copy to use. Nothing is cached, so a file that is downloaded or deleted between two calls
 * changes the next answer. IsConfined judges the text of a path alone, while FoldersOverlap
 * consults the file system to resolve links before it compares.
 */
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
    // With the error_code overload a failed query counts as "no file" and leads to the packaged
    // path instead of throwing. A directory of that name is passed over too.
    if (std::filesystem::is_regular_file(downloaded, ec)) return downloaded;
    isBuiltIn = true;
    return GetPlayerDataPath(relativePath);
}

std::string PathManager::GetActualPath(const std::string& relativePath) {
    bool isBuiltIn = false;
    return GetActualPath(relativePath, isBuiltIn);
}

bool PathManager::IsConfined(const std::string& relativePath) {
    if (relativePath.empty() || relativePath.find('\0') != std::string::npos) return false;
    std::filesystem::path p(relativePath);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
    // Whole segments are compared: "a..b/c" passes, while "a/../b" is refused although it would
    // end up below the root.
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

bool PathManager::FoldersOverlap(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    std::error_code ec;
    auto resolve = [&](const std::string& folder) {
        fs::path p = fs::weakly_canonical(fs::absolute(folder, ec), ec);
        if (ec) p = fs::absolute(folder, ec).lexically_normal();
        if (!p.has_filename() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();  // "dir/" as "dir"
        return p;
    };
    auto inside = [](const fs::path& inner, const fs::path& outer) {
        // "/data/app/files" relative to "/data/app" is "files", so it is inside; "/data/app2"
        // gives "../app2" and is not. Equal folders give ".", which counts as inside.
        auto rel = inner.lexically_relative(outer);
        return !rel.empty() && *rel.begin() != "..";
    };
    const fs::path pa = resolve(a), pb = resolve(b);
    return inside(pa, pb) || inside(pb, pa);
}
