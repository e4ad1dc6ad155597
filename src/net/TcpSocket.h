#pragma once
// A client stream socket with a send ring and a receive ring. Connecting is asynchronous and
// every socket call is non-blocking: the manager's threads move bytes in `StartSend` and
// `StartReceive`, the I/O poller finishes connects. `OnConnecting` is raised by `Connect` on the
// caller's thread and `OnDisconnected` by `DisConnect` when it runs on the main thread; a
// disconnect seen on another thread (a peer close, a read failure, bad input) is kept for the
// manager, which raises it on the main thread. No event is raised with a lock held.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "net/Bytes.h"
#include "net/CircularBuffer.h"
#include "net/IConnection.h"
#include "net/IPAddress.h"
#include "net/SocketHandle.h"
#include "platform/engine/Event.h"

namespace Pelorin {

class ITcpSocket {
public:
    virtual ~ITcpSocket() = default;
    virtual int Socket() const = 0;
    virtual bool IsConnected() const = 0;
    virtual Tavrel::ICircularBuffer<uint8_t>& SendBuffer() = 0;
    virtual Tavrel::ICircularBuffer<uint8_t>& ReceiveBuffer() = 0;
    virtual void Connect(const IPEndPoint* iep) = 0;
    virtual void Connect(const std::string& ip, int32_t port) = 0;
    virtual void Connect(const IPAddress* ip, int32_t port) = 0;
    virtual void Send(const Bytes& bytes) = 0;
    virtual void Send(const Bytes& array, int32_t offset, int32_t count) = 0;
    virtual void DisConnect() = 0;
};

// Must be owned by a std::shared_ptr (connect completions hold a weak reference).
class TcpSocket : public ITcpSocket, public std::enable_shared_from_this<TcpSocket> {
public:
    explicit TcpSocket(int32_t bufferSize = 65536);
    ~TcpSocket() override;
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    Engine::Event<> OnConnecting;
    Engine::Event<> OnConnected;
    Engine::Event<> OnDisconnected;
    BytesEvent OnSocketReceive;
    BytesEvent OnSocketSend;  // never raised

    // Set when a connect attempt has ended, either way; cleared by the manager as it raises
    // `OnConnected`.
    std::atomic<bool> emitConnectedEvent{false};

    // The descriptor, or -1.
    int Socket() const override;
    bool IsConnected() const override;
    Tavrel::ICircularBuffer<uint8_t>& SendBuffer() override { return _sendBuffer; }
    Tavrel::ICircularBuffer<uint8_t>& ReceiveBuffer() override { return _receiveBuffer; }

    void Connect(const IPEndPoint* iep) override;
    void Connect(const IPEndPoint& iep) { Connect(&iep); }
    // A host name or address text; the first address found is used.
    void Connect(const std::string& ip, int32_t port) override;
    void Connect(const IPAddress* ip, int32_t port) override;

    // Raw bytes into the send ring; they leave with the next send pass. Held while a connect is
    // in progress; an error when there is neither a connection nor an attempt.
    void Send(const Bytes& bytes) override;
    void Send(const Bytes& array, int32_t offset, int32_t count) override;

    // Closes the connection (or abandons an attempt in progress).
    void DisConnect() override;
    // DisConnect, then drops the socket, the event subscriptions and both rings. Idempotent.
    virtual void Dispose();
    bool IsDisposed() const;

    // One pass of the send thread and of the receive thread; never blocks.
    virtual void StartSend();
    void StartReceive();

    // Raises OnConnected now.
    void ConnectedEvent();

    std::optional<IPEndPoint> RemoteEndPoint() const;

    // The manager: takes a disconnect that is waiting to be raised on the main thread.
    bool TakeDisconnectedEvent() { return _pendingDisconnected.exchange(false); }

protected:
    // The bytes of one receive pass (outside the socket lock). A ProtocolError drops the connection.
    virtual void OnBytesReceived(const Bytes& bytes) {}
    // False holds the receive pass back (the kernel keeps the bytes).
    virtual bool ReadyToReceive() { return true; }
    // A new attempt, or the end of the connection: framing state starts afresh (socket lock held).
    virtual void OnStreamReset() {}
    // The connection (or the attempt) was ended by DisConnect or dropped (socket lock held).
    virtual void OnConnectionEnded() {}
    // Ended by DisConnect or a drop, and not connecting again since.
    bool HasEnded() const { return _ended.load(); }

    // Ends the connection from a pass; the disconnect event waits for the main thread.
    void DropConnection(const std::string& reason, bool isError);
    void CheckNotDisposed() const;

    mutable std::recursive_mutex locker;

private:
    enum class Phase { Idle, Connecting, Connected };

    void CloseHandleLocked();
    void CompleteConnect(uint64_t attempt);
    void RaiseDisconnected();

    std::atomic<Phase> _phase{Phase::Idle};
    std::shared_ptr<SocketHandle> _handle;
    int _pollId = 0;
    uint64_t _attempt = 0;
    std::optional<IPEndPoint> _remote;
    Tavrel::CircularBuffer<uint8_t> _sendBuffer;
    Tavrel::CircularBuffer<uint8_t> _receiveBuffer;
    std::atomic<bool> _pendingDisconnected{false};
    std::atomic<bool> _ended{false};
    std::atomic<bool> _disposed{false};
};

}  // namespace Pelorin
