/*
 * Plays the far end of a connection with plain POSIX sockets, so tests check real bytes on the
 * wire. Listener and ClosedPort bind an address from Loopback; Accept returns an owning Fd, whose
 * number goes to SendAll and RecvExactly. Frame and Concat build the bytes to send or expect.
 * WaitFor polls a condition and can run a step each round, for code that advances only when
 * called.
 */
#pragma once
// A raw loopback peer for the socket tests: a listener on 127.0.0.1 with an ephemeral port,
// blocking helpers with time-outs, and a polling wait.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

#include "net/Bytes.h"

namespace nettest {

using Pelorin::Bytes;

inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(5),
                    const std::function<void()>& step = {}) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (step) step();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A last step and check, so a condition met during the final sleep still counts and a zero
    // time-out still tests once.
    if (step) step();
    return done();
}

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : _fd(fd) {}
    // The source is left at -1, so its destructor closes nothing and one Fd owns the descriptor.
    Fd(Fd&& o) noexcept : _fd(o._fd) { o._fd = -1; }
    Fd& operator=(Fd&& o) noexcept {
        if (this != &o) {
            reset();
            _fd = o._fd;
            o._fd = -1;
        }
        return *this;
    }
    ~Fd() { reset(); }
    void reset() {
        if (_fd >= 0) ::close(_fd);
        _fd = -1;
    }
    int get() const { return _fd; }
    explicit operator bool() const { return _fd >= 0; }

private:
    int _fd = -1;
};

inline sockaddr_in Loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

class Listener {
public:
    Listener() : _fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        int one = 1;
        ::setsockopt(_fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        // Port 0 lets the kernel choose; getsockname below reads the choice back.
        auto a = Loopback(0);
        if (::bind(_fd.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(_fd.get(), 16) != 0)
            throw std::runtime_error("listen failed");
        socklen_t len = sizeof a;
        ::getsockname(_fd.get(), reinterpret_cast<sockaddr*>(&a), &len);
        _port = ntohs(a.sin_port);
    }
    int Port() const { return _port; }
    Fd Accept(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        pollfd p{_fd.get(), POLLIN, 0};
        // A time-out (0) and an error (-1) both give an empty Fd, which tests false.
        if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return Fd();
        return Fd(::accept4(_fd.get(), nullptr, nullptr, SOCK_CLOEXEC));
    }

private:
    Fd _fd;
    int _port = 0;
};

// A port with nothing listening on it (bound, then closed).
inline int ClosedPort() {
    Fd s(::socket(AF_INET, SOCK_STREAM, 0));
    auto a = Loopback(0);
    ::bind(s.get(), reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s.get(), reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

inline void SendAll(int fd, const Bytes& b) {
    size_t at = 0;
    while (at < b.size()) {
        // send may take only part of the data, so the loop resumes at `at`. MSG_NOSIGNAL makes a
        // closed peer an error return instead of a SIGPIPE that ends the process.
        ssize_t n = ::send(fd, b.data() + at, b.size() - at, MSG_NOSIGNAL);
        if (n <= 0) throw std::runtime_error("send failed");
        at += static_cast<size_t>(n);
    }
}

// Reads until `count` bytes arrived or the time-out passed.
inline Bytes RecvExactly(int fd, size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    Bytes out;
    auto end = std::chrono::steady_clock::now() + timeout;
    while (out.size() < count) {
        // Recomputed each round, so the time-out bounds the whole call and not each read.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        uint8_t buf[65536];
        // Asks for no more than is missing; later bytes stay in the socket for the next call.
        ssize_t n = ::recv(fd, buf, std::min(sizeof buf, count - out.size()), 0);
        if (n <= 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    return out;
}

inline Bytes Frame(const Bytes& body) {
    // Big-endian length, then the body: {1, 2, 3} becomes {0, 3, 1, 2, 3}.
    Bytes f{static_cast<uint8_t>(body.size() >> 8), static_cast<uint8_t>(body.size())};
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace nettest
