// The connection manager against plain blocking sockets on 127.0.0.1, and Unpack over a long
// run of small frames.
//
// Manager: two connections of the manager, A and B, meet through a loopback relay (a peer that
// copies A's bytes to B and B's to A); the main thread runs Update at 60 Hz. Throughput counts
// the messages from A that B's hand-over raises per second; a round trip is A -> B, echoed by
// B's handler, -> A. Baseline: a blocking client and a blocking echo peer exchanging the same
// length-prefixed payloads.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include "net/ByteArray.h"
#include "net/KavPackage.h"
#include "net/SocketManager.h"
#include "platform/engine/PlatformLog.h"

namespace {

using Pelorin::Bytes;
using Clock = std::chrono::steady_clock;
// One frame at 60 Hz: 1000000 / 60 = 16666.7, rounded up to whole microseconds.
constexpr auto kFrame = std::chrono::microseconds(16667);

sockaddr_in Loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Binds to port 0 so that the kernel picks a free port, then asks the socket which one it got and
// hands it back through `port`. The caller owns the returned descriptor.
int ListenAny(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    auto a = Loopback(0);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0)
        throw std::runtime_error("listen failed");
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

// Turns Nagle's algorithm off, so a small frame goes out at once and does not wait for the
// acknowledgement of earlier data.
void NoDelay(int fd) {
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// send may take only part of the buffer, so the loop moves on by what was taken. MSG_NOSIGNAL
// turns a closed peer into an error return; without it SIGPIPE would end the program.
bool SendAll(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        ssize_t m = ::send(fd, p, n, MSG_NOSIGNAL);
        if (m <= 0) return false;
        p += m;
        n -= static_cast<size_t>(m);
    }
    return true;
}

// recv returns whatever has arrived, which may be less than a frame, so this loops until exactly n
// bytes are in. It also returns false when the peer closes midway, with p partly filled.
bool RecvAll(int fd, uint8_t* p, size_t n) {
    while (n > 0) {
        ssize_t m = ::recv(fd, p, n, 0);
        if (m <= 0) return false;
        p += m;
        n -= static_cast<size_t>(m);
    }
    return true;
}

// Puts the body's length in front as two bytes, high byte first: 1024 becomes 4, 0 and 16384
// becomes 64, 0. Two bytes reach 65535, so a body must not be longer.
Bytes Framed(const Bytes& body) {
    Bytes f(body.size() + 2);
    f[0] = static_cast<uint8_t>(body.size() >> 8);
    f[1] = static_cast<uint8_t>(body.size());
    std::copy(body.begin(), body.end(), f.begin() + 2);
    return f;
}

// Copies each accepted client's bytes to the other (the first two clients), one thread a way.
class Relay {
public:
    Relay() : _listen(ListenAny(_port)) {
        // The pumps start only after both clients are in, so what the first client sends early
        // waits in its socket until the second one connects.
        _accept = std::thread([this] {
            for (int& c : _clients) {
                c = ::accept4(_listen, nullptr, nullptr, SOCK_CLOEXEC);
                NoDelay(c);
            }
            _pumps[0] = std::thread([this] { Pump(_clients[0], _clients[1]); });
            _pumps[1] = std::thread([this] { Pump(_clients[1], _clients[0]); });
        });
    }
    ~Relay() {
        ::shutdown(_listen, SHUT_RDWR);
        // The accept thread fills _clients and starts the pumps, so it must have ended before
        // either is touched here.
        _accept.join();
        // The shutdown wakes a pump blocked in recv. The descriptors are closed only after the
        // pumps are joined, so no pump can use a number that the system has given out again.
        for (int c : _clients) ::shutdown(c, SHUT_RDWR);
        for (auto& t : _pumps)
            if (t.joinable()) t.join();
        for (int c : _clients) ::close(c);
        ::close(_listen);
    }
    int Port() const { return _port; }

private:
    static void Pump(int from, int to) {
        std::vector<uint8_t> buf(65536);
        for (;;) {
            ssize_t n = ::recv(from, buf.data(), buf.size(), 0);
            if (n <= 0 || !SendAll(to, buf.data(), static_cast<size_t>(n))) return;
        }
    }
    // Must stay declared before _listen: members are initialised in declaration order, and
    // ListenAny writes the port in here while _listen is initialised. The other way round, the 0
    // would overwrite it.
    int _port = 0;
    int _listen;
    int _clients[2] = {-1, -1};
    std::thread _accept;
    std::thread _pumps[2];
};

// A blocking echo peer for one client.
class EchoPeer {
public:
    EchoPeer() : _listen(ListenAny(_port)) {
        _thread = std::thread([this] {
            _client = ::accept4(_listen, nullptr, nullptr, SOCK_CLOEXEC);
            NoDelay(_client);
            std::vector<uint8_t> buf(65536);
            for (;;) {
                // Bytes go back as they come, length prefix included and without regard to frame
                // borders, so a client has to read back a whole frame itself.
                ssize_t n = ::recv(_client, buf.data(), buf.size(), 0);
                if (n <= 0 || !SendAll(_client, buf.data(), static_cast<size_t>(n))) return;
            }
        });
    }
    ~EchoPeer() {
        ::shutdown(_listen, SHUT_RDWR);
        if (_client >= 0) ::shutdown(_client, SHUT_RDWR);
        _thread.join();
        if (_client >= 0) ::close(_client);
        ::close(_listen);
    }
    // A connected blocking client.
    int Connect() {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        auto a = Loopback(_port);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("connect failed");
        NoDelay(fd);
        // The caller owns the descriptor and closes it.
        return fd;
    }

private:
    int _port = 0;
    int _listen;
    // Written by the echo thread and read by the destructor on another thread, hence atomic; -1
    // until a client is accepted.
    std::atomic<int> _client{-1};
    std::thread _thread;
};

// Two manager connections through a relay, driven at 60 Hz.
class ManagerPair {
public:
    ManagerPair() {
        Engine::PlatformLog::SetMainThread();
        mgr = Pelorin::SocketManager::Instance();
        auto package = std::make_shared<Pelorin::KavPackage>();
        a = mgr->CreateTcpConnection(package, 65536);
        b = mgr->CreateTcpConnection(package, 65536);
        a->Connect("127.0.0.1", relay.Port());
        Frames([&] { return a->IsConnected(); });  // the relay takes A first
        b->Connect("127.0.0.1", relay.Port());
        Frames([&] { return b->IsConnected(); });
        // Frames also returns when its 20 s run out, so its return alone does not prove a
        // connection.
        if (!a->IsConnected() || !b->IsConnected()) throw std::runtime_error("manager connections failed");
    }
    ~ManagerPair() {
        // The handlers hold references to locals of the benchmark that added them, so they have to
        // go before those locals are out of use and another pair runs Update.
        mgr->OnReceive.Clear();
        mgr->DisConnect(a);
        mgr->DisConnect(b);
        mgr->Close();  // the next pair starts with an empty hand-over
    }
    // Runs Update at 60 Hz until `done` holds or 20 s pass.
    template <class F>
    void Frames(F done) {
        // Each deadline is the last one plus kFrame, not the current time plus kFrame, so a late
        // frame shortens the following sleep and the average rate holds. `done` is asked before
        // each Update; if it holds at the start, no Update runs.
        auto next = Clock::now();
        const auto end = next + std::chrono::seconds(20);
        while (!done() && Clock::now() < end) {
            mgr->Update();
            next += kFrame;
            std::this_thread::sleep_until(next);
        }
    }

