#pragma once
// Renders the atlases of texture-bake results at run time, one combined material per frame,
// and keeps each as a PNG file under the downloaded root's "AssetPacker/<name>/<version>/".
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/packages/atlasbake/AtlasBake.h"

class AssetPacker : public Engine::Behaviour {
public:
    // The texture slot read from source materials and written to combined materials.
    static inline const std::string MainTex = "_MainTex";
    // Marks a cache folder whose bake finished; a folder without it is no cache.
    static inline const std::string CompleteMarker = ".complete";

    bool allow4096Textures = false;
    bool useCache = true;

    // The component on "AssetPacker" (made and kept across scene loads when missing).
    static std::shared_ptr<AssetPacker> Instance();

    // Bakes the atlases, or on a cache hit loads the cached files into the combined
    // materials. Bake results whose name, or one of whose combined materials' names, is no
    // single safe file name segment are refused with an error line.
    void Process(std::shared_ptr<Engine::AtlasBake::BakeResultsAsset> bakeResults, bool allow4096Textures);

    // 2 to the nearest integer power of x's base-2 logarithm (single precision); 2 when that
    // is below 3, and for 0, negatives, NaN and infinity.
    static float RoundToNearestPositivePowerOfTwo(float x);
    // The cache folder of bake results ("" for a name that is no safe segment).
    static std::string CacheFolder(const Engine::AtlasBake::BakeResultsAsset& bakeResults);
    static bool IsSafeSegment(const std::string& name);

    void OnDestroy() override;

private:
    static Engine::Routine Bake(std::shared_ptr<AssetPacker> self,
                                std::shared_ptr<Engine::AtlasBake::BakeResultsAsset> bakeResults);
    static Engine::Routine LoadCache(std::shared_ptr<Engine::AtlasBake::BakeResultsAsset> bakeResults);
    static bool CacheComplete(const Engine::AtlasBake::BakeResultsAsset& bakeResults);
};
