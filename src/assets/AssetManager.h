#pragma once
// The asset facade: scripts and assets by path.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/engine/ObjectTemplate.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/SpriteAtlasRequests.h"
#include "platform/packages/uikit/UIPackage.h"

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
    // Sprite atlases, then the asset caches and the unload queue (nothing is unloaded).
    static void ClearAssets();
    // ClearAssets, every UI package removed, every engine bundle unloaded (keeping the objects
    // loaded from it), then the fight ended through QuitFight.
    static void Clear();
    // Ends the fight thread; set by the application object (nothing without a fight).
    static inline std::function<void()> QuitFight;

    // ---- assets by path ("Assets/" in front when missing)
    // One more reference on the entry of the path; its object, none when it did not load.
    static std::shared_ptr<Engine::Object> Load(std::string assetUrl);
    static void UnLoad(std::string assetUrl);
    // A copy of the object template of the path, released again when the copy is destroyed.
    // A path that is no template throws invalid_argument, and the reference taken stays.
    static std::shared_ptr<Engine::SceneObject> Instantiate(std::string assetUrl);
    static std::shared_ptr<Engine::SceneObject> Instantiate(std::string assetUrl, Engine::Transform* parent,
                                                            bool instantiateInWorldSpace);
    static std::shared_ptr<Engine::SceneObject> Instantiate(std::string assetUrl, Engine::Transform* parent);
    static std::shared_ptr<Engine::SceneObject> Instantiate(std::string assetUrl, float x, float y, float z, float qx,
                                                            float qy, float qz, float qw);
    // The atlas kept under path as given, or loaded now; none when the path is no atlas (the
    // reference taken stays).
    static std::shared_ptr<Engine::SpriteAtlas> LoadSpriteAtlas(const std::string& path);
    static void UnloadAllSpriteAtlas();
    static const std::map<std::string, std::shared_ptr<Engine::SpriteAtlas>>& spriteAtlasMap();
    // In the manifest, downloaded, or packaged ("GameAssets/..." gets "Assets/" in front).
    static bool Exists(std::string relativePath);
    // The bytes of the downloaded or else the packaged file; one read at a time, any thread.
    static std::optional<std::string> LoadByteFile(const std::string& filePath);
    // Bytes in the file at the full path; 0 when missing or on any error.
    static int64_t GetFileSize(const std::string& path);

    // ---- UI packages
    static std::shared_ptr<Engine::UiKit::UIPackage> AddPackage(const std::string& descFilePath);
    // The resource loader of UI packages: Load(name + extension), freed by unloading.
    static std::shared_ptr<Engine::Object> loadUIPackage(const std::string& name, const std::string& extension,
                                                         const std::string& type,
                                                         Engine::UiKit::DestroyMethod& destroyMethod);

    // Set once the sound middleware is up; setting it any value makes it true.
    static bool IsAudioInit();
    static void SetIsAudioInit(bool value);

    // ---- preload recording
    static void BeginRecording();
    // Writes the recorded paths as packaged "Src/Common/Config/Preload/Preload<battleId>.lua".
    static void SaveRecord(int64_t battleId);
    static void EndRecording();
    static bool isRecording();
    static const std::map<std::string, int>& tempLoadResDictionary();
    // The text SaveRecord writes for these paths.
    static std::string PreloadRecordText(const std::map<std::string, int>& paths);

    // Checks the package's digest and extracts it into targetFolder; false on any failure.
    static bool UnZipHotUpdate(const std::string& packagePath, const std::string& targetFolder);
    // Relaunches the application through the Java bridge (Android).
    static void RestartGame();

    // "Assets/" in front when missing.
    static std::string Normalize(std::string path);
    static std::mutex& Locker();
    // Empty maps, flags off, QuitFight unset.
    static void ResetForTests();
};
