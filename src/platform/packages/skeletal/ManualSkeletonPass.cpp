/*
 * Splits the update of a batch of skeletons between the calling thread and one long-lived worker.
 * Update poses the skeletons and hands the eligible ones over through a flag guarded by a mutex;
 * LateUpdate waits for that job and then finishes each skeleton on the calling thread. The job
 * list, error text and progress count have no lock of their own: the worker uses them while a job
 * is active, the caller after Join.
 */
#include "platform/packages/skeletal/ManualSkeletonPass.h"

#include <exception>

#include "platform/engine/PlatformLog.h"

namespace Engine::Skeletal {

namespace {
bool Usable(const std::shared_ptr<AnimatorDrivenSkeleton>& s) { return s && s->IsAlive() && s->enabledInScene(); }
}  // namespace

// Join comes first so that no job is running when the stop flag is set; the thread must be joined
// before the members it uses are destroyed.
ManualSkeletonPass::~ManualSkeletonPass() {
    Join();
    if (!_worker.joinable()) return;
    {
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    _wake.notify_one();
    _worker.join();
}

void ManualSkeletonPass::Update(const std::vector<std::shared_ptr<AnimatorDrivenSkeleton>>& skeletons, bool onWorker) {
    // A job from an earlier Update may still be iterating _async, so it has to end before the
    // lists are cleared.
    Join();
    _updated.clear();
    _async.clear();
    for (const auto& s : skeletons) {
        if (!Usable(s)) continue;
        s->isManual = true;
        s->ManualUpdate();
        _updated.push_back(s);
        if (s->valid() && s->IsCanAsyncUpdate() && !s->isFreeze) _async.push_back(s);
    }
    if (!onWorker) {
        for (const auto& s : _async) s->ComputeWorldOnWorker();
        return;
    }
    if (_async.empty()) return;
    // Marked before the job is posted, so bone access on this thread already throws when the
    // worker starts.
    for (const auto& s : _async) s->skeleton().SetBusy(true);
    _error.clear();
    _done = 0;
    if (!_worker.joinable()) _worker = std::thread([this] { WorkerLoop(); });
    {
        std::lock_guard lock(_mutex);
        _jobActive = true;
    }
    _posted = true;
    _wake.notify_one();
}

void ManualSkeletonPass::WorkerLoop() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _stop || _jobActive; });
        if (_stop) return;
        // The mutex is released during the job; _jobActive alone tells Join that the work is still
        // going on.
        lock.unlock();
        RunJob();
        lock.lock();
        _jobActive = false;
        _finished.notify_one();
    }
}

void ManualSkeletonPass::RunJob() {
    try {
        for (const auto& s : _async) {
            if (beforeEachOnWorker) beforeEachOnWorker(*s);
            s->ComputeWorldOnWorker();
            ++_done;
        }
    } catch (const std::exception& e) {
        _error = e.what();
    } catch (...) {
        _error = "unknown error";
    }
}

void ManualSkeletonPass::Join() {
    if (!_posted) return;
    _posted = false;
    {
        std::unique_lock lock(_mutex);
        _finished.wait(lock, [this] { return !_jobActive; });
    }
    for (const auto& s : _async)
        if (s->valid()) s->skeleton().SetBusy(false);
    _stale.clear();
    if (!_error.empty()) {
        std::string names;
        // _done counts completed skeletons, so it is also the index of the one that failed: with
        // five skeletons and a throw on the third, _done is 2 and entries 2 to 4 are stale.
        for (size_t i = _done; i < _async.size(); ++i) {
            _stale.push_back(_async[i]->name());
            names += (names.empty() ? "" : ", ") + _async[i]->name();
        }
        PlatformLog::Error("the skeleton worker failed: " + _error + "; left stale: " + names);
    }
}

void ManualSkeletonPass::LateUpdate() {
    Join();
    for (size_t i = 0; i < _async.size(); ++i) {
        bool stale = !_error.empty() && i >= _done;
        if (!stale && Usable(_async[i])) _async[i]->FinishAsyncUpdate();
    }
    for (const auto& s : _updated)
        if (Usable(s)) s->ManualLateUpdate();
    _error.clear();
    _async.clear();
    _updated.clear();
}

}  // namespace Engine::Skeletal
