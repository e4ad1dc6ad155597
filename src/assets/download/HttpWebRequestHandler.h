#pragma once
// A download through the platform's blocking HTTP client on a worker task. The worker writes
// currentSize and state while the main thread polls them: both are atomic. The task owns the
// handler while it runs.
#include <atomic>
#include <memory>
#include <vector>

#include "assets/download/IDownloadHandler.h"
#include "platform/tasks/Task.h"

namespace Velmont::Download {

class HttpWebRequestHandler : public IDownloadHandler,
                              public std::enable_shared_from_this<HttpWebRequestHandler> {
public:
    static constexpr size_t kBufferSize = 1048576;
    static constexpr int kReadPauseMs = 10;

    HttpWebRequestHandler();

    std::shared_ptr<DownloadInfo> info() const override { return _info; }
    void set_info(std::shared_ptr<DownloadInfo> value) override { _info = std::move(value); }
    DownloadState state() const override { return _state.load(); }
    void set_state(DownloadState value) override { _state = value; }
    float progress() const override;
    // Runs the download on a worker. Needs the handler to be owned by a shared_ptr.
    void Start() override;
    // A task that has not begun does not download and ends in error; a running one goes on.
    void Cancel() override;

    std::shared_ptr<Engine::Tasks::Task> task() const { return _task; }

private:
    void Run(const Engine::Tasks::AbortToken& token);
    void Download();

    std::shared_ptr<Engine::Tasks::Task> _task;
    Engine::Tasks::AbortToken _cancellation;
    std::vector<uint8_t> _buffer;
    std::shared_ptr<DownloadInfo> _info;
    std::atomic<DownloadState> _state{DownloadState::none};
};

}  // namespace Velmont::Download
