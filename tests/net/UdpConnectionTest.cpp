/*
 * Exercises UdpConnection with real loopback datagrams from a bare UdpPeer. Nothing pumps the
 * connection here: after Connect, bodies can arrive on a thread other than the test's, so they are
 * stored under a mutex and awaited by polling. Send frames a body and puts it on the wire at once,
 * with no queue between. The connection's own port is chosen by the kernel, so tests that feed it
 * look the port up with LocalPort.
 */
#include <gtest/gtest.h>

#include <mutex>

#include "NetTestSupport.h"
#include "net/KavPackage.h"
#include "net/StatisticalPlugin.h"
#include "net/UdpConnection.h"
#include "platform/engine/PlatformLog.h"

using namespace Pelorin;
using namespace nettest;

namespace {

// A UDP socket on 127.0.0.1 with an ephemeral port (or a given one).
struct UdpPeer {
    Fd fd;
    int port = 0;
    explicit UdpPeer(int wanted = 0) : fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        auto a = Loopback(wanted);
        // Can fail when a given port is already taken; the throw stops the test before it waits
        // for datagrams that cannot come.
        if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("bind");
        socklen_t len = sizeof a;
        ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    void SendTo(int toPort, const Bytes& b) {
        auto a = Loopback(toPort);
        ::sendto(fd.get(), b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    Bytes Receive(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        pollfd p{fd.get(), POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return {};
        uint8_t buf[65536];
        ssize_t n = ::recv(fd.get(), buf, sizeof buf, 0);
        // Time-out, error and an empty datagram all give empty Bytes.
        return n > 0 ? Bytes(buf, buf + n) : Bytes{};
    }
};

int LocalPort(int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

class UdpConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        conn = std::make_shared<UdpConnection>(std::make_shared<KavPackage>(), 65536);
        conn->OnReceive.Add([this](const Bytes& b) {
            std::lock_guard lock(mutex);
            received.push_back(b);
        });
    }
    // Dispose must come before the members are destroyed: the handler uses mutex and received,
    // which are declared after conn and so go first.
    void TearDown() override { conn->Dispose(); }
    std::vector<Bytes> Received() {
        // Returns a copy made under the lock, so callers compare a snapshot that later arrivals
        // cannot change.
        std::lock_guard lock(mutex);
        return received;
    }
    bool WaitReceived(size_t n) {
        return WaitFor([&] { return Received().size() >= n; });
    }

    Engine::LogCapture log;
    std::shared_ptr<UdpConnection> conn;
    std::mutex mutex;
    std::vector<Bytes> received;
};

}  // namespace

TEST_F(UdpConnectionTest, ConnectTakesLiteralAddressesOnly) {
    // Written out rather than with EXPECT_THROW because the message is checked as well. The name
    // "localhost" is refused, not resolved.
    try {
        conn->Connect("localhost", 7769);
        FAIL() << "no error";
    } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(), "not a literal IP address");
    }
    EXPECT_THROW(conn->Connect(static_cast<const IPEndPoint*>(nullptr)), Tavrel::ArgumentNullError);
    EXPECT_THROW(conn->Send(Bytes{1}), Tavrel::Error);  // no socket yet
    UdpPeer peer;
    conn->Connect("127.0.0.1", peer.port);
    EXPECT_TRUE(conn->IsConnected());
    EXPECT_GE(conn->Socket(), 0);
}

TEST_F(UdpConnectionTest, DatagramsAreCutIntoBodiesAndNeverJoined) {
    UdpPeer peer;
    conn->Connect("127.0.0.1", peer.port);
    const int local = LocalPort(conn->Socket());
    // Seven bytes hold two frames: length 2 with AA BB, then length 1 with CC.
    peer.SendTo(local, Bytes{0, 2, 0xAA, 0xBB, 0, 1, 0xCC});
    ASSERT_TRUE(WaitReceived(2));
    EXPECT_EQ(Received(), (std::vector<Bytes>{{0xAA, 0xBB}, {0xCC}}));

    peer.SendTo(local, Bytes{0, 5, 0xAA, 0xBB});  // incomplete: dropped with its datagram
    // If the AA BB left over from the datagram above were kept, these three bytes would complete
    // its announced five and give AA BB 00 01 DD. A body of just DD proves that it was not.
    peer.SendTo(local, Bytes{0, 1, 0xDD});
    ASSERT_TRUE(WaitReceived(3));
    EXPECT_EQ(Received().back(), (Bytes{0xDD}));
    EXPECT_EQ(Received().size(), 3u);
}

