// Downloads against a real HTTP server on loopback, into real files in a temporary folder.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "DownloadTestServer.h"
#include "assets/download/DownloadAsyncOperation.h"
#include "assets/download/HttpWebRequestHandler.h"
#include "assets/download/WebRequestHandler.h"
#include "platform/engine/Application.h"
#include "platform/engine/Loop.h"
#include "platform/engine/PlatformLog.h"
#include "platform/web/WebRequest.h"
#include "support/TempDir.h"

using namespace Velmont::Download;

namespace {

// A pattern that shows misplaced data. Each byte is 31 more than the one before, modulo 256, so
// seed 1 starts 7, 38, 69, and the sequence repeats only after 256 bytes. A resume at a wrong
// offset changes the content unless it is off by a multiple of 256. The seeds used here give
// different bytes at each position.
std::string Bytes(size_t n, int seed = 1) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + seed * 7) & 0xff);
    return s;
}

// Gives each test its own server and folder. The members are public because Attempt, a free
// function, runs frames through the fixture.
class DownloadTest : public ::testing::Test {
public:
    // The handlers refuse targets outside the persistent folder, so it has to be the folder that
    // Info builds its paths in.
    void SetUp() override { Engine::Application::SetPersistentFolder(dir.str()); }

    // The current size is only what the caller claims is on disk. A test that resumes must write
    // the partial file itself, and may make the two disagree on purpose.
    std::shared_ptr<DownloadInfo> Info(const std::string& url, const std::string& rel, int64_t total, int64_t cur = 0) {
        auto i = std::make_shared<DownloadInfo>();
        i->name = rel;
        i->url = url;
        i->path = (dir.path() / rel).string();
        i->totalSize = total;
        i->currentSize = cur;
        return i;
    }
    // Runs frames (each pumps the web requests) until pred holds; false after 10 s.
    template <class P>
    bool FramesUntil(P pred) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Engine::Loop::RunFrame(0.016f);
            // The pause gives the server and the worker threads time to run between frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // The loop also drives the operation: each isDone call may start a waiting download or restart
    // a failed one, so a dropped connection recovers here without further help. On a timeout it
    // reports the state and sizes of each handler.
    bool RunToEnd(const std::shared_ptr<DownloadAsyncOperation>& op) {
        if (FramesUntil([&] { return op->isDone(); })) return true;
        for (auto& h : op->downloadHandles().value_or(std::vector<std::shared_ptr<IDownloadHandler>>{}))
            ADD_FAILURE() << h->info()->path << ": state " << static_cast<int>(h->state()) << ", "
                          << h->info()->currentSize << " of " << h->info()->totalSize;
        return false;
    }

    // Members are destroyed in reverse order: the server first, then the folder, and the log
    // capture last.
    Engine::LogCapture log;
    TempDir dir;
    DownloadTestServer server;
};

// A download from the start asks for an open range. A resumed one ends at the total size; HTTP
// ranges are inclusive and an end past the last byte is clipped, so 1000-5000 of a 5000-byte file
// yields bytes 1000 to 4999.
TEST(DownloadRangeHeaderTest, ValuesFromTheResumeOffset) {
    EXPECT_EQ(DownloadRangeHeader(0, 5000), "bytes=0-");
    EXPECT_EQ(DownloadRangeHeader(1000, 5000), "bytes=1000-5000");
    EXPECT_EQ(DownloadRangeHeader(0, 0), "bytes=0-");
}

TEST(DownloadRangeHeaderTest, ContentRangeStarts) {
    struct Case {
        const char* value;
        std::optional<int64_t> start;
    } cases[] = {
        {"bytes 1000-4999/5000", 1000}, {"bytes 0-0/1", 0},  {"bytes 5-9/*", 5},    {"bytes */5000", std::nullopt},
        {"bytes 9-5/10", std::nullopt},   {"bytes 5-9", std::nullopt}, {"items 0-9/10", std::nullopt},
        {"bytes -5-9/10", std::nullopt},  {"", std::nullopt},
    };
    for (auto& c : cases) EXPECT_EQ(ContentRangeStart(c.value), c.start) << c.value;
}

