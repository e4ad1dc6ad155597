#pragma once
// The platform I/O thread of the socket library: waits on registered sockets and runs their
// completion callbacks (a TCP connect finishing, UDP datagrams arriving). One process-wide
// thread, started on first use and never stopped. Registrations keep their socket open until
// the poller has let go of it, so a descriptor is never closed under a pending wait.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "net/SocketHandle.h"

namespace Pelorin {

class IoPoller {
public:
    // Gets the poll events that fired; returns false to end the registration.
    using Callback = std::function<bool(short revents)>;

    static IoPoller& Instance();

    int Add(std::shared_ptr<SocketHandle> handle, short events, Callback callback);
    // Safe from any thread, a callback included; a callback already running finishes.
    void Remove(int id);

private:
    IoPoller();
    void Run();
    void Wake();

    struct Entry {
        int id;
        std::shared_ptr<SocketHandle> handle;
        short events;
        std::shared_ptr<Callback> callback;
    };
    std::mutex _mutex;
    std::vector<Entry> _entries;
    int _nextId = 0;
    int _wakeFd = -1;
};

}  // namespace Pelorin
