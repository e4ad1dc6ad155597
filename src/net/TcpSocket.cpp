/*
 * Moves bytes between a non-blocking stream socket and two rings, under a phase that goes Idle,
 * Connecting, Connected and back to Idle on close. Connect opens the socket and, if the kernel
 * needs time, leaves the outcome to CompleteConnect on the poller. From then on StartSend drains
 * the send ring and StartReceive hands received bytes to OnBytesReceived. DisConnect and
 * DropConnection both end in CloseHandleLocked, but differ in how the disconnect event gets
 * raised. The recursive lock guards the handle, rings and phase changes, and is released before
 * events and OnBytesReceived run, so handlers may call back in.
 */
#include "net/TcpSocket.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <exception>

#include "net/AssertThat.h"
#include "net/IoPoller.h"
#include "platform/engine/PlatformLog.h"

namespace Pelorin {
namespace {
// These errors end the current pass without dropping the connection; the bytes stay in the ring or
// the kernel for the next pass.
bool Transient(int e) { return e == EAGAIN || e == EWOULDBLOCK || e == EINTR; }
}  // namespace

TcpSocket::TcpSocket(int32_t bufferSize) : _sendBuffer(bufferSize), _receiveBuffer(bufferSize) {}

// Raises no event and calls no hook: the derived part of the object is already destroyed here.
TcpSocket::~TcpSocket() {
    std::lock_guard lock(locker);
    CloseHandleLocked();
}

int TcpSocket::Socket() const {
    std::lock_guard lock(locker);
    return _handle ? _handle->fd() : -1;
}

bool TcpSocket::IsConnected() const { return _phase.load() == Phase::Connected; }

bool TcpSocket::IsDisposed() const { return _disposed.load(); }

void TcpSocket::CheckNotDisposed() const {
    if (_disposed.load()) throw Tavrel::ObjectDisposedError("TcpConnection");
}

// Tests the handle because _remote keeps its last value after a close. During an attempt in
// progress this already returns the target.
std::optional<IPEndPoint> TcpSocket::RemoteEndPoint() const {
    std::lock_guard lock(locker);
    if (!_handle) return std::nullopt;
    return _remote;
}

// Caller holds the lock. Repeating the call does nothing more, since a zero _pollId and a null
// _handle are skipped.
void TcpSocket::CloseHandleLocked() {
    if (_pollId) {
        IoPoller::Instance().Remove(_pollId);
        _pollId = 0;
    }
    // The handle is shared and was passed to the poller, so the reset alone may not close the
    // descriptor at once. The shutdown ends the connection now, whoever still holds the handle.
    if (_handle) {
        ::shutdown(_handle->fd(), SHUT_RDWR);  // ENOTCONN after a reset is of no interest
        _handle.reset();
    }
    _phase = Phase::Idle;
}

// Runs in two locked stages so that OnConnecting handlers run unlocked between them. A failure to
// open or connect is logged rather than thrown, and the caller learns of it through
// emitConnectedEvent and IsConnected. Bad arguments, a live connection and a disposed socket do
// throw.
void TcpSocket::Connect(const IPEndPoint* iep) {
    {
        std::lock_guard lock(locker);
        CheckNotDisposed();
        Tavrel::AssertThat::IsFalse(IsConnected(), "Already Connected");
        Tavrel::AssertThat::IsNotNull(iep, "iep is null");
        // Forgets the result of an earlier attempt, so that it isn't taken for the result of this
        // one.
        emitConnectedEvent = false;
    }
    // Copied before the handlers run, so nothing they do to the caller's object can change the
    // target.
    const IPEndPoint target = *iep;
    OnConnecting.Invoke();

    std::string failure;
    {
        std::lock_guard lock(locker);
        // Asked again because an OnConnecting handler, or another thread, may have disposed the
        // socket while the lock was free.
        CheckNotDisposed();
        CloseHandleLocked();  // an attempt still in progress is abandoned
        _ended = false;
        // Numbers the attempt so that a late completion can be told apart: if attempt 1 completes
        // after attempt 2 began, CompleteConnect sees 1 != 2 and returns.
        const uint64_t attempt = ++_attempt;
        // Leftover bytes belong to the old stream. Sent to the new peer, they could begin in the
        // middle of a message, so both rings are emptied before the framing state is reset.
        const int32_t unsent = _sendBuffer.HowManyCanRead();
        if (unsent > 0) {
            _sendBuffer.MoveReadPosition(unsent);
            Engine::PlatformLog::Warning("TcpSocket: " + std::to_string(unsent) +
                                         " unsent bytes of the previous connection dropped");
        }
        _receiveBuffer.MoveReadPosition(_receiveBuffer.HowManyCanRead());
        OnStreamReset();
        _remote = target;

        try {
            _handle = SocketHandle::Open(static_cast<int>(target.Family()), SOCK_STREAM, IPPROTO_TCP);
        } catch (const SocketError& e) {
            failure = e.what();
        }
        if (_handle) {
            sockaddr_storage addr;
            socklen_t len = target.ToSockAddr(addr);
            if (::connect(_handle->fd(), reinterpret_cast<sockaddr*>(&addr), len) == 0) {
                _phase = Phase::Connected;
                emitConnectedEvent = true;
            } else if (errno == EINPROGRESS) {
                _phase = Phase::Connecting;
                // The poller callback holds only a weak reference, so a pending connect doesn't
                // keep the socket alive. An object without a shared_ptr owner would never get its
                // completion, hence the exception.
                std::weak_ptr<TcpSocket> self = weak_from_this();
                if (self.expired()) {
                    CloseHandleLocked();
                    throw Tavrel::Error("TcpSocket must be owned by a shared_ptr");
                }
                _pollId = IoPoller::Instance().Add(_handle, POLLOUT, [self, attempt](short) {
                    if (auto s = self.lock()) s->CompleteConnect(attempt);
                    return false;
                });
            } else {
                // errno is turned into text before the close, whose system calls may overwrite it.
                failure = ErrnoText(errno);
                CloseHandleLocked();
            }
        }
        // A failed attempt also counts as ended, so an OnConnected handler has to check
        // IsConnected to know which way it went.
        if (!failure.empty()) emitConnectedEvent = true;
    }
    if (!failure.empty())
        Engine::PlatformLog::Warning("Connect faild: " + target.ToString() + ": " + failure);
}

// Runs when the poller reports the socket writable, which means only that the attempt has
// finished, not that it succeeded.
void TcpSocket::CompleteConnect(uint64_t attempt) {
    std::string failure;
    std::string target;
    {
        std::lock_guard lock(locker);
        // The number rules out a newer Connect. The phase rules out a DisConnect, which closes the
        // handle without changing the number.
        if (attempt != _attempt || _phase != Phase::Connecting || !_handle) return;
        _pollId = 0;  // the poller ends this registration itself
        int err = 0;
        socklen_t len = sizeof err;
        // SO_ERROR holds the result of the asynchronous connect, 0 for success. getpeername then
        // confirms that there really is a peer.
        if (::getsockopt(_handle->fd(), SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
        sockaddr_storage peer;
        socklen_t plen = sizeof peer;
        if (err == 0 && ::getpeername(_handle->fd(), reinterpret_cast<sockaddr*>(&peer), &plen) == 0) {
            _phase = Phase::Connected;
        } else {
            failure = err ? ErrnoText(err) : "Connect faild";
            if (_remote) target = _remote->ToString();
            CloseHandleLocked();
        }
        emitConnectedEvent = true;
    }
    if (!failure.empty()) Engine::PlatformLog::Warning("Connect faild: " + target + ": " + failure);
}

// Unlike a failed connect, a failed lookup throws, and it sets emitConnectedEvent as well. The
// lookup blocks the calling thread, but it runs before the lock is taken, so the passes aren't
// held up.
void TcpSocket::Connect(const std::string& ip, int32_t port) {
    if (ip.empty()) {
        emitConnectedEvent = true;
        throw Tavrel::Error("host name is empty");
    }
    IPAddress address;
    // Address text skips the resolver altogether.
    if (!IPAddress::TryParse(ip, address)) {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        int rc = ::getaddrinfo(ip.c_str(), nullptr, &hints, &found);
        if (rc != 0 || found == nullptr) {
            emitConnectedEvent = true;
            std::string text = rc != 0 ? ::gai_strerror(rc) : "no address";
            if (found) ::freeaddrinfo(found);
            throw SocketError(rc, ip + ": " + text);
        }
        // Only the address is taken from the result; no service was given to the lookup, so the
        // port comes from the argument.
        address = IPEndPoint::FromSockAddr(found->ai_addr).Address();
        ::freeaddrinfo(found);
    }
    Connect(IPEndPoint(address, port));
}

void TcpSocket::Connect(const IPAddress* ip, int32_t port) {
    Tavrel::AssertThat::IsNotNull(ip);
    Connect(IPEndPoint(*ip, port));
}

void TcpSocket::Send(const Bytes& bytes) { Send(bytes, 0, static_cast<int32_t>(bytes.size())); }

void TcpSocket::Send(const Bytes& array, int32_t offset, int32_t count) {
    // Negatives are refused first, then the sum is formed in size_t, where two int32_t values
    // can't overflow. For 10 bytes, offset 8 with count 3 gives 11 and throws, while offset 10
    // with count 0 passes.
    if (offset < 0 || count < 0 || static_cast<size_t>(offset) + static_cast<size_t>(count) > array.size())
        throw Tavrel::ArgumentOutOfRangeError("segment out of range");
    std::lock_guard lock(locker);
    CheckNotDisposed();
    if (_phase == Phase::Idle) throw Tavrel::Error("Socket is not connected");
    _sendBuffer.Write(array.data() + offset, static_cast<size_t>(count));
}

// Abandoning an attempt calls OnConnectionEnded but raises no OnDisconnected, since there was no
// connection to lose. A second call finds Idle and no handle, and does nothing.
void TcpSocket::DisConnect() {
    bool wasConnected = false;
    {
        std::lock_guard lock(locker);
        wasConnected = _phase == Phase::Connected;
        if (_phase != Phase::Idle || _handle) {
            CloseHandleLocked();
            _ended = true;
            OnConnectionEnded();
        }
        if (wasConnected) OnStreamReset();
    }
    if (wasConnected) RaiseDisconnected();
}

void TcpSocket::RaiseDisconnected() {
    if (Engine::PlatformLog::IsMainThread()) {
        OnDisconnected.Invoke();
    } else {
        // A flag, not a counter: disconnects that pile up before the manager takes it are raised
        // as one.
        _pendingDisconnected = true;
    }
}

void TcpSocket::DropConnection(const std::string& reason, bool isError) {
    std::string where;
    {
        std::lock_guard lock(locker);
        // The send and receive passes may both see the same failure. The first one here sets Idle,
        // so the second returns and the drop is logged once.
        if (_phase != Phase::Connected) return;
        if (_remote) where = _remote->ToString();
        CloseHandleLocked();
        // Set before the hook, so that HasEnded is already true when OnConnectionEnded runs.
        _ended = true;
        OnConnectionEnded();
        OnStreamReset();
    }
    if (isError) {
        Engine::PlatformLog::Error("TcpConnection " + where + " dropped: " + reason);
    } else {
        Engine::PlatformLog::Info("TcpConnection " + where + " " + reason);
    }
    _pendingDisconnected = true;
}

// DisConnect comes first, while subscriptions still exist, so that OnDisconnected can reach its
// handlers. If one throws, the exception is kept until everything is released and then rethrown.
void TcpSocket::Dispose() {
    if (_disposed.load()) return;
    std::exception_ptr failure;
    try {
        DisConnect();
    } catch (...) {
        failure = std::current_exception();
    }
    {
        std::lock_guard lock(locker);
        _disposed = true;
        CloseHandleLocked();
        OnConnecting.Clear();
        OnConnected.Clear();
        OnDisconnected.Clear();
        OnSocketReceive.Clear();
        OnSocketSend.Clear();
        _sendBuffer.Dispose();
        _receiveBuffer.Dispose();
    }
    if (failure) std::rethrow_exception(failure);
}

void TcpSocket::ConnectedEvent() { OnConnected.Invoke(); }

void TcpSocket::StartReceive() {
    if (_disposed.load() || !IsConnected()) return;
    // Asked without the lock, so the state is tested again once the lock is held.
    if (!ReadyToReceive()) return;
    Bytes got;
    std::string failure;
    bool peerClosed = false;
    {
        std::lock_guard lock(locker);
        if (_disposed.load() || _phase != Phase::Connected || !_handle) return;
        // Read while the socket has bytes, up to one ring's worth per pass.
        while (static_cast<int64_t>(got.size()) < _receiveBuffer.Size() - 1) {
            const int32_t w = _receiveBuffer.WritePosition();
            // recv needs one contiguous stretch: up to the read position when the reader is ahead,
            // otherwise up to the end of the array. With the write position at 65000 in a ring of
            // 65536, that is at most 536 bytes.
            int32_t run = _receiveBuffer.EState() == Tavrel::State::ReadAhead ? _receiveBuffer.ReadPosition() - w
                                                                             : _receiveBuffer.Size() - w;
            run = std::min(run, _receiveBuffer.HowManyCanWrite());
            if (run <= 0) break;
            ssize_t n = ::recv(_handle->fd(), _receiveBuffer.Array().data() + w, static_cast<size_t>(run), MSG_DONTWAIT);
            if (n > 0) {
                _receiveBuffer.MoveWritePosition(static_cast<int32_t>(n));
                // Emptied after every read, so the ring has its room back for the next round.
                Bytes part = _receiveBuffer.Read(_receiveBuffer.HowManyCanRead());
                got.insert(got.end(), part.begin(), part.end());
                // A short read means the kernel has no more for now; a full one may only have met
                // the end of the array, so the loop goes on.
                if (n < run) break;
            } else if (n == 0) {
                // run is above zero here, so a zero result can only mean the end of the stream.
                peerClosed = true;
                break;
            } else {
                if (!Transient(errno)) failure = ErrnoText(errno);
                break;
            }
        }
    }
    // Bytes read before a close or an error are delivered first, so the peer's last messages
    // arrive ahead of the disconnect.
    if (!got.empty()) {
        OnSocketReceive.Invoke(got);
        try {
            OnBytesReceived(got);
        } catch (const ProtocolError& e) {
            DropConnection(std::string("protocol error: ") + e.what(), true);
            return;
        }
    }
    if (peerClosed) {
        DropConnection("closed by the peer", false);
    } else if (!failure.empty()) {
        DropConnection(failure, true);
    }
}

void TcpSocket::StartSend() {
    std::string failure;
    {
        std::lock_guard lock(locker);
        if (_disposed.load() || _phase != Phase::Connected || !_handle) return;
        for (int i = 0; i < 2; ++i) {  // the run up to the end of the ring, then the wrapped part
            const int32_t r = _sendBuffer.ReadPosition();
            const int32_t w = _sendBuffer.WritePosition();
            // Equal positions mean an empty ring. With read at 65000, write at 100 and size 65536,
            // the first round offers 536 bytes and the second the 100 at the start.
            const int32_t run = w > r ? w - r : (w < r ? _sendBuffer.Size() - r : 0);
            if (run <= 0) break;
            // MSG_NOSIGNAL makes a write to a closed connection return an error instead of raising
            // SIGPIPE, which would by default end the process.
            ssize_t n = ::send(_handle->fd(), _sendBuffer.Array().data() + r, static_cast<size_t>(run),
                               MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) _sendBuffer.MoveReadPosition(static_cast<int32_t>(n));
            if (n < 0 && !Transient(errno)) failure = ErrnoText(errno);
            // A short send means the kernel's buffer is full. If 200 of 536 bytes went out, the
            // other 336 stay in the ring for the next pass; an error, at -1, stops here too.
            if (n < run) break;
        }
    }
    if (!failure.empty()) DropConnection(failure, true);
}

}  // namespace Pelorin
