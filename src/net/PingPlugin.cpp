/*
 * Times the round trip to a TCP connection's remote address. Tick hands that address to the
 * pinger, whose Send opens a socket for one echo request and polls for the answer until a
 * deadline. A failed open, send or wait comes back as an empty optional, and Tick then leaves Ping
 * as it was.
 */
#include "net/PingPlugin.h"

#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <cstring>

#include "net/SocketHandle.h"
#include "net/TcpSocket.h"

namespace Pelorin {

std::optional<int64_t> IcmpPinger::Send(const IPAddress& address, int timeoutMs) {
    if (address.Family() != AddressFamily::InterNetwork) return std::nullopt;
    std::shared_ptr<SocketHandle> h;
    try {
        h = SocketHandle::Open(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    } catch (const SocketError&) {
        return std::nullopt;
    }
    sockaddr_storage to;
    socklen_t len = IPEndPoint(address, 0).ToSockAddr(to);
    icmphdr req{};
    req.type = ICMP_ECHO;
    // Checksum and identifier stay zero because Linux fills in both for ICMP datagram sockets.
    req.un.echo.sequence = htons(1);
    const auto start = std::chrono::steady_clock::now();
    if (::sendto(h->fd(), &req, sizeof req, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), len) < 0)
        return std::nullopt;
    const auto deadline = start + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The cast drops fractions: 0.4 ms left becomes 0, so poll looks once without waiting.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() < 0) return std::nullopt;
        pollfd p{h->fd(), POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
        unsigned char buf[256];
        ssize_t n = ::recv(h->fd(), buf, sizeof buf, 0);
        // The cast keeps the comparison signed; as an unsigned value, recv's -1 would pass as a
        // huge length.
        if (n < static_cast<ssize_t>(sizeof(icmphdr))) continue;
        icmphdr reply;
        std::memcpy(&reply, buf, sizeof reply);
        if (reply.type != ICMP_ECHOREPLY) continue;
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    }
}

PingPlugin::PingPlugin(std::string name, std::shared_ptr<IPinger> pinger)
    : PluginBase(std::move(name)), _pinger(pinger ? std::move(pinger) : std::make_shared<IcmpPinger>()) {}

void PingPlugin::Tick() {
    auto* socket = dynamic_cast<TcpSocket*>(Connection());
    if (!socket) return;
    auto remote = socket->RemoteEndPoint();
    if (!remote) return;
    if (auto rtt = _pinger->Send(remote->Address(), DefaultTimeoutMs)) Ping = *rtt;
}

}  // namespace Pelorin
