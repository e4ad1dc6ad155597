#pragma once
// A TCP connection with a packer: `Send` queues whole messages (at most 999 waiting), the send
// pass frames them into the send ring once the connection is up, and the receive pass cuts the
// received bytes into message bodies. Messages queued before the connection completes are held
// until it does; they are never framed into a socket that is not connected. Once the connection
// ends (DisConnect, or dropped), the messages still queued are discarded, and so is every
// message sent until the next Connect.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "net/ByteArray.h"
#include "net/IConnection.h"
#include "net/IPackage.h"
#include "net/IPlugin.h"
#include "net/TcpSocket.h"

namespace Pelorin {

class TcpConnection : public TcpSocket, public IConnection {
public:
    static constexpr int32_t BufferSize = 65536;
    static constexpr int32_t QueueSlots = 1000;

    explicit TcpConnection(std::shared_ptr<IPackage> package);
    ~TcpConnection() override;

    BytesEvent OnSend;     // a framed message as it goes into the send ring
    BytesEvent OnReceive;  // a received message body

    // Queues one message; fails with "Write length large than space" when 999 are waiting, and
    // for a message longer than a frame can carry (32767 bytes). Discards it, silently, while
    // the connection has ended.
    void Send(const Bytes& bytes) override;
    using TcpSocket::Send;

    void StartSend() override;
    void Dispose() override;

    void AddPlugin(std::shared_ptr<IPlugin> plugin) override;
    void RemovePlugin(const std::string& name) override;
    std::shared_ptr<IPlugin> GetPlugin(const std::string& name) override;
    // The indexer: get is GetPlugin, set is AddPlugin of the plugin (the name is not used).
    std::shared_ptr<IPlugin> GetItem(const std::string& name) { return GetPlugin(name); }
    void SetItem(const std::string& name, std::shared_ptr<IPlugin> plugin) { AddPlugin(std::move(plugin)); }

    BytesEvent& SendEvent() override { return OnSend; }
    BytesEvent& ReceiveEvent() override { return OnReceive; }

    const std::shared_ptr<IPackage>& package() const { return _package; }
    int32_t PendingMessageCount() const;

    // Host code (the manager): sends what is queued as far as the socket takes it now.
    void Flush();
    // Host code (the manager): asked before each body is raised; while it says no, bodies are
    // held and the socket is not read, so the peer is slowed by TCP flow control.
    void SetReceiveGate(std::function<bool()> hasRoom);

protected:
    void OnBytesReceived(const Bytes& bytes) override;
    bool ReadyToReceive() override;
    void OnStreamReset() override;
    void OnConnectionEnded() override;

private:
    bool GateOpen();
    void Deliver(const Bytes& body);

    std::shared_ptr<IPackage> _package;
    ByteArray _send;
    ByteArray _receive;
    PluginMap _plugins{this};
    Tavrel::CircularBuffer<Bytes> msgSendBuffer{QueueSlots};

    std::mutex _gateMutex;
    std::function<bool()> _gate;
    std::mutex _heldMutex;
    std::deque<Bytes> _held;
};

}  // namespace Pelorin
