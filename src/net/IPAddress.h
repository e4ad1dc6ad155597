#pragma once
// IP addresses (literal IPv4 or IPv6, no name lookup) and end points (address and port).
#include <sys/socket.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/NetError.h"

namespace Pelorin {

enum class AddressFamily : int32_t { InterNetwork = AF_INET, InterNetworkV6 = AF_INET6 };

class FormatError : public Tavrel::Error {
public:
    using Tavrel::Error::Error;
};

class IPAddress {
public:
    IPAddress() = default;  // 0.0.0.0
    // Fails with FormatError for text that is not a literal address.
    static IPAddress Parse(std::string_view text);
    static bool TryParse(std::string_view text, IPAddress& out);
    static IPAddress Loopback();

    AddressFamily Family() const { return _family; }
    std::string ToString() const;
    const std::array<uint8_t, 16>& AddressBytes() const { return _bytes; }
    bool operator==(const IPAddress&) const = default;

private:
    friend class IPEndPoint;
    AddressFamily _family = AddressFamily::InterNetwork;
    std::array<uint8_t, 16> _bytes{};  // IPv4 uses the first 4
};

class IPEndPoint {
public:
    // Fails for a port outside 0 .. 65535.
    IPEndPoint(IPAddress address, int32_t port);

    const IPAddress& Address() const { return _address; }
    int32_t Port() const { return _port; }
    AddressFamily Family() const { return _address.Family(); }
    std::string ToString() const;

    socklen_t ToSockAddr(sockaddr_storage& out) const;
    static IPEndPoint FromSockAddr(const sockaddr* addr);

private:
    IPAddress _address;
    int32_t _port;
};

}  // namespace Pelorin
