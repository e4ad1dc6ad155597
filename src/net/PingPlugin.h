#pragma once
// Measures the round trip to the connection's remote address by ICMP echo. `Tick` waits for the
// reply on the calling thread, up to the pinger's time-out.
#include <cstdint>
#include <memory>
#include <optional>

#include "net/IPAddress.h"
#include "net/IPlugin.h"

namespace Pelorin {

class IPinger {
public:
    virtual ~IPinger() = default;
    // The round trip in milliseconds, or nothing when no reply came in time.
    virtual std::optional<int64_t> Send(const IPAddress& address, int timeoutMs) = 0;
};

// ICMP echo over an unprivileged datagram socket (IPv4). Fails quietly where the system does
// not allow such sockets.
class IcmpPinger : public IPinger {
public:
    std::optional<int64_t> Send(const IPAddress& address, int timeoutMs) override;
};

class PingPlugin : public PluginBase {
public:
    static constexpr int DefaultTimeoutMs = 5000;

    explicit PingPlugin(std::string name, std::shared_ptr<IPinger> pinger = nullptr);

    // Milliseconds; 0 until a ping succeeds.
    int64_t Ping = 0;

    // One ping; on success `Ping` becomes its round-trip time, otherwise it keeps its value.
    void Tick();

private:
    std::shared_ptr<IPinger> _pinger;
};

}  // namespace Pelorin
