#pragma once
// Downloads a list of files with at most m_ParallelCount running at once. Every poll (isDone,
// keepWaiting) runs one scheduler step: failed downloads go back to none, and while a slot is
// free the first none starts (at most one per poll), so failures are retried without limit.
// The operation is done when every byte of every file is on disk. Main thread only.
//
//   auto op = DownloadAsyncOperation::Start(files, 3);
//   op->add_completed([](const std::shared_ptr<DownloadAsyncOperation>& o) { ... });
//   co_await Engine::WaitCondition{[op] { return !op->keepWaiting(); }};
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "assets/download/IDownloadHandler.h"
#include "assets/download/WebRequestHandler.h"
#include "platform/engine/Event.h"

namespace Velmont::Download {

class DownloadAsyncOperation : public std::enable_shared_from_this<DownloadAsyncOperation> {
public:
    using Files = std::vector<std::shared_ptr<DownloadInfo>>;
    using CompletedHandler = std::function<void(const std::shared_ptr<DownloadAsyncOperation>&)>;

    // One handler of kind T per file, in order, each in none; nothing starts before the first
    // poll. Throws invalid_argument for a null file.
    template <class T = WebRequestHandler>
    static std::shared_ptr<DownloadAsyncOperation> Start(const Files& files, int32_t parallelCount) {
        std::vector<std::shared_ptr<IDownloadHandler>> handlers;
        handlers.reserve(files.size());
        for (auto& f : files) {
            if (!f) throw std::invalid_argument("DownloadAsyncOperation.Start: a file is null");
            auto h = std::make_shared<T>();
            h->set_info(f);
            handlers.push_back(std::move(h));
        }
        return Make(std::move(handlers), parallelCount);
    }
    static std::shared_ptr<DownloadAsyncOperation> StartSingle(std::shared_ptr<DownloadInfo> file);

    bool isDone();
    bool keepWaiting() { return !isDone(); }
    float progress() const { return m_Progress; }
    // The handlers; none (nullopt) after Cancel.
    const std::optional<std::vector<std::shared_ptr<IDownloadHandler>>>& downloadHandles() const {
        return m_DownloadHandles;
    }
    int32_t parallelCount() const { return m_ParallelCount; }

    // The completed event: handlers get the operation on every poll that finds it done. Adding
    // one to an operation that is already done raises the event at once.
    int add_completed(CompletedHandler handler, Engine::Event<const std::shared_ptr<DownloadAsyncOperation>&>::Key key = {},
                      const void* keyKind = nullptr);
    void remove_completed(int id) { m_Completed.Remove(id); }
    Engine::Event<const std::shared_ptr<DownloadAsyncOperation>&>& completed() { return m_Completed; }

    // Cancels every running download and drops the handlers; the operation then counts as done
    // and raises no completed event.
    void Cancel();

    explicit DownloadAsyncOperation(std::vector<std::shared_ptr<IDownloadHandler>> handlers, int32_t parallelCount)
        : m_DownloadHandles(std::move(handlers)), m_ParallelCount(parallelCount) {}

private:
    static std::shared_ptr<DownloadAsyncOperation> Make(std::vector<std::shared_ptr<IDownloadHandler>> handlers,
                                                        int32_t parallelCount);
    void Schedule();
    // Recomputes m_Progress; true when every file is complete.
    bool Measure();

    std::optional<std::vector<std::shared_ptr<IDownloadHandler>>> m_DownloadHandles;
    int32_t m_ParallelCount;
    float m_Progress = 0;
    Engine::Event<const std::shared_ptr<DownloadAsyncOperation>&> m_Completed;
};

}  // namespace Velmont::Download
