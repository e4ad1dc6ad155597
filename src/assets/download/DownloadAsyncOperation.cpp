/*
 * Drives a list of download handlers by polling: isDone first lets Schedule start or retry work,
 * then lets Measure compare the byte sums, and raises the completed event when they match. There
 * is no thread or timer here, so no further download starts unless someone polls. Completion is
 * judged by the sizes in each DownloadInfo and not by the handler states.
 */
#include "assets/download/DownloadAsyncOperation.h"

namespace Velmont::Download {

std::shared_ptr<DownloadAsyncOperation> DownloadAsyncOperation::Make(
    std::vector<std::shared_ptr<IDownloadHandler>> handlers, int32_t parallelCount) {
    return std::make_shared<DownloadAsyncOperation>(std::move(handlers), parallelCount);
}

std::shared_ptr<DownloadAsyncOperation> DownloadAsyncOperation::StartSingle(std::shared_ptr<DownloadInfo> file) {
    return Start<WebRequestHandler>({std::move(file)}, 1);
}

void DownloadAsyncOperation::Schedule() {
    auto& handlers = *m_DownloadHandles;
    int32_t running = 0;
    // The full list is counted before anything starts. With a limit of 2 and the states
    // downloading, error, none, one is running, the failed one becomes none, and it is restarted
    // ahead of the third.
    for (auto& h : handlers) {
        auto s = h->state();
        if (s == DownloadState::downloading) ++running;
        else if (s == DownloadState::error) h->set_state(DownloadState::none);
    }
    // A limit of 0 or less stops every start.
    if (running >= m_ParallelCount) return;
    for (auto& h : handlers) {
        if (h->state() == DownloadState::none) {
            h->Start();
            return;
        }
    }
}

bool DownloadAsyncOperation::Measure() {
    // The scripts may set any sizes: the sums are taken wide enough never to overflow.
    __int128 total = 0, current = 0;
    for (auto& h : *m_DownloadHandles) {
        auto info = h->info();
        if (!info) continue;
        total += info->totalSize;
        current += info->currentSize;
    }
    // Files of 100/100 and 30/50 bytes give 130/150, about 0.87. An empty list or only empty files
    // count as complete.
    m_Progress = total == 0 ? (current == 0 ? 1.0f : 0.0f)
                            : static_cast<float>(static_cast<double>(current) / static_cast<double>(total));
    return total == current;
}

bool DownloadAsyncOperation::isDone() {
    if (!m_DownloadHandles) return true;
    Schedule();
    if (!Measure()) return false;
    m_Completed.Invoke(shared_from_this());
    return true;
}

int DownloadAsyncOperation::add_completed(CompletedHandler handler,
                                          Engine::Event<const std::shared_ptr<DownloadAsyncOperation>&>::Key key,
                                          const void* keyKind) {
    int id = m_Completed.Add(std::move(handler), std::move(key), keyKind);
    // Measure is called without Schedule, so adding a handler never starts a download.
    if (m_DownloadHandles && Measure()) m_Completed.Invoke(shared_from_this());
    return id;
}

void DownloadAsyncOperation::Cancel() {
    if (m_DownloadHandles) {
        // The list is detached before the handlers are cancelled, so a poll made from within a
        // Cancel finds no list and starts nothing.
        auto handlers = std::move(*m_DownloadHandles);
        m_DownloadHandles.reset();
        for (auto& h : handlers)
            if (h->state() == DownloadState::downloading) h->Cancel();
    }
}

}  // namespace Velmont::Download
