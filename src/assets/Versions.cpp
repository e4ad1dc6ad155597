#include "assets/Versions.h"

#include <filesystem>

#include "assets/PathManager.h"

void Versions::ClearDownload() {
    try {
        for (const char* name : {"Src", "Audio", "Res"}) {
            std::filesystem::path folder = PathManager::GetDownloadDataPath(name);
            if (std::filesystem::is_directory(folder)) std::filesystem::remove_all(folder);
        }
    } catch (...) {
        // Reports nothing, as callers expect; the remaining folders stay.
    }
}
