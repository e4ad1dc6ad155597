#pragma once
// File helpers: packaged files through the Android helper, plain files, folder copies.
#include <optional>
#include <string>

class FileHelper {
public:
    // Whether the installed package holds the file (path relative to the packaged root).
    static bool ExistsInApp(const std::string& relativePath);
    // Bytes of a packaged file given by its full packaged path (GetPlayerDataPath of it);
    // a path not under the packaged root is taken as relative to it.
    static std::optional<std::string> ReadAllBytesInApp(const std::string& fullPath);
    // Text of a packaged file (path relative to the packaged root).
    static std::optional<std::string> ReadAllTextInApp(const std::string& relativePath);

    // The file's bytes, or none when no file is there; throws std::runtime_error when an
    // existing file cannot be read.
    static std::optional<std::string> ReadAllBytes(const std::string& fullPath);
    // The file's bytes; throws std::runtime_error when it cannot be opened or read.
    static std::string ReadWholeFile(const std::string& fullPath);

    // Copies every folder and file below sourceFolder into destFolder, overwriting files.
    // Throws std::filesystem::filesystem_error on failure.
    static void CopyFolder(std::string sourceFolder, std::string destFolder);

    FileHelper() = delete;
};
