/*
 * Tests the echo server over real loopback sockets, then the example scene that starts such a
 * server and sends it ten messages. The server tests use plain blocking sockets through ConnectTo
 * and RecvSome, while the scene tests step the engine loop until the bytes have arrived. Waiting
 * is bounded by five-second deadlines, so a lost message shows up as a failed comparison.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "devtools/SocketExample.h"
#include "devtools/TestServer.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Loop.h"
#include "platform/engine/PlatformLog.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Returns a connected socket that the caller must close, or -1 when nothing accepts on the port;
// the failed socket is closed here.
int ConnectTo(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// TCP may deliver one message in several pieces, so reads are gathered until count bytes are
// there. A closed connection or the deadline ends the wait early with a shorter result, and a read
// may also bring more than count.
Bytes RecvSome(int fd, size_t count) {
    Bytes out;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (out.size() < count && std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        uint8_t buf[4096];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    return out;
}

Bytes TenHelloFrames() {
    Bytes out;
    // Each frame is a two-byte length, high byte first, and then the text: 0, 5 and five letters
    // make 7 bytes, 70 for all ten.
    for (int i = 0; i < 10; ++i) out.insert(out.end(), {0, 5, 'h', 'e', 'l', 'l', 'o'});
    return out;
}

template <class Pred>
bool RunFramesUntil(Pred done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
        Engine::Loop::RunFrame(0.016f);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

}  // namespace

TEST(TestServerTest, EchoesEachReadAndServesClientsInTurn) {
    // Port 0 asks the system for a free port, so the real number has to be read back from Port().
    TestServer server(0);
    ASSERT_GT(server.Port(), 0);
    int a = ConnectTo(server.Port());
    ASSERT_GE(a, 0);
    Bytes msg{1, 2, 3, 4};
    ASSERT_EQ(::send(a, msg.data(), msg.size(), MSG_NOSIGNAL), 4);
    EXPECT_EQ(RecvSome(a, 4), msg);
    ::close(a);  // the next client is served after this one leaves
    int b = ConnectTo(server.Port());
    ASSERT_GE(b, 0);
    Bytes more{9};
    ASSERT_EQ(::send(b, more.data(), more.size(), MSG_NOSIGNAL), 1);
    EXPECT_EQ(RecvSome(b, 1), more);
    // The record runs on across clients: four bytes from the first, then one from the second.
    EXPECT_EQ(server.Received(), (Bytes{1, 2, 3, 4, 9}));
    // Close wakes the thread blocked on the connected client, and is safe twice.
    server.Close();
    server.Dispose();
    ::close(b);
}

TEST(TestServerTest, CloseWakesAnIdleAccept) {
    TestServer server(0);
    // Gives the server thread time to block in accept, the state that Close has to end.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    server.Close();
    EXPECT_LT(ConnectTo(server.Port()), 0);
}

TEST(TestServerTest, AnAddressInUseFailsTheStart) {
    TestServer first(0);
    EXPECT_THROW(TestServer second(first.Port()), std::runtime_error);
}

namespace {

class SocketExampleTest : public ::testing::Test {
protected:
    // The socket manager is shared by the whole process, so it is closed after each test to keep
    // connections from reaching the next one.
    void TearDown() override { Pelorin::SocketManager::Instance()->Close(); }

    // Runs the scene until the server has the ten messages, then quits it.
    void RunScene(int port) {
        auto example = Engine::SceneObject::New("SocketExample")->AddComponent<SocketExample>();
        // Set before the first frame, because the component reads it when it starts there.
        example->port = port;
        // The server is null until the scene has started. Waiting for at least 70 bytes also ends
        // when too many have come, and the exact comparison below then fails.
        ASSERT_TRUE(RunFramesUntil([&] {
            return example->server && example->server->Received().size() >= TenHelloFrames().size();
        }));
        EXPECT_EQ(example->server->Received(), TenHelloFrames());
        EXPECT_TRUE(log.Contains("<color=green>Tcp_OnConnected</color>"));
        // The manager closed inside the handler; the count is read from the fresh one.
        EXPECT_TRUE(log.Contains("Tcp_OnConnected2"));
        auto tcp = example->tcp;
        EXPECT_TRUE(tcp->IsDisposed());  // the old manager's last thread disposed it
        Engine::Loop::Quit();            // server closed, then the second dispose is harmless
        EXPECT_TRUE(tcp->IsDisposed());
        EXPECT_FALSE(log.Contains(Engine::LogKind::Exception, ""));
    }

    Engine::LogCapture log;
};

}  // namespace

TEST_F(SocketExampleTest, ServerReceivesExactlyTenHelloFrames) { RunScene(0); }

TEST_F(SocketExampleTest, StartFailsWithoutAConnectionWhenThePortIsTaken) {
    TestServer occupant(0);
    auto example = Engine::SceneObject::New("SocketExample")->AddComponent<SocketExample>();
    example->port = occupant.Port();
    Engine::Loop::RunFrame(0.016f);
    // The failed start ends up in the log rather than in the test, and neither the server nor the
    // connection is kept.
    EXPECT_TRUE(log.Contains(Engine::LogKind::Exception, "Address already in use"));
    EXPECT_EQ(example->tcp, nullptr);
    EXPECT_EQ(example->server, nullptr);
}

// Uses the scene's own fixed port: run serially.
TEST_F(SocketExampleTest, RunsOnItsFixedPort) { RunScene(SocketExample::Port); }
