/*
 * Builds content paths by joining strings, and lists the names inside a folder. The path methods
 * touch no file, so a returned path may not exist; the two listing methods share List and differ
 * only in the filter they hand it.
 */
#include "assets/AssetsPathUtil.h"

#include <algorithm>
#include <filesystem>

#include "core/AppConfig.h"

namespace {
// Crater(12, "crater.png") gives "GameAssets/Crater/12/crater.png".
std::string Crater(int64_t id, const char* file) { return "GameAssets/Crater/" + std::to_string(id) + "/" + file; }

// Looks at the direct children only and returns bare names without the folder. The template lets
// each caller pass its own lambda as the filter.
template <class Keep>
std::vector<std::string> List(const std::string& dir, Keep keep) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (keep(e)) names.push_back(e.path().filename().string());
    return names;
}
}  // namespace

std::string AssetsPathUtil::GetMapDigLayerDataPath(int64_t mapID) {
    const std::string id = std::to_string(mapID);
    return "GameAssets/Map/" + id + "/" + id + ".bytes";
}
std::string AssetsPathUtil::GetBombCraterDataPath(int64_t bombID) { return Crater(bombID, "crater.png.bytes"); }
std::string AssetsPathUtil::GetBombCraterTexturePath(int64_t bombID) { return Crater(bombID, "crater.png"); }
std::string AssetsPathUtil::GetBombBrinkTexturePath(int64_t bombID) { return Crater(bombID, "craterBrink.png"); }
std::string AssetsPathUtil::GetBombCraterBrinkDataPath(int64_t bombID) {
    return Crater(bombID, "craterBrink.png.bytes");
}

std::string AssetsPathUtil::GetScriptPath(const std::string& scriptRelativePath) {
    std::string p = AppConfig::Instance().scriptPath.load() + "/" + scriptRelativePath;
    // Runs over the whole string, the configured script folder included, and before ".lua" is
    // added, so that last dot survives.
    std::replace(p.begin(), p.end(), '.', '/');
    return p + ".lua";
}

// Dots are kept here, unlike in GetScriptPath, so the caller supplies the file extension.
std::string AssetsPathUtil::GetPbPath(const std::string& pbPath) { return AppConfig::Instance().scriptPath.load() + "/" + pbPath; }

std::vector<std::string> AssetsPathUtil::GetDirectoryNamesInDirectory(const std::string& directoryPath) {
    return List(directoryPath, [](const std::filesystem::directory_entry& e) { return e.is_directory(); });
}

std::vector<std::string> AssetsPathUtil::GetFileNamesInDirectory(const std::string& directoryPath,
                                                                 const std::string& searchPattern) {
    return List(directoryPath, [&](const std::filesystem::directory_entry& e) {
        return e.is_regular_file() && WildcardMatch(searchPattern, e.path().filename().string());
    });
}

// Case counts, and the whole name must match. On a mismatch the last "*" takes one more character
// and matching resumes behind it. For "*.png" and "a.b.png" the first dot matches, "p" fails
// against "b", and the retries succeed from the second dot.
bool AssetsPathUtil::WildcardMatch(const std::string& pattern, const std::string& name) {
    // Greedy match with one backtrack point for the last "*": linear in practice.
    size_t p = 0, n = 0, star = std::string::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The name is used up here, so anything left besides "*" is a failure: "a?" does not match
    // "a".
    return p == pattern.size();
}
