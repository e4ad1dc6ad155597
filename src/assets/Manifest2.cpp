/*
 * Answers lookups in the bundle map by exact, case-sensitive path.
 */
#include "assets/Manifest2.h"

bool Manifest2::Contains(const std::string& assetPath) const {
    // Searching back from position 0 tests only the start; "UI/a" is looked up as "Assets/UI/a".
    if (assetPath.rfind("Assets/", 0) == 0) return nameWithBundles.count(assetPath) != 0;
    return nameWithBundles.count("Assets/" + assetPath) != 0;
}

std::vector<std::string> Manifest2::GetDependencies(const std::string& assetPath) const {
    auto it = nameWithBundles.find(assetPath);
    return it == nameWithBundles.end() ? std::vector<std::string>{} : it->second;
}
