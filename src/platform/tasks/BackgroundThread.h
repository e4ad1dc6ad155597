#pragma once
// A named background thread: detached (nothing joins it and it does not keep the process
// alive), its name visible to the OS (pthread_setname_np, at most 15 bytes kept), with an
// alive flag. An exception escaping the body is logged as an exception and ends the thread.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace Engine::Tasks {

class BackgroundThread {
public:
    BackgroundThread(std::string name, std::function<void()> body);
    BackgroundThread(const BackgroundThread&) = delete;
    BackgroundThread& operator=(const BackgroundThread&) = delete;

    // Starts the thread; a second call throws std::logic_error.
    void Start();
    // True from Start until the body has returned.
    bool IsAlive() const;
    bool IsStarted() const;
    // True when called on this thread.
    bool IsCurrentThread() const;
    const std::string& name() const { return _name; }

    // The OS name of the calling thread.
    static std::string CurrentThreadName();

private:
    struct State {
        std::atomic<bool> alive{false};
        std::atomic<std::thread::id> id{};
    };
    std::string _name;
    std::function<void()> _body;
    std::shared_ptr<State> _state = std::make_shared<State>();
    std::atomic<bool> _started{false};
};

// Names the calling thread for the OS (truncated to 15 bytes).
void SetCurrentThreadName(const std::string& name);

}  // namespace Engine::Tasks
