/*
 * Checks how asset paths are chosen and guarded, and how files are read from the packaged and
 * downloaded roots. A relative path resolves to the downloaded root when a file is there and to
 * the packaged root otherwise; packaged files are then read through the Android helper, whose
 * recorded calls show which path it was given. The platform, the persistent folder and the Java
 * bridge are process-wide state, so a test that changes them sets them again before it relies on
 * them. The last tests cover copying and deleting folders, and the rules that keep deletion away
 * from packaged content.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "AssetsFixture.h"
#include "assets/FileHelper.h"
#include "assets/JorvaneAndroidPlugin.h"
#include "assets/PathManager.h"
#include "assets/Versions.h"
#include "core/log/LogUtil.h"
#include "platform/engine/PlatformLog.h"
#include "platform/java/AndroidAssetAccess.h"

namespace {

using namespace assets_test;
using Engine::Application;
using Engine::PlatformKind;
using Engine::Java::AndroidAssetAccess;
using Engine::Java::JavaBridge;

using PathsTest = AssetsFixture;

TEST_F(PathsTest, RootsAndJoinedPaths) {
    EXPECT_EQ(PathManager::PlayerDataPath(), packaged.string());
    EXPECT_EQ(PathManager::DownloadDataPath(), downloaded.string());
    EXPECT_EQ(PathManager::GetDownloadDataPath("Src/Main.txt"), downloaded.string() + "/Src/Main.txt");
    EXPECT_EQ(PathManager::GetPlayerDataPath("Res/Android/manifest.json"),
              packaged.string() + "/Res/Android/manifest.json");
    // An empty relative path is still joined, which leaves the root with a trailing slash.
    EXPECT_EQ(PathManager::GetPlayerDataPath(""), packaged.string() + "/");

    // The fixture starts on Android; an editor platform has no content folder name of its own and
    // gives "Unsupported".
    EXPECT_EQ(PathManager::PlatformName(), "Android");
    Application::SetPlatform(PlatformKind::LinuxEditor);
    EXPECT_EQ(PathManager::PlatformName(), "Unsupported");
}

TEST_F(PathsTest, DownloadedFileWinsAndTheChoiceIsMadeAgainEachTime) {
    const std::string rel = "Res/Android/manifest.json";
    WriteDownloaded(rel, "new");
    WritePackaged(rel, "old");

    // The flag starts at the opposite of the expected value, so the check proves that the call
    // wrote it.
    bool isBuiltIn = true;
    EXPECT_EQ(PathManager::GetActualPath(rel, isBuiltIn), PathManager::GetDownloadDataPath(rel));
    EXPECT_FALSE(isBuiltIn);

    // Nothing is reset between the removal and the next call, so a remembered answer would still
    // point at the deleted file.
    fs::remove(downloaded / rel);
    EXPECT_EQ(PathManager::GetActualPath(rel, isBuiltIn), PathManager::GetPlayerDataPath(rel));
    EXPECT_TRUE(isBuiltIn);
    EXPECT_EQ(PathManager::GetActualPath(rel), PathManager::GetPlayerDataPath(rel));

    // In neither root, or only a folder of that name downloaded: the packaged path.
    isBuiltIn = false;
    EXPECT_EQ(PathManager::GetActualPath("Src/None.lua", isBuiltIn), PathManager::GetPlayerDataPath("Src/None.lua"));
    EXPECT_TRUE(isBuiltIn);
    fs::create_directories(downloaded / "Audio");
    EXPECT_EQ(PathManager::GetActualPath("Audio", isBuiltIn), PathManager::GetPlayerDataPath("Audio"));
    EXPECT_TRUE(isBuiltIn);
}

TEST_F(PathsTest, PackagedFilesGoThroughTheAndroidHelper) {
    // The explicit length keeps the trailing zero byte, which a plain C string would lose; the
    // read must return all five bytes.
    WritePackaged("Src/Main.txt", std::string("\x04\x22\x4d\x18\x00", 5));
    WritePackaged("Audio/GeneratedSoundBanks/SoundbanksInfo.xml", "<xml/>");

    EXPECT_TRUE(FileHelper::ExistsInApp("Src/Main.txt"));
    EXPECT_FALSE(FileHelper::ExistsInApp("Src/Other.txt"));
    // Drops the calls made by the two existence checks, so that the list compared below holds the
    // four reads alone.
    AndroidAssetAccess::ClearCalls();

    // This read takes a full path and the text read below a relative one, yet the helper is given
    // the relative form in both cases.
    EXPECT_EQ(FileHelper::ReadAllBytesInApp(PathManager::GetPlayerDataPath("Src/Main.txt")),
              std::string("\x04\x22\x4d\x18\x00", 5));
    EXPECT_EQ(FileHelper::ReadAllTextInApp("Audio/GeneratedSoundBanks/SoundbanksInfo.xml"), "<xml/>");
    EXPECT_EQ(JorvaneAndroidPlugin::GetAssetBytes("Src/Other.txt"), std::nullopt);
    EXPECT_EQ(JorvaneAndroidPlugin::GetAssetString("Src/Other.txt"), std::nullopt);

    EXPECT_EQ(AndroidAssetAccess::Calls(), (std::vector<AndroidAssetAccess::Call>{
                                               {"getAssetBytes", "Src/Main.txt"},
                                               {"getAssetString", "Audio/GeneratedSoundBanks/SoundbanksInfo.xml"},
                                               {"getAssetBytes", "Src/Other.txt"},
                                               {"getAssetString", "Src/Other.txt"},
                                           }));
}

// With a packaged root of /tmp/p, the relative path is Src/tmp/p/x.txt and the full one
// /tmp/p/Src/tmp/p/x.txt. The helper must get Src/tmp/p/x.txt; removing the root's text wherever
// it occurs would break the inner part as well.
TEST_F(PathsTest, OnlyTheLeadingPackagedRootIsStrippedFromAFullPath) {
    // A relative part that contains the root's own text keeps it.
    const std::string rootText = packaged.string().substr(1);  // the root without its leading "/"
    const std::string rel = "Src/" + rootText + "/x.txt";
    WritePackaged(rel, "deep");
    AndroidAssetAccess::ClearCalls();
    EXPECT_EQ(FileHelper::ReadAllBytesInApp(PathManager::GetPlayerDataPath(rel)), "deep");
    // An assertion, because the next line indexes the first call and must not run on an empty
    // list.
    ASSERT_EQ(AndroidAssetAccess::Calls().size(), 1u);
    EXPECT_EQ(AndroidAssetAccess::Calls()[0].path, rel);
}

TEST_F(PathsTest, WithoutTheAndroidHelperEveryPackagedOperationThrowsThePluginError) {
    WritePackaged("Src/Main.lua", "x");
    const std::vector<std::function<void()>> ops = {
        [] { JorvaneAndroidPlugin::IsAssetExists("Src/Main.lua"); },
        [] { JorvaneAndroidPlugin::GetAssetString("Src/Main.lua"); },
        [] { JorvaneAndroidPlugin::GetAssetBytes("Src/Main.lua"); },
        [] { FileHelper::ExistsInApp("Src/Main.lua"); },
        [] { FileHelper::ReadAllBytesInApp(PathManager::GetPlayerDataPath("Src/Main.lua")); },
        [] { FileHelper::ReadAllTextInApp("Src/Main.lua"); },
    };
    // Four ways to lose the helper: two wrong platforms, a bridge that is switched off, and a
    // class that is no longer registered. Each of them must end in the same message.
    const std::vector<std::pair<const char*, std::function<void()>>> setups = {
        {"Windows player", [] { Application::SetPlatform(PlatformKind::Windows); }},
        {"iOS", [] { Application::SetPlatform(PlatformKind::IPhone); }},
        {"bridge off", [] { JavaBridge::SetUnavailable(true); }},
        {"helper class missing", [] { JavaBridge::UnregisterClass(AndroidAssetAccess::ClassName); }},
    };
    // Prime the shared handle first: losing the helper later must still give the error.
    ASSERT_TRUE(JorvaneAndroidPlugin::IsAssetExists("Src/Main.lua"));
    for (auto& [label, setup] : setups) {
        SCOPED_TRACE(label);
        // Puts platform and bridge back before each setup, so that a case fails for its own reason
        // and not for one left by the case before it. The reset also brings back a helper class
        // that was unregistered.
        Application::SetPlatform(PlatformKind::Android);
        JavaBridge::ResetForTests();
        setup();
        for (auto& op : ops) {
            try {
                op();
                ADD_FAILURE() << "no exception";
            } catch (const std::runtime_error& e) {
                // The whole text is compared, so all six operations must report this one error and
                // not a failure of their own.
                EXPECT_STREQ(e.what(),
                             "[JorvaneAndroidPlugin]Error on Android Plugin. Check if Jorvane.Android.jar file exist "
                             "in your Plugins/Android/libs? Jorvane DLL mode also not support.");
            }
        }
    }
    // A failed creation is tried again once the helper is there.
    Application::SetPlatform(PlatformKind::Android);
    JavaBridge::ResetForTests();
    EXPECT_TRUE(JorvaneAndroidPlugin::IsAssetExists("Src/Main.lua"));
}

// Eight threads make the first call at nearly the same moment. Each must get a usable handle, yet
// only one may be created, so the threads that lose the race have to use the winner's.
TEST_F(PathsTest, ConcurrentFirstCallsShareOneHandle) {
    WritePackaged("Src/Main.lua", "x");
    constexpr int kThreads = 8;
    std::atomic<int> ready{0}, found{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&] {
            // A start gate: each thread counts itself in and spins until all eight have arrived.
            // Without it the first thread could finish before the last one starts, and there would
            // be no race to test.
            ++ready;
            while (ready < kThreads) std::this_thread::yield();
            if (JorvaneAndroidPlugin::IsAssetExists("Src/Main.lua")) ++found;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(found, kThreads);
    EXPECT_EQ(JavaBridge::HandlesCreated(AndroidAssetAccess::ClassName), 1);
}

TEST_F(PathsTest, ReadAllBytesGivesNoneForAMissingFile) {
    // Length 4 keeps the embedded zero and the 0xff byte; a read that stops at a zero or treats
    // the data as text would return something else.
    const std::string bytes("a\0b\xff", 4);
    WriteDownloaded("Audio/bank.bnk", bytes);
    EXPECT_EQ(FileHelper::ReadAllBytes(PathManager::GetDownloadDataPath("Audio/bank.bnk")), bytes);
    EXPECT_EQ(FileHelper::ReadAllBytes(PathManager::GetDownloadDataPath("Audio/none.bnk")), std::nullopt);
    // A folder counts as no file: the result is empty instead of an error or an empty string.
    EXPECT_EQ(FileHelper::ReadAllBytes(PathManager::GetDownloadDataPath("Audio")), std::nullopt);
    // ReadWholeFile is the strict counterpart and throws for the same missing file that
    // ReadAllBytes answers with nullopt.
    EXPECT_THROW(FileHelper::ReadWholeFile(PathManager::GetDownloadDataPath("Audio/none.bnk")), std::runtime_error);
}

TEST_F(PathsTest, CopyFolderRecreatesTheTreeAndOverwrites) {
    const fs::path src = root / "from";
    const fs::path dst = root / "to";
    Write(src / "a.txt", "A");
    Write(src / "sub/b.txt", "B");
    Write(src / "sub/deeper/c.txt", "C");
    fs::create_directories(src / "empty");
    // A folder below the source whose path repeats the source's own text.
    const fs::path echo = src / "sub" / src.relative_path();
    Write(echo / "d.txt", "D");
    Write(dst / "a.txt", "old");

    std::string srcArg = src.string(), dstArg = dst.string();
    for (char& c : dstArg) {
        if (c == '/') c = '\\';  // backslashes are taken as separators
    }
    FileHelper::CopyFolder(srcArg, dstArg);

    // The placeholder turns a file that was not copied into a readable mismatch instead of an
    // access to an empty optional.
    auto read = [](const fs::path& p) { return FileHelper::ReadAllBytes(p.string()).value_or("<missing>"); };
    EXPECT_EQ(read(dst / "a.txt"), "A");
    EXPECT_EQ(read(dst / "sub/b.txt"), "B");
    EXPECT_EQ(read(dst / "sub/deeper/c.txt"), "C");
    EXPECT_TRUE(fs::is_directory(dst / "empty"));
    EXPECT_EQ(read(dst / "sub" / src.relative_path() / "d.txt"), "D");
    EXPECT_EQ(read(src / "a.txt"), "A");  // the source stays
}

// Src, Res and Audio go, while other downloaded folders and the packaged root stay. The first call
// runs with only Audio present, so an absent content folder must not stop the others from being
// removed.
TEST_F(PathsTest, ClearDownloadRemovesContentFoldersOnly) {
    WriteDownloaded("Audio/GeneratedSoundBanks/Init.bnk", "bank");
    WriteDownloaded("AssetPacker/maps/1/atlas.png", "png");
    WriteDownloaded("Logs/log_unknow.log", "log");
    Versions::ClearDownload();
    EXPECT_FALSE(fs::exists(downloaded / "Audio"));
    EXPECT_TRUE(fs::exists(downloaded / "AssetPacker/maps/1/atlas.png"));
    EXPECT_TRUE(fs::exists(downloaded / "Logs/log_unknow.log"));

    WriteDownloaded("Src/Main.txt", "s");
    WriteDownloaded("Audio/a.bnk", "a");
    WriteDownloaded("Res/Android/manifest.json", "m");
    WritePackaged("Src/Main.txt", "packaged");
    Versions::ClearDownload();
    for (const char* name : {"Src", "Audio", "Res"}) EXPECT_FALSE(fs::exists(downloaded / name)) << name;
    EXPECT_TRUE(fs::exists(packaged / "Src/Main.txt"));

    // Nothing to delete, or no downloaded root at all: no error.
    EXPECT_NO_THROW(Versions::ClearDownload());
    fs::remove_all(downloaded);
    EXPECT_NO_THROW(Versions::ClearDownload());
}

TEST_F(PathsTest, ConfinedPathsAndOverlappingFolders) {
    // Only a path component that is exactly ".." climbs; "a..b" and "..a/b" are ordinary names.
    for (const char* rel : {"x", "a/b", "a/./b", "a..b", "..a/b"}) EXPECT_TRUE(PathManager::IsConfined(rel)) << rel;
    // Besides paths that climb out or start at the file system root, the empty path and "a/.." are
    // refused: they name the root folder itself and nothing inside it.
    for (const char* rel : {"", "..", "../x", "a/../../x", "a/..", "/x", "//x"})
        EXPECT_FALSE(PathManager::IsConfined(rel)) << rel;
    // The length of 3 keeps the zero byte in the string. System calls stop at a zero, so the path
    // checked and the path opened would differ.
    EXPECT_FALSE(PathManager::IsConfined(std::string("a\0b", 3)));

    fs::create_directories(root / "content/Src");
    // The link makes two different texts name one folder, so comparing the paths as text is not
    // enough.
    fs::create_directory_symlink(root / "content", root / "link");
    const std::string c = (root / "content").string();
    // Folders overlap when they are the same or one holds the other, also when the inner one does
    // not exist yet, as with content/new/data. "content2" and "cont" share leading letters with
    // "content" but no component, so they do not overlap.
    struct Case {
        fs::path other;
        bool overlaps;
    } cases[] = {
        {root / "content", true},       {root / "content/", true},  {root / "content/Src/..", true},
        {root / "content/new/data", true}, {root, true},             {root / "link", true},
        {root / "link/data", true},     {root / "content2", false}, {root / "cont", false},
        {root / "other/content", false},
    };
    for (const auto& k : cases) {
        // Both argument orders are tried, since overlapping must not depend on which folder is
        // named first.
        EXPECT_EQ(PathManager::FoldersOverlap(k.other.string(), c), k.overlaps) << k.other;
        EXPECT_EQ(PathManager::FoldersOverlap(c, k.other.string()), k.overlaps) << k.other;
    }
}

// Were the persistent folder the packaged one, or inside or around it, deleting Src, Res and Audio
// there could remove the packaged content. Such a setting, and an empty one, must end in a logged
// error with both roots untouched.
TEST_F(PathsTest, ClearDownloadDeletesNothingWhenThePersistentFolderIsNotApartFromTheContent) {
    LogUtil::ResetForTests();  // no log file below the folders tried here (nor the working folder)
    for (const char* name : {"Src/Main.lua", "Res/Android/manifest.json", "Audio/a.bnk", "data/Src/Main.lua"})
        WritePackaged(name, "content");
    WriteDownloaded("Src/Main.txt", "downloaded");
    struct Case {
        const char* label;
        fs::path persistent;
    } cases[] = {
        {"the same folder", packaged},
        {"the same folder, written otherwise", packaged / "data/.."},
        {"a folder inside it", packaged / "data"},
        {"a folder holding it", root},
        {"no folder at all", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Engine::LogCapture log;
        Application::SetPersistentFolder(c.persistent.string());
        Versions::ClearDownload();
        for (const char* name : {"Src/Main.lua", "Res/Android/manifest.json", "Audio/a.bnk", "data/Src/Main.lua"})
            EXPECT_TRUE(fs::exists(packaged / name)) << name;
        EXPECT_TRUE(fs::exists(downloaded / "Src/Main.txt"));
        EXPECT_TRUE(log.Contains(Engine::LogKind::Error, "nothing is deleted"));
    }
    // A link named like a content folder goes as a link: what it points at stays.
    Application::SetPersistentFolder(downloaded.string());
    fs::remove_all(downloaded / "Src");
    fs::create_directory_symlink(packaged / "Src", downloaded / "Src");
    Versions::ClearDownload();
    // symlink_status looks at the link itself. A plain exists follows it, and would also report
    // false for a link left dangling after its target was deleted.
    EXPECT_FALSE(fs::exists(fs::symlink_status(downloaded / "Src")));
    EXPECT_TRUE(fs::exists(packaged / "Src/Main.lua"));
}

}  // namespace
