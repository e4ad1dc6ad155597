// The URL text fetch component and the downloader's script API, against a loopback server.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "DownloadTestServer.h"
#include "assets/download/DownloadBindings.h"
#include "assets/download/WebReuqest.h"
#include "platform/engine/Application.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Loop.h"
#include "platform/engine/PlatformLog.h"
#include "platform/lua/Binder.h"
#include "platform/lua/LuaEnv.h"
#include "platform/web/WebRequest.h"
#include "support/TempDir.h"

namespace {

std::string TempDirRead(const TempDir& d, const std::string& rel) { return d.Read(rel); }

// The server is declared last and so is destroyed first: its thread is joined while the log
// capture still exists.
class WebReuqestTest : public ::testing::Test {
protected:
    // Runs engine frames until `pred` holds and gives false after 10 seconds of real time, so
    // callers assert the result. `pred` is tested before the first frame, so a condition that
    // already holds costs none; the 1 ms sleep leaves the server's threads time to answer.
    template <class P>
    bool FramesUntil(P pred) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Engine::Loop::RunFrame(0.016f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    Engine::LogCapture log;
    DownloadTestServer server;
};

// First case, traced: between the brackets stands {"id":1,"n":"a"},{"id":2,"n":"b"}; without
// quotes and with "},{" turned into ";" it reads {id:1,n:a;id:2,n:b}. A list with nothing left
// once the quotes are gone gives "0", like a missing one.
TEST(UrlDataListTextTest, CutsTheFirstBracketedList) {
    struct Case {
        const char* reply;
        const char* want;
    } cases[] = {
        {R"({"data":[{"id":1,"n":"a"},{"id":2,"n":"b"}]})", "{id:1,n:a;id:2,n:b}"},
        {R"({"list":[{"id":1}]})", "0"},
        {R"({"data":[]})", "0"},
        {R"({"data":[""]})", "0"},
        {R"({"data":[1,2]} [3])", "1,2"},
        {R"({"data":1})", "0"},       // no brackets
        {R"({"data":[1,2)", "0"},     // no closing bracket
        {"", "0"},
    };
    for (auto& c : cases) EXPECT_EQ(WebReuqest::UrlDataListText(c.reply), c.want) << c.reply;
}

TEST_F(WebReuqestTest, FetchLogsTheReplyAndKeepsItsList) {
    server.SetText(R"({"data":[{"a":"1"},{"b":"2"}]})");
    auto go = Engine::SceneObject::New("fetch");
    auto c = go->AddComponent<WebReuqest>();
    // A stale value, to show that starting a request clears the text at once; the wait below
    // relies on that to notice the reply.
    c->urlText = "old";
    c->StartRequestUrl(server.Url("/text"));
    EXPECT_EQ(c->urlText, "");
    ASSERT_TRUE(FramesUntil([&] { return !c->urlText.empty(); }));
    EXPECT_EQ(c->urlText, "{a:1;b:2}");
    EXPECT_TRUE(log.Contains(Engine::LogKind::Info, "text:\nReceived: {\"data\":[{\"a\":\"1\"},{\"b\":\"2\"}]}"));
}

TEST_F(WebReuqestTest, HttpErrorsAreExtractedAndNetworkErrorsLogged) {
    auto go = Engine::SceneObject::New("fetch");
    auto c = go->AddComponent<WebReuqest>();
    c->StartRequestUrl(server.Url("/missing"));
    ASSERT_TRUE(FramesUntil([&] { return c->urlText == "0"; }));  // a 404 page has no "data"
    EXPECT_TRUE(log.Contains("missing:\nReceived: <html>not found</html>"));

    // Nothing is expected to listen on port 1, so the connection itself fails. The start clears
    // the "0" of the last reply and the error path leaves the text empty.
    c->StartRequestUrl("http://127.0.0.1:1/list");
    ASSERT_TRUE(FramesUntil([&] { return log.Contains("list: Error: "); }));
    EXPECT_EQ(c->urlText, "");
}

TEST_F(WebReuqestTest, AReplyLongerThanItsBoundIsAnError) {
    auto go = Engine::SceneObject::New("fetch");
    auto c = go->AddComponent<WebReuqest>();
    c->StartRequestUrl(server.Url("/endless"));
    // 4194304 bytes are 64 of the server's 65536-byte chunks, so the bound is soon passed although
    // the body has no end.
    ASSERT_TRUE(FramesUntil([&] { return log.Contains("endless: Error: the reply is longer than 4194304 bytes"); }));
    EXPECT_EQ(c->urlText, "");
    EXPECT_FALSE(log.Contains("endless:\nReceived: "));
    EXPECT_EQ(Engine::Web::WebRequest::activeCount(), 0u);
}

TEST_F(WebReuqestTest, ScriptsDownloadAListAndPollIt) {
    TempDir dir;
    Engine::Application::SetPersistentFolder(dir.str());
    server.AddFile("f.txt", "hello world");
    Engine::Lua::LuaEnv env;
    Engine::Lua::Require(env, &RegisterDownloadBindings);
    env.DoString("URL, DIR = '" + server.Url("/file/f.txt") + "', '" + dir.str() + "'");
    // Start alone begins nothing: the handle stays in state none until keepWaiting is first read.
    // The listener is added before that read, and counts a call only when it is passed the same
    // operation object.
    env.DoString(R"(
        local D = Velmont.Download
        info = D.DownloadInfo()
        info.name, info.url, info.path = 'f', URL, DIR .. '/x/f.txt'
        info.totalSize = 11
        op = D.DownloadAsyncOperation.Start({info}, 2)
        calls = 0
        op.completed:Add(function(o) if o == op then calls = calls + 1 end end)
        local h = op.downloadHandles[1]
        assert(h.state == D.DownloadState.none and h.info == info, 'handler before the first poll')
        assert(op.keepWaiting and h.state == D.DownloadState.downloading, 'first poll starts it')
    )");
    // Evaluates a Lua expression and reads its first result as a boolean. The state stays locked
    // while its stack is in use, and the pop balances the push.
    auto truth = [&](const std::string& expr) {
        auto r = env.DoString("return " + expr);
        Engine::Lua::StateLock lock(env.core().get());
        r[0].Push(env.L());
        bool b = lua_toboolean(env.L(), -1);
        lua_pop(env.L(), 1);
        return b;
    };
    ASSERT_TRUE(FramesUntil([&] { return truth("op.isDone"); }));
    EXPECT_TRUE(truth("calls == 1 and info.currentSize == 11 and op.progress == 1"));
    EXPECT_TRUE(truth("op.downloadHandles[1].state == Velmont.Download.DownloadState.done"));
    // Cancelling a finished operation drops its handles but raises no second completion and leaves
    // the file in place.
    env.DoString("op:Cancel()");
    EXPECT_TRUE(truth("op.downloadHandles == nil and op.isDone and calls == 1"));
    EXPECT_EQ(TempDirRead(dir, "x/f.txt"), "hello world");
}

}  // namespace
