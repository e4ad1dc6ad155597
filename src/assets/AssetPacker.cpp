/*
 * Packs the main textures of source materials into one atlas per combined material, or reloads the
 * atlases that an earlier bake left as PNG files. Process checks the names, then starts one of two
 * routines: LoadCache when CacheComplete accepts the folder, otherwise Bake. Both put their result
 * into the combined materials through SetTexture, in later frames than the call for cached files.
 * Bake and CacheComplete must agree on file names and on the marker, because these are the only
 * link between one run and the next.
 */
#include "assets/AssetPacker.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>
#include <vector>

#include "assets/PathManager.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/SceneObject.h"

namespace fs = std::filesystem;
using namespace Engine::AtlasBake;

namespace {
// The weak pointer remembers the component without keeping it alive. Its holder is allocated once
// and not freed, so it can still be used while other statics are torn down at exit.
std::weak_ptr<AssetPacker>& Known() {
    static auto* k = new std::weak_ptr<AssetPacker>;
    return *k;
}

// The parent of the version folders of one name, so removing it also drops caches made for other
// resVersion values. The name is not checked here: callers must have passed it through
// IsSafeSegment.
std::string NameFolder(const BakeResultsAsset& bake) {
    return PathManager::DownloadDataPath() + "/AssetPacker/" + bake.name();
}

// None means the file could not be opened; an empty file gives an empty string.
std::optional<std::string> ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so the test comes after it: a full disk may show up only
    // here. A failed open also ends in this throw.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + p.string());
}

// The render object is destroyed on every way out of a bake. Atlases written by a bake that
// fails stay, but without the completion marker the folder is no cache.
struct BakeGuard {
    std::shared_ptr<Engine::SceneObject> renderObject;
    ~BakeGuard() {
        if (renderObject && renderObject->IsAlive()) Engine::Object::DestroyNow(renderObject);
    }
};
}  // namespace

std::shared_ptr<AssetPacker> AssetPacker::Instance() {
    // A destroyed component can still be held by someone's shared pointer, so a successful lock is
    // not enough and IsAlive is asked too.
    if (auto p = Known().lock(); p && p->IsAlive()) return p;
    auto go = Engine::SceneObject::New("AssetPacker");
    Engine::SceneObject::SurviveSceneLoads(*go);
    auto p = go->AddComponent<AssetPacker>();
    Known() = p;
    return p;
}

void AssetPacker::OnDestroy() {
    // Only the remembered component clears the slot; destroying another AssetPacker leaves it as
    // it is.
    if (Known().lock().get() == this) Known().reset();
}

float AssetPacker::RoundToNearestPositivePowerOfTwo(float x) {
    if (!(x > 0) || !std::isfinite(x)) return 2;
    // Rounding happens on the exponent, so the switch between 256 and 512 lies near 362, not 384:
    // 300 has exponent 8.23 and gives 256, 400 has 8.64 and gives 512.
    const float exponent = std::nearbyint(std::log(x) / 0.6931472f);
    const float v = std::pow(2.0f, exponent);
    return v < 3 ? 2 : v;
}

bool AssetPacker::IsSafeSegment(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
    return true;
}

std::string AssetPacker::CacheFolder(const BakeResultsAsset& bake) {
    if (!IsSafeSegment(bake.name())) return {};
    // Ends in "/" because Bake appends the file name directly. Name "tree" with resVersion 7 gives
    // ".../AssetPacker/tree/7/".
    return NameFolder(bake) + "/" + std::to_string(bake.resVersion) + "/";
}

// Tests presence only and decodes nothing. A combined material for which PackAtlas returned
// nothing has no PNG, so its bake results are baked again next time even though the marker exists.
// File system errors count as a missing file.
bool AssetPacker::CacheComplete(const BakeResultsAsset& bake) {
    const fs::path folder = CacheFolder(bake);
    std::error_code ec;
    if (!fs::is_regular_file(folder / CompleteMarker, ec)) return false;
    for (const auto& r : bake.resultMaterials)
        if (r.combinedMaterial && !fs::is_regular_file(folder / (r.combinedMaterial->name() + ".png"), ec)) return false;
    return true;
}

void AssetPacker::Process(std::shared_ptr<BakeResultsAsset> bakeResults, bool allow4096) {
    this->allow4096Textures = allow4096;
    if (!bakeResults) {
        Engine::PlatformLog::Error("AssetPacker: no bake results");
        return;
    }
    // Names become file and folder names, and the name folder is deleted whole.
    bool safe = IsSafeSegment(bakeResults->name());
    for (const auto& r : bakeResults->resultMaterials)
        if (r.combinedMaterial && !IsSafeSegment(r.combinedMaterial->name())) safe = false;
    if (!safe) {
        Engine::PlatformLog::Error("AssetPacker: bake results \"" + bakeResults->name() +
                                   "\" name a file outside their cache folder; not baked");
        return;
    }
    // The routine's parameters live in its frame, so passing self keeps the component alive until
    // the bake ends. This needs a component that is already owned by a shared pointer.
    auto self = std::static_pointer_cast<AssetPacker>(shared_from_this());
    if (useCache && CacheComplete(*bakeResults)) StartRoutine(LoadCache(bakeResults));
    else StartRoutine(Bake(self, bakeResults));
}

