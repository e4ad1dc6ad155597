#pragma once
// Where a content file is: the downloaded copy in the persistent data folder when it exists,
// else the packaged copy in the streaming-assets folder. Relative paths use "/" and are the
// same below both roots; the choice is made per file on every call.
#include <string>

class PathManager {
public:
    // The packaged root (the streaming-assets folder).
    static std::string PlayerDataPath();
    // The downloaded root (the persistent data folder).
    static std::string DownloadDataPath();
    // The platform folder name used below "Res/".
    static std::string PlatformName();

    static std::string GetDownloadDataPath(const std::string& relativePath);
    static std::string GetPlayerDataPath(const std::string& relativePath);

    // The downloaded path when a file is there (isBuiltIn false), else the packaged path
    // (isBuiltIn true), whether or not that file exists.
    static std::string GetActualPath(const std::string& relativePath, bool& isBuiltIn);
    static std::string GetActualPath(const std::string& relativePath);

    // Whether a relative path stays below the root it is joined to: not empty, not absolute,
    // no ".." segment, no NUL.
    static bool IsConfined(const std::string& relativePath);
    // Whether two folders are the same, or one lies inside the other (symbolic links resolved
    // as far as the folders exist).
    static bool FoldersOverlap(const std::string& a, const std::string& b);

    PathManager() = delete;
};