    // Declared first, so it is listening before the constructor body asks for its port and is
    // destroyed after the connections are released.
    Relay relay;
    std::shared_ptr<Pelorin::SocketManager> mgr;
    std::shared_ptr<Pelorin::TcpConnection> a, b;
};

// About 64 MiB of payload, kept within 2000 to 200000 messages: size 5 would give 13421772 and is
// cut to 200000, 1024 gives 65536, 16384 gives 4096.
size_t MessagesFor(size_t size) { return std::clamp<size_t>((64u << 20) / size, 2000, 200000); }

void BM_ManagerThroughput(benchmark::State& state) {
    const auto size = static_cast<size_t>(state.range(0));
    ManagerPair pair;
    size_t received = 0;
    pair.mgr->OnReceive.Add([&](const Bytes&) { ++received; });
    const Bytes payload(size, 0x5A);
    const auto span = std::chrono::seconds(2);
    for (auto _ : state) {
        const auto start = Clock::now();
        received = 0;
        // The condition does the sending too: before each Update it tops A's queue up to 900
        // pending messages, so A does not run dry between frames.
        pair.Frames([&] {
            while (pair.a->PendingMessageCount() < 900) pair.a->Send(payload);
            return Clock::now() - start >= span;
        });
        // The run ends at the first frame check past the 2 s span, so the rate is divided by the
        // time that really passed.
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        state.counters["msgs_per_s"] = static_cast<double>(received) / seconds;
    }
}

void BM_PlainThroughput(benchmark::State& state) {
    const auto size = static_cast<size_t>(state.range(0));
    EchoPeer peer;
    int fd = peer.Connect();
    const Bytes frame = Framed(Bytes(size, 0x5A));
    const size_t count = MessagesFor(size);
    for (auto _ : state) {
        const auto start = Clock::now();
        // Writing needs its own thread: if one thread sent everything before reading, the socket
        // buffers could fill both ways and leave client and echo peer both blocked in send.
        std::thread writer([&] {
            for (size_t i = 0; i < count; ++i) SendAll(fd, frame.data(), frame.size());
        });
        std::vector<uint8_t> buf(frame.size());
        size_t echoed = 0;
        while (echoed < count && RecvAll(fd, buf.data(), buf.size())) ++echoed;
        writer.join();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        state.counters["msgs_per_s"] = static_cast<double>(echoed) / seconds;
    }
    ::close(fd);
}

// Takes a copy to sort and needs at least one sample. With 100 samples the median is ms[50] and
// the 99th percentile ms[99], the largest; with 2000 they are ms[1000] and ms[1980].
void ReportRoundTrips(benchmark::State& state, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    state.counters["rtt_median_ms"] = ms[ms.size() / 2];
    state.counters["rtt_p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

void BM_ManagerRoundTrip(benchmark::State& state) {
    const auto size = static_cast<size_t>(state.range(0));
    ManagerPair pair;
    // Byte 0 tells the way: 0 on the way to B, 1 on the way back to A.
    bool back = false;
    pair.mgr->OnReceive.Add([&](const Bytes& body) {
        if (body[0] == 0) {
            Bytes reply = body;
            reply[0] = 1;
            pair.b->Send(reply);
        } else {
            back = true;
        }
    });
    const Bytes request(size, 0);
    std::vector<double> ms;
    for (auto _ : state) {
        const auto all = Clock::now();
        for (int i = 0; i < 100; ++i) {
            back = false;
            const auto start = Clock::now();
            pair.a->Send(request);
            // The flag is looked at only between frames, so a sample is a whole number of frames:
            // a reply seen in the second frame counts as about 33.3 ms. A reply that fails to come
            // ends the wait after 20 s.
            pair.Frames([&] { return back; });
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - all).count());
    }
    ReportRoundTrips(state, ms);
}

void BM_PlainRoundTrip(benchmark::State& state) {
    const auto size = static_cast<size_t>(state.range(0));
    EchoPeer peer;
    int fd = peer.Connect();
    const Bytes frame = Framed(Bytes(size, 0));
    std::vector<uint8_t> buf(frame.size());
    std::vector<double> ms;
    for (auto _ : state) {
        const auto all = Clock::now();
        // One request is under way at a time and nothing waits for a frame, so these samples hold
        // the socket cost alone.
        for (int i = 0; i < 2000; ++i) {
            const auto start = Clock::now();
            SendAll(fd, frame.data(), frame.size());
            RecvAll(fd, buf.data(), buf.size());
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - all).count());
    }
    ReportRoundTrips(state, ms);
    ::close(fd);
}

// Unpack over N KB of 5-byte frames (3-byte bodies): the time per byte stays flat.
void BM_UnpackSmallFrames(benchmark::State& state) {
    const size_t total = static_cast<size_t>(state.range(0)) * 1024;
    // Holds whole frames only, 0, 3 being the length of the body 1, 2, 3: for 16 KB that is 3276
    // frames, or 16380 bytes.
    Bytes stream;
    while (stream.size() + 5 <= total) stream.insert(stream.end(), {0, 3, 1, 2, 3});
    Pelorin::KavPackage package;
    size_t bodies = 0;
    for (auto _ : state) {
        // Filled anew inside the timed loop, so the cost of Write is part of the result.
        Pelorin::ByteArray source;
        source.Write(stream);
        package.Unpack(source, [&](const Bytes& body) { bodies += body.size(); });
        benchmark::DoNotOptimize(bodies);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
    state.SetComplexityN(static_cast<int64_t>(stream.size()));
}

// Baseline: copying the same bytes once.
void BM_MemcpySmallFrames(benchmark::State& state) {
    const size_t total = static_cast<size_t>(state.range(0)) * 1024;
    Bytes src(total, 1), dst(total);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), total);
        // Together with ClobberMemory this makes the compiler treat the copied bytes as read, so
        // it cannot drop the memcpy.
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(total));
}

}  // namespace

// Expands to the tail of a call chain, so it has to follow an arrow.
#define PAYLOADS Arg(5)->Arg(100)->Arg(1024)->Arg(16384)
// One iteration is enough because each function repeats its work inside it. With manual time only
// the value given to SetIterationTime counts, which leaves connecting and tearing down out.
BENCHMARK(BM_ManagerThroughput)->PAYLOADS->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainThroughput)->PAYLOADS->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManagerRoundTrip)->PAYLOADS->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRoundTrip)->PAYLOADS->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
// Runs 16, 32, 64, 128 and 256 KB and fits the times to a line over the N given to SetComplexityN.
BENCHMARK(BM_UnpackSmallFrames)->RangeMultiplier(2)->Range(16, 256)->Complexity(benchmark::oN);
BENCHMARK(BM_MemcpySmallFrames)->Arg(64);
#undef PAYLOADS
