/*
 * Ties a descriptor's life to a shared handle: Open throws or returns the owner, and the last
 * release closes it.
 */
#include "net/SocketHandle.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "net/NetError.h"

namespace Pelorin {

SocketHandle::~SocketHandle() {
    if (_fd >= 0) ::close(_fd);
}

std::shared_ptr<SocketHandle> SocketHandle::Open(int family, int type, int protocol) {
    int fd = ::socket(family, type | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol);
    if (fd < 0) {
        // Saved at once, since later calls may overwrite errno.
        int e = errno;
        throw SocketError(e, ErrnoText(e));
    }
    return std::make_shared<SocketHandle>(fd);
}

std::string ErrnoText(int err) {
    char buf[256];
    // The returned pointer may not be buf.
    return strerror_r(err, buf, sizeof buf);
}

}  // namespace Pelorin
