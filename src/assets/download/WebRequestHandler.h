#pragma once
// A download through the engine's web request: a GET with a Range header that resumes at
// currentSize, streamed into the file by a FileDownloadHandler. Main thread only.
#include <memory>

#include "assets/download/FileDownloadHandler.h"
#include "assets/download/IDownloadHandler.h"
#include "platform/web/WebRequest.h"

namespace Velmont::Download {

class WebRequestHandler : public IDownloadHandler, public std::enable_shared_from_this<WebRequestHandler> {
public:
    static constexpr int kTimeoutSeconds = 60;
    static constexpr int kRedirectLimit = 1;

    WebRequestHandler() = default;
    ~WebRequestHandler() override;

    std::shared_ptr<DownloadInfo> info() const override { return _info; }
    void set_info(std::shared_ptr<DownloadInfo> value) override { _info = std::move(value); }
    DownloadState state() const override { return _state; }
    void set_state(DownloadState value) override { _state = value; }
    float progress() const override;
    void Start() override;
    // The running request stops at its next data chunk (or now, when it is waiting) and ends
    // in error.
    void Cancel() override;

    // The writer of the running request; null between requests.
    const std::shared_ptr<FileDownloadHandler>& writer() const { return _writer; }

private:
    void OnCompleted(Engine::Web::WebRequest& request);

    std::shared_ptr<FileDownloadHandler> _writer;
    std::shared_ptr<Engine::Web::WebRequest> _request;
    std::shared_ptr<DownloadInfo> _info;
    DownloadState _state = DownloadState::none;
};

}  // namespace Velmont::Download