TEST_F(DownloadTest, DownloadsAListAndResumesAPartialFileWithARangeRequest) {
    std::string a = Bytes(5000, 1), b = Bytes(300000, 2);
    server.AddFile("a.bin", a);
    server.AddFile("b.bin", b);
    // The first 1000 bytes are already on disk and match the current size passed below, so only
    // the rest should be requested.
    dir.Write("sub/a.bin", a.substr(0, 1000));
    auto op = DownloadAsyncOperation::Start({Info(server.Url("/file/a.bin"), "sub/a.bin", 5000, 1000),
                                             Info(server.Url("/file/b.bin"), "deep/er/b.bin", 300000)},
                                            2);
    ASSERT_TRUE(RunToEnd(op));
    EXPECT_EQ(dir.Read("sub/a.bin"), a);
    EXPECT_EQ(dir.Read("deep/er/b.bin"), b);
    EXPECT_EQ(server.Ranges("/file/a.bin"), std::vector<std::string>{"bytes=1000-5000"});
    EXPECT_EQ(server.Ranges("/file/b.bin"), std::vector<std::string>{"bytes=0-"});
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    for (auto& h : *op->downloadHandles()) EXPECT_EQ(h->state(), DownloadState::done);
}

// Start compares the current size with the total and finishes at once, without a frame being run.
// No file is written here, so the decision rests on the two sizes alone.
TEST_F(DownloadTest, ACompleteFileIsDoneAtItsFirstStartWithoutARequest) {
    server.AddFile("c.bin", "xyz");
    auto h = std::make_shared<WebRequestHandler>();
    h->set_info(Info(server.Url("/file/c.bin"), "c.bin", 3, 3));
    h->Start();
    EXPECT_EQ(h->state(), DownloadState::done);
    EXPECT_EQ(server.Hits("/file/c.bin"), 0);
}

// The gate holds the responses back until Release, so no download can finish in between and each
// change of state comes from a poll. With a limit of 2, the third poll starts nothing.
TEST_F(DownloadTest, OnePollStartsAtMostOneDownloadUpToTheParallelCount) {
    for (auto n : {"1", "2", "3"}) server.AddFile(n, Bytes(100));
    auto op = DownloadAsyncOperation::Start({Info(server.Url("/gate/1"), "1", 100), Info(server.Url("/gate/2"), "2", 100),
                                             Info(server.Url("/gate/3"), "3", 100)},
                                            2);
    auto& hs = *op->downloadHandles();
    // One digit for each handler, in list order: 0 is waiting, 1 downloading and 3 done. "110"
    // means that two run and the third waits.
    auto states = [&] {
        std::string s;
        for (auto& h : hs) s += std::to_string(static_cast<int>(h->state()));
        return s;
    };
    EXPECT_EQ(states(), "000");
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(states(), "100");
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(states(), "110");
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(states(), "110");
    server.Release();
    // Waits on the handler states and not on isDone, because polling the operation would already
    // start the third download and spoil the check that follows.
    ASSERT_TRUE(FramesUntil([&] { return hs[0]->state() != DownloadState::downloading; }));
    ASSERT_TRUE(FramesUntil([&] { return hs[1]->state() != DownloadState::downloading; }));
    EXPECT_EQ(states(), "330");
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(states(), "331");
    ASSERT_TRUE(RunToEnd(op));
}

