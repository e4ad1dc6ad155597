/*
 * Drives a SocketManager over real loopback sockets and checks what reaches its handlers, in what
 * order and on which thread. The fixture records received bodies, and Pump calls Update on the
 * test thread while it waits, because queued messages and OnConnected are raised from there.
 * WaitWaiting polls without Update, so a test can let messages pile up before the hand-over. Some
 * tests close the manager and obtain a new one, so the shared instance may differ from mgr by the
 * end.
 */
#include <gtest/gtest.h>

#include "NetTestSupport.h"
#include "net/KavPackage.h"
#include "net/SocketManager.h"
#include "platform/engine/PlatformLog.h"

using namespace Pelorin;
using namespace nettest;

namespace {

class SocketManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        mgr = SocketManager::Instance();
        mgr->OnReceive.Add([this](const Bytes& b) {
            received.push_back(b);
            // A sticky flag: one delivery off the main thread is enough to set it, and the tests
            // check it at the end.
            if (!Engine::PlatformLog::IsMainThread()) offMain = true;
        });
    }
    void TearDown() override {
        // If the test closed mgr, Instance() gives another manager, so both are closed to leave no
        // running threads to the next test. Closing a manager twice is allowed.
        SocketManager::Instance()->Close();
        mgr->Close();
    }

    // A managed connection to a fresh peer, connected and with OnConnected raised.
    std::shared_ptr<TcpConnection> Connect(Listener& l, Fd& peer) {
        auto c = mgr->CreateTcpConnection(package, 65536);
        bool connected = false;
        c->OnConnected.Add([&connected] { connected = true; });
        c->Connect("127.0.0.1", l.Port());
        // The peer arrives without any Update; it is the OnConnected event that has to wait for
        // the Pump below.
        peer = l.Accept();
        EXPECT_TRUE(peer);
        EXPECT_TRUE(Pump([&] { return connected; }));
        EXPECT_TRUE(c->IsConnected());
        return c;
    }
    bool Pump(const std::function<bool()>& done, std::chrono::milliseconds t = std::chrono::seconds(5)) {
        return WaitFor(done, t, [&] { mgr->Update(); });
    }
    bool WaitWaiting(int n) {
        // Uses >= because the count grows on another thread and may pass n between two polls.
        return WaitFor([&] { return mgr->WaitingMessageCount() >= n; });
    }

    Engine::LogCapture log;
    std::shared_ptr<KavPackage> package = std::make_shared<KavPackage>();
    std::shared_ptr<SocketManager> mgr;
    std::vector<Bytes> received;
    bool offMain = false;
};

}  // namespace

TEST_F(SocketManagerTest, InstanceIsSharedUntilClosed) {
    EXPECT_EQ(SocketManager::Instance(), mgr);
    EXPECT_TRUE(mgr->IsRunning());
    EXPECT_EQ(mgr->_activeThreadCount.load(), 2);

    Listener l;
    Fd peer;
    auto c = Connect(l, peer);
    mgr->Close();
    EXPECT_TRUE(mgr->WaitStopped(std::chrono::milliseconds(0)));  // Close waited for both threads
    EXPECT_EQ(mgr->_activeThreadCount.load(), 0);
    EXPECT_TRUE(c->IsDisposed());
    EXPECT_EQ(mgr->TcpConnectionCount(), 0u);

    auto next = SocketManager::Instance();
    // The fixture still owns the closed manager, so the new one cannot have the same address and
    // comparing pointers is enough.
    EXPECT_NE(next, mgr);
    EXPECT_EQ(next->_activeThreadCount.load(), 2);
    EXPECT_EQ(mgr->Start(), mgr);  // a closed manager does not start again
    EXPECT_FALSE(mgr->IsRunning());
    next->Close();
}

