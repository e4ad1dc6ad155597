#pragma once
// The framework's components: a destroyed flag and destroy events; the main-thread queue and
// worker threads of JAsyncManager.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

namespace Jorvane {

class JBehaviour : public Engine::Behaviour {
public:
    bool IsDestroyed = false;
    float TimeScale = 1;
    Engine::Event<JBehaviour&> DestroyEvent;
    static Engine::Event<JBehaviour&>& StaticDestroyEvent();
    static bool IsApplicationQuited();
    static void SetApplicationQuited(bool value);

    void OnDestroy() override;
    void OnQuit() override;
};

class JAsyncManager : public JBehaviour {
public:
    // The manager on "[AsyncManager]" (made and kept across scene loads on first use);
    // none once the application has quit.
    static std::shared_ptr<JAsyncManager> Instance();

    // Runs fn on the main thread in the next frame; callable from any thread.
    void AddMainThreadCall(std::function<void()> fn);
    // A worker thread owned by the manager; fn should return soon after stop turns true.
    void StartThread(std::function<void(const std::atomic<bool>& stop)> fn);
    // Asks every worker to stop and waits for them (threads cannot be cut off).
    void AbortAllThreads();
    size_t threadCount() const { return _threads.size(); }

    void Update() override;
    void OnDestroy() override;
    void OnQuit() override;
    ~JAsyncManager() override;

private:
    std::mutex _mutex;
    std::vector<std::function<void()>> _calls;
    std::shared_ptr<std::atomic<bool>> _stop = std::make_shared<std::atomic<bool>>(false);
    std::vector<std::thread> _threads;
};

}  // namespace Jorvane
