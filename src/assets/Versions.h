#pragma once
// Versions of the downloaded content and the bundle manifest in use.
#include <memory>
#include <string>
#include <vector>

#include "assets/Manifest2.h"

class Versions {
public:
    // The manifest in use came from the packaged copy.
    static inline bool isBuiltIn = false;
    // The manifest in use; none when none could be read.
    static inline std::shared_ptr<Manifest2> Manifest;
    // A setting the scripts may read and write; nothing here reads it.
    static inline bool SimulationMode = false;

    // Reads the manifest (ManifestAsset::Creator("manifest.json")) and puts it in use.
    static void Initialize();
    // Empties the asset and bundle caches and the unload queue.
    static void Clear();
    // Deletes the downloaded "Src", "Audio" and "Res" folders, in that order. A failure
    // ends the operation silently and leaves the folders after it. Deletes nothing, and logs an
    // error, when the persistent folder is unset or is, holds or lies inside the packaged one.
    static void ClearDownload();
    // Manifest->Contains(path); false while there is no manifest.
    static bool Contains(const std::string& path);
    // When the manifest contains path: names = its entry under exactly path, true;
    // otherwise names empty, false.
    static bool GetDependencies(const std::string& path, std::vector<std::string>& names);

    // Whether the last Initialize found a downloaded manifest it could not read (host only).
    static bool DownloadedManifestUnreadable();

    // No manifest, not built in, simulation off.
    static void ResetForTests();

    Versions() = delete;
};