TEST_F(SocketManagerTest, MessagesArriveInTheNextUpdateInOrderOnTheMainThread) {
    Listener l;
    Fd peer;
    auto c = Connect(l, peer);
    SendAll(peer.get(), Frame({1}));
    ASSERT_TRUE(WaitWaiting(1));
    EXPECT_TRUE(received.empty());  // waits for the frame's hand-over
    mgr->Update();
    EXPECT_EQ(received, (std::vector<Bytes>{{1}}));

    received.clear();
    // Three frames in one write of 3 + 4 + 2 = 9 bytes. The last is a bare {0, 0} prefix and must
    // come out as an empty body, not be skipped.
    SendAll(peer.get(), Concat({Frame({2}), Frame({3, 3}), Frame({})}));
    ASSERT_TRUE(WaitWaiting(3));
    mgr->Update();
    EXPECT_EQ(received, (std::vector<Bytes>{{2}, {3, 3}, {}}));
    EXPECT_FALSE(offMain);
}

TEST_F(SocketManagerTest, AFailingHandlerStillGetsTheNextMessage) {
    Listener l;
    Fd peer;
    auto c = Connect(l, peer);
    int calls = 0;
    // Runs beside the fixture's handler and throws on the first message only. The exception must
    // end up in the log, and the same Update must go on to the second message.
    mgr->OnReceive.Add([&](const Bytes&) {
        if (++calls == 1) throw std::runtime_error("handler failed");
    });
    SendAll(peer.get(), Concat({Frame({1}), Frame({2})}));
    ASSERT_TRUE(WaitWaiting(2));
    mgr->Update();
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(log.Contains(Engine::LogKind::Error, "handler failed"));
}

TEST_F(SocketManagerTest, DisConnectInsideAHandlerDropsTheRestOfTheHandOver) {
    Listener l;
    Fd peer;
    auto c = Connect(l, peer);
    int calls = 0;
    int disconnected = 0;
    c->OnDisconnected.Add([&] { ++disconnected; });
    mgr->OnReceive.Add([&](const Bytes&) {
        ++calls;
        mgr->DisConnect(c);
    });
    SendAll(peer.get(), Concat({Frame({1}), Frame({2}), Frame({3})}));
    // All three must be waiting before Update, so that the two left after DisConnect belong to the
    // same hand-over.
    ASSERT_TRUE(WaitWaiting(3));
    mgr->Update();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(disconnected, 1);
    EXPECT_TRUE(c->IsDisposed());
    EXPECT_EQ(mgr->TcpConnectionCount(), 0u);
    // A further Update shows that the two messages were discarded and not just postponed.
    mgr->Update();
    EXPECT_EQ(calls, 1);
}

TEST_F(SocketManagerTest, FailedConnectRaisesOnConnectedOnce) {
    auto c = mgr->CreateTcpConnection(package, 65536);
    int calls = 0;
    // Starts as true, so a false at the end proves that the handler ran and saw no connection.
    bool connectedInHandler = true;
    c->OnConnected.Add([&] {
        ++calls;
        connectedInHandler = c->IsConnected();
    });
    c->Connect("127.0.0.1", ClosedPort());
    ASSERT_TRUE(Pump([&] { return calls > 0; }));
    // OnConnected marks the end of an attempt, failed or not. Ten more passes would reveal a
    // repeated event.
    for (int i = 0; i < 10; ++i) mgr->Update();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(connectedInHandler);
}

TEST_F(SocketManagerTest, CloseAndOtherCallsInsideOnConnected) {
    Listener l;
    auto c = mgr->CreateTcpConnection(package, 65536);
    std::shared_ptr<TcpConnection> created;
    int fresh = 0;
    // This runs inside mgr->Update, so creating, disconnecting and closing all change the manager
    // while it is still in that call.
    c->OnConnected.Add([&] {
        for (int i = 0; i < 10; ++i) c->Send(Bytes{'h', 'e', 'l', 'l', 'o'});
        created = mgr->CreateTcpConnection(package, 65536);
        mgr->DisConnect(created);
        mgr->Close();
        // Also serves as the "handler finished" flag: it stays 0 until here, and a new manager
        // with both threads running makes it 2.
        fresh = SocketManager::Instance()->_activeThreadCount;
    });
    c->Connect("127.0.0.1", l.Port());
    Fd peer = l.Accept();
    ASSERT_TRUE(peer);
    ASSERT_TRUE(Pump([&] { return fresh != 0; }));
    EXPECT_EQ(fresh, 2);
    EXPECT_NE(SocketManager::Instance(), mgr);
    // Ten frames of 2 + 5 bytes make 70. They were queued just before Close in the handler, so
    // Close must still let them out.
    Bytes wire = RecvExactly(peer.get(), 70);
    Bytes expected;
    for (int i = 0; i < 10; ++i) expected = Concat({expected, Frame({'h', 'e', 'l', 'l', 'o'})});
    EXPECT_EQ(wire, expected);
    EXPECT_TRUE(c->IsDisposed());
    EXPECT_TRUE(created->IsDisposed());
}

