/*
 * Turns a TCP byte stream into whole messages and back. Send queues bodies; StartSend packs them
 * into frames for the socket's send buffer. Incoming bytes gather in _receive, and Unpack passes
 * bodies to Deliver, which raises them or holds them while the gate is closed; ReadyToReceive
 * later releases the held ones. locker guards the send queue, and _heldMutex the held bodies.
 */
#include "net/TcpConnection.h"

#include <exception>
#include <vector>

#include "net/AssertThat.h"
#include "net/KavPackage.h"
#include "platform/engine/PlatformLog.h"

namespace Pelorin {

TcpConnection::TcpConnection(std::shared_ptr<IPackage> package)
    : TcpSocket(BufferSize), _package(std::move(package)) {
    Tavrel::AssertThat::IsNotNull(_package.get(), "package is null");
}

TcpConnection::~TcpConnection() { _plugins.DetachAll(); }

int32_t TcpConnection::PendingMessageCount() const {
    std::lock_guard lock(locker);
    return msgSendBuffer.IsDisposed() ? 0 : msgSendBuffer.HowManyCanRead();
}

// Only queues the body. An overlong body or a full queue throws, but an ended connection drops the
// message silently, so a normal return does not prove it will be sent.
void TcpConnection::Send(const Bytes& bytes) {
    if (bytes.size() > static_cast<size_t>(KavPackage::MaxBodyLength))
        throw Tavrel::Error("message too long: " + std::to_string(bytes.size()) + " bytes (at most " +
                            std::to_string(KavPackage::MaxBodyLength) + ")");
    std::lock_guard lock(locker);
    CheckNotDisposed();
    if (HasEnded()) return;  // nothing is kept for a later connection
    if (msgSendBuffer.HowManyCanWrite() < 1) throw Tavrel::Error("Write length large than space");
    msgSendBuffer.Array()[static_cast<size_t>(msgSendBuffer.WritePosition())] = bytes;
    msgSendBuffer.MoveWritePosition(1);
}

void TcpConnection::StartSend() {
    std::vector<Bytes> framed;
    {
        std::lock_guard lock(locker);
        if (IsDisposed() || !IsConnected()) return;  // queued messages wait for the connection
        while (msgSendBuffer.HowManyCanRead() > 0) {
            Bytes& message = msgSendBuffer.Array()[static_cast<size_t>(msgSendBuffer.ReadPosition())];
            const int64_t need = static_cast<int64_t>(KavPackage::HEADER_SIZE.load()) + static_cast<int64_t>(message.size());
            // A frame goes in whole or not at all: with a 4-byte header, a 100-byte body needs 104
            // free bytes and stays queued at 103. Breaking off, rather than trying the next
            // message, keeps the order.
            if (SendBuffer().HowManyCanWrite() < need) break;  // waits for a later pass
            try {
                _package->Pack(message, _send, [&](const Bytes& frame) {
                    TcpSocket::Send(frame);
                    framed.push_back(frame);
                });
            } catch (const std::exception& e) {
                // Removes a half-built frame that would otherwise precede the next one. The failed
                // message still leaves the queue below, so it cannot block those behind it.
                _send.Clear();
                Engine::PlatformLog::Error(std::string("TcpConnection: message not sent: ") + e.what());
            }
            message = Bytes();
            msgSendBuffer.MoveReadPosition(1);
        }
    }
    TcpSocket::StartSend();
    // Raised with locker released, so handlers may call back. The frames have been passed to the
    // socket's buffer, which does not mean the peer has them.
    for (const Bytes& frame : framed) OnSend.Invoke(frame);
}

void TcpConnection::Flush() {
    // Bounded, and without waiting for the socket, so data may remain on return.
    for (int pass = 0; pass < 64; ++pass) {
        int64_t before;
        {
            std::lock_guard lock(locker);
            if (IsDisposed() || !IsConnected()) return;
            // Adds queued messages to buffered bytes, just to detect emptiness or a stall: 3
            // messages and no bytes give 3, and once all is out the next pass sees 0 and returns.
            before = msgSendBuffer.HowManyCanRead() + static_cast<int64_t>(SendBuffer().HowManyCanRead());
            if (before == 0) return;
        }
        StartSend();
        std::lock_guard lock(locker);
        if (IsDisposed()) return;
        const int64_t after = msgSendBuffer.HowManyCanRead() + static_cast<int64_t>(SendBuffer().HowManyCanRead());
        if (after >= before) return;  // the socket takes nothing more now
    }
}

void TcpConnection::Dispose() {
    if (IsDisposed()) return;
    // Counted before the steps below empty the queue.
    int32_t unsent = 0;
    {
        std::lock_guard lock(locker);
        if (!msgSendBuffer.IsDisposed()) unsent = msgSendBuffer.HowManyCanRead();
    }
    // Kept until the end, so a failing socket disposal does not skip the remaining cleanup.
    std::exception_ptr failure;
    try {
        TcpSocket::Dispose();
    } catch (...) {
        failure = std::current_exception();
    }
    {
        std::lock_guard lock(locker);
        if (!msgSendBuffer.IsDisposed()) msgSendBuffer.Dispose();
        _send.Clear();
        _receive.Clear();
    }
    {
        std::lock_guard lock(_heldMutex);
        _held.clear();
    }
    _plugins.DetachAll();
    OnSend.Clear();
    OnReceive.Clear();
    if (unsent > 0)
        Engine::PlatformLog::Warning("TcpConnection disposed with " + std::to_string(unsent) +
                                     " unsent messages");
    if (failure) std::rethrow_exception(failure);
}

void TcpConnection::AddPlugin(std::shared_ptr<IPlugin> plugin) { _plugins.Add(std::move(plugin)); }
void TcpConnection::RemovePlugin(const std::string& name) { _plugins.Remove(name); }
std::shared_ptr<IPlugin> TcpConnection::GetPlugin(const std::string& name) { return _plugins.Get(name); }

void TcpConnection::SetReceiveGate(std::function<bool()> hasRoom) {
    std::lock_guard lock(_gateMutex);
    _gate = std::move(hasRoom);
}

bool TcpConnection::GateOpen() {
    std::function<bool()> gate;
    {
        std::lock_guard lock(_gateMutex);
        // Copied so that the gate runs without _gateMutex; the manager's gate takes Locker, and
        // the two locks should not nest.
        gate = _gate;
    }
    return !gate || gate();
}

void TcpConnection::Deliver(const Bytes& body) {
    const bool open = GateOpen();
    {
        std::lock_guard lock(_heldMutex);
        // Even with the gate open, a body queues behind older held ones: if A is held when B
        // arrives, the list becomes A, B.
        if (!open || !_held.empty()) {
            _held.push_back(body);
            return;
        }
    }
    OnReceive.Invoke(body);
}

bool TcpConnection::ReadyToReceive() {
    for (;;) {
        {
            std::lock_guard lock(_heldMutex);
            if (_held.empty()) return true;
        }
        // Asked again for each body, since raising one may use up room: with three held and room
        // for two, two are raised and the result is false.
        if (!GateOpen()) return false;
        Bytes body;
        {
            std::lock_guard lock(_heldMutex);
            // Tested again because the lock was released while the gate ran, and a reset or
            // disposal may have cleared the list.
            if (_held.empty()) return true;
            body = std::move(_held.front());
            _held.pop_front();
        }
        OnReceive.Invoke(body);
    }
}

void TcpConnection::OnBytesReceived(const Bytes& bytes) {
    // _receive lasts between calls, so a frame split over two reads can be completed by the
    // second.
    _receive.Write(bytes);
    _package->Unpack(_receive, [this](const Bytes& body) { Deliver(body); });
}

void TcpConnection::OnConnectionEnded() {
    if (msgSendBuffer.IsDisposed()) return;
    while (msgSendBuffer.HowManyCanRead() > 0) {
        // Overwritten so that the slot does not keep a dropped payload.
        msgSendBuffer.Array()[static_cast<size_t>(msgSendBuffer.ReadPosition())] = Bytes();
        msgSendBuffer.MoveReadPosition(1);
    }
}

void TcpConnection::OnStreamReset() {
    // Leftovers of the old stream would otherwise be taken as the start of the next one.
    _send.Clear();
    _receive.Clear();
    std::lock_guard lock(_heldMutex);
    _held.clear();
}

}  // namespace Pelorin
