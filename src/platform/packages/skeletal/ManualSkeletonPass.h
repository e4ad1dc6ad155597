#pragma once
// One frame's manual update of many skeletons, with their world transforms on a worker:
//   pass.Update(skeletons);   // main thread: ManualUpdate of each living, enabled skeleton,
//                             // then one worker computes those that may update asynchronously
//   ...                       // the frame goes on; those skeletons are busy (bone access throws)
//   pass.LateUpdate();        // waits for the worker, then FinishAsyncUpdate (UpdateComplete)
//                             // and ManualLateUpdate of each skeleton still living and enabled
// A failure on the worker is logged as an error naming the skeletons it left stale; those keep
// their previous world transforms. Main thread only (apart from the worker it owns).
#include <functional>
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
    std::vector<std::shared_ptr<AnimatorDrivenSkeleton>> _updated;
    std::vector<std::shared_ptr<AnimatorDrivenSkeleton>> _async;
    std::thread _worker;
    std::string _error;
    size_t _done = 0;
    std::vector<std::string> _stale;
};

}  // namespace Engine::Skeletal