TEST_F(SocketManagerTest, MessagesSentAfterTheConnectionEndedNeverReachTheNextOne) {
    Listener l;
    auto c = mgr->CreateTcpConnection(package, 65536);
    int connects = 0;
    c->OnConnected.Add([&] {
        ++connects;
        // The digit tells which connection a greeting belongs to: '1' for the first, '2' and '3'
        // for the two cases. The check is needed because OnConnected is raised for a failed
        // attempt too.
        if (c->IsConnected()) c->Send(Bytes{'h', 'i', static_cast<uint8_t>('0' + connects)});
    });
    struct Case {
        const char* label;
        bool serverDrops;  // else the scripts call DisConnect
    } cases[] = {{"after DisConnect", false}, {"after the server dropped the connection", true}};
    Fd peer;
    c->Connect("127.0.0.1", l.Port());
    peer = l.Accept();
    ASSERT_TRUE(Pump([&] { return connects == 1; }));
    EXPECT_EQ(RecvExactly(peer.get(), 5), Frame({'h', 'i', '1'}));
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        if (k.serverDrops) {
            peer.reset();
            ASSERT_TRUE(Pump([&] { return !c->IsConnected(); }));
        } else {
            c->DisConnect();
        }
        // With the connection ended, Send raises no error but keeps nothing, so the pending count
        // stays 0.
        for (int i = 0; i < 3; ++i) c->Send(Bytes{'o', 'l', 'd'});
        EXPECT_EQ(c->PendingMessageCount(), 0);
        const int before = connects;
        c->Connect("127.0.0.1", l.Port());
        peer = l.Accept();
        ASSERT_TRUE(Pump([&] { return connects == before + 1; }));
        // The first bytes of the new connection are what OnConnected sent.
        EXPECT_EQ(RecvExactly(peer.get(), 5), Frame({'h', 'i', static_cast<uint8_t>('0' + connects)}));
        // The greeting is 5 bytes; an "old" frame let through would show up here as a sixth.
        EXPECT_TRUE(RecvExactly(peer.get(), 1, std::chrono::milliseconds(100)).empty());
    }
}

TEST_F(SocketManagerTest, ConnectionEventsArriveOnTheMainThread) {
    Listener l;
    auto c = mgr->CreateTcpConnection(package, 65536);
    std::vector<std::string> events;
    auto note = [&](const char* what) {
        // Name and thread go into one string, so a single comparison checks both the order of the
        // events and where each was raised.
        events.push_back(std::string(what) + (Engine::PlatformLog::IsMainThread() ? "@main" : "@other"));
    };
    c->OnConnecting.Add([&] { note("connecting"); });
    c->OnConnected.Add([&] { note("connected"); });
    c->OnDisconnected.Add([&] { note("disconnected"); });
    c->Connect("127.0.0.1", l.Port());
    Fd peer = l.Accept();
    ASSERT_TRUE(Pump([&] { return events.size() >= 2; }));
    // The close follows the frame at once, yet the body must still be delivered.
    SendAll(peer.get(), Frame({5}));
    peer.reset();  // the server goes away
    ASSERT_TRUE(Pump([&] { return events.size() >= 3; }));
    EXPECT_EQ(events, (std::vector<std::string>{"connecting@main", "connected@main", "disconnected@main"}));
    EXPECT_EQ(received, (std::vector<Bytes>{{5}}));
    EXPECT_FALSE(offMain);
    EXPECT_FALSE(c->IsConnected());
}

