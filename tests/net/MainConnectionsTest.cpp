// The application object drives the connection manager: its hand-over runs first in every
// frame, before the scripts' frame hook, and quitting closes it with its threads ended.
#include <gtest/gtest.h>

#include "NetTestSupport.h"
#include "net/SocketManager.h"
#include "support/AppFixture.h"

using namespace nettest;

namespace {

class MainConnectionsTest : public AppFixture {
protected:
    void TearDown() override {
        AppFixture::TearDown();
        Pelorin::SocketManager::Instance()->Close();
    }
};

}  // namespace

TEST_F(MainConnectionsTest, MessagesArriveBeforeTheFrameHookAndQuitClosesTheManager) {
    Listener l;
    auto main = Start(R"(
        order = {}
        local mgr = Pelorin.SocketManager.Instance
        mgr.OnReceive:Add(function(body) order[#order + 1] = 'receive ' .. body end)
        conn = mgr:CreateTcpConnection(Pelorin.KavPackage(), 65536)
        conn.OnConnected:Add(function() connected = true end)
        conn:Connect('127.0.0.1', )" + std::to_string(l.Port()) + R"()
        function __G__UPDATE__(dt) order[#order + 1] = 'update' end
    )", 0.016f);
    Fd peer = l.Accept();
    ASSERT_TRUE(peer);
    ASSERT_TRUE(WaitFor([&] { return Eval(*main, "return connected") == "true"; }, std::chrono::seconds(5),
                        [] { Engine::Loop::RunFrame(0.016f); }));
    EXPECT_EQ(Eval(*main, "return conn.IsConnected"), "true");

    // A message that arrives between two frames is raised in the next one, before its hook.
    SendAll(peer.get(), Bytes{0, 2, 'h', 'i'});
    auto manager = Pelorin::SocketManager::Instance();
    ASSERT_TRUE(WaitFor([&] { return manager->WaitingMessageCount() == 1; }));
    main->RunLua("order = {}");
    Engine::Loop::RunFrame(0.016f);
    EXPECT_EQ(Eval(*main, "return table.concat(order, ', ')"), "receive hi, update");

    // Quitting closes the manager: both threads have ended, the connection is disposed.
    Engine::Loop::Quit();
    EXPECT_TRUE(manager->IsClosed());
    EXPECT_TRUE(manager->WaitStopped(std::chrono::milliseconds(0)));
    EXPECT_EQ(manager->_activeThreadCount.load(), 0);
    EXPECT_EQ(manager->TcpConnectionCount(), 0u);
    EXPECT_NE(Pelorin::SocketManager::Instance(), manager);
}
