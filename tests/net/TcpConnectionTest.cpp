/*
 * Exercises a TcpConnection against a raw peer with no manager behind it, so the tests move the
 * data themselves. Send only queues a body, StartSend frames and writes what is queued, and
 * StartReceive reads and raises OnReceive for complete frames. Connect can return before the
 * attempt has ended, so ConnectPeer waits for IsConnected. With no Update to raise events, the
 * tests read emitConnectedEvent and TakeDisconnectedEvent to learn that an attempt or a connection
 * has ended.
 */
#include <gtest/gtest.h>

#include "NetTestSupport.h"
#include "net/KavPackage.h"
#include "net/PingPlugin.h"
#include "net/StatisticalPlugin.h"
#include "net/TcpConnection.h"
#include "platform/engine/PlatformLog.h"
#include "support/ErrorText.h"

using namespace Pelorin;
using namespace nettest;

namespace {

class TcpConnectionTest : public ::testing::Test {
protected:
    void SetUp() override { conn = std::make_shared<TcpConnection>(std::make_shared<KavPackage>()); }
    void TearDown() override { conn->Dispose(); }

    // Connects to the listener and accepts the peer.
    void ConnectPeer() {
        conn->Connect("127.0.0.1", listener.Port());
        peer = listener.Accept();
        // ASSERT_TRUE returns from the enclosing function, so this helper has to be void.
        ASSERT_TRUE(peer);
        ASSERT_TRUE(WaitFor([&] { return conn->IsConnected(); }));
    }
    std::vector<Bytes> ReceiveUntil(size_t count) {
        // The result is ignored on purpose: after a time-out the caller compares what did arrive,
        // and the failure then shows it.
        WaitFor([&] { return received.size() >= count; }, std::chrono::seconds(5), [&] { conn->StartReceive(); });
        return received;
    }
    void Collect() {
        conn->OnReceive.Add([this](const Bytes& b) { received.push_back(b); });
    }

    Engine::LogCapture log;
    Listener listener;
    std::shared_ptr<TcpConnection> conn;
    Fd peer;
    std::vector<Bytes> received;
};


}  // namespace

TEST_F(TcpConnectionTest, ConnectChecks) {
    ConnectPeer();
    // Kept to show that a refused second Connect leaves the live socket in place.
    const int fd = conn->Socket();
    EXPECT_EQ(ErrorOf([&] { conn->Connect("127.0.0.1", listener.Port()); }), "args is true[Already Connected]");
    EXPECT_TRUE(conn->IsConnected());
    EXPECT_EQ(conn->Socket(), fd);

    auto other = std::make_shared<TcpConnection>(std::make_shared<KavPackage>());
    EXPECT_EQ(ErrorOf([&] { other->Connect(static_cast<const IPEndPoint*>(nullptr)); }), "args is null[iep is null]");
    EXPECT_THROW(other->Connect(static_cast<const IPAddress*>(nullptr), 1), Tavrel::ArgumentNullError);
    // A null argument is rejected before the flag is touched, while the empty host below throws
    // and sets it.
    EXPECT_FALSE(other->emitConnectedEvent);
    EXPECT_THROW(other->Connect("", 7769), Tavrel::Error);
    EXPECT_TRUE(other->emitConnectedEvent);
    // 70000 is above 65535, the largest port number.
    EXPECT_THROW(other->Connect("127.0.0.1", 70000), Tavrel::ArgumentOutOfRangeError);
    EXPECT_THROW(other->Send(Bytes{1}, 0, 1), Tavrel::Error);  // raw send with no connection
}

TEST_F(TcpConnectionTest, ClosedPortEndsTheAttemptNotConnected) {
    int connecting = 0;
    conn->OnConnecting.Add([&] { ++connecting; });
    conn->Connect("127.0.0.1", ClosedPort());
    // Checked without waiting: OnConnecting is raised before Connect returns.
    EXPECT_EQ(connecting, 1);
    // The flag says that the attempt ended, not that it succeeded; IsConnected tells the two
    // apart.
    ASSERT_TRUE(WaitFor([&] { return conn->emitConnectedEvent.load(); }));
    EXPECT_FALSE(conn->IsConnected());
    EXPECT_EQ(conn->Socket(), -1);
    EXPECT_TRUE(log.Contains(Engine::LogKind::Warning, "Connect faild"));
}

