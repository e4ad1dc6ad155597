#pragma once
// The socket loopback test scene: starts a local echo server, connects to it through the
// connection manager with the game's packer, sends ten "hello" messages and logs what comes back.
#include <memory>
#include <string>

#include "devtools/TestServer.h"
#include "net/Bytes.h"
#include "net/SocketManager.h"
#include "net/TcpConnection.h"
#include "platform/engine/Component.h"

class SocketExample : public Engine::Behaviour {
public:
    static constexpr const char* Address = "127.0.0.1";
    static constexpr int Port = 7769;
    static constexpr int ReceiveBufferSize = 65536;
    static constexpr const char* Message = "hello";

    std::shared_ptr<Pelorin::TcpConnection> tcp;
    std::unique_ptr<TestServer> server;
    // The server's port; tests may pick another before Start (0: any free port).
    int port = Port;

    void Start() override;
    void Update() override;
    void OnQuit() override;
    void OnDestroy() override;

    void Send();
    void Tcp_OnConnected();
    void Tcp_OnReceive(const Pelorin::Bytes& bytes);

    // A scene holding one object with this component.
    static void BuildScene();

private:
    void Unsubscribe();

    std::weak_ptr<Pelorin::SocketManager> _receiveSource;
    int _receiveHandler = 0;
    int _connectedHandler = 0;
};
