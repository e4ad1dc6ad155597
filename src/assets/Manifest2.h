#pragma once
// The bundle manifest record: the content version and, per asset path, its bundle and the
// bundles it needs.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class Manifest2 {
public:
    // "" switches the resource version check off; none when a damaged manifest's "version"
    // was not a string.
    std::optional<std::string> version = std::string();
    // Asset path ("Assets/...") to bundle names: element 0 holds the asset, the rest it needs.
    std::unordered_map<std::string, std::vector<std::string>> nameWithBundles;

    // Whether the map has assetPath, with "Assets/" put in front when it does not start so.
    bool Contains(const std::string& assetPath) const;
    // The names stored under exactly assetPath (no prefix added); empty when absent.
    std::vector<std::string> GetDependencies(const std::string& assetPath) const;
};
