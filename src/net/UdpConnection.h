#pragma once
// A UDP connection with a packer: each message travels as one length-prefixed frame in one
// datagram. Bodies are raised on the I/O thread; an incomplete frame in a datagram is dropped,
// never joined with the next datagram, and a malformed datagram is dropped and counted.
#include <functional>
#include <memory>
#include <mutex>

#include "net/ByteArray.h"
#include "net/IConnection.h"
#include "net/IPackage.h"
#include "net/IPlugin.h"
#include "net/UdpSocket.h"

namespace Pelorin {

class UdpConnection : public UdpSocket, public IConnection {
public:
    UdpConnection(std::shared_ptr<IPackage> package, int32_t bufferSize);
    ~UdpConnection() override;

    BytesEvent OnSend;
    BytesEvent OnReceive;

    // Frames the message and sends it at once; raises OnSend with the frame.
    void Send(const Bytes& bytes) override;
    void Dispose() override;

    void AddPlugin(std::shared_ptr<IPlugin> plugin) override;
    void RemovePlugin(const std::string& name) override;
    std::shared_ptr<IPlugin> GetPlugin(const std::string& name) override;
    std::shared_ptr<IPlugin> GetItem(const std::string& name) { return GetPlugin(name); }
    void SetItem(const std::string& name, std::shared_ptr<IPlugin> plugin) { AddPlugin(std::move(plugin)); }

    BytesEvent& SendEvent() override { return OnSend; }
    BytesEvent& ReceiveEvent() override { return OnReceive; }
    const std::shared_ptr<IPackage>& package() const { return _package; }

    // Host code (the manager): while it says no, received bodies are dropped and counted.
    void SetReceiveGate(std::function<bool()> hasRoom);

protected:
    void OnDatagram(const Bytes& bytes) override;

private:
    std::shared_ptr<IPackage> _package;
    std::mutex _sendMutex;
    ByteArray _send;
    ByteArray _receive;
    PluginMap _plugins{this};
    std::mutex _gateMutex;
    std::function<bool()> _gate;
};

}  // namespace Pelorin
