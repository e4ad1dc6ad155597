/*
 * Puts framing on top of the datagram socket: Send packs a message and passes the frame down, and
 * OnDatagram unpacks what the poller thread received and raises the bodies. The two directions use
 * separate scratch buffers, each cleared around every use so that nothing carries over between
 * datagrams.
 */
#include "net/UdpConnection.h"

#include "net/AssertThat.h"
#include "platform/engine/PlatformLog.h"

namespace Pelorin {

UdpConnection::UdpConnection(std::shared_ptr<IPackage> package, int32_t bufferSize)
    : UdpSocket(bufferSize), _package(std::move(package)) {
    Tavrel::AssertThat::IsNotNull(_package.get(), "package is null");
}

// The plugin map was built with a pointer to this connection, so plugins are detached before it
// goes.
UdpConnection::~UdpConnection() { _plugins.DetachAll(); }

void UdpConnection::Send(const Bytes& bytes) {
    Bytes frame;
    {
        // The lock covers only the shared scratch buffer. The frame is copied out, so the socket
        // call and OnSend handlers run without it; if the socket call throws, OnSend isn't raised.
        std::lock_guard lock(_sendMutex);
        _send.Clear();
        _package->Pack(bytes, _send, [&](const Bytes& f) { frame = f; });
    }
    UdpSocket::Send(frame);
    OnSend.Invoke(frame);
}

void UdpConnection::Dispose() {
    UdpSocket::Dispose();
    _plugins.DetachAll();
    OnSend.Clear();
    OnReceive.Clear();
}

void UdpConnection::AddPlugin(std::shared_ptr<IPlugin> plugin) { _plugins.Add(std::move(plugin)); }
void UdpConnection::RemovePlugin(const std::string& name) { _plugins.Remove(name); }
std::shared_ptr<IPlugin> UdpConnection::GetPlugin(const std::string& name) { return _plugins.Get(name); }

void UdpConnection::SetReceiveGate(std::function<bool()> hasRoom) {
    std::lock_guard lock(_gateMutex);
    _gate = std::move(hasRoom);
}

void UdpConnection::OnDatagram(const Bytes& bytes) {
    std::function<bool()> gate;
    {
        std::lock_guard lock(_gateMutex);
        // Copied so that the gate runs without the mutex and may itself call SetReceiveGate.
        gate = _gate;
    }
    // A destructor does the clearing so that it also happens when a handler throws.
    struct ClearAfter {
        ByteArray& a;
        ~ClearAfter() { a.Clear(); }
    } clear{_receive};
    _receive.Write(bytes);
    try {
        _package->Unpack(_receive, [&](const Bytes& body) {
            // Asked per body, so one datagram may have its first body delivered and a later one
            // dropped.
            if (gate && !gate()) {
                CountDropped();
                return;
            }
            OnReceive.Invoke(body);
        });
    } catch (const ProtocolError& e) {
        CountDropped();
        Engine::PlatformLog::Warning(std::string("UdpConnection: datagram dropped: ") + e.what());
    }
}

}  // namespace Pelorin
