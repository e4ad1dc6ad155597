/*
 * Checks the bundle file format and the AssetBundle class: opening at an offset, loading by name
 * and type, unloading, rejecting damaged files, checksums and the async calls. Each test writes
 * its own files under the fixture's root and opens them from there. Files made with BundleFile
 * carry an 89-byte prefix and need that offset; those made with AssetBundle::Write alone open at
 * the default one.
 */
#include <gtest/gtest.h>

#include "AssetCacheFixture.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/SpriteAtlasRequests.h"

namespace {

using namespace assets_test;
using Engine::AssetBundle;

class AssetBundleTest : public AssetCacheFixture {
protected:
    std::string Path(const std::string& name) { return (root / name).string(); }
    // The three entries cover a kind with content, one whose content is empty, and one with no
    // maker until a test registers it.
    Entries Sample() {
        return {{"Assets/a.txt", {"TextFile", "alpha"}},
                {"Assets/Atlas/icons.spriteatlas", {"SpriteAtlas", ""}},
                {"Assets/raw.bin", {"Unknown", std::string("\0\1\2", 3)}}};
    }
};

TEST_F(AssetBundleTest, OpensAtAnOffsetAndLoadsByNameAndType) {
    Write(Path("b"), BundleFile(Sample()));
    EXPECT_FALSE(AssetBundle::OpenFile(Path("b")));  // the prefix is no bundle
    auto b = AssetBundle::OpenFile(Path("b"), 0, 89);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->AssetNames(),
              (std::vector<std::string>{"Assets/a.txt", "Assets/Atlas/icons.spriteatlas", "Assets/raw.bin"}));
    auto text = std::dynamic_pointer_cast<Engine::TextFile>(b->LoadAsset("Assets/a.txt", "TextFile"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->bytes(), "alpha");
    EXPECT_EQ(b->LoadAsset("Assets/a.txt"), text);  // one object per entry
    EXPECT_FALSE(b->LoadAsset("Assets/a.txt", "SpriteAtlas"));
    auto atlas = std::dynamic_pointer_cast<Engine::SpriteAtlas>(b->LoadAsset("Assets/Atlas/icons.spriteatlas", "SpriteAtlas"));
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->tag(), "icons");
    EXPECT_FALSE(b->LoadAsset("Assets/raw.bin"));  // no maker for the kind
    EXPECT_FALSE(b->LoadAsset("Assets/none"));

    // Registered after b was opened and after the load above failed, yet the next load succeeds,
    // so the failed try is not remembered. The maker appends one character: 3 bytes become 4.
    AssetBundle::RegisterKind("Unknown", [](const std::string& n, const std::string& d) {
        return std::make_shared<Engine::TextFile>(n, d + "!");
    }, {"Blob"});
    auto raw = b->LoadAsset("Assets/raw.bin", "Blob");
    ASSERT_TRUE(raw);
    EXPECT_EQ(std::static_pointer_cast<Engine::TextFile>(raw)->bytes().size(), 4u);
}

TEST_F(AssetBundleTest, OneOpeningPerFileUntilUnloaded) {
    Write(Path("b"), BundleFile(Sample()));
    Engine::LogCapture log;
    auto b = AssetBundle::OpenFile(Path("b"), 0, 89);
    ASSERT_TRUE(b);
    EXPECT_FALSE(AssetBundle::OpenFile(Path("b"), 0, 89));
    EXPECT_EQ(log.Count(Engine::LogKind::Error), 1u);
    auto text = b->LoadAsset("Assets/a.txt");
    // Unload(false) ends the bundle but leaves its objects alive, and it frees the path for a new
    // opening, which makes a new object for the same entry.
    b->Unload(false);
    EXPECT_TRUE(text->IsAlive());
    EXPECT_THROW(b->LoadAsset("Assets/a.txt"), Engine::DestroyedObjectError);
    auto again = AssetBundle::OpenFile(Path("b"), 0, 89);
    ASSERT_TRUE(again);
    auto other = again->LoadAsset("Assets/a.txt");
    EXPECT_NE(other, text);
    AssetBundle::UnloadAll(true);
    EXPECT_FALSE(other->IsAlive());
    EXPECT_FALSE(again->IsAlive());
    EXPECT_TRUE(AssetBundle::AllOpen().empty());
}

TEST_F(AssetBundleTest, DamagedFilesAreNoBundle) {
    std::string good = AssetBundle::Write(Sample());
    std::string duplicate = AssetBundle::Write({{"n", {"TextFile", "1"}}, {"n", {"TextFile", "2"}}});
    std::string huge = good;
    // The length starts at byte 8 + 4 + 4 = 16; changing its first and fourth bytes makes it huge.
    huge[8 + 4 + 4] = '\xff';  // first name length far past the end
    huge[8 + 4 + 4 + 3] = '\x7f';
    for (const auto& bytes : {good.substr(0, good.size() - 1), good + "x", duplicate, huge, std::string("VNBUNDLE")}) {
        Write(Path("bad"), bytes);
        EXPECT_FALSE(AssetBundle::OpenFile(Path("bad")));
    }
    EXPECT_FALSE(AssetBundle::OpenFile(Path("absent")));
    EXPECT_FALSE(AssetBundle::OpenFile(Path("bad"), 0, 1u << 30));  // offset past the end
    Write(Path("empty"), AssetBundle::Write({}));
    EXPECT_TRUE(AssetBundle::OpenFile(Path("empty")));
}

TEST_F(AssetBundleTest, ChecksumAndAsyncForms) {
    std::string bytes = AssetBundle::Write(Sample());
    Write(Path("b"), bytes);
    Engine::LogCapture log;
    // Flipping one bit guarantees a mismatch. The refused opening must not keep the path taken, or
    // the async one below would fail.
    EXPECT_FALSE(AssetBundle::OpenFile(Path("b"), AssetBundle::Crc32(bytes) ^ 1));
    auto request = AssetBundle::OpenFileAsync(Path("b"), AssetBundle::Crc32(bytes));
    EXPECT_FALSE(request->isDone());
    // The bundle can be had before any frame has run; isDone is tested again after the frame.
    ASSERT_TRUE(request->assetBundle());
    auto load = request->assetBundle()->LoadAssetAsync("Assets/a.txt", "TextFile");
    Engine::Loop::RunFrame(0.016f);
    EXPECT_TRUE(request->isDone());
    EXPECT_TRUE(load->isDone());
    EXPECT_TRUE(load->asset());
    // The standard check value of CRC-32.
    EXPECT_EQ(AssetBundle::Crc32("123456789"), 0xCBF43926u);
}

}  // namespace
