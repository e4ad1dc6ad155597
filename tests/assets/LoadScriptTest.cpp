/*
 * Checks how AssetManager::LoadScript turns a module name into a path, picks one of up to four
 * copies and returns its text. The name is passed by reference and rewritten, so a.b becomes
 * a/b.lua, and the search goes through the downloaded .txt and .lua files, then the packaged .txt
 * and .lua. A .txt copy is packed and gets decoded after its 89-byte prefix, while a .lua copy is
 * returned as it is. Not found gives an empty optional, but a copy that exists and cannot be read
 * or decoded raises an error instead of passing the search on.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "AssetsFixture.h"
#include "assets/AssetManager.h"
#include "assets/JorvaneAndroidPlugin.h"
#include "assets/Lz4Frame.h"
#include "platform/java/AndroidAssetAccess.h"

namespace {

using namespace assets_test;
using Engine::Application;
using Engine::PlatformKind;
using Engine::Java::AndroidAssetAccess;

using LoadScriptTest = AssetsFixture;

// Which copies exist and which one the loader must return.
struct Precedence {
    const char* label;
    bool dlPacked, dlPlain, pkgPacked, pkgPlain;
    const char* expected;  // nullptr: not found
};

// The base fixture gives each row an empty pair of folders, so copies written for one row cannot
// be found by another.
class LoadScriptPrecedence : public AssetsFixture, public ::testing::WithParamInterface<Precedence> {};

TEST_P(LoadScriptPrecedence, PicksTheRightCopy) {
    const auto& c = GetParam();
    if (c.dlPacked) WriteDownloaded("Src/a/b.txt", Packed("downloaded packed"));
    if (c.dlPlain) WriteDownloaded("Src/a/b.lua", "downloaded plain");
    if (c.pkgPacked) WritePackaged("Src/a/b.txt", Packed("packaged packed"));
    if (c.pkgPlain) WritePackaged("Src/a/b.lua", "packaged plain");

    std::string name = "a.b";
    auto script = AssetManager::LoadScript(name);
    // The name is rewritten even if no copy exists, as in the row labelled nothing.
    EXPECT_EQ(name, "a/b.lua");
    if (c.expected) {
        ASSERT_TRUE(script);
        EXPECT_EQ(*script, c.expected);
    } else {
        EXPECT_FALSE(script);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Copies, LoadScriptPrecedence,
    ::testing::Values(Precedence{"all four", true, true, true, true, "downloaded packed"},
                      Precedence{"downloaded plain over packaged packed", false, true, true, true, "downloaded plain"},
                      Precedence{"downloaded packed only", true, false, false, false, "downloaded packed"},
                      Precedence{"packaged packed over packaged plain", false, false, true, true, "packaged packed"},
                      Precedence{"packaged plain only", false, false, false, true, "packaged plain"},
                      Precedence{"nothing", false, false, false, false, nullptr}),
    [](const auto& info) {
        // gtest accepts only letters, digits and underscores in these names, and they must differ
        // within the suite. The label all four becomes all_four.
        std::string s = info.param.label;
        for (char& ch : s) {
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return s;
    });

TEST_F(LoadScriptTest, ModuleNameBecomesAPathBelowSrc) {
    WritePackaged("Src/Module/Fight/GameLogicMain.lua", "return 1");
    std::string name = "Module.Fight.GameLogicMain";
    EXPECT_EQ(AssetManager::LoadScript(name), "return 1");
    EXPECT_EQ(name, "Module/Fight/GameLogicMain.lua");

    // A plain script passes unchanged, bytes included.
    const std::string raw = std::string("\xef\xbb\xbf-- x\r\n\0tail", 13);
    // The explicit length carries the text past its NUL byte. The byte order mark, the CRLF and
    // the NUL must come back untouched.
    WriteDownloaded("Src/Version.lua", raw);
    name = "Version";
    EXPECT_EQ(AssetManager::LoadScript(name), raw);
}

// Both copies exist, yet the result is empty and the name stays unchanged. The empty call list
// shows that the packaged folder was not even asked.
TEST_F(LoadScriptTest, EmmyCoreIsLeftToOtherSearchers) {
    WriteDownloaded("Src/emmy_core.lua", "x");
    WritePackaged("Src/emmy_core.lua", "x");
    AndroidAssetAccess::ClearCalls();
    std::string name = "emmy_core";
    EXPECT_EQ(AssetManager::LoadScript(name), std::nullopt);
    EXPECT_EQ(name, "emmy_core");
    EXPECT_TRUE(AndroidAssetAccess::Calls().empty());
    // Off Android too: the helper is never asked.
    Application::SetPlatform(PlatformKind::Windows);
    // A lookup that reached the packaged copies would throw on this platform, so returning
    // normally shows that the name is turned away earlier.
    EXPECT_NO_THROW(AssetManager::LoadScript(name));
}

TEST_F(LoadScriptTest, PackedFramesDecodeWhateverThePrefixHolds) {
    // With LZ4's default block size of 64 KB, 1,100,000 bytes need at least 17 blocks, so decoding
    // has to continue over many blocks and output chunks.
    const std::string big = [] {
        std::string s;
        for (int i = 0; s.size() < 1'100'000; ++i) s += "local v" + std::to_string(i % 977) + " = " + std::to_string(i) + "\n";
        return s;
    }();
    // Four magic bytes, a little-endian length of 3 and three payload bytes make 11. The length is
    // spelled out because the text contains zero bytes.
    std::string skippable("\x50\x2a\x4d\x18\x03\x00\x00\x00xyz", 11);  // a skippable frame of 3 bytes

    struct Case {
        const char* label;
        std::string file;
        std::string expected;
    } cases[] = {
        {"zero prefix", ZeroPrefix() + Lz4Compress("print(1)"), "print(1)"},
        {"random prefix", RandomBytes(89, 7) + Lz4Compress("print(1)"), "print(1)"},
        {"no checksums", ZeroPrefix() + Lz4Compress("print(1)", false), "print(1)"},
        {"two frames", ZeroPrefix() + Lz4Compress("local a = 1\n") + Lz4Compress("return a\n"),
         "local a = 1\nreturn a\n"},
        {"skippable frame first", ZeroPrefix() + skippable + Lz4Compress("x"), "x"},
        {"empty script", ZeroPrefix() + Lz4Compress(""), ""},
        {"large script", ZeroPrefix() + Lz4Compress(big), big},
    };
    // Each file is tried under two names, one found in the downloaded folder and one in the
    // packaged folder, because the two are read in different ways. An empty script must come back
    // as an empty string, which differs from not found.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WriteDownloaded("Src/p.txt", c.file);
        WritePackaged("Src/q.txt", c.file);
        std::string p = "p", q = "q";
        EXPECT_EQ(AssetManager::LoadScript(p), c.expected);
        EXPECT_EQ(AssetManager::LoadScript(q), c.expected);
    }
}

TEST_F(LoadScriptTest, BadPackedFilesRaiseAnError) {
    const std::string frame = Lz4Compress("return 'a fairly long script text', 12345");
    std::string corruptBlock = frame;
    // The middle of the frame lies in the block data, where the block checksum detects the change.
    corruptBlock[frame.size() / 2] ^= 0x5a;
    std::string badHeaderChecksum = frame;
    // Byte 6 is the lowest byte of the recorded content size. The text has 41 characters, so the
    // flip turns 41 into 40 and the header checksum no longer fits.
    badHeaderChecksum[6] ^= 0x01;

    struct Case {
        const char* label;
        std::string file;
    } cases[] = {
        {"empty file", ""},
        {"shorter than the prefix", std::string(50, 'x')},
        {"prefix only (89 bytes)", ZeroPrefix()},
        {"90 bytes", ZeroPrefix() + frame.substr(0, 1)},
        {"91 bytes", ZeroPrefix() + frame.substr(0, 2)},
        {"header only", ZeroPrefix() + frame.substr(0, 7)},
        {"truncated frame", ZeroPrefix() + frame.substr(0, frame.size() - 1)},
        {"bad magic number", ZeroPrefix() + "ABCD" + frame.substr(4)},
        {"bad header checksum", ZeroPrefix() + badHeaderChecksum},
        {"corrupt block data", ZeroPrefix() + corruptBlock},
        {"short trailing garbage", ZeroPrefix() + frame + "zz"},
        {"trailing garbage", ZeroPrefix() + frame + "garbage!"},
        {"plain text with a .txt name", std::string(89, ' ') + "print('not packed')"},
    };
    // Every bad file is tried from both folders. The earlier copies are cleared first, since a
    // downloaded file left in place would hide the packaged one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (bool downloadedCopy : {true, false}) {
            fs::remove_all(downloaded / "Src");
            fs::remove_all(packaged / "Src");
            if (downloadedCopy) {
                WriteDownloaded("Src/bad.txt", c.file);
            } else {
                WritePackaged("Src/bad.txt", c.file);
            }
            WritePackaged("Src/bad.lua", "a plain copy must not be used instead");
            std::string name = "bad";
            try {
                AssetManager::LoadScript(name);
                ADD_FAILURE() << "no exception, downloaded: " << downloadedCopy;
            } catch (const std::runtime_error& e) {
                // The message has to name the broken .txt file, although the name handed back to
                // the caller ends in .lua.
                EXPECT_NE(std::string(e.what()).find("Src/bad.txt"), std::string::npos) << e.what();
            }
            EXPECT_EQ(name, "bad.lua");
        }
    }
}

// The downloaded copy is found before the helper is needed. The packaged one can be reached only
// through the helper, so the search ends in its error, with the name already rewritten.
TEST_F(LoadScriptTest, WithoutTheAndroidHelperOnlyDownloadedScriptsLoad) {
    Application::SetPlatform(PlatformKind::Windows);
    WriteDownloaded("Src/dl.lua", "downloaded");
    WritePackaged("Src/pkg.lua", "packaged");
    std::string name = "dl";
    EXPECT_EQ(AssetManager::LoadScript(name), "downloaded");
    name = "pkg";
    try {
        AssetManager::LoadScript(name);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), JorvaneAndroidPlugin::ErrorMessage);
    }
    EXPECT_EQ(name, "pkg.lua");
}

TEST_F(LoadScriptTest, UnreadableDownloadedFileRaisesAnError) {
    // A folder named like the script cannot be read: it is no file, so the next copy is used.
    fs::create_directories(downloaded / "Src/dir.txt");
    WritePackaged("Src/dir.lua", "packaged");
    std::string name = "dir";
    EXPECT_EQ(AssetManager::LoadScript(name), "packaged");

    if (::geteuid() != 0) {  // root reads every file
        WriteDownloaded("Src/locked.lua", "x");
        // The file still exists, so it must not count as missing. TearDown can delete it anyway,
        // since removal depends on the rights of its folder.
        fs::permissions(downloaded / "Src/locked.lua", fs::perms::none);
        name = "locked";
        EXPECT_THROW(AssetManager::LoadScript(name), std::runtime_error);
    }
}

// The files are written before the threads start and are only read afterwards. Six threads with 50
// rounds of two loads make 600 loads in total.
TEST_F(LoadScriptTest, ThreadsLoadConcurrently) {
    WritePackaged("Src/shared.txt", Packed("shared packed"));
    WriteDownloaded("Src/mine.lua", "mine");
    constexpr int kThreads = 6, kLoads = 50;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kLoads; ++i) {
                // Fresh strings in every round: LoadScript rewrites its argument, so a reused or
                // shared name would already be shared.lua on the next call.
                std::string a = "shared", b = "mine";
                // The left operand is evaluated first, so the name is compared after the load has
                // rewritten it.
                if (AssetManager::LoadScript(a) != "shared packed" || a != "shared.lua") ++wrong;
                if (AssetManager::LoadScript(b) != "mine") ++wrong;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong, 0);
}

}  // namespace
