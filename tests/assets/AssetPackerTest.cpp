/*
 * Checks how the packer turns a description of source textures and their atlas rectangles into one
 * texture per result material, plus a PNG on disk that serves as a cache. Process starts the work
 * and the engine loop carries it out, so tests run a few frames before looking at materials, files
 * and the log. The cache folder is built from asset name, version and material name, which makes
 * those names part of what is written and deleted. The later tests cover failed bakes, unsuitable
 * names and bake results read from a bundle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include "AssetCacheFixture.h"
#include "assets/AssetPacker.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/SceneObject.h"

namespace {

using namespace assets_test;
using namespace Engine::AtlasBake;
using Engine::Color;

std::shared_ptr<Engine::Texture2D> Solid(int w, int h, Color c) {
    auto t = std::make_shared<Engine::Texture2D>(w, h, Engine::TextureFormat::RGBA32, false);
    // The cast comes before the multiplication, so the pixel count is computed as size_t and not
    // as int.
    t->SetPixels(std::vector<Color>(static_cast<size_t>(w) * h, c));
    return t;
}

std::shared_ptr<Material> Source(const std::string& name, std::shared_ptr<Engine::Texture2D> tex) {
    auto m = std::make_shared<Material>(name);
    // The packer reads its sources from the same slot in which it leaves the finished atlas.
    m->SetTexture(AssetPacker::MainTex, std::move(tex));
    return m;
}

class AssetPackerTest : public AssetCacheFixture {
protected:
    void SetUp() override {
        AssetCacheFixture::SetUp();
        red = Source("red", Solid(8, 8, Color{1, 0, 0, 1}));
        blue = Source("blue", Solid(8, 8, Color{0, 0, 1, 1}));
        combined = std::make_shared<Material>("MapAtlas");
        bake = std::make_shared<BakeResultsAsset>("Map7");
        bake->resVersion = 3;
        // Two 8x8 textures side by side: each is half the atlas wide, the whole height.
        bake->materialsAndUVRects = {{red, {0, 0, 0.5f, 1}, "R"}, {blue, {0.5f, 0, 0.5f, 1}, "B"}};
        // Both results and rectangles refer to the same material objects, so a source is matched
        // by its material and not by a copy of it.
        bake->resultMaterials = {{combined, {red, blue}}};
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Loop::RunFrame(0.02f);
    }
    // Gives the path for version 3. Being a function, Png doesn't hide the class of that name in
    // Png::Decode, since a name before :: is looked up among types and namespaces.
    fs::path Png() const { return downloaded / "AssetPacker/Map7/3/MapAtlas.png"; }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

    std::shared_ptr<Material> red, blue, combined;
    std::shared_ptr<BakeResultsAsset> bake;
    Engine::LogCapture log;
};

TEST(AssetPackerPowerOfTwoTest, RoundsToTheNearestPowerAndNeverBelowTwo) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float x, expected;
    };
    // 3 and 6 lie halfway between two powers and go up to 4 and 8, while 5 goes down to 4. Zero,
    // negative, infinite and NaN inputs all end at 2, so a caller gets a usable size whatever it
    // passes in.
    for (const Case& c : std::initializer_list<Case>{{1, 2}, {3, 4}, {5, 4}, {6, 8}, {1000, 1024}, {0, 2}, {-4, 2},
                                                    {std::nanf(""), 2}, {inf, 2}, {-inf, 2}, {0.25f, 2}, {16, 16}})
        EXPECT_EQ(AssetPacker::RoundToNearestPositivePowerOfTwo(c.x), c.expected) << c.x;
}

// The atlas size follows from a source's pixels divided by its share of the atlas: 8 / 0.5 = 16
// wide and 8 / 1 = 8 high.
TEST_F(AssetPackerTest, BakesOneAtlasPerResultIntoItsMaterialAndAPngThatDecodesTheSame) {
    auto packer = AssetPacker::Instance();
    packer->Process(bake, false);
    Frames(2);
    auto atlas = combined->GetTexture(AssetPacker::MainTex);
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->width(), 16);  // 8 px over half the width
    EXPECT_EQ(atlas->height(), 8);
    EXPECT_TRUE(log.Contains("CreatePack path = " + Png().string()));
    auto decoded = Png::Decode(Read(Png()));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width(), 16);
    // Inside the padding: red on the left half, blue on the right.
    EXPECT_EQ(decoded->GetPixel(3, 4), (Color{1, 0, 0, 1}));
    EXPECT_EQ(decoded->GetPixel(12, 4), (Color{0, 0, 1, 1}));
    EXPECT_EQ(decoded->GetPixel(0, 0), (Color{0, 0, 0, 0}));  // padding
    // The helper object used for rendering must be gone once the bake is over.
    EXPECT_FALSE(Engine::SceneObject::Find("MBrenderAtlasesGO"));
}

TEST_F(AssetPackerTest, ACacheHitAfterARestartLoadsTheFilesBackAndWritesNothing) {
    AssetPacker::Instance()->Process(bake, false);
    Frames(3);
    const auto written = fs::last_write_time(Png());
    // A new process: fresh materials without atlases.
    auto fresh = std::make_shared<Material>("MapAtlas");
    // The new material has no texture, so whatever it holds afterwards must have come from the
    // file.
    bake->resultMaterials[0].combinedMaterial = fresh;
    // The first bake logged the same line, so the log is emptied for its absence to mean a cache
    // hit.
    log.Clear();
    AssetPacker::Instance()->Process(bake, false);
    Frames(2);
    EXPECT_FALSE(log.Contains("CreatePack path"));
    EXPECT_EQ(fs::last_write_time(Png()), written);
    ASSERT_TRUE(fresh->GetTexture(AssetPacker::MainTex));
    EXPECT_EQ(fresh->GetTexture(AssetPacker::MainTex)->GetPixel(12, 4), (Color{0, 0, 1, 1}));

    // A missing file is a miss: baked again.
    fs::remove(Png());
    AssetPacker::Instance()->Process(bake, false);
    Frames(2);
    EXPECT_TRUE(fs::exists(Png()));

    // A new version deletes the old one's folder.
    bake->resVersion = 4;
    AssetPacker::Instance()->Process(bake, false);
    Frames(2);
    EXPECT_FALSE(fs::exists(downloaded / "AssetPacker/Map7/3"));
    EXPECT_TRUE(fs::exists(downloaded / "AssetPacker/Map7/4/MapAtlas.png"));
}

TEST_F(AssetPackerTest, AFailedBakeDestroysTheRenderObjectAndLeavesNoCache) {
    // Red now has two rectangles, which the bake refuses.
    bake->materialsAndUVRects.push_back({red, {0, 0, 1, 1}, "again"});
    AssetPacker::Instance()->Process(bake, false);
    Frames(2);
    EXPECT_TRUE(log.Contains("listed twice"));
    EXPECT_FALSE(Engine::SceneObject::Find("MBrenderAtlasesGO"));
    EXPECT_FALSE(combined->GetTexture(AssetPacker::MainTex));
    // The next run does not take the failed folder for a cache.
    bake->materialsAndUVRects.pop_back();
    // The input is valid again under the same name and version. If the failed run had left
    // something that looked like a cache, no bake would happen and the material would stay without
    // a texture.
    AssetPacker::Instance()->Process(bake, false);
    Frames(2);
    EXPECT_TRUE(combined->GetTexture(AssetPacker::MainTex));
}

// An asset name becomes a folder that may be deleted, so an empty name or a dot would mean the
// whole cache folder, and two dots its parent. The files written first lie in those places and
// must survive.
TEST_F(AssetPackerTest, NamesThatAreNoSafeSegmentAreRefusedBeforeAnythingIsDeleted) {
    WriteDownloaded("Src/Main.lua", "keep");
    WriteDownloaded("AssetPacker/Other/1/x.png", "keep");
    for (const std::string name : {"", ".", "..", "a/b", "..\\x"}) {
        auto b = std::make_shared<BakeResultsAsset>(name);
        b->resultMaterials = {{combined, {}}};
        AssetPacker::Instance()->Process(b, false);
        Frames(2);
    }
    auto badMaterial = std::make_shared<BakeResultsAsset>("Map8");
    // Here the asset name is fine and the material name isn't. No Map8 folder may appear, so
    // material names are checked before anything is created.
    badMaterial->resultMaterials = {{std::make_shared<Material>("../../Src/Main"), {}}};
    AssetPacker::Instance()->Process(badMaterial, false);
    Frames(2);
    EXPECT_EQ(Read(downloaded / "Src/Main.lua"), "keep");
    EXPECT_EQ(Read(downloaded / "AssetPacker/Other/1/x.png"), "keep");
    EXPECT_FALSE(fs::exists(downloaded / "AssetPacker/Map8"));
    // Five asset names and one material name are refused, each with at least one error.
    EXPECT_GE(log.Count(Engine::LogKind::Error), 6u);
}

}  // namespace

#include <openssl/evp.h>

namespace {

std::string Base64(const std::string& bytes) {
    // Base64 gives 4 characters for each started group of 3 bytes, and EVP_EncodeBlock adds a
    // terminating zero. For 4 bytes that is 4 * 2 + 1 = 9; the returned length, 8, leaves the zero
    // out, and the resize below cuts it off.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

// The 4x4 texture fills a quarter of the width and half the height, so the atlas comes out at 4 /
// 0.25 = 16 by 4 / 0.5 = 8.
TEST_F(AssetPackerTest, BakeResultsComeFromABundleEntryWithTheirTextures) {
    BakeResultsAsset::RegisterBundleKind();
    const std::string json = R"({"resVersion": 5,
        "materials": [{"name": "Red", "texture": ")" + Base64(Png::Encode(*Solid(4, 4, Color{1, 0, 0, 1}))) + R"("}],
        "materialsAndUVRects": [{"material": "Red", "atlasRect": [0, 0, 0.25, 0.5], "srcObjName": "R"},
                                {"material": "Gone", "atlasRect": [0, 0, 1, 1], "srcObjName": "Lost"}],
        "resultMaterials": [{"combinedMaterial": "Atlas", "sourceMaterials": ["Red"]}]})";
    WritePackagedBundle("maps", {{"Assets/Map/M.asset", {"BakeResultsAsset", json}},
                                 {"Assets/Map/Bad.asset", {"BakeResultsAsset", "{\"materials\": [{\"name\": 1}]}"}}});
    auto bundle = Engine::AssetBundle::OpenFile((packaged / "Res/Android/maps").string(), 0, 89);
    ASSERT_TRUE(bundle);
    auto loaded = std::dynamic_pointer_cast<BakeResultsAsset>(bundle->LoadAsset("Assets/Map/M.asset"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->name(), "M");
    EXPECT_EQ(loaded->resVersion, 5);
    ASSERT_EQ(loaded->materialsAndUVRects.size(), 2u);
    // "Gone" isn't among the materials, yet its rectangle is kept with a null material. The packer
    // later logs it under its source object name and bakes the rest.
    EXPECT_FALSE(loaded->materialsAndUVRects[1].material);
    // A number where the material name should be a string makes the load return null instead of a
    // half-filled asset.
    EXPECT_FALSE(bundle->LoadAsset("Assets/Map/Bad.asset"));

    AssetPacker::Instance()->Process(loaded, false);
    Frames(2);
    EXPECT_TRUE(log.Contains("Lost material is null"));
    auto atlas = loaded->resultMaterials[0].combinedMaterial->GetTexture(AssetPacker::MainTex);
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->width(), 16);
    EXPECT_EQ(atlas->height(), 8);
    EXPECT_EQ(atlas->GetPixel(2, 2), (Color{1, 0, 0, 1}));
}

}  // namespace