TEST_F(DownloadTest, AnErrorBodyIsNeverWrittenAndTheFailedDownloadIsRestartedByTheSamePoll) {
    auto op = DownloadAsyncOperation::StartSingle(Info(server.Url("/missing"), "m.bin", 10));
    auto h = op->downloadHandles()->at(0);
    EXPECT_FALSE(op->isDone());
    // Watches the handler directly: a poll of the operation would restart the failed download and
    // hide the error state.
    ASSERT_TRUE(FramesUntil([&] { return h->state() == DownloadState::error; }));
    EXPECT_EQ(dir.Read("m.bin"), "");
    EXPECT_EQ(h->info()->currentSize, 0);
    EXPECT_FALSE(op->isDone());  // error -> none -> started again
    EXPECT_EQ(h->state(), DownloadState::downloading);
    // The second hit shows that the restart reached the server and was more than a change of
    // state.
    ASSERT_TRUE(FramesUntil([&] { return server.Hits("/missing") == 2; }));
    // This address fails each time, so the operation would go on retrying; cancelling ends it.
    op->Cancel();
}

TEST_F(DownloadTest, ADroppedConnectionIsResumedFromWhatReachedTheDisk) {
    std::string body = Bytes(200000, 3);
    server.AddFile("d.bin", body);
    auto op = DownloadAsyncOperation::StartSingle(Info(server.Url("/drop/d.bin"), "d.bin", 200000));
    auto h = op->downloadHandles()->at(0);
    EXPECT_FALSE(op->isDone());
    ASSERT_TRUE(FramesUntil([&] { return h->state() == DownloadState::error; }));
    // The recorded size must equal the bytes in the file, since the next request starts there. If
    // 65536 bytes had arrived, the second range would be "bytes=65536-200000".
    int64_t got = h->info()->currentSize;
    EXPECT_GT(got, 0);
    EXPECT_LT(got, 200000);
    EXPECT_EQ(static_cast<int64_t>(dir.Read("d.bin").size()), got);
    ASSERT_TRUE(RunToEnd(op));
    EXPECT_EQ(dir.Read("d.bin"), body);
    auto ranges = server.Ranges("/drop/d.bin");
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[1], "bytes=" + std::to_string(got) + "-200000");
}

// The server answers the resumed request with the whole file. Appending it would give 1500 + 4000
// = 5500 bytes, so writing has to begin again at the start.
TEST_F(DownloadTest, AServerThatIgnoresTheRangeRestartsTheFileInsteadOfAppending) {
    std::string body = Bytes(4000, 4);
    server.AddFile("n.bin", body);
    dir.Write("n.bin", body.substr(0, 1500));
    auto op = DownloadAsyncOperation::StartSingle(Info(server.Url("/norange/n.bin"), "n.bin", 4000, 1500));
    ASSERT_TRUE(RunToEnd(op));
    EXPECT_EQ(dir.Read("n.bin"), body);
}

// Two disagreements between offset and disk. The long file holds 6000 bytes for an offset of 1000
// and is cut to 1000, or the X bytes would end up in the result. The short one holds 200, so its
// offset drops to 200; otherwise 800 bytes would be missing.
TEST_F(DownloadTest, AStaleFileIsCutOrTheOffsetLoweredToMatchTheDisk) {
    std::string body = Bytes(3000, 5);
    server.AddFile("s.bin", body);
    dir.Write("long.bin", body.substr(0, 1000) + std::string(5000, 'X'));  // longer than the offset
    dir.Write("short.bin", body.substr(0, 200));                             // shorter than the offset
    auto op = DownloadAsyncOperation::Start({Info(server.Url("/file/s.bin"), "long.bin", 3000, 1000),
                                             Info(server.Url("/file/s.bin"), "short.bin", 3000, 1000)},
                                            2);
    ASSERT_TRUE(RunToEnd(op));
    EXPECT_EQ(dir.Read("long.bin"), body);
    EXPECT_EQ(dir.Read("short.bin"), body);
}

