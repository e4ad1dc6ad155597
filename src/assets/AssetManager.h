#pragma once
// The asset facade: scripts and assets by path.
#include <optional>
#include <string>

class AssetManager {
public:
    // The module loader of the Lua states. Returns the bytes of the script that `require`
    // asks for, or none when neither root has it. Unless name is "emmy_core", name becomes
    // the module path with ".lua" ("a.b" gives "a/b.lua"), found or not: the chunk name.
    // Looks in order for the downloaded "Src/<path>.txt" (packed), the downloaded
    // "Src/<path>.lua", then the same two in the installed package. Throws
    // std::runtime_error for a packed file that does not decode, a file that cannot be
    // read, or packaged files that cannot be reached.
    static std::optional<std::string> LoadScript(std::string& name);

    // The start-up check: clears the asset services, reads the manifest, and when the
    // resource or the script version disagrees with the application's version deletes the
    // downloaded content and reads the packaged manifest.
    static void Initialize();
    // True when there is no manifest, its version is "" or equals the application's version,
    // and a downloaded manifest was not unreadable; otherwise logs and returns false.
    static bool CheckResVersion();
    // True when the script "Version" holds the application's version followed by "." or the
    // version-0 line; logs the outcome either way. A script that cannot be loaded fails.
    static bool CheckLuaVersion();
    // Empties the asset caches and unloads every engine bundle, keeping loaded objects.
    static void Clear();
};
