#pragma once
// State shared by the engine's own sources. Not part of the engine's interface.
#include <algorithm>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Loop.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TracedError.h"

namespace Engine::detail {

// Timers and the fixed-step accumulator count as due within this margin, so that sums of
// float frame times do not lose a step or a frame to rounding.
inline constexpr double kTimeEpsilon = 1e-6;

// The non-empty "/"-separated parts of a path of object names.
inline std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    for (size_t start = 0; start <= path.size();) {
        size_t end = std::min(path.find('/', start), path.size());
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

struct TimeState {
    double deltaTime = 0;  // scaled
    double unscaledFrameTime = 0;
    double time = 0;
    double unscaledTime = 0;
    double fixedStepTime = 0;
    double fixedStep = 0.02;
    double accumulator = 0;
    double fixedCatchUp = 1.0 / 3.0;  // the most scaled time one frame's fixed steps cover
    float timeScale = 1;
    int frameCount = 0;
    bool inFixedStep = false;
    bool fixedRoutinePhase = false;  // resuming the routines that waited for a fixed step
    std::int64_t fixedStepIndex = 0;  // fixed steps begun so far
};
TimeState& Times();

struct RoutineTask {
    std::coroutine_handle<Routine::promise_type> root;
    std::coroutine_handle<> current;  // the innermost suspended routine
    std::weak_ptr<Behaviour> host;
    WaitKind wait = WaitKind::None;
    int frame = 0;                // frame in which the wait began
    double until = 0;             // Seconds, Realtime
    std::int64_t fixedTarget = 0; // FixedStep: resume after this fixed step
    std::function<bool()> predicate;
    std::shared_ptr<AsyncOperation> op;
    std::exception_ptr resumeError;  // raised at the co_await that resumes
    bool running = false;
    bool stopRequested = false;
    bool finished = false;
};

// Runs fn, logging anything that escapes as an exception (with its stack, when it has one).
template <class F>
void Guard(F&& fn) noexcept {
    try {
        fn();
    } catch (const TracedError& e) {
        PlatformLog::Exception(e.what(), e.traceback());
    } catch (const std::exception& e) {
        PlatformLog::Exception(e.what());
    } catch (...) {
        PlatformLog::Exception("unknown exception");
    }
}

struct World {
    static World& Get();

    // ---- scene
    std::map<int, std::shared_ptr<SceneObject>> objects;  // living objects by id (creation order)
    std::vector<Transform*> roots;                        // root objects in sibling order
    std::vector<std::shared_ptr<Behaviour>> behaviours;
    bool behavioursDirty = false;  // needs compacting and sorting
    std::vector<std::shared_ptr<Behaviour>> pendingStarts;
    std::vector<std::shared_ptr<Object>> destroyQueue;
    std::unordered_map<std::type_index, int> executionOrder;
    std::uint64_t nextSeq = 1;

    // ---- routines, calls, hooks
    std::vector<std::shared_ptr<RoutineTask>> tasks;  // in start order
    struct DelayedCall {
        int id = 0;
        double due = 0;
        std::function<void()> fn;
        std::weak_ptr<Object> owner;
        bool hasOwner = false;
        bool cancelled = false;
    };
    std::vector<std::shared_ptr<DelayedCall>> delayed;
    int nextCallId = 1;
    struct Hook {
        int id = 0;
        LoopHook kind{};
        std::function<void()> fn;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Hook>> hooks;
    int nextHookId = 1;
    std::mutex postMutex;
    std::vector<std::function<void()>> posted;

    // ---- loop state
    bool inFrame = false;
    bool paused = false;
    bool focused = true;
    bool hasQuit = false;
    bool firstSceneLoaded = false;

    // ---- life cycle
    void AttachComponent(SceneObject& go, const std::shared_ptr<Component>& c);
    // Delivers Awake and OnEnable/OnDisable to every component at and below root so that
    // each matches its object's state; stops routines on inactive objects.
    void Refresh(SceneObject& root);
    void SyncEnable(Component& c);
    void DestroyObjectNow(SceneObject& go);
    void DestroyComponentNow(Component& c);
    void NotifyDestroy(Component& c);  // OnDestroy, once, if Awake ran
    void QueueDestroy(Object& obj);
    void ProcessDestroyQueue();
    void ForgetObject(SceneObject& go);  // marks the subtree dead without callbacks
    static std::vector<std::shared_ptr<SceneObject>> Preorder(SceneObject& root);
    static bool Ready(const Behaviour& m);  // started, enabled and active
    std::vector<std::shared_ptr<Behaviour>> SortedBehaviours();
    // Calls every living component whose Awake ran, in execution order.
    void ForEachAwoken(const std::function<void(Behaviour&)>& call);
    // Root objects in sibling order; without includeKept, those kept across loads are left out.
    std::vector<std::shared_ptr<SceneObject>> RootObjects(bool includeKept);
    int OrderOf(const Component& c) const;

    // ---- routines
    std::shared_ptr<RoutineTask> StartTask(Behaviour& host, Routine routine);
    void Drive(const std::shared_ptr<RoutineTask>& task);
    void StopTask(const std::shared_ptr<RoutineTask>& task);
    void FinishTask(const std::shared_ptr<RoutineTask>& task);
    void StopRoutinesOf(Behaviour& m);
    void ResumeFixedStepWaiters();
    void ResumeFrameWaiters();

    // ---- phases
    void RunHooks(LoopHook kind);
    void RunPendingStarts();
    void RunFixedSteps();
    template <class F>
    void ForEachReady(F&& call) {
        for (auto& m : SortedBehaviours())
            if (Ready(*m)) Guard([&] { call(*m); });
    }
    void RunDelayedCalls();
    void RunPosted();
    void Reset();
};

}  // namespace Engine::detail