TEST_F(SocketManagerTest, BadServerInputDropsOnlyThatConnection) {
    Listener la, lb;
    Fd pa, pb;
    auto a = Connect(la, pa);
    auto b = Connect(lb, pb);
    bool aDown = false;
    a->OnDisconnected.Add([&] { aDown = true; });
    // The prefix reads as 65535, above the 32767 bytes a body may have, so connection a is
    // dropped.
    SendAll(pa.get(), Bytes{0xFF, 0xFF, 1, 2, 3});
    SendAll(pb.get(), Frame({0xB0}));
    ASSERT_TRUE(Pump([&] { return aDown && !received.empty(); }));
    EXPECT_FALSE(a->IsConnected());
    EXPECT_TRUE(b->IsConnected());
    // Sent after a went down, to show that b still receives.
    SendAll(pb.get(), Frame({0xB1}));
    ASSERT_TRUE(Pump([&] { return received.size() >= 2; }));
    EXPECT_EQ(received, (std::vector<Bytes>{{0xB0}, {0xB1}}));
}

TEST_F(SocketManagerTest, A999MessageBacklogHoldsTheRestBackAndLosesNothing) {
    Listener l;
    Fd peer;
    auto c = Connect(l, peer);
    Bytes burst;
    // The body is the index, high byte first: 1499 becomes {5, 219}. Lost, doubled or swapped
    // messages therefore show up in the final loop.
    for (int i = 0; i < 1500; ++i) burst = Concat({burst, Frame({static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i)})});
    SendAll(peer.get(), burst);
    ASSERT_TRUE(WaitWaiting(999));  // the main thread is not handing over: the ring fills
    // Gives the receiving side time to go past 999 if it were going to; the other 501 messages
    // must wait outside the ring.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(mgr->WaitingMessageCount(), 999);
    EXPECT_TRUE(c->IsConnected());
    // Each Update empties the ring and makes room for what was held back.
    ASSERT_TRUE(Pump([&] { return received.size() >= 1500; }));
    ASSERT_EQ(received.size(), 1500u);
    for (int i = 0; i < 1500; ++i)
        ASSERT_EQ(received[static_cast<size_t>(i)], (Bytes{static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i)}));
    EXPECT_EQ(mgr->DroppedMessageCount(), 0);
}

TEST_F(SocketManagerTest, APeerThatNeverReadsFreezesNothing) {
    Listener l;
    Fd peer;
    auto c = Connect(l, peer);
    // Far more than the socket buffers hold.
    for (int i = 0; i < 999; ++i) c->Send(Bytes(32767, 1));
    // Time for the sending side to fill the socket buffers and meet a peer that does not read.
    // Update and DisConnect must still return after that.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (int i = 0; i < 5; ++i) mgr->Update();
    mgr->DisConnect(c);
    EXPECT_TRUE(c->IsDisposed());
    EXPECT_TRUE(log.Contains(Engine::LogKind::Warning, "unsent messages"));
}

TEST_F(SocketManagerTest, UdpBodiesAreHandedOverOnTheMainThread) {
    Fd peer(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    auto a = Loopback(0);
    ::bind(peer.get(), reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(peer.get(), reinterpret_cast<sockaddr*>(&a), &len);
    auto u = mgr->CreateUdpConnection(package, 1024);
    u->Connect("127.0.0.1", ntohs(a.sin_port));
    EXPECT_EQ(mgr->UdpConnectionCount(), 1u);
    // The connection's own port is chosen by the kernel, so it is read from the socket to know
    // where to send.
    sockaddr_in local{};
    len = sizeof local;
    ::getsockname(u->Socket(), reinterpret_cast<sockaddr*>(&local), &len);
    // One datagram with two frames, whose bodies 0x31 and 0x32 must arrive as separate messages.
    Bytes d{0, 1, 0x31, 0, 1, 0x32};
    ::sendto(peer.get(), d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&local), sizeof local);
    ASSERT_TRUE(Pump([&] { return received.size() >= 2; }));
    EXPECT_EQ(received, (std::vector<Bytes>{{0x31}, {0x32}}));
    EXPECT_FALSE(offMain);
    mgr->Close();
    EXPECT_FALSE(u->IsConnected());  // the closed manager no longer feeds a queue nobody drains
}
