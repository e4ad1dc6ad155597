#pragma once
// One frame's manual update of many skeletons, with their world transforms on a worker:
//   pass.Update(skeletons);   // main thread: ManualUpdate of each living, enabled skeleton,
//                             // then one worker computes those that may update asynchronously
//   ...                       // the frame goes on; those skeletons are busy (bone access throws)
//   pass.LateUpdate();        // waits for the worker, then FinishAsyncUpdate (UpdateComplete)
//                             // and ManualLateUpdate of each skeleton still living and enabled
// A failure on the worker is logged as an error naming the skeletons it left stale; those keep
// their previous world transforms. Main thread only (apart from the worker it owns). The worker
// is one thread kept for the pass's life, woken for each frame's job (a thread started per
// frame waits for a core of its own, which costs more than the bones it computes).
#include <condition_variable>
#include <functional>
#include <mutex>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/packages/skeletal/AnimatorDrivenSkeleton.h"

namespace Engine::Skeletal {

class ManualSkeletonPass {
public:
    ManualSkeletonPass() = default;
    ManualSkeletonPass(const ManualSkeletonPass&) = delete;
    ManualSkeletonPass& operator=(const ManualSkeletonPass&) = delete;
    ~ManualSkeletonPass();

    // With onWorker false everything runs on the main thread (the comparison in benchmarks).
    void Update(const std::vector<std::shared_ptr<AnimatorDrivenSkeleton>>& skeletons, bool onWorker = true);
    void LateUpdate();
    // The skeletons the last worker left stale (empty when it finished).
    const std::vector<std::string>& staleSkeletons() const { return _stale; }

    // Test hook: called on the worker before each skeleton's computation.
    std::function<void(AnimatorDrivenSkeleton&)> beforeEachOnWorker;

private:
    void Join();
    void WorkerLoop();
    void RunJob();
    std::vector<std::shared_ptr<AnimatorDrivenSkeleton>> _updated;
    std::vector<std::shared_ptr<AnimatorDrivenSkeleton>> _async;
    // Main thread: a job was posted and not yet joined.
    bool _posted = false;
    // Under _mutex: the worker has a job to run or is running it; the pass is ending.
    std::mutex _mutex;
    std::condition_variable _wake, _finished;
    bool _jobActive = false;
    bool _stop = false;
    std::thread _worker;
    // Written by the worker during a job, read by the main thread after the join.
    std::string _error;
    size_t _done = 0;
    std::vector<std::string> _stale;
};

}  // namespace Engine::Skeletal
