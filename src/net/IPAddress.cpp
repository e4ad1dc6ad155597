/*
 * Turns text and socket address structures into address values and back. The family decides how
 * many of the 16 stored bytes count, 4 or 16. Address bytes are kept in network order throughout,
 * so the sockaddr conversions copy them as they are and swap only the port.
 */
#include "net/IPAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

namespace Pelorin {

// Assigns out only on success, so a failed parse leaves the caller's value alone. The copy into a
// string supplies the terminating zero that inet_pton needs and a string_view does not promise.
bool IPAddress::TryParse(std::string_view text, IPAddress& out) {
    std::string s(text);
    IPAddress a;
    if (inet_pton(AF_INET, s.c_str(), a._bytes.data()) == 1) {
        a._family = AddressFamily::InterNetwork;
        out = a;
        return true;
    }
    if (inet_pton(AF_INET6, s.c_str(), a._bytes.data()) == 1) {
        a._family = AddressFamily::InterNetworkV6;
        out = a;
        return true;
    }
    return false;
}

IPAddress IPAddress::Parse(std::string_view text) {
    IPAddress a;
    if (!TryParse(text, a)) throw FormatError("not a literal IP address");
    return a;
}

IPAddress IPAddress::Loopback() { return Parse("127.0.0.1"); }

std::string IPAddress::ToString() const {
    char buf[INET6_ADDRSTRLEN] = {};
    inet_ntop(static_cast<int>(_family), _bytes.data(), buf, sizeof buf);
    return buf;
}

IPEndPoint::IPEndPoint(IPAddress address, int32_t port) : _address(address), _port(port) {
    if (port < 0 || port > 65535) throw Tavrel::ArgumentOutOfRangeError("port out of range: " + std::to_string(port));
}

std::string IPEndPoint::ToString() const {
    // The brackets keep the port apart from the colons of the address: ::1 with port 80 gives
    // [::1]:80.
    if (Family() == AddressFamily::InterNetworkV6) return "[" + _address.ToString() + "]:" + std::to_string(_port);
    return _address.ToString() + ":" + std::to_string(_port);
}

socklen_t IPEndPoint::ToSockAddr(sockaddr_storage& out) const {
    // Clears the fields that are not set below, such as the IPv6 flow label and scope id.
    std::memset(&out, 0, sizeof out);
    if (Family() == AddressFamily::InterNetwork) {
        auto* a = reinterpret_cast<sockaddr_in*>(&out);
        a->sin_family = AF_INET;
        a->sin_port = htons(static_cast<uint16_t>(_port));
        std::memcpy(&a->sin_addr, _address._bytes.data(), 4);
        return sizeof(sockaddr_in);
    }
    auto* a = reinterpret_cast<sockaddr_in6*>(&out);
    a->sin6_family = AF_INET6;
    a->sin6_port = htons(static_cast<uint16_t>(_port));
    std::memcpy(&a->sin6_addr, _address._bytes.data(), 16);
    return sizeof(sockaddr_in6);
}

IPEndPoint IPEndPoint::FromSockAddr(const sockaddr* addr) {
    IPAddress ip;
    if (addr->sa_family == AF_INET6) {
        auto* a = reinterpret_cast<const sockaddr_in6*>(addr);
        ip._family = AddressFamily::InterNetworkV6;
        std::memcpy(ip._bytes.data(), &a->sin6_addr, 16);
        return IPEndPoint(ip, ntohs(a->sin6_port));
    }
    auto* a = reinterpret_cast<const sockaddr_in*>(addr);
    // A default-built address already has the IPv4 family, so only its first 4 bytes need filling.
    std::memcpy(ip._bytes.data(), &a->sin_addr, 4);
    return IPEndPoint(ip, ntohs(a->sin_port));
}

}  // namespace Pelorin