TEST_F(TcpConnectionTest, SendFramesOntoTheWire) {
    ConnectPeer();
    auto stats = std::make_shared<StatisticalPlugin>("stats");
    conn->AddPlugin(stats);
    std::vector<Bytes> sent;
    conn->OnSend.Add([&](const Bytes& f) { sent.push_back(f); });
    conn->Send(Bytes{1, 2, 3});
    // Send left the body in the queue; this call puts it on the wire. OnSend and the plugin both
    // see the framed bytes, so the count is 2 + 3 = 5.
    conn->StartSend();
    EXPECT_EQ(RecvExactly(peer.get(), 5), (Bytes{0, 3, 1, 2, 3}));
    EXPECT_EQ(sent, (std::vector<Bytes>{{0, 3, 1, 2, 3}}));
    EXPECT_EQ(stats->howManyBytesSend(), 5);
}

TEST_F(TcpConnectionTest, MessagesQueuedBeforeTheConnectionAreHeldThenSent) {
    conn->Send(Bytes{0x42});  // no attempt yet
    conn->Connect("127.0.0.1", listener.Port());
    conn->Send(Bytes{0x43});
    if (!conn->IsConnected()) {
        conn->StartSend();
        EXPECT_EQ(conn->PendingMessageCount(), 2);
    }
    peer = listener.Accept();
    ASSERT_TRUE(WaitFor([&] { return conn->IsConnected(); }));
    // The message queued before Connect goes out ahead of the one queued during the attempt.
    conn->StartSend();
    EXPECT_EQ(RecvExactly(peer.get(), 6), (Bytes{0, 1, 0x42, 0, 1, 0x43}));
    EXPECT_EQ(conn->PendingMessageCount(), 0);
}

TEST_F(TcpConnectionTest, MessagesQueuedWhenTheConnectionEndsAreDiscarded) {
    ConnectPeer();
    conn->Send(Bytes{1});
    conn->Send(Bytes{2});  // queued, not yet framed
    conn->DisConnect();
    EXPECT_EQ(conn->PendingMessageCount(), 0);
    // Before a first Connect a message is held, but once a connection has ended Send drops it
    // silently until Connect is called again.
    conn->Send(Bytes{3});
    EXPECT_EQ(conn->PendingMessageCount(), 0);

    // An attempt that fails keeps what waits for it: the connection has not ended.
    conn->Connect("127.0.0.1", ClosedPort());
    conn->Send(Bytes{4});
    ASSERT_TRUE(WaitFor([&] { return conn->emitConnectedEvent.load(); }));
    EXPECT_EQ(conn->PendingMessageCount(), 1);
    ConnectPeer();
    // Message 4 outlived the failed attempt and is still first in the queue, so it reaches the
    // peer before 5.
    conn->Send(Bytes{5});
    conn->StartSend();
    EXPECT_EQ(RecvExactly(peer.get(), 6), (Bytes{0, 1, 4, 0, 1, 5}));
}

TEST_F(TcpConnectionTest, QueueAndSizeLimits) {
    // Nothing calls StartSend, so the queue fills: 999 messages fit, and the next one throws and
    // leaves the count as it was.
    for (int i = 0; i < 999; ++i) conn->Send(Bytes{1});
    EXPECT_EQ(ErrorOf([&] { conn->Send(Bytes{1}); }), "Write length large than space");
    EXPECT_EQ(conn->PendingMessageCount(), 999);

    auto other = std::make_shared<TcpConnection>(std::make_shared<KavPackage>());
    // 32768 is 0x8000, one above the largest body. It is refused in Send, before it takes a place
    // in the queue.
    EXPECT_THROW(other->Send(Bytes(32768)), Tavrel::Error);
    EXPECT_EQ(other->PendingMessageCount(), 0);
    other->Send(Bytes(32767));
    EXPECT_EQ(other->PendingMessageCount(), 1);
}

