#pragma once
// An owned socket descriptor, shared by its socket object and the I/O poller, so the descriptor
// is closed only when nothing can still be using it.
#include <memory>
#include <string>

namespace Pelorin {

class SocketHandle {
public:
    explicit SocketHandle(int fd) : _fd(fd) {}
    ~SocketHandle();
    SocketHandle(const SocketHandle&) = delete;
    SocketHandle& operator=(const SocketHandle&) = delete;

    int fd() const { return _fd; }

    // A non-blocking, close-on-exec socket; fails with SocketError.
    static std::shared_ptr<SocketHandle> Open(int family, int type, int protocol);

private:
    int _fd;
};

// The platform's text for an error number.
std::string ErrnoText(int err);

}  // namespace Pelorin