// Restores all atlases in one frame, after waiting for the next one. A file that is missing or
// does not decode leaves its material's texture unchanged, and the loop goes on with the others.
Engine::Routine AssetPacker::LoadCache(std::shared_ptr<BakeResultsAsset> bake) {
    const fs::path folder = CacheFolder(*bake);
    co_await Engine::NextFrame{};
    for (const auto& r : bake->resultMaterials) {
        if (!r.combinedMaterial) continue;
        auto bytes = ReadFile(folder / (r.combinedMaterial->name() + ".png"));
        auto tex = bytes ? Png::Decode(*bytes) : nullptr;
        if (tex) r.combinedMaterial->SetTexture(MainTex, tex);
        else Engine::PlatformLog::Error("AssetPacker: cached atlas unreadable: " + r.combinedMaterial->name());
    }
}

Engine::Routine AssetPacker::Bake(std::shared_ptr<AssetPacker> self, std::shared_ptr<BakeResultsAsset> bake) {
    BakeGuard guard;
    const std::string folder = CacheFolder(*bake);
    {
        std::error_code ec;
        // Removal errors are ignored, but create_directories has no error code and throws when the
        // folder cannot be made. The old marker goes before any new atlas is written.
        fs::remove_all(NameFolder(*bake), ec);
        fs::create_directories(folder);
    }

    // The values point into materialsAndUVRects, and the map is used across several frames, so
    // that list must not change while the bake runs.
    std::map<const Material*, const MaterialEntry*> entries;
    for (const auto& e : bake->materialsAndUVRects) {
        if (!e.material) {
            Engine::PlatformLog::Error(e.srcObjName + " material is null");
            continue;
        }
        // A second entry would make the atlas rectangle of this material ambiguous, so the bake
        // stops before anything is rendered.
        if (!entries.emplace(e.material.get(), &e).second) {
            Engine::PlatformLog::Error("AssetPacker: material " + e.material->name() + " is listed twice");
            co_return;
        }
    }
    guard.renderObject = Engine::SceneObject::New("MBrenderAtlasesGO");

    for (const auto& result : bake->resultMaterials) {
        std::vector<Engine::Rect> rects;
        std::vector<TextureSet> sets;
        for (const auto& src : result.sourceMaterials) {
            // A null source counts as having no entry, so it ends the bake as well, although null
            // entries in the list above are merely skipped.
            auto it = src ? entries.find(src.get()) : entries.end();
            if (it == entries.end()) {
                Engine::PlatformLog::Error("AssetPacker: a source material of " +
                                           (result.combinedMaterial ? result.combinedMaterial->name() : std::string()) +
                                           " has no atlas entry");
                co_return;
            }
            // rects and sets grow together: the same index in both describes the same source
            // material.
            rects.push_back(it->second->atlasRect);
            TextureSet set;
            set.texture = src->GetTexture(MainTex);
            sets.push_back(set);
        }
        // The first source alone decides the atlas size: its texture's pixels divided by the share
        // of the atlas it covers. A texture 256 wide on a rectangle of width 0.25 gives 1024; 200
        // on 0.3 gives 666.7, which rounds to 512. Without a usable first texture or rectangle the
        // atlas is 2 by 2.
        int width = 2, height = 2;
        if (!rects.empty() && sets[0].texture && rects[0].width > 0 && rects[0].height > 0) {
            width = static_cast<int>(
                std::floor(RoundToNearestPositivePowerOfTwo(static_cast<float>(sets[0].texture->width()) / rects[0].width)));
            height = static_cast<int>(std::floor(
                RoundToNearestPositivePowerOfTwo(static_cast<float>(sets[0].texture->height()) / rects[0].height)));
        }
        auto atlas = AtlasPacker::PackAtlas(width, height, 1, rects, sets, false);
        if (atlas && result.combinedMaterial) {
            // The material gets its atlas before the file is written, so it keeps the new texture
            // even if WriteFile throws.
            result.combinedMaterial->SetTexture(MainTex, atlas);
            const std::string path = folder + result.combinedMaterial->name() + ".png";
            const std::string png = Png::Encode(*atlas);
            Engine::PlatformLog::Info("CreatePack path = " + path);
            WriteFile(path, png);
        }
        co_await Engine::NextFrame{};
    }
    // Reached only after the loop has handled every result; an early co_return or a throw leaves
    // the marker out, and the next Process bakes again.
    WriteFile(fs::path(folder) / CompleteMarker, "");
}
