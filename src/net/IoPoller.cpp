/*
 * Runs one detached thread that polls the registered sockets and passes the events that fired to
 * their callbacks. Each round copies the list under the mutex, then polls and calls without
 * holding it. Add and Remove change the list first and then signal an eventfd, which ends the
 * current wait so that the next round uses the new list.
 */
#include "net/IoPoller.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <exception>
#include <thread>

#include "net/NetError.h"
#include "platform/engine/PlatformLog.h"

namespace Pelorin {

IoPoller& IoPoller::Instance() {
    static IoPoller* poller = new IoPoller;  // never destroyed: its thread runs until exit
    return *poller;
}

IoPoller::IoPoller() {
    // Non-blocking, so neither Wake nor the read in Run can stall. Several wakes add up in the
    // counter, and one read clears them all.
    _wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (_wakeFd < 0) {
        int e = errno;
        throw SocketError(e, ErrnoText(e));
    }
    std::thread([this] { Run(); }).detach();
}

int IoPoller::Add(std::shared_ptr<SocketHandle> handle, short events, Callback callback) {
    int id;
    {
        std::lock_guard lock(_mutex);
        id = ++_nextId;
        // The callback is held by shared pointer, so snapshots share one object: its state lasts
        // from round to round, and it outlives a Remove made while it runs.
        _entries.push_back({id, std::move(handle), events, std::make_shared<Callback>(std::move(callback))});
    }
    Wake();
    return id;
}

void IoPoller::Remove(int id) {
    {
        std::lock_guard lock(_mutex);
        std::erase_if(_entries, [id](const Entry& e) { return e.id == id; });
    }
    Wake();
}

void IoPoller::Wake() {
    uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(_wakeFd, &one, sizeof one);
}

void IoPoller::Run() {
    std::vector<Entry> snapshot;
    std::vector<pollfd> fds;
    for (;;) {
        snapshot.clear();  // lets go of the sockets removed since the last wait
        fds.clear();
        {
            std::lock_guard lock(_mutex);
            snapshot = _entries;
        }
        fds.push_back({_wakeFd, POLLIN, 0});
        for (auto& e : snapshot) fds.push_back({e.handle->fd(), e.events, 0});
        int n = ::poll(fds.data(), fds.size(), -1);
        if (n < 0) continue;
        if (fds[0].revents & POLLIN) {
            uint64_t v;
            [[maybe_unused]] auto r = ::read(_wakeFd, &v, sizeof v);
        }
        for (size_t i = 0; i < snapshot.size(); ++i) {
            // Slot 0 belongs to the eventfd, so snapshot entry i is found at i + 1.
            const short revents = fds[i + 1].revents;
            if (revents == 0) continue;
            const Entry& e = snapshot[i];
            {
                // An earlier callback of this round or another thread may have removed the entry
                // since the snapshot; its events are then dropped. The lock ends before the
                // callback, which may itself call Add or Remove.
                std::lock_guard lock(_mutex);
                bool live = false;
                for (auto& x : _entries) live = live || x.id == e.id;
                if (!live) continue;
            }
            bool keep = false;
            try {
                keep = (*e.callback)(revents);
            } catch (const std::exception& ex) {
                Engine::PlatformLog::Error(std::string("socket I/O callback failed: ") + ex.what());
            } catch (...) {
                Engine::PlatformLog::Error("socket I/O callback failed");
            }
            // A callback that threw leaves keep false, so its registration ends instead of failing
            // again each round.
            if (!keep) Remove(e.id);
        }
    }
}

}  // namespace Pelorin
