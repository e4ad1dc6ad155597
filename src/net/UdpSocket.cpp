/*
 * Sends and receives datagrams on a connected socket. Connect registers the new handle with the
 * poller, whose thread calls Drain whenever data is waiting; Drain passes each datagram that fits
 * to OnSocketReceive and then OnDatagram. The mutex guards the handle and registration, but Drain
 * works without it, on references of its own, so handlers may call Send or DisConnect.
 */
#include "net/UdpSocket.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <exception>

#include "net/AssertThat.h"
#include "net/IoPoller.h"
#include "platform/engine/PlatformLog.h"

namespace Pelorin {

UdpSocket::UdpSocket(int32_t bufferSize) : _bufferSize(bufferSize) {
    if (bufferSize < 1)
        throw Tavrel::ArgumentOutOfRangeError("bufferSize must be positive: " + std::to_string(bufferSize));
    _buffer = std::make_shared<Bytes>(static_cast<size_t>(bufferSize));
}

UdpSocket::~UdpSocket() {
    std::lock_guard lock(_mutex);
    CloseLocked();
}

int UdpSocket::Socket() const {
    std::lock_guard lock(_mutex);
    return _handle ? _handle->fd() : -1;
}

// True once Connect has succeeded and until a close; it says nothing about whether a peer is
// listening.
bool UdpSocket::IsConnected() const {
    std::lock_guard lock(_mutex);
    return _handle != nullptr;
}

void UdpSocket::CloseLocked() {
    if (_pollId) {
        IoPoller::Instance().Remove(_pollId);
        _pollId = 0;
    }
    _handle.reset();  // the poller closes the descriptor once it has let go of it
}

void UdpSocket::Connect(const IPEndPoint* iep) {
    Tavrel::AssertThat::IsNotNull(iep);
    std::lock_guard lock(_mutex);
    if (_disposed.load()) throw Tavrel::ObjectDisposedError("UdpConnection");
    std::weak_ptr<UdpSocket> self = weak_from_this();
    if (self.expired()) throw Tavrel::Error("UdpSocket must be owned by a shared_ptr");
    // The old socket closes before the new one opens, so a failure below leaves no connection. The
    // checks above throw while the old one is still intact.
    CloseLocked();
    auto handle = SocketHandle::Open(static_cast<int>(iep->Family()), SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_storage addr;
    socklen_t len = iep->ToSockAddr(addr);
    if (::connect(handle->fd(), reinterpret_cast<sockaddr*>(&addr), len) != 0) {
        int e = errno;
        throw SocketError(e, ErrnoText(e));
    }
    _handle = handle;
    auto buffer = _buffer;
    // The callback owns the handle and buffer, so a DisConnect or Dispose during a read can't take
    // the descriptor or the memory from under it. The socket itself is held weakly; once it is
    // gone, the false result ends the registration.
    _pollId = IoPoller::Instance().Add(handle, POLLIN, [self, handle, buffer](short) {
        auto s = self.lock();
        return s && s->Drain(handle, buffer);
    });
}

void UdpSocket::Connect(const std::string& ip, int32_t port) { Connect(IPEndPoint(IPAddress::Parse(ip), port)); }

void UdpSocket::Connect(const IPAddress* ip, int32_t port) {
    Tavrel::AssertThat::IsNotNull(ip);
    Connect(IPEndPoint(*ip, port));
}

bool UdpSocket::Drain(const std::shared_ptr<SocketHandle>& handle, const std::shared_ptr<Bytes>& buffer) {
    // At most 64 reads per call, so a busy socket can't keep the poller thread to itself.
    // Returning true keeps the registration, and the rest is read on the next wake-up.
    for (int i = 0; i < 64; ++i) {
        if (_disposed.load()) return false;
        // MSG_TRUNC returns the datagram's real length even when it didn't fit: 1500 bytes into a
        // 1024-byte buffer give 1500, which the size test below catches. A result of 0 is an empty
        // datagram, not a close, and is delivered.
        ssize_t n = ::recv(handle->fd(), buffer->data(), buffer->size(), MSG_DONTWAIT | MSG_TRUNC);
        if (n < 0) {
            const int e = errno;
            if (e == EAGAIN || e == EWOULDBLOCK) return true;
            if (e == EINTR || e == ECONNREFUSED) continue;  // a refused earlier send: keep receiving
            Engine::PlatformLog::Error("UdpConnection: receive failed: " + ErrnoText(e));
            return false;
        }
        if (static_cast<size_t>(n) > buffer->size()) {
            CountDropped();
            Engine::PlatformLog::Warning("UdpConnection: datagram of " + std::to_string(n) +
                                         " bytes dropped (buffer " + std::to_string(buffer->size()) + ")");
            continue;
        }
        // Handlers get a copy, because the next read overwrites the buffer.
        Bytes datagram(buffer->begin(), buffer->begin() + n);
        // Stops a handler's exception from reaching the poller thread. If OnSocketReceive throws,
        // OnDatagram is skipped for this datagram and reading goes on.
        try {
            OnSocketReceive.Invoke(datagram);
            OnDatagram(datagram);
        } catch (const std::exception& e) {
            Engine::PlatformLog::Error(std::string("UdpConnection: ") + e.what());
        }
    }
    return true;
}

void UdpSocket::Send(const Bytes& bytes) {
    std::lock_guard lock(_mutex);
    if (_disposed.load()) throw Tavrel::ObjectDisposedError("UdpConnection");
    if (!_handle) throw Tavrel::Error("Socket is not connected");
    ssize_t n = ::send(_handle->fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    // Reporting the old error clears it, but this datagram was not sent, so it is tried once more.
    if (n < 0 && errno == ECONNREFUSED)  // the error of an earlier datagram, reported here once
        n = ::send(_handle->fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
        int e = errno;
        throw SocketError(e, ErrnoText(e));
    }
}

void UdpSocket::DisConnect() {
    std::lock_guard lock(_mutex);
    CloseLocked();
}

// Final, unlike DisConnect, after which Connect may be called again. A Drain in progress sees
// _disposed before its next read and stops.
void UdpSocket::Dispose() {
    std::lock_guard lock(_mutex);
    _disposed = true;
    CloseLocked();
    _buffer.reset();
    OnSocketReceive.Clear();
}

}  // namespace Pelorin
