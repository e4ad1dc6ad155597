/*
 * Exercises the fake Java bridge through class handles: when a handle may be made, how long it
 * stays valid, how static calls convert arguments and results, and how the asset class reads
 * files. The fixture gives each test its own temporary folder and points the application at a
 * subfolder of it as the packaged content. Tests write files there and read them back through a
 * handle. Platform, bridge availability and the call records are shared static state, so the order
 * of the switches within a test matters.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/java/AndroidAssetAccess.h"
#include "platform/java/JavaBridge.h"

namespace {

namespace fs = std::filesystem;
using Engine::Application;
using Engine::PlatformKind;
using namespace Engine::Java;

class JavaBridgeTest : public ::testing::Test {
protected:
    // The process id and test name keep parallel runs apart, and removing the folder first clears
    // what an earlier run with the same name left behind. The packaged folder lies one level down,
    // which leaves room for files outside it.
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder = fs::temp_directory_path() / ("vantor-java-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(folder);
        packaged = folder / "streaming";
        fs::create_directories(packaged);
        Application::SetPackagedFolder(packaged.string());
    }
    void TearDown() override {
        // With an error code, remove_all reports a failed cleanup without throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    // Creates the parent folders first, since ofstream does not. Binary mode keeps line ends as
    // given, and the temporary stream closes at the end of the statement, so the bytes are in the
    // file before the caller goes on.
    void Write(const std::string& rel, const std::string& bytes) {
        fs::create_directories((packaged / rel).parent_path());
        std::ofstream(packaged / rel, std::ios::binary) << bytes;
    }
    fs::path folder, packaged;
};

TEST_F(JavaBridgeTest, HandlesAreMadeOnlyOnAndroidAndForKnownClasses) {
    EXPECT_NO_THROW(JavaClass{AndroidAssetAccess::ClassName});
    EXPECT_THROW(JavaClass{"com.example.Missing"}, JavaException);

    // Editors and other platforms count as having no Java side, whatever system the test itself
    // runs on.
    for (auto p : {PlatformKind::Windows, PlatformKind::IPhone, PlatformKind::LinuxEditor}) {
        Application::SetPlatform(p);
        EXPECT_FALSE(JavaBridge::IsAvailable());
        EXPECT_THROW(JavaClass{AndroidAssetAccess::ClassName}, JavaException);
    }
    Application::SetPlatform(PlatformKind::Android);
    JavaBridge::SetUnavailable(true);
    EXPECT_THROW(JavaClass{AndroidAssetAccess::ClassName}, JavaException);
    JavaBridge::SetUnavailable(false);
    EXPECT_NO_THROW(JavaClass{AndroidAssetAccess::ClassName});
    // Only the first handle and the one made after the bridge came back count; the failed attempts
    // in between do not.
    EXPECT_EQ(JavaBridge::HandlesCreated(AndroidAssetAccess::ClassName), 2);
}

TEST_F(JavaBridgeTest, HandleEndsWithItsSessionOrWhenTheBridgeGoesAway) {
    JavaClass a(AndroidAssetAccess::ClassName);
    EXPECT_TRUE(a.IsValid());
    Application::SetPlatform(PlatformKind::Windows);
    // Validity is worked out from the current platform, so leaving Android merely suspends the
    // handle, and it works again on return.
    EXPECT_FALSE(a.IsValid());
    EXPECT_THROW(a.CallStatic<bool>("isAssetExists", "x"), JavaException);
    Application::SetPlatform(PlatformKind::Android);
    EXPECT_TRUE(a.IsValid());

    // An outage is different from a platform change: a handle made before it stays dead even after
    // the bridge is back, and a new one has to be made.
    JavaBridge::SetUnavailable(true);
    JavaBridge::SetUnavailable(false);
    EXPECT_FALSE(a.IsValid());
    JavaClass b(AndroidAssetAccess::ClassName);
    JavaBridge::ResetForTests();
    EXPECT_FALSE(b.IsValid());
}

TEST_F(JavaBridgeTest, FakeClassStaticCallsConvertArgumentsAndResults) {
    auto cls = std::make_shared<FakeJavaClass>("com.example.Calc");
    // The arguments arrive as variants, and std::get insists on the exact 32-bit type, so this
    // also checks that plain int arguments are passed as Java ints.
    cls->SetStaticMethod("add", [](const std::vector<JavaValue>& a) -> JavaValue {
        return std::get<std::int32_t>(a.at(0)) + std::get<std::int32_t>(a.at(1));
    });
    cls->SetStaticMethod("nothing", [](const std::vector<JavaValue>&) -> JavaValue { return std::monostate{}; });
    cls->SetStaticMethod("big", [](const std::vector<JavaValue>& a) -> JavaValue { return a.at(0); });
    cls->SetStaticMethod("fails", [](const std::vector<JavaValue>&) -> JavaValue {
        throw JavaException("java.lang.IllegalStateException: boom");
    });
    JavaBridge::RegisterClass(cls);

    JavaClass c("com.example.Calc");
    EXPECT_EQ(c.CallStatic<std::int32_t>("add", 2, 3), 5);
    EXPECT_EQ(c.CallStatic<std::int64_t>("add", 2, 3), 5);  // int widens to long
    // 1 << 40 does not fit in 32 bits, so a narrowing anywhere on the way in or out would show.
    EXPECT_EQ(c.CallStatic<std::int64_t>("big", std::int64_t{1} << 40), std::int64_t{1} << 40);
    // The empty variant stands for Java null. An optional result can hold it and a call that asks
    // for no result ignores it, but a plain bool has no room for it and throws.
    EXPECT_EQ(c.CallStatic<std::optional<std::string>>("nothing"), std::nullopt);
    EXPECT_NO_THROW(c.CallStatic("nothing"));

    // Wrong result type, null where a value is needed, unknown method, a thrown exception.
    EXPECT_THROW(c.CallStatic<std::string>("add", 1, 2), JavaException);
    EXPECT_THROW(c.CallStatic<bool>("nothing"), JavaException);
    EXPECT_THROW(c.CallStatic("missing"), JavaException);
    try {
        c.CallStatic("fails");
        FAIL();
    } catch (const JavaException& e) {
        EXPECT_STREQ(e.what(), "java.lang.IllegalStateException: boom");
    }

    auto calls = JavaBridge::RecordedCalls();
    // Five calls that worked and four that failed: calls are recorded even when the method is
    // unknown, throws or gives the wrong type.
    ASSERT_EQ(calls.size(), 9u);
    EXPECT_EQ(calls[0].className, "com.example.Calc");
    EXPECT_EQ(calls[0].method, "add");
    EXPECT_EQ(calls[0].args, (std::vector<JavaValue>{std::int32_t{2}, std::int32_t{3}}));

    // A class unregistered after its handle was made is gone for that handle too.
    JavaBridge::UnregisterClass("com.example.Calc");
    // The handle looks its class up at call time and does not keep the fake alive for itself.
    EXPECT_THROW(c.CallStatic<std::int32_t>("add", 1, 1), JavaException);
}

TEST_F(JavaBridgeTest, AssetAccessServesThePackagedFolderByRelativePath) {
    // The length is given because the text holds zero bytes; without it the string would end at
    // the first one. Together with the line ends, these bytes show whether a read changes binary
    // data.
    const std::string binary("\x00\x01\xff\n\r\x00z", 7);
    Write("Src/Main.lua", "print('hi')");
    Write("Res/Android/data.bin", binary);
    fs::create_directories(packaged / "Audio");

    JavaClass a(AndroidAssetAccess::ClassName);
    EXPECT_TRUE(a.CallStatic<bool>("isAssetExists", "Src/Main.lua"));
    EXPECT_TRUE(a.CallStatic<bool>("isAssetExists", "Res/Android/data.bin"));
    // A "." segment is resolved, so this names the same file as the first path.
    EXPECT_TRUE(a.CallStatic<bool>("isAssetExists", "Src/./Main.lua"));
    EXPECT_FALSE(a.CallStatic<bool>("isAssetExists", "Src/Other.lua"));
    EXPECT_FALSE(a.CallStatic<bool>("isAssetExists", "Audio"));  // a folder is no file
    EXPECT_FALSE(a.CallStatic<bool>("isAssetExists", ""));

    EXPECT_EQ(a.CallStatic<std::optional<std::string>>("getAssetString", "Src/Main.lua"), "print('hi')");
    auto bytes = a.CallStatic<std::optional<JavaBytes>>("getAssetBytes", "Res/Android/data.bin");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), binary);
    // A missing file or a folder reads as null, not as an exception.
    EXPECT_EQ(a.CallStatic<std::optional<std::string>>("getAssetString", "Src/Other.lua"), std::nullopt);
    EXPECT_EQ(a.CallStatic<std::optional<JavaBytes>>("getAssetBytes", "Src/Other.lua"), std::nullopt);
    EXPECT_EQ(a.CallStatic<std::optional<JavaBytes>>("getAssetBytes", "Audio"), std::nullopt);

    // The path argument must be one string.
    EXPECT_THROW(a.CallStatic<bool>("isAssetExists"), JavaException);
    EXPECT_THROW(a.CallStatic<bool>("isAssetExists", 3), JavaException);

    // Calls are recorded with their path, in order.
    auto calls = AndroidAssetAccess::Calls();
    // Stops the test before the indexed checks below could run past the end.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], (AndroidAssetAccess::Call{"isAssetExists", "Src/Main.lua"}));
    EXPECT_EQ(calls[1], (AndroidAssetAccess::Call{"isAssetExists", "Res/Android/data.bin"}));
    AndroidAssetAccess::ClearCalls();
    EXPECT_TRUE(AndroidAssetAccess::Calls().empty());
}

TEST_F(JavaBridgeTest, AssetAccessNeverLeavesThePackagedFolder) {
    Write("inside.txt", "in");
    // This file really exists beside the packaged folder, so a negative answer below means that
    // the path was refused, not that nothing was there.
    std::ofstream(folder / "outside.txt") << "secret";
    JavaClass a(AndroidAssetAccess::ClassName);
    const std::string outsideAbs = (folder / "outside.txt").string();
    // The paths climb out directly, climb out after first entering a folder, and name the file
    // absolutely. The last has a zero byte after "inside.txt"; a C file call would stop there and
    // open the real file. Its length of 12 counts the zero and the "x".
    for (const std::string& path : {std::string("../outside.txt"), std::string("Src/../../outside.txt"), outsideAbs,
                                    std::string("inside.txt\0x", 12)}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(a.CallStatic<bool>("isAssetExists", path));
        EXPECT_EQ(a.CallStatic<std::optional<std::string>>("getAssetString", path), std::nullopt);
        EXPECT_EQ(a.CallStatic<std::optional<JavaBytes>>("getAssetBytes", path), std::nullopt);
    }
    // Going up is fine while the result stays inside. No "Src" folder exists in this test, so the
    // ".." has to be folded away before the file is opened.
    EXPECT_EQ(a.CallStatic<std::optional<std::string>>("getAssetString", "Src/../inside.txt"), "in");
}

TEST_F(JavaBridgeTest, ConcurrentCallsOnOneHandle) {
    Write("a.txt", "A");
    JavaClass a(AndroidAssetAccess::ClassName);
    constexpr int kThreads = 8, kCalls = 200;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kCalls; ++i) {
                // A null result also differs from "A", so lost reads are counted as well as wrong
                // ones. The counter is atomic because all the threads share it.
                if (a.CallStatic<std::optional<std::string>>("getAssetString", "a.txt") != "A") ++wrong;
            }
        });
    }
    // The threads use locals by reference, and destroying a joinable std::thread ends the process,
    // so all of them must be joined before the checks.
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong, 0);
    // 8 * 200 = 1600 entries: no record may be lost when threads add to the list at the same time.
    EXPECT_EQ(AndroidAssetAccess::Calls().size(), static_cast<size_t>(kThreads * kCalls));
}

}  // namespace