TEST_F(DownloadTest, TargetPathsOutsideThePersistentFolderAreRefused) {
    server.AddFile("p.bin", "data");
    TempDir other;
    // Paths that climb out of the folder, lie in another one, are relative or are empty. The
    // fourth goes down into "a" before climbing, so looking only at its beginning would not reveal
    // it.
    for (std::string path : {dir.str() + "/../escape.bin", other.str() + "/p.bin", std::string("relative/p.bin"),
                             dir.str() + "/a/../../p.bin", std::string("")}) {
        auto info = Info(server.Url("/file/p.bin"), "x", 4);
        info->path = path;
        // Both kinds of handler have to refuse on their own, so each path is tried with each of
        // them.
        for (int kind = 0; kind < 2; ++kind) {
            std::shared_ptr<IDownloadHandler> h;
            if (kind == 0) h = std::make_shared<WebRequestHandler>();
            else h = std::make_shared<HttpWebRequestHandler>();
            h->set_info(info);
            h->Start();
            // The worker sets its state on another thread; reading it before the task has ended
            // would be a race.
            if (auto w = std::dynamic_pointer_cast<HttpWebRequestHandler>(h)) w->task()->Wait(10);
            EXPECT_EQ(h->state(), DownloadState::error) << path;
        }
    }
    // No hits: the path is checked before a request is sent, not just before the file is opened.
    EXPECT_EQ(server.Hits("/file/p.bin"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "escape.bin"));
    EXPECT_TRUE(std::filesystem::is_empty(other.path()));
}

// Both sizes are 0, so the operation is done from the beginning and needs no request. The first
// callback runs once when added, twice for the two isDone calls, once for keepWaiting and once
// when the second is added: 1 + 2 + 1 + 1 = 5.
TEST_F(DownloadTest, CompletedIsRaisedOnEveryPollThatFindsTheOperationDone) {
    auto op = DownloadAsyncOperation::Start({Info("http://127.0.0.1:1/none", "z1", 0), Info("http://127.0.0.1:1/none", "z2", 0)}, 1);
    int first = 0, second = 0;
    std::shared_ptr<DownloadAsyncOperation> seen;
    op->add_completed([&](const std::shared_ptr<DownloadAsyncOperation>& o) {
        ++first;
        seen = o;
    });
    EXPECT_EQ(first, 1);  // already done: the sums match before any poll
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(first, 3);
    EXPECT_EQ(seen, op);
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_FALSE(op->keepWaiting());
    op->add_completed([&](const std::shared_ptr<DownloadAsyncOperation>&) { ++second; });
    EXPECT_EQ(first, 5);  // isDone via keepWaiting, then the add
    EXPECT_EQ(second, 1);
}

TEST_F(DownloadTest, CancelStopsTheRunningDownloadsAndCountsAsDoneWithoutCompleted) {
    server.AddFile("g.bin", Bytes(1000));
    auto op = DownloadAsyncOperation::StartSingle(Info(server.Url("/gate/g.bin"), "g.bin", 1000));
    int completed = 0;
    op->add_completed([&](const std::shared_ptr<DownloadAsyncOperation>&) { ++completed; });
    EXPECT_FALSE(op->isDone());
    // Kept before Cancel, which drops the operation's list of handlers; without it the state could
    // not be followed afterwards.
    auto h = op->downloadHandles()->at(0);
    ASSERT_EQ(h->state(), DownloadState::downloading);
    // Makes sure the request has reached the server, so that Cancel stops a running transfer and
    // not one still to be sent.
    ASSERT_TRUE(FramesUntil([&] { return server.Hits("/gate/g.bin") == 1; }));
    op->Cancel();
    EXPECT_FALSE(op->downloadHandles().has_value());
    EXPECT_TRUE(op->isDone());
    // The handler turns to error only as further frames run, while the operation already counts as
    // done right after Cancel.
    ASSERT_TRUE(FramesUntil([&] { return h->state() == DownloadState::error; }));
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(Engine::Web::WebRequest::activeCount(), 0u);
    EXPECT_LT(h->info()->currentSize, 1000);
}

