/*
 * Moves messages between the game's main thread and two worker threads that serve the TCP
 * connections. Adopt wires a connection so that its bodies go through Store into the receive ring;
 * Update empties the ring into _readBuffer and raises the bodies from there. Locker guards the
 * connection lists and the ring's write side. Close clears _isRunning, and the last worker to
 * leave its loop runs FinalClose.
 */
#include "net/SocketManager.h"

#include <algorithm>
#include <exception>

#include "net/AssertThat.h"
#include "platform/engine/PlatformLog.h"

namespace Pelorin {
namespace {

// How many holds of a manager's lock the current thread has; Close does not wait for the
// threads while this thread holds one (they would wait for it).
thread_local int t_lockerDepth = 0;

// Counts nested holds per thread: two guards make the depth 2, and it returns to 0 only when the
// outer one ends. Locking Locker without this guard would hide the hold from JoinThreads.
class LockerGuard {
public:
    explicit LockerGuard(std::recursive_mutex& m) : _lock(m) { ++t_lockerDepth; }
    ~LockerGuard() { --t_lockerDepth; }

private:
    std::lock_guard<std::recursive_mutex> _lock;
};

struct InstanceSlot {
    std::mutex mutex;
    std::shared_ptr<SocketManager> current;
};
InstanceSlot& Slot() {
    static auto* slot = new InstanceSlot;  // never destroyed: threads may outlive static teardown
    return *slot;
}

}  // namespace

SocketManager::SocketManager(Tag) {}

SocketManager::~SocketManager() {
    // Each worker's lambda owns a reference to the manager, so the last reference can be dropped
    // on a worker. A thread cannot join itself, and destroying a joinable std::thread ends the
    // process, hence the detach.
    for (std::thread* t : {&_sendThread, &_receiveThread}) {
        if (!t->joinable()) continue;
        if (t->get_id() == std::this_thread::get_id()) t->detach();
        else t->join();
    }
}

std::shared_ptr<SocketManager> SocketManager::Instance() {
    auto& slot = Slot();
    // Held through creation and Start, so two simultaneous first callers get the same manager.
    std::lock_guard lock(slot.mutex);
    if (!slot.current) {
        slot.current = std::make_shared<SocketManager>(Tag{});
        slot.current->Start();
    }
    return slot.current;
}

std::shared_ptr<SocketManager> SocketManager::Start() {
    auto self = shared_from_this();
    LockerGuard g(Locker);
    if (_started.load() || _closed.load()) return self;
    // Set before the threads exist, because ThreadLoop tests it first and would otherwise leave at
    // once.
    _isRunning = true;
    _started = true;
    _sendThread = std::thread([self] { self->ThreadLoop(true); });
    _receiveThread = std::thread([self] { self->ThreadLoop(false); });
    return self;
}

template <class Connection>
void SocketManager::Adopt(const std::shared_ptr<Connection>& connection,
                          std::vector<std::shared_ptr<Connection>>& list) {
    // Weak, because the manager's list owns the connection and a strong reference in its callbacks
    // would form a cycle. Once the manager is gone, the gate reports room and the handler ignores
    // the body.
    std::weak_ptr<SocketManager> self = weak_from_this();
    connection->OnReceive.Add([self](const Bytes& body) {
        if (auto m = self.lock()) m->Store(body);
    });
    connection->SetReceiveGate([self] {
        auto m = self.lock();
        return !m || m->HasRoom();
    });
    // Listed last, so no pass meets a connection whose handler and gate are not yet set.
    LockerGuard g(Locker);
    list.push_back(connection);
}

std::shared_ptr<TcpConnection> SocketManager::CreateTcpConnection(std::shared_ptr<IPackage> package, int32_t) {
    auto connection = std::make_shared<TcpConnection>(std::move(package));
    Adopt(connection, _tcpConnections);
    return connection;
}

std::shared_ptr<UdpConnection> SocketManager::CreateUdpConnection(std::shared_ptr<IPackage> package,
                                                                  int32_t bufferSize) {
    auto connection = std::make_shared<UdpConnection>(std::move(package), bufferSize);
    Adopt(connection, _udpConnections);
    return connection;
}

bool SocketManager::HasRoom() {
    LockerGuard g(Locker);
    return _msgReceiveBuffer.HowManyCanWrite() > 0;
}

void SocketManager::Store(const Bytes& body) {
    LockerGuard g(Locker);
    if (_msgReceiveBuffer.HowManyCanWrite() < 1) {
        // Only a producer that skipped the gate gets here.
        _dropped.fetch_add(1);
        Engine::PlatformLog::Warning("SocketManager: receive queue full, message dropped");
        return;
    }
    // The slot is filled before the position moves, both under Locker, so Update finds a complete
    // body in each slot before the write position it reads.
    _msgReceiveBuffer.Array()[static_cast<size_t>(_msgReceiveBuffer.WritePosition())] = body;
    _msgReceiveBuffer.MoveWritePosition(1);
}

void SocketManager::ThreadLoop(bool sender) {
    while (_isRunning.load()) {
        // Sleeps before taking the lock, which leaves Locker free for other threads between
        // passes.
        std::this_thread::sleep_for(PassInterval);
        LockerGuard g(Locker);
        const auto connections = _tcpConnections;  // handlers may change the list
        for (const auto& c : connections) {
            // Caught per connection, so one failure does not cost the others their turn; an
            // exception leaving the thread function would end the process.
            try {
                if (sender) c->StartSend();
                else c->StartReceive();
            } catch (const std::exception& e) {
                Engine::PlatformLog::Error(std::string("SocketManager: ") + e.what());
            } catch (...) {
                Engine::PlatformLog::Error("SocketManager: unknown error in a connection pass");
            }
        }
    }
    // fetch_sub returns the value before the subtraction: from 2, the first thread out sees 2 and
    // the second sees 1, so just one runs FinalClose.
    if (_activeThreadCount.fetch_sub(1) == 1) FinalClose();
}

void SocketManager::FinalClose() {
    {
        LockerGuard g(Locker);
        for (const auto& c : _tcpConnections) {
            try {
                // Flushed first, because Dispose discards what is still queued.
                c->Flush();
                c->Dispose();
            } catch (const std::exception& e) {
                Engine::PlatformLog::Error(std::string("SocketManager: ") + e.what());
            }
        }
        _tcpConnections.clear();
    }
    {
        // Changed under the mutex so that WaitStopped cannot miss the notification between testing
        // _stopped and going to sleep.
        std::lock_guard lock(_stopMutex);
        _stopped = true;
    }
    _stopCv.notify_all();
}

bool SocketManager::WaitStopped(std::chrono::milliseconds timeout) {
    std::unique_lock lock(_stopMutex);
    return _stopCv.wait_for(lock, timeout, [this] { return _stopped; });
}

void SocketManager::Update() {
    auto self = shared_from_this();  // a handler may Close this manager
    std::vector<std::shared_ptr<TcpConnection>> connections;
    {
        LockerGuard g(Locker);
        connections = _tcpConnections;
    }
    // Works on a copy with Locker released, so handlers may change the list. exchange reads and
    // clears the flag in one step, and a connection that came and went between two frames reports
    // the connect first.
    for (const auto& c : connections) {
        if (c->emitConnectedEvent.exchange(false)) c->ConnectedEvent();
        if (c->TakeDisconnectedEvent()) c->OnDisconnected.Invoke();
    }
    if (_closed.load()) return;  // messages of a closed manager are never raised

    // A snapshot bounds the transfer: with read at 2 and write at 5, slots 2, 3 and 4 move, and
    // bodies stored meanwhile wait for the next Update.
    int32_t write;
    {
        LockerGuard g(Locker);
        write = _msgReceiveBuffer.WritePosition();
    }
    while (_msgReceiveBuffer.ReadPosition() != write) {
        auto& slot = _msgReceiveBuffer.Array()[static_cast<size_t>(_msgReceiveBuffer.ReadPosition())];
        _readBuffer.push_back(std::move(slot));
        slot = Bytes();
        _msgReceiveBuffer.MoveReadPosition(1);
    }
    // Emptiness is tested again each turn because a handler may call DisConnect, which clears
    // _readBuffer. The message is moved out and popped before the call, so that clearing cannot
    // destroy the body being raised.
    while (!_readBuffer.empty()) {
        Bytes message = std::move(_readBuffer.front());
        _readBuffer.pop_front();
        // Without a handler, messages are discarded rather than kept.
        if (OnReceive.Count() == 0) continue;
        try {
            OnReceive.Invoke(message);
        } catch (const std::exception& e) {
            Engine::PlatformLog::Error(e.what());
        }
    }
}

// A null argument removes no connection but still drops the messages waiting in _readBuffer.
// Bodies still in the ring are untouched. For a connection not in the list the erase does nothing,
// and flush and disposal go ahead.
void SocketManager::DisConnect(const std::shared_ptr<TcpConnection>& connect) {
    if (!connect) {
        Engine::PlatformLog::Info("args is null");
        _readBuffer.clear();
        return;
    }
    {
        LockerGuard g(Locker);
        std::erase(_tcpConnections, connect);
        try {
            connect->Flush();
        } catch (const std::exception& e) {
            Engine::PlatformLog::Info(e.what());
        }
    }
    // Out of the list, so no pass touches it: dispose outside the lock, so the disconnect
    // handler may call back into the manager.
    try {
        connect->Dispose();
    } catch (const std::exception& e) {
        Engine::PlatformLog::Info(e.what());
    }
    _readBuffer.clear();
}

void SocketManager::Close() {
    _isRunning = false;
    _closed = true;
    std::vector<std::shared_ptr<UdpConnection>> udp;
    {
        LockerGuard g(Locker);
        for (const auto& c : _tcpConnections) {
            try {
                c->Flush();
            } catch (const std::exception& e) {
                Engine::PlatformLog::Info(e.what());
                // The first failure ends this round; FinalClose flushes the listed connections
                // again.
                break;
            }
        }
        udp = _udpConnections;
    }
    {
        auto& slot = Slot();
        std::lock_guard lock(slot.mutex);
        // Compared first, so closing an old manager again does not forget its successor.
        if (slot.current.get() == this) slot.current.reset();
    }
    // Nothing drains this manager's queue any more.
    for (const auto& c : udp) c->DisConnect();
    // With no worker to be the last one out, Close does the final step itself.
    if (!_started.load()) {
        _activeThreadCount = 0;
        FinalClose();
        return;
    }
    JoinThreads();
}

void SocketManager::JoinThreads() {
    if (t_lockerDepth > 0) return;
    const auto me = std::this_thread::get_id();
    // Keeps two callers of Close from joining the same thread at once; the later one finds it no
    // longer joinable. A thread skipped here is left to the destructor.
    std::lock_guard lock(_joinMutex);
    for (std::thread* t : {&_sendThread, &_receiveThread}) {
        if (t->joinable() && t->get_id() != me) t->join();
    }
}

size_t SocketManager::TcpConnectionCount() const {
    LockerGuard g(Locker);
    return _tcpConnections.size();
}
size_t SocketManager::UdpConnectionCount() const {
    LockerGuard g(Locker);
    return _udpConnections.size();
}
int32_t SocketManager::WaitingMessageCount() const { return _msgReceiveBuffer.HowManyCanRead(); }

}  // namespace Pelorin
