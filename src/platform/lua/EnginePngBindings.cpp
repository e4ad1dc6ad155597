/*
 * Lets scripts save a texture as a PNG, checking the relative path before joining it to the
 * persistent folder and returning the full path of the file.
 */
#include "platform/lua/EnginePngBindings.h"

#include <filesystem>
#include <stdexcept>

#include "platform/engine/Application.h"
#include "platform/engine/PngFile.h"
#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneBindings.h"

namespace Engine::Lua {
namespace {

// The file under the persistent folder; the path must be relative, stay inside and end in ".png".
std::string SaveInData(const std::shared_ptr<Texture>& texture, const std::string& relativePath) {
    if (!texture) throw std::invalid_argument("PngFile.Save: no texture");
    std::filesystem::path rel(relativePath);
    // The extension test is case-sensitive: "shots/a.png" passes, "shots/a.PNG" does not.
    bool inside = !relativePath.empty() && relativePath.find('\0') == std::string::npos && rel.is_relative() &&
                  !rel.has_root_name() && !rel.has_root_directory() && rel.extension() == ".png";
    // Any ".." part is refused, even in "a/../b.png", which would still end up inside.
    for (const auto& part : rel)
        if (part == "..") inside = false;
    if (!inside)
        throw std::invalid_argument("PngFile.Save: \"" + relativePath +
                                    "\" is not a relative .png path inside the persistent folder");
    auto full = std::filesystem::path(Application::persistentFolder()) / rel;
    std::error_code ec;
    // The error code keeps a filesystem failure from throwing here, so the save is still
    // attempted.
    std::filesystem::create_directories(full.parent_path(), ec);
    PngFile::Save(*texture, full.string());
    return full.string();
}

}  // namespace

void RegisterEnginePngBindings(LuaEnv& env) {
    Require(env, &RegisterEngineRenderBindings);
    Class<PngFile>(env, "Engine.PngFile").Static("Save", &SaveInData);
}

}  // namespace Engine::Lua