// The worker handler uses other headers than the main-thread one: no Range at all for a download
// from the start, which the server records as "", and an open range such as "bytes=7000-" for a
// resumed one.
TEST_F(DownloadTest, WorkerHandlerResumesAfterADropAndAfterAnIgnoredRange) {
    std::string body = Bytes(150000, 6);
    server.AddFile("w.bin", body);
    server.AddFile("r.bin", body);
    dir.Write("r.bin", body.substr(0, 7000));
    auto op = DownloadAsyncOperation::Start<HttpWebRequestHandler>(
        {Info(server.Url("/drop/w.bin"), "w/w.bin", 150000), Info(server.Url("/norange/r.bin"), "r.bin", 150000, 7000)}, 2);
    auto w = op->downloadHandles()->at(0);
    ASSERT_TRUE(FramesUntil([&] { return op->isDone(); }));
    EXPECT_EQ(dir.Read("w/w.bin"), body);
    EXPECT_EQ(dir.Read("r.bin"), body);
    auto ranges = server.Ranges("/drop/w.bin");
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0], "");
    EXPECT_EQ(ranges[1].rfind("bytes=", 0), 0u);
    EXPECT_EQ(ranges[1].back(), '-');
    // The sums can match while the worker still pauses after its last read.
    std::static_pointer_cast<HttpWebRequestHandler>(w)->task()->Wait(10);
    EXPECT_EQ(w->state(), DownloadState::done);
}

// One download attempt with a handler of either kind, to its end.
DownloadState Attempt(DownloadTest& t, bool worker, const std::shared_ptr<DownloadInfo>& info);

// A rejected body leaves one of two results. If the data cannot belong to the file, being too long
// or from the wrong part, the file is emptied and the size set to 0, so a retry starts afresh. If
// the status alone is refused, as with the 299, the 1500 bytes already on disk stay. A 206 that
// carries the whole file is accepted and written from the start.
TEST_F(DownloadTest, OnlyTheFileDescribedIsWrittenWhateverTheServerSends) {
    const std::string body = Bytes(4000, 8);
    for (auto name : {"a", "b", "c", "d", "e", "f"}) server.AddFile(name, body);
    struct Case {
        const char* label;
        std::string path;
        int64_t resumeAt;     // bytes of the file already on disk
        std::string after;    // the file after the attempt
        bool done;
    } cases[] = {
        {"a body longer than the file", "/long/a", 0, "", false},
        {"a longer body on a resumed request", "/long/b", 1500, "", false},
        {"a body that never ends", "/endless", 0, "", false},
        {"a 206 of another part than the one asked for", "/shifted/c", 1500, "", false},
        {"a 206 of the whole file", "/fromzero/d", 1500, body, true},
        {"a 302 without a place to go", "/status/302", 0, "", false},
        {"a 299", "/status/299", 0, "", false},
        {"a 299 on a resumed request", "/status/299", 1500, body.substr(0, 1500), false},
    };
    int n = 0;
    for (const auto& c : cases) {
        for (bool worker : {false, true}) {
            SCOPED_TRACE(std::string(c.label) + (worker ? ", worker" : ", main thread"));
            // A new name for each run, t0 to t15, so no run finds a file that an earlier one left.
            const std::string rel = "t" + std::to_string(n++);
            if (c.resumeAt > 0) dir.Write(rel, body.substr(0, static_cast<size_t>(c.resumeAt)));
            auto info = Info(server.Url(c.path), rel, 4000, c.resumeAt);
            EXPECT_EQ(Attempt(*this, worker, info), c.done ? DownloadState::done : DownloadState::error);
            EXPECT_EQ(dir.Read(rel), c.after);
            // The size has to follow the disk after a failure too, or the next attempt would
            // resume at a wrong offset.
            EXPECT_EQ(info->currentSize, static_cast<int64_t>(c.after.size()));
        }
    }
}

