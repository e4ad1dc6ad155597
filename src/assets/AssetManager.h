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
};
