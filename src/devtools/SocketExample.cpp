/*
 * Runs a loopback round trip through the socket manager: Start brings up the server, hooks both
 * events and then connects. Update drives the manager once per call, and the connected handler
 * sends its batch and closes the manager straight away. OnQuit disposes the connection, while
 * OnDestroy removes the handlers.
 */
#include "devtools/SocketExample.h"

#include "net/KavPackage.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/PlatformLog.h"

void SocketExample::Start() {
    server = std::make_unique<TestServer>(port);
    auto package = std::make_shared<Pelorin::KavPackage>();
    auto manager = Pelorin::SocketManager::Instance();
    tcp = manager->CreateTcpConnection(package, ReceiveBufferSize);
    // Both handlers are added before Connect, so neither event can arrive unheard. The ids are
    // kept because Remove needs them.
    _connectedHandler = tcp->OnConnected.Add([this] { Tcp_OnConnected(); });
    _receiveHandler = manager->OnReceive.Add([this](const Pelorin::Bytes& bytes) { Tcp_OnReceive(bytes); });
    _receiveSource = manager;
    // The port is read back from the server, since a requested port of 0 becomes whichever one the
    // system picked.
    tcp->Connect(Address, server->Port());
}

void SocketExample::Update() { Pelorin::SocketManager::Instance()->Update(); }

void SocketExample::Tcp_OnConnected() {
    Engine::PlatformLog::Info("<color=green>Tcp_OnConnected</color>");
    for (int i = 0; i < 10; ++i) Send();
    Pelorin::SocketManager::Instance()->Close();
    Engine::PlatformLog::Info("Tcp_OnConnected" + std::to_string(Pelorin::SocketManager::Instance()->_activeThreadCount));
}

void SocketExample::Send() {
    const std::string text = Message;
    tcp->Send(Pelorin::Bytes(text.begin(), text.end()));
}

void SocketExample::Tcp_OnReceive(const Pelorin::Bytes& bytes) {
    Engine::PlatformLog::Info("Tcp_OnReceive" + std::to_string(bytes.size()));
    Engine::SceneObject::New();
}

void SocketExample::OnQuit() {
    if (server) server->Close();
    if (tcp) tcp->Dispose();
}

void SocketExample::OnDestroy() {
    Unsubscribe();
    if (server) server->Close();
}

void SocketExample::Unsubscribe() {
    if (auto m = _receiveSource.lock()) m->OnReceive.Remove(_receiveHandler);
    _receiveSource.reset();
    if (tcp) tcp->OnConnected.Remove(_connectedHandler);
}

void SocketExample::BuildScene() { Engine::SceneObject::New("SocketExample")->AddComponent<SocketExample>(); }