TEST_F(TcpConnectionTest, LargestMessagesPassInOrder) {
    ConnectPeer();
    for (int i = 0; i < 4; ++i) conn->Send(Bytes(32767, static_cast<uint8_t>(i)));
    Bytes wire;
    // One thread plays both sides, so it alternates: reading from the peer makes room for the next
    // StartSend. The total is 4 * 32769 = 131076 bytes, and 50 passes of up to 50 ms of reading
    // keep a stall from hanging the test.
    for (int pass = 0; pass < 50 && wire.size() < 4u * 32769; ++pass) {
        conn->StartSend();
        Bytes part = RecvExactly(peer.get(), 4u * 32769 - wire.size(), std::chrono::milliseconds(50));
        wire.insert(wire.end(), part.begin(), part.end());
    }
    ASSERT_EQ(wire.size(), 4u * 32769);
    // Skips the earlier frames and the two prefix bytes: the body of frame 2 starts at 2 * 32769 +
    // 2 = 65540.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(wire[static_cast<size_t>(i) * 32769 + 2], i);
}

TEST_F(TcpConnectionTest, TwoFramesInOneReadAndOneFrameInTwo) {
    ConnectPeer();
    Collect();
    SendAll(peer.get(), Concat({Frame({0xAA}), Frame({0xBB, 0xCC})}));
    EXPECT_EQ(ReceiveUntil(2), (std::vector<Bytes>{{0xAA}, {0xBB, 0xCC}}));

    received.clear();
    // The prefix announces three bytes and only one follows. Repeated passes must keep the partial
    // frame and deliver nothing until the other two arrive.
    SendAll(peer.get(), Bytes{0, 3, 1});
    for (int i = 0; i < 20; ++i) conn->StartReceive();
    EXPECT_TRUE(received.empty());
    SendAll(peer.get(), Bytes{2, 3});
    EXPECT_EQ(ReceiveUntil(1), (std::vector<Bytes>{{1, 2, 3}}));
}

TEST_F(TcpConnectionTest, FrameAcrossTheRingWrap) {
    ConnectPeer();
    Collect();
    // Moving both positions equally leaves the buffer empty but starts the next frame at 65530. In
    // a ring of 65536 bytes, 6 bytes of this 20-byte frame fall before the end and 14 at the
    // start.
    conn->ReceiveBuffer().MoveWritePosition(65530);
    conn->ReceiveBuffer().MoveReadPosition(65530);
    Bytes body(18);
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<uint8_t>(i + 1);
    SendAll(peer.get(), Frame(body));
    EXPECT_EQ(ReceiveUntil(1), (std::vector<Bytes>{body}));
}

TEST_F(TcpConnectionTest, PeerCloseIsSeen) {
    ConnectPeer();
    Collect();
    SendAll(peer.get(), Frame({7}));
    peer.reset();
    // The close is noticed by reading, so StartReceive has to run while waiting.
    ASSERT_TRUE(WaitFor([&] { return !conn->IsConnected(); }, std::chrono::seconds(5), [&] { conn->StartReceive(); }));
    EXPECT_EQ(received, (std::vector<Bytes>{{7}}));  // what came before the close is delivered
    // Taking the event clears it, so one disconnect is reported once.
    EXPECT_TRUE(conn->TakeDisconnectedEvent());
    EXPECT_FALSE(conn->TakeDisconnectedEvent());
}

TEST_F(TcpConnectionTest, MalformedPrefixDropsTheConnection) {
    ConnectPeer();
    Collect();
    // {0x80, 0x00} reads as 32768, one more than allowed. The good frame ahead of it must still be
    // delivered.
    SendAll(peer.get(), Concat({Frame({1}), Bytes{0x80, 0x00, 9, 9}}));
    ASSERT_TRUE(WaitFor([&] { return !conn->IsConnected(); }, std::chrono::seconds(5), [&] { conn->StartReceive(); }));
    EXPECT_EQ(received, (std::vector<Bytes>{{1}}));
    EXPECT_TRUE(conn->TakeDisconnectedEvent());
    EXPECT_TRUE(log.Contains(Engine::LogKind::Error, "frame length out of range: 32768"));
    // The peer sees the close.
    EXPECT_TRUE(RecvExactly(peer.get(), 1, std::chrono::seconds(2)).empty());
}

