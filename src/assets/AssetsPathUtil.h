#pragma once
// Content paths of maps, craters, scripts and message schemas, and folder listings.
#include <cstdint>
#include <string>
#include <vector>

class AssetsPathUtil {
public:
    static std::string GetMapDigLayerDataPath(int64_t mapID);
    static std::string GetBombCraterDataPath(int64_t bombID);
    static std::string GetBombCraterTexturePath(int64_t bombID);
    static std::string GetBombBrinkTexturePath(int64_t bombID);
    static std::string GetBombCraterBrinkDataPath(int64_t bombID);
    // "Src/" + path with every "." turned into "/", then ".lua".
    static std::string GetScriptPath(const std::string& scriptRelativePath);
    static std::string GetPbPath(const std::string& pbPath);
    // Names of the folders directly inside the folder, in listing order; a missing folder throws.
    static std::vector<std::string> GetDirectoryNamesInDirectory(const std::string& directoryPath);
    // Names of the files directly inside the folder that match the pattern ("*" any run,
    // "?" one character), in listing order; a missing folder throws.
    static std::vector<std::string> GetFileNamesInDirectory(const std::string& directoryPath,
                                                            const std::string& searchPattern);
    static bool WildcardMatch(const std::string& pattern, const std::string& name);

    AssetsPathUtil() = delete;
};
