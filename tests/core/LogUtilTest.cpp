/*
 * Follows log lines from the call to their destinations. Text is formatted with a time stamp and
 * sent to the engine's log; errors arriving there, from this logger or directly from elsewhere, go
 * on to a traceback hook and to a file per user. A temporary folder, UTC and a fixed clock make
 * the exact text comparable. Hook and clock are static, so they are removed after each test. The
 * script print function produces lines in the same format.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "core/AppConfig.h"
#include "core/log/LogUtil.h"
#include "core/log/LuaPrint.h"
#include "platform/engine/Application.h"
#include "platform/lua/LuaEnv.h"
#include "support/TempDir.h"

using Engine::LogKind;

namespace {

class LogUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        Engine::Application::SetPersistentFolder(dir.str());
        // 12:34:56.7890 UTC
        LogUtil::SetClockForTests([] {
            // 45296 s is 12 x 3600 + 34 x 60 + 56. The 789012 microseconds are cut to four digits,
            // which gives .7890.
            return std::chrono::system_clock::time_point(std::chrono::seconds(45296)) +
                   std::chrono::microseconds(789012);
        });
        LogUtil::EnsureInitialized();
    }
    void TearDown() override {
        LogUtil::SetTracebackTarget(nullptr);
        LogUtil::SetClockForTests(nullptr);
        Engine::PlatformLog::SetLogEnabled(true);
    }
    // The default argument is the user name in force until SetUserName is called.
    std::string File(const std::string& user = "unknow") { return dir.Read("Logs/log_" + user + ".log"); }

    TempDir dir;
    Engine::LogCapture capture;
};

TEST_F(LogUtilTest, LineFormats) {
    LogUtil::Info("a {0}", {5});
    LogUtil::InfoColor("red", "one\ntwo");
    LogUtil::InfoColor("red", "single");
    LogUtil::Warning("w {0}", {"x"});
    LogUtil::Info("braces {0} {", {1});  // a bad format falls back to the raw text
    auto r = capture.records();
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0].message, "[12:34:56.7890]a 5\n");
    EXPECT_EQ(r[0].type, LogKind::Info);
    // Each line of a coloured text gets its own pair of tags, with an empty line between them; the
    // stamp appears only in the first.
    EXPECT_EQ(r[1].message, "<color=red>[12:34:56.7890]one</color>\n\n<color=red>two</color>");
    EXPECT_EQ(r[2].message, "<color=red>[12:34:56.7890]single</color>\n");
    EXPECT_EQ(r[3].message, "[12:34:56.7890]w x\n");
    EXPECT_EQ(r[3].type, LogKind::Warning);
    EXPECT_EQ(r[4].message, "[12:34:56.7890]braces {0} {\n");
}

TEST_F(LogUtilTest, HookAndFileRulesPerMessageType) {
    std::vector<std::string> hook;
    LogUtil::SetTracebackTarget([&](const std::string& line) { hook.push_back(line); });
    // This silences only lines made through LogUtil. Messages that other code sends straight to
    // the engine's log are still handled below.
    LogUtil::SetDebug(false);
    LogUtil::Error("dropped");  // LogUtil's own lines are off
    Engine::PlatformLog::Log(LogKind::Error, "foreign error", "stack line");
    Engine::PlatformLog::Log(LogKind::Warning, "a warning");
    Engine::PlatformLog::Log(LogKind::Info, "plain on the device");
    // Of the three engine messages, only the error gets through to the hook and the file. Its
    // stack follows on a new line, and the file entry has a line break on both sides.
    ASSERT_EQ(hook.size(), 1u);
    EXPECT_EQ(hook[0], "[12:34:56.7890]foreign error\nstack line");
    EXPECT_EQ(File(), "\n[12:34:56.7890]foreign error\nstack line\n");

    // Off mobile platforms plain lines reach the file as logged.
    Engine::Application::SetPlatform(Engine::PlatformKind::Linux);
    Engine::PlatformLog::Log(LogKind::Info, "plain off the device");
    EXPECT_NE(File().find("plain off the device\n"), std::string::npos);
    EXPECT_EQ(File().find("a warning"), std::string::npos);

    // Errors from other threads skip the hook.
    std::thread([] { Engine::PlatformLog::Log(LogKind::Error, "worker error"); }).join();
    // The thread has been joined, so a wrong call to the hook would already be counted here.
    EXPECT_EQ(hook.size(), 1u);
}

TEST_F(LogUtilTest, AssertReachesTheHookAsAnAssertion) {
    int calls = 0;
    LogUtil::SetTracebackTarget([&](const std::string&) { ++calls; });
    LogUtil::Assert(true, "fine");
    LogUtil::Assert(false, "broken {0}", {7});
    // An assertion that holds reaches nobody; the failed one is formatted first and then passed on
    // once.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(capture.Contains(LogKind::Assert, "broken 7"));
}

TEST_F(LogUtilTest, HookThatLogsOrThrowsDoesNotRecurse) {
    int calls = 0;
    LogUtil::SetTracebackTarget([&](const std::string&) {
        ++calls;
        // This error would call the hook again from inside itself. The logger must notice that and
        // write the line without the hook, or the test would recurse without end.
        LogUtil::Error("error inside the hook");
        throw std::runtime_error("hook broke");
    });
    LogUtil::Error("first");
    // The exception is caught too: it does not reach the caller of Error and shows up as a line of
    // its own in the file.
    EXPECT_EQ(calls, 1);
    std::string file = File();
    EXPECT_NE(file.find("first"), std::string::npos);
    EXPECT_NE(file.find("error inside the hook"), std::string::npos);
    EXPECT_NE(file.find("__G__TRACKBACK__ failed: hook broke"), std::string::npos);
}

TEST_F(LogUtilTest, UserFilesAndNamesStayInsideTheLogFolder) {
    // The default file is emptied at first use; a user's file is only appended to.
    dir.Write("Logs/log_p1.log", "earlier run\n");
    LogUtil::SetUserName("p1");
    LogUtil::Error("boom");
    // rfind with position 0 can match only at the start, so this checks that the old content is
    // still first.
    EXPECT_EQ(File("p1").rfind("earlier run\n", 0), 0u);
    EXPECT_NE(File("p1").find("boom"), std::string::npos);
    EXPECT_EQ(LogUtil::GetLogPath("x"), dir.str() + "/Logs/log_x.log");

    // Slashes, backslashes and tabs become one underscore each, and so does a pair of dots.
    // "../../x" is two pairs and two slashes, hence ____x and log_____x.log.
    struct Case {
        const char* name;
        const char* file;
    } cases[] = {
        {"../../x", "log_____x.log"},
        {"a/b", "log_a_b.log"},
        {"a\\b", "log_a_b.log"},
        {"..", "log__.log"},
        {"tab\there", "log_tab_here.log"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = LogUtil::GetLogPath(c.name);
        EXPECT_EQ(path, dir.str() + "/Logs/" + c.file);
        // Writing through the same name proves that the file really lands at the path just
        // compared.
        LogUtil::LogToFile("x", true, c.name);
        EXPECT_TRUE(std::filesystem::exists(path));
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "log_x.log"));

    // Editors and desktop players log under the export folder.
    Engine::Application::SetPlatform(Engine::PlatformKind::WindowsEditor);
    EXPECT_EQ(LogUtil::GetLogPath("y"), AppConfig::Instance().assetsExportPath.load() + "/Logs/log_y.log");
}

TEST_F(LogUtilTest, FileErrorsNeverReachTheCaller) {
    // New folders cannot be made under /proc, even by root, so the write is certain to fail.
    Engine::Application::SetPersistentFolder("/proc/no-such-folder");
    EXPECT_NO_THROW(LogUtil::Error("cannot be written"));
    EXPECT_TRUE(capture.Contains(LogKind::Warning, "LogToFile"));
}

TEST_F(LogUtilTest, ScriptPrint) {
    Engine::Lua::LuaEnv env;
    lua_pushcfunction(env.L(), LuaPrint);
    lua_setglobal(env.L(), "print");
    // Only the print lines should be counted, so earlier records are dropped.
    capture.Clear();
    env.DoString("print('red', 'a', 'b') print('hello') print() print(nil, 1)");
    auto r = capture.records();
    ASSERT_EQ(r.size(), 4u);
    // With arguments, the first is the colour and the rest are joined by tabs. The text ends in a
    // line break, so splitting it leaves an empty second line with its own tags. print('hello')
    // therefore has a colour and no text.
    EXPECT_EQ(r[0].message, "<color=red>[12:34:56.7890]LUA: a\tb</color>\n\n<color=red></color>");
    EXPECT_EQ(r[1].message, "<color=hello>[12:34:56.7890]LUA: </color>\n\n<color=hello></color>");
    EXPECT_EQ(r[2].message, "[12:34:56.7890]LUA: \n\n");
    EXPECT_EQ(r[3].message, "<color=nil>[12:34:56.7890]LUA: 1</color>\n\n<color=nil></color>");
    // print looks up the global tostring when it runs, so a script that removes it gets a Lua
    // error, not a crash.
    EXPECT_THROW(env.DoString("tostring = nil print('x')"), Engine::Lua::LuaException);
    try {
        env.DoString("tostring = function() error('ts failed') end print('x')");
        ADD_FAILURE() << "a failing tostring did not fail print";
    } catch (const Engine::Lua::LuaException& e) {
        EXPECT_NE(std::string(e.what()).find("ts failed"), std::string::npos);
    }
}

}  // namespace
