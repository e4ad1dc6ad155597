#pragma once
// A local TCP echo server for the socket test scene: listens on 127.0.0.1, serves one client at
// a time on a thread of its own, writes the length of every read to standard output and sends
// the bytes back unchanged.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class TestServer {
public:
    static constexpr int DefaultPort = 7769;
    static constexpr int Backlog = 5;
    static constexpr int BufferSize = 65536;

    // Opens the server and starts its thread; fails when the address cannot be bound or listened on.
    explicit TestServer(int port = DefaultPort);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // Stops the loop, wakes a pending accept or receive, and joins the thread. Idempotent.
    void Close();
    void Dispose() { Close(); }

    int Port() const { return _port; }
    // Every byte received so far, in order.
    std::vector<uint8_t> Received() const;

private:
    void Watcher();

    int socket = -1;
    std::atomic<bool> isOn{true};
    int _port = 0;
    std::thread _thread;
    mutable std::mutex _mutex;
    int _client = -1;
    bool _closed = false;
    std::vector<uint8_t> _received;
};