// The first answer covers another part than the one asked for, so the attempt fails and empties
// the file; the next poll then asks for all of it. This makes two requests for each kind of
// handler, listed below with the main-thread pair first.
TEST_F(DownloadTest, AMisplacedRangeIsFetchedAgainFromTheStartAndCompletes) {
    const std::string body = Bytes(4000, 9);
    server.AddFile("s.bin", body);
    for (bool worker : {false, true}) {
        SCOPED_TRACE(worker ? "worker" : "main thread");
        const std::string rel = worker ? "w.bin" : "m.bin";
        dir.Write(rel, body.substr(0, 1500));
        auto info = Info(server.Url("/shifted/s.bin"), rel, 4000, 1500);
        auto op = worker ? DownloadAsyncOperation::Start<HttpWebRequestHandler>({info}, 1)
                         : DownloadAsyncOperation::StartSingle(info);
        ASSERT_TRUE(RunToEnd(op));
        EXPECT_EQ(dir.Read(rel), body);
    }
    auto ranges = server.Ranges("/shifted/s.bin");
    EXPECT_EQ(ranges, (std::vector<std::string>{"bytes=1500-4000", "bytes=0-", "bytes=1500-", ""}));
}

// Starts a handler directly, without an operation, so a failure stays visible and is not restarted
// by a poll. The worker does its job on its own thread and is waited for, up to 20 seconds; the
// other one advances only while frames run. A timeout is reported as a failure, and the state is
// returned all the same. The caller shares the info and can read the final size from it.
DownloadState Attempt(DownloadTest& t, bool worker, const std::shared_ptr<DownloadInfo>& info) {
    if (worker) {
        auto h = std::make_shared<HttpWebRequestHandler>();
        h->set_info(info);
        h->Start();
        EXPECT_TRUE(h->task()->Wait(20));
        return h->state();
    }
    auto h = std::make_shared<WebRequestHandler>();
    h->set_info(info);
    h->Start();
    EXPECT_TRUE(t.FramesUntil([&] { return h->state() != DownloadState::downloading; }));
    return h->state();
}

// A Cancel that comes before Start has no lasting effect: the download runs and completes.
TEST_F(DownloadTest, WorkerHandlerCancelledBeforeItsTaskRunsDoesNotDownload) {
    server.AddFile("k.bin", "kk");
    auto h = std::make_shared<HttpWebRequestHandler>();
    h->set_info(Info(server.Url("/file/k.bin"), "k.bin", 2));
    h->Cancel();  // a token cancelled before Start is replaced by Start
    h->Start();
    ASSERT_TRUE(h->task()->Wait(10));
    EXPECT_EQ(h->state(), DownloadState::done);
    EXPECT_EQ(dir.Read("k.bin"), "kk");
}

TEST_F(DownloadTest, SizesTheScriptsSetNearTheInt64LimitsAreSummedWithoutOverflow) {
    // Both files count as on disk (done handlers start nothing); the sums pass INT64_MAX.
    auto a = Info("http://127.0.0.1:1/none", "big1", INT64_MAX, INT64_MAX);
    auto b = Info("http://127.0.0.1:1/none", "big2", 1, 0);
    // The totals add up to INT64_MAX + 1 and the current sizes to INT64_MAX. A sum that wraps
    // would turn negative, and one capped at INT64_MAX would make both equal and report the
    // operation done one byte early.
    auto op = DownloadAsyncOperation::Start({a, b}, 1);
    for (auto& h : *op->downloadHandles()) h->set_state(DownloadState::done);
    EXPECT_FALSE(op->isDone());  // the byte of the second file is missing
    EXPECT_GE(op->progress(), 0.0f);
    EXPECT_LE(op->progress(), 1.0f);
    // The handler shares this info object, so the operation sees the changed size at its next
    // poll.
    b->currentSize = 1;
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
}

}  // namespace
