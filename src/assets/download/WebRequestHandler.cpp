/*
 * Turns one DownloadInfo into a ranged GET and keeps the outcome in _state for polling. Start
 * opens the writer, sends the request and returns; OnCompleted later settles the state, closes the
 * writer and disposes of the request. The DownloadInfo is shared with the writer, and its
 * currentSize serves as resume point, progress and final completeness check.
 */
#include "assets/download/WebRequestHandler.h"

#include <filesystem>

namespace Velmont::Download {

using Engine::Web::WebRequest;
using Engine::Web::WebRequestResult;

WebRequestHandler::~WebRequestHandler() {
    if (_request) _request->Abort();
}

float WebRequestHandler::progress() const {
    return _info ? DownloadProgress(_info->currentSize, _info->totalSize) : 0.0f;
}

void WebRequestHandler::Start() {
    _state = DownloadState::downloading;
    if (!_info || !IsAllowedTargetPath(_info->path)) {
        _state = DownloadState::error;
        return;
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(_info->path).parent_path(), ec);
    // Equal sizes leave nothing to fetch, so no file is opened and no request sent; 0 of 0 bytes
    // also ends here as done.
    if (_info->currentSize == _info->totalSize) {
        _state = DownloadState::done;
        return;
    }
    _writer = std::make_shared<FileDownloadHandler>(_info);
    if (!_writer->Open()) {
        _state = DownloadState::error;
        _writer->Close();
        _writer.reset();
        return;
    }
    try {
        _request = WebRequest::Get(_info->url);
        _request->timeout = kTimeoutSeconds;
        _request->redirectLimit = kRedirectLimit;
        _request->downloadHandler = _writer;
        _request->SetRequestHeader("Range", DownloadRangeHeader(_info->currentSize, _info->totalSize));
        auto op = _request->SendWebRequest();
        // A weak reference, so a completion that arrives after the handler's destruction does
        // nothing.
        std::weak_ptr<WebRequestHandler> self = weak_from_this();
        op->completed.Add([self](Engine::Web::WebRequestAsyncOperation& o) {
            if (auto h = self.lock())
                if (auto r = o.webRequest()) h->OnCompleted(*r);
        });
    } catch (const std::exception&) {
        _state = DownloadState::error;
        _writer->Close();
        _writer.reset();
        _request.reset();
    }
}

void WebRequestHandler::OnCompleted(WebRequest& request) {
    // A completion from an earlier request must not close the writer of its successor.
    if (&request != _request.get()) return;
    // A successful reply is not enough: 900 of 1000 bytes still ends in error.
    bool failed = request.result() != WebRequestResult::Success || !_info || _info->currentSize < _info->totalSize;
    _state = failed ? DownloadState::error : DownloadState::done;
    if (_writer) _writer->Close();
    _writer.reset();
    auto r = std::move(_request);
    r->Dispose();
}

void WebRequestHandler::Cancel() {
    if (_writer) _writer->Cancel();
    if (_request) _request->Abort();
}

}  // namespace Velmont::Download
