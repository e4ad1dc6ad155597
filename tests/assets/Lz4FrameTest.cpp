// Bounds of the LZ4 frame reader: what a frame may decode to, and its declared content size.
#include <gtest/gtest.h>

#include <chrono>

#include "AssetCacheFixture.h"
#include "assets/AssetManager.h"
#include "assets/Lz4Frame.h"
#include "assets/ManifestAsset.h"
#include "platform/engine/PlatformLog.h"

namespace {

using namespace assets_test;

// One frame of `text` whose header declares `declared` bytes of content (the compressor checks
// the size it is given, so the frame is written by hand: header, blocks, end mark).
std::string FrameDeclaring(const std::string& text, unsigned long long declared) {
    // Zeroed preferences mean no content checksum, so after the blocks only the end mark is due. A
    // nonzero contentSize puts the size field into the header; 0 would mean an unknown size and
    // leave it out.
    LZ4F_preferences_t prefs{};
    prefs.frameInfo.contentSize = declared;
    LZ4F_cctx* ctx = nullptr;
    LZ4F_createCompressionContext(&ctx, LZ4F_VERSION);
    std::string out(LZ4F_HEADER_SIZE_MAX + LZ4F_compressBound(text.size(), &prefs), '\0');
    size_t n = LZ4F_compressBegin(ctx, out.data(), out.size(), &prefs);
    n += LZ4F_compressUpdate(ctx, out.data() + n, out.size() - n, text.data(), text.size(), nullptr);
    // LZ4F_compressUpdate may keep input back in the context; the flush forces it out as a block.
    // LZ4F_compressEnd is not called, since it fails when the input fed differs from the declared
    // size.
    n += LZ4F_flush(ctx, out.data() + n, out.size() - n, nullptr);
    LZ4F_freeCompressionContext(ctx);
    out.resize(n);
    return out + std::string(4, '\0');  // the end mark
}

// Null preferences leave the content size out of the header, so a reader learns the size only by
// decoding.
std::string Lz4Undeclared(const std::string& text) {
    std::string out(LZ4F_compressFrameBound(text.size(), nullptr), '\0');
    out.resize(LZ4F_compressFrame(out.data(), out.size(), text.data(), text.size(), nullptr));
    return out;
}

// Gives the message of the std::runtime_error that Decode throws, or "" when it returns normally.
// An exception of another type is not caught here and fails the calling test.
std::string ErrorOf(const std::string& data, size_t limit = Lz4Frame::kMaxDecodedSize) {
    try {
        Lz4Frame::Decode(data, limit);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

// The limit is inclusive and counts the output of all frames together: the two 500-byte halves
// pass 999 only as a sum of 1000. The declared 1 TiB (1 << 40) has to be refused although the
// frame holds just 1000 bytes.
TEST(Lz4FrameTest, ContentsUpToTheLimitDecodeAndOneByteMoreIsAnError) {
    const std::string text(1000, 'a');
    const std::string tooLarge = "LZ4 frame data decodes to more than 999 bytes";
    struct Case {
        const char* label;
        std::string data;
        size_t limit;
        std::string error;  // "" when it decodes to the text
    } cases[] = {
        {"declared, at the limit", Lz4Compress(text), 1000, ""},
        {"undeclared, at the limit", Lz4Undeclared(text), 1000, ""},
        {"declared, over the limit", Lz4Compress(text), 999, tooLarge},
        {"undeclared, over the limit", Lz4Undeclared(text), 999, tooLarge},
        {"two frames over the limit together", Lz4Compress(text.substr(500)) + Lz4Undeclared(text.substr(500)), 999,
         tooLarge},
        {"declared far beyond what the frame holds", FrameDeclaring(text, 1ull << 40), Lz4Frame::kMaxDecodedSize,
         "LZ4 frame data decodes to more than 67108864 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.error.empty()) {
            EXPECT_EQ(Lz4Frame::Decode(c.data, c.limit), text);
        } else {
            EXPECT_EQ(ErrorOf(c.data, c.limit), c.error);
        }
    }
}

// Sizes one below and one above the real 5000 both fail. The matching size decodes, which shows
// that the handmade frame is well formed and that the disagreement alone causes the errors.
TEST(Lz4FrameTest, ADeclaredSizeThatDisagreesWithTheContentIsAnError) {
    const std::string text(5000, 'q');
    EXPECT_NE(ErrorOf(FrameDeclaring(text, 4999)), "");
    EXPECT_NE(ErrorOf(FrameDeclaring(text, 5001)), "");
    EXPECT_EQ(Lz4Frame::Decode(FrameDeclaring(text, 5000)), text);
}

class Lz4BombTest : public AssetCacheFixture {
protected:
    // 64 MiB and one byte of zeros: a quarter of a megabyte packed.
    static const std::string& Bomb(bool declared) {
        // Built once, on the first call, and shared by both tests, which saves compressing 64 MiB
        // again. The extra byte makes this the smallest content over the limit.
        static const std::string zeros(Lz4Frame::kMaxDecodedSize + 1, '\0');
        static const std::string a = Lz4Compress(zeros, false), b = Lz4Undeclared(zeros);
        return declared ? a : b;
    }
};

TEST_F(Lz4BombTest, APackedScriptBeyondTheLimitIsAnErrorToTheLoader) {
    for (bool declared : {true, false}) {
        SCOPED_TRACE(declared ? "declared" : "undeclared");
        WriteDownloaded("Src/bomb.txt", ZeroPrefix() + Bomb(declared));
        std::string name = "bomb";
        try {
            AssetManager::LoadScript(name);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("Src/bomb.txt\": LZ4 frame data decodes to more than 67108864 bytes"),
                      std::string::npos)
                << e.what();
        }
    }
}

// Unlike the script loader, Load lets no exception out here: it sets readFailed, leaves the asset
// empty and logs the reason.
TEST_F(Lz4BombTest, AManifestBeyondTheLimitIsUnreadable) {
    for (bool declared : {true, false}) {
        SCOPED_TRACE(declared ? "declared" : "undeclared");
        WriteDownloaded(ResDir() + "manifest.json", Bomb(declared));
        Engine::LogCapture log;
        auto reader = ManifestAsset::Creator("manifest.json");
        reader->Load();
        EXPECT_TRUE(reader->readFailed);
        EXPECT_FALSE(reader->asset);
        EXPECT_TRUE(log.Contains(Engine::LogKind::Info, "Manifest2 error! LZ4 frame data decodes to more than"));
    }
}

}  // namespace
