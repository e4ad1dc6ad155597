/*
 * Echoes what a loopback client sends, using blocking sockets on one worker thread. The
 * constructor binds and listens before it starts Watcher, so a client may connect as soon as
 * construction returns. Close clears isOn and shuts the sockets down under _mutex, then joins the
 * thread before it closes the listening descriptor.
 */
#include "devtools/TestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {
std::string Failure(const char* what, int port, int err) {
    char buf[256];
    return std::string(what) + " 127.0.0.1:" + std::to_string(port) + ": " + strerror_r(err, buf, sizeof buf);
}
}  // namespace

TestServer::TestServer(int port) {
    socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (socket < 0) throw std::runtime_error(Failure("socket", port, errno));
    int one = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const char* step = nullptr;
    if (::bind(socket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) step = "bind";
    else if (::listen(socket, Backlog) != 0) step = "listen";
    if (step) {
        // Saved first, because close may overwrite errno.
        int e = errno;
        ::close(socket);
        socket = -1;
        throw std::runtime_error(Failure(step, port, e));
    }
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // With port 0 the system chooses, so the real number is asked for after the bind.
    socklen_t len = sizeof addr;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&addr), &len);
    _port = ntohs(addr.sin_port);
    _thread = std::thread([this] { Watcher(); });
}

TestServer::~TestServer() { Close(); }

void TestServer::Watcher() {
    std::vector<uint8_t> buffer(BufferSize);
    while (isOn) {
        int client = ::accept4(socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EINTR) continue;
            return;  // closed, or failed: the thread ends quietly
        }
        {
            std::lock_guard lock(_mutex);
            // Close may have run between the accept and this lock. It found no client to shut down
            // then, so serving this one could block in recv and hang the join.
            if (!isOn) {
                ::close(client);
                return;
            }
            _client = client;
        }
        for (;;) {
            ssize_t n = ::recv(client, buffer.data(), buffer.size(), 0);
            if (n <= 0) break;
            std::vector<uint8_t> copy(buffer.begin(), buffer.begin() + n);
            std::printf("%zd\n", n);
            std::fflush(stdout);
            {
                std::lock_guard lock(_mutex);
                _received.insert(_received.end(), copy.begin(), copy.end());
            }
            size_t sent = 0;
            // A send may take only part: if 3 of 5 bytes go out, the next pass sends the other 2
            // from offset 3. MSG_NOSIGNAL makes a broken connection an error return instead of a
            // signal that ends the process.
            while (sent < copy.size()) {
                ssize_t m = ::send(client, copy.data() + sent, copy.size() - sent, MSG_NOSIGNAL);
                if (m <= 0) break;
                sent += static_cast<size_t>(m);
            }
            if (sent < copy.size()) break;
        }
        {
            std::lock_guard lock(_mutex);
            // Forgotten before the descriptor is closed, so Close cannot shut down a reused
            // number.
            _client = -1;
        }
        ::close(client);
    }
}

void TestServer::Close() {
    {
        std::lock_guard lock(_mutex);
        if (_closed) return;
        _closed = true;
        isOn = false;
        // A blocked accept or receive wakes on shutdown; closing alone does not wake it.
        if (socket >= 0) ::shutdown(socket, SHUT_RDWR);
        if (_client >= 0) ::shutdown(_client, SHUT_RDWR);
    }
    // Joined without the lock, which Watcher may need on its way out.
    if (_thread.joinable()) _thread.join();
    if (socket >= 0) ::close(socket);
    socket = -1;
}

std::vector<uint8_t> TestServer::Received() const {
    std::lock_guard lock(_mutex);
    return _received;
}
