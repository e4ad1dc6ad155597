#pragma once
// Streams a web request's body into the target file of a DownloadInfo, from its currentSize on.
// Writes go straight to the file (no user-space buffering), so currentSize never counts bytes
// that are not on disk.
#include <atomic>
#include <memory>

#include "assets/download/DownloadInfo.h"
#include "platform/web/WebRequest.h"

namespace Velmont::Download {

class FileDownloadHandler : public Engine::Web::DownloadHandler {
public:
    static constexpr size_t kBufferSize = 1048576;

    explicit FileDownloadHandler(std::shared_ptr<DownloadInfo> info);
    ~FileDownloadHandler() override;

    // Opens (or creates) the target file and places it at currentSize: a longer file is cut
    // there, a shorter one lowers currentSize to its length, a currentSize beyond totalSize
    // starts it again at 0. False when that fails.
    bool Open();
    void Close();
    bool isOpen() const { return _fd >= 0; }

    // A resumed request answered with the whole file (status 200, a file URL, or a 206 whose
    // Content-Range starts at 0) restarts the file at 0; a 206 of any other part than the one
    // asked for, and any status but 200 and 206, refuse the body (the former also restarts the
    // file). A body longer than totalSize - currentSize is refused and the file restarted.
    void ReceiveResponse(long code, const Engine::Web::ResponseHeaders& headers) override;
    bool ReceiveData(const uint8_t* data, size_t length) override;
    void CompleteContent() override { Close(); }
    void Cancel() { _cancel = true; }

private:
    bool Restart();

    int _fd = -1;
    std::atomic<bool> _cancel{false};
    bool _refused = false;
    std::shared_ptr<DownloadInfo> _info;
};

}  // namespace Velmont::Download