TEST_F(TcpConnectionTest, DisConnectAndDispose) {
    ConnectPeer();
    int disconnected = 0;
    bool onMain = false;
    conn->OnDisconnected.Add([&] {
        ++disconnected;
        onMain = Engine::PlatformLog::IsMainThread();
    });
    conn->DisConnect();
    // DisConnect raises the event within the call, so no wait is needed, and it leaves nothing for
    // TakeDisconnectedEvent to report below.
    EXPECT_EQ(disconnected, 1);
    EXPECT_TRUE(onMain);
    EXPECT_FALSE(conn->IsConnected());
    conn->DisConnect();
    EXPECT_EQ(disconnected, 1);
    EXPECT_FALSE(conn->TakeDisconnectedEvent());

    conn->Dispose();
    conn->Dispose();
    EXPECT_THROW(conn->Send(Bytes{1}), Tavrel::ObjectDisposedError);
    EXPECT_THROW(conn->Connect("127.0.0.1", listener.Port()), Tavrel::ObjectDisposedError);
    conn->StartSend();  // passes over a disposed connection do nothing
    conn->StartReceive();
}

TEST_F(TcpConnectionTest, DisposeWithUnsentMessagesSaysSo) {
    conn->Send(Bytes{1});
    conn->Send(Bytes{2});
    conn->Dispose();
    EXPECT_TRUE(log.Contains(Engine::LogKind::Warning, "TcpConnection disposed with 2 unsent messages"));
}

TEST_F(TcpConnectionTest, Plugins) {
    EXPECT_EQ(ErrorOf([&] { conn->AddPlugin(nullptr); }), "args is null");
    auto stats = std::make_shared<StatisticalPlugin>("stats");
    // The key is not used: the plugin is filed under its own name, "stats".
    conn->SetItem("ignored", stats);
    EXPECT_EQ(conn->GetItem("stats"), stats);
    EXPECT_EQ(stats->Connection(), conn.get());
    auto twin = std::make_shared<StatisticalPlugin>("stats");
    EXPECT_THROW(conn->AddPlugin(twin), Tavrel::Error);
    // A plugin refused for its duplicate name must not stay attached to the connection.
    EXPECT_EQ(twin->Connection(), nullptr);
    EXPECT_THROW(conn->GetPlugin("nope"), Tavrel::Error);
    EXPECT_EQ(ErrorOf([&] { conn->GetPlugin(""); }), "string is null or empty");
    // Removing an unknown name is silent, whereas GetPlugin throws for one.
    conn->RemovePlugin("nope");
    conn->RemovePlugin("stats");
    EXPECT_EQ(stats->Connection(), nullptr);
    EXPECT_THROW(conn->GetPlugin("stats"), Tavrel::Error);

    ConnectPeer();
    conn->Send(Bytes{1, 2, 3});
    conn->StartSend();
    EXPECT_EQ(RecvExactly(peer.get(), 5).size(), 5u);
    EXPECT_EQ(stats->howManyBytesSend(), 0);  // removed: no longer counts
}

namespace {
// Stands in for a real ping: it returns `reply`, where an empty optional means no answer, and
// notes the address it was asked for.
struct FakePinger : IPinger {
    std::optional<int64_t> reply;
    std::string asked;
    std::optional<int64_t> Send(const IPAddress& a, int) override {
        asked = a.ToString();
        return reply;
    }
};
}  // namespace

TEST_F(TcpConnectionTest, PingPluginTicks) {
    auto pinger = std::make_shared<FakePinger>();
    auto ping = std::make_shared<PingPlugin>("ping", pinger);
    ping->Tick();  // no connection: nothing
    EXPECT_EQ(ping->Ping, 0);
    conn->AddPlugin(ping);
    ConnectPeer();
    pinger->reply = 12;
    ping->Tick();
    EXPECT_EQ(ping->Ping, 12);
    EXPECT_EQ(pinger->asked, "127.0.0.1");
    // With no answer, the last measured value of 12 is kept and not reset to 0.
    pinger->reply.reset();
    ping->Tick();
    EXPECT_EQ(ping->Ping, 12);
}
