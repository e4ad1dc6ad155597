#pragma once
// A connected datagram socket that receives continuously on the I/O poller: the kernel drops
// datagrams from any other sender. A datagram longer than the receive buffer is dropped and
// counted; a refused port (an ICMP error for an earlier send) does not end receiving.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "net/Bytes.h"
#include "net/IConnection.h"
#include "net/IPAddress.h"
#include "net/SocketHandle.h"

namespace Pelorin {

class IUdpSocket {
public:
    virtual ~IUdpSocket() = default;
    virtual int Socket() const = 0;
    virtual void Connect(const IPEndPoint* iep) = 0;
    virtual void Connect(const std::string& ip, int32_t port) = 0;
    virtual void Connect(const IPAddress* ip, int32_t port) = 0;
    virtual void Send(const Bytes& bytes) = 0;
    virtual void DisConnect() = 0;
};

// Must be owned by a std::shared_ptr (receives hold a weak reference).
class UdpSocket : public IUdpSocket, public std::enable_shared_from_this<UdpSocket> {
public:
    explicit UdpSocket(int32_t bufferSize);
    ~UdpSocket() override;
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // One datagram's bytes, on the I/O thread.
    BytesEvent OnSocketReceive;

    int32_t BufferSize() const { return _bufferSize; }
    int Socket() const override;
    bool IsConnected() const;

    void Connect(const IPEndPoint* iep) override;
    void Connect(const IPEndPoint& iep) { Connect(&iep); }
    // A literal IPv4 or IPv6 address; no name lookup.
    void Connect(const std::string& ip, int32_t port) override;
    void Connect(const IPAddress* ip, int32_t port) override;

    // Sends the bytes as one datagram at once.
    void Send(const Bytes& bytes) override;
    void DisConnect() override;
    virtual void Dispose();
    bool IsDisposed() const { return _disposed.load(); }

    // Datagrams and messages received but not delivered (oversized, malformed, no room).
    int64_t DroppedCount() const { return _dropped.load(); }

protected:
    // One datagram, on the I/O thread, after OnSocketReceive.
    virtual void OnDatagram(const Bytes& bytes) {}
    void CountDropped() { _dropped.fetch_add(1); }

private:
    bool Drain(const std::shared_ptr<SocketHandle>& handle, const std::shared_ptr<Bytes>& buffer);
    void CloseLocked();

    const int32_t _bufferSize;
    mutable std::mutex _mutex;
    std::shared_ptr<SocketHandle> _handle;
    std::shared_ptr<Bytes> _buffer;
    int _pollId = 0;
    std::atomic<int64_t> _dropped{0};
    std::atomic<bool> _disposed{false};
};

}  // namespace Pelorin