TEST_F(UdpConnectionTest, SendIsOneFramedDatagram) {
    UdpPeer peer;
    conn->Connect("127.0.0.1", peer.port);
    auto stats = std::make_shared<StatisticalPlugin>("stats");
    conn->AddPlugin(stats);
    std::vector<Bytes> sent;
    conn->OnSend.Add([&](const Bytes& f) { sent.push_back(f); });
    conn->Send(Bytes{1, 2, 3});
    // A single read returns one whole datagram, so this also shows that prefix and body were sent
    // together.
    EXPECT_EQ(peer.Receive(), (Bytes{0, 3, 1, 2, 3}));
    EXPECT_EQ(sent, (std::vector<Bytes>{{0, 3, 1, 2, 3}}));
    EXPECT_EQ(stats->howManyBytesSend(), 5);
    EXPECT_THROW(conn->Send(Bytes(32768)), Tavrel::Error);
}

TEST_F(UdpConnectionTest, BadAndOversizedDatagramsAreDroppedAndReceivingGoesOn) {
    // A buffer of 8 bytes makes the 20-byte datagram below too long, while the 3-byte one fits.
    auto small = std::make_shared<UdpConnection>(std::make_shared<KavPackage>(), 8);
    std::mutex m;
    std::vector<Bytes> got;
    small->OnReceive.Add([&](const Bytes& b) {
        std::lock_guard lock(m);
        got.push_back(b);
    });
    UdpPeer peer;
    small->Connect("127.0.0.1", peer.port);
    const int local = LocalPort(small->Socket());
    peer.SendTo(local, Bytes{0x80, 0x00, 1, 2});  // malformed length
    peer.SendTo(local, Bytes(20, 0));              // longer than the buffer
    peer.SendTo(local, Bytes{0, 1, 0xEE});
    // The good datagram was sent last, so once its body is here the two bad ones have been dealt
    // with and DroppedCount can be read.
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard lock(m);
        return !got.empty();
    }));
    {
        std::lock_guard lock(m);
        EXPECT_EQ(got, (std::vector<Bytes>{{0xEE}}));
    }
    EXPECT_EQ(small->DroppedCount(), 2);
    // Stops receiving while m and got still exist; they are destroyed before small, and its
    // handler uses both.
    small->Dispose();
}

TEST_F(UdpConnectionTest, OtherSendersAreNotHeard) {
    UdpPeer peer, stranger;
    conn->Connect("127.0.0.1", peer.port);
    const int local = LocalPort(conn->Socket());
    // Sent first, so that if it were accepted it would stand ahead of 0x77. A connected UDP socket
    // takes datagrams from its peer's address only.
    stranger.SendTo(local, Bytes{0, 1, 0x66});
    peer.SendTo(local, Bytes{0, 1, 0x77});
    ASSERT_TRUE(WaitReceived(1));
    // Leaves time for a stray body that comes in late.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Received(), (std::vector<Bytes>{{0x77}}));
}

TEST_F(UdpConnectionTest, ReceivingSurvivesASendToAPortNotYetOpen) {
    int port;
    {
        // The inner scope closes the socket, which frees a port number known to be usable; the
        // peer further down binds the same one.
        UdpPeer gone;
        port = gone.port;
    }
    conn->Connect("127.0.0.1", port);
    conn->Send(Bytes{1});  // refused: the ICMP error comes back to this socket
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    try {
        // The pending error goes to whichever call on the socket meets it first, a receive or this
        // send, so both outcomes are accepted.
        conn->Send(Bytes{2});
    } catch (const SocketError&) {
        // a refusal may still be reported once here
    }
    UdpPeer peer(port);
    // This arrives only if the refusal did not stop the receiving side.
    peer.SendTo(LocalPort(conn->Socket()), Bytes{0, 1, 0x55});
    ASSERT_TRUE(WaitReceived(1));
    EXPECT_EQ(Received(), (std::vector<Bytes>{{0x55}}));
}

TEST_F(UdpConnectionTest, DisConnectAndDisposeFinishCleanly) {
    UdpPeer peer;
    conn->Connect("127.0.0.1", peer.port);
    conn->DisConnect();
    EXPECT_FALSE(conn->IsConnected());
    // Unlike the TCP connection, which drops such a message silently, Send throws once
    // disconnected.
    EXPECT_THROW(conn->Send(Bytes{1}), Tavrel::Error);
    conn->Connect("127.0.0.1", peer.port);  // a disconnected socket connects again
    conn->Send(Bytes{9});
    EXPECT_EQ(peer.Receive(), (Bytes{0, 1, 9}));
    conn->Dispose();
    // A second Dispose does nothing, and TearDown adds a third.
    conn->Dispose();
    EXPECT_THROW(conn->Send(Bytes{1}), Tavrel::ObjectDisposedError);
}
