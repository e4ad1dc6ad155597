#pragma once
// The process-wide owner of the game's connections. A send thread and a receive thread pass
// over every TCP connection every 15 ms; received bodies wait in a 1000-slot ring (999 used)
// until `Update`, on the main thread, raises them with `OnReceive`, after the connections'
// pending connect and disconnect events. When the ring is full a connection's bodies are held
// back (TCP) or dropped and counted (UDP). `Close` flushes, forgets the instance and, unless
// called with the manager's lock held or from one of its threads, waits for both threads to end.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "net/Bytes.h"
#include "net/CircularBuffer.h"
#include "net/IPackage.h"
#include "net/TcpConnection.h"
#include "net/UdpConnection.h"
#include "platform/engine/Event.h"

namespace Pelorin {

class SocketManager : public std::enable_shared_from_this<SocketManager> {
    struct Tag {};

public:
    static constexpr std::chrono::milliseconds PassInterval{15};
    static constexpr int32_t ReceiveSlots = 1000;

    explicit SocketManager(Tag);
    ~SocketManager();
    SocketManager(const SocketManager&) = delete;
    SocketManager& operator=(const SocketManager&) = delete;

    // The current manager: the first use creates and starts one, and so does the first use
    // after Close.
    static std::shared_ptr<SocketManager> Instance();

    // Starts the threads once; a closed manager does not start again.
    std::shared_ptr<SocketManager> Start();

    // `bufferSize` is not used: TCP rings are 65536 bytes.
    std::shared_ptr<TcpConnection> CreateTcpConnection(std::shared_ptr<IPackage> package, int32_t bufferSize);
    // `bufferSize`: the receive buffer, the longest datagram taken.
    std::shared_ptr<UdpConnection> CreateUdpConnection(std::shared_ptr<IPackage> package, int32_t bufferSize);

    // The per-frame hand-over, on the main thread. Never waits on a peer.
    void Update();
    // Removes, flushes and disposes the connection; messages of this hand-over not yet raised
    // are dropped.
    void DisConnect(const std::shared_ptr<TcpConnection>& connect);
    void Close();

    // A received message body, raised on the main thread in Update.
    BytesEvent OnReceive;
    // Threads still in their loop (script-visible field).
    std::atomic<int32_t> _activeThreadCount{2};

    // Host code and tests.
    bool IsRunning() const { return _isRunning.load(); }
    bool IsClosed() const { return _closed.load(); }
    // True once both threads have left their loops and the last one has closed the connections.
    bool WaitStopped(std::chrono::milliseconds timeout);
    size_t TcpConnectionCount() const;
    size_t UdpConnectionCount() const;
    int32_t WaitingMessageCount() const;
    int64_t DroppedMessageCount() const { return _dropped.load(); }

private:
    void ThreadLoop(bool sender);
    void FinalClose();
    void JoinThreads();
    bool HasRoom();
    void Store(const Bytes& body);
    // Wires a new connection's bodies into the receive buffer, gated by its room, and lists it.
    template <class Connection>
    void Adopt(const std::shared_ptr<Connection>& connection, std::vector<std::shared_ptr<Connection>>& list);

    mutable std::recursive_mutex Locker;
    std::thread _sendThread;
    std::thread _receiveThread;
    std::mutex _joinMutex;
    std::vector<std::shared_ptr<TcpConnection>> _tcpConnections;
    std::vector<std::shared_ptr<UdpConnection>> _udpConnections;
    Tavrel::CircularBuffer<Bytes> _msgReceiveBuffer{ReceiveSlots};
    std::deque<Bytes> _readBuffer;
    std::atomic<bool> _isRunning{false};
    std::atomic<bool> _started{false};
    std::atomic<bool> _closed{false};
    std::atomic<int64_t> _dropped{0};

    std::mutex _stopMutex;
    std::condition_variable _stopCv;
    bool _stopped = false;
};

}  // namespace Pelorin
