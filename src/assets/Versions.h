#pragma once
// Versions of the downloaded content.
class Versions {
public:
    // Deletes the downloaded "Src", "Audio" and "Res" folders, in that order. A failure
    // ends the operation silently and leaves the folders after it.
    static void ClearDownload();

    Versions() = delete;
};
