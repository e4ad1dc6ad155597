/*
 * Writes a response body to disk so that an interrupted download can go on where it stopped. Open
 * brings the file length, the write position and currentSize into agreement, ReceiveResponse
 * decides whether the body continues the file, restarts it or is refused, and ReceiveData appends.
 * That agreement is what makes currentSize usable as the next resume offset, so each path that
 * cuts the file resets it as well.
 */
#include "assets/download/FileDownloadHandler.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace Velmont::Download {

FileDownloadHandler::FileDownloadHandler(std::shared_ptr<DownloadInfo> info)
    : Engine::Web::DownloadHandler(kBufferSize), _info(std::move(info)) {}

FileDownloadHandler::~FileDownloadHandler() { Close(); }

bool FileDownloadHandler::Open() {
    Close();
    _cancel = false;
    _refused = false;
    if (!_info) return false;
    // O_TRUNC is left out because the bytes already there are needed for resuming.
    _fd = ::open(_info->path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (_fd < 0) return false;
    struct stat st {};
    if (::fstat(_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        Close();
        return false;
    }
    // With totalSize 5000 and currentSize 3000, a file of 2000 bytes resumes at 2000 and one of
    // 4000 is cut to 3000; a currentSize of 6000 starts at 0.
    int64_t cur = _info->currentSize.load();
    if (cur < 0 || cur > _info->totalSize.load()) cur = 0;  // more than the file: start again
    if (st.st_size < cur) cur = st.st_size;
    if (::ftruncate(_fd, cur) != 0 || ::lseek(_fd, cur, SEEK_SET) != cur) {
        Close();
        return false;
    }
    _info->currentSize = cur;
    return true;
}

void FileDownloadHandler::Close() {
    if (_fd >= 0) ::close(_fd);
    // Resetting the descriptor makes a repeated Close harmless, as when the destructor follows
    // CompleteContent.
    _fd = -1;
}

bool FileDownloadHandler::Restart() {
    if (_fd < 0 || ::ftruncate(_fd, 0) != 0 || ::lseek(_fd, 0, SEEK_SET) != 0) return false;
    _info->currentSize = 0;
    return true;
}

void FileDownloadHandler::ReceiveResponse(long code, const Engine::Web::ResponseHeaders& headers) {
    if (code == 206) {
        auto it = headers.find("content-range");
        auto start = it == headers.end() ? std::nullopt : ContentRangeStart(it->second);
        if (start && *start == _info->currentSize.load()) return;
        // Not the part asked for: a part from 0 restarts the file, any other is refused and the
        // file starts again at 0 on the next request.
        if (!Restart() || !start || *start != 0) _refused = true;
        return;
    }
    if (code == 200 || code == 0) {
        if (_info->currentSize.load() > 0 && !Restart()) _refused = true;
        return;
    }
    // Refusing other statuses keeps an error page out of the target file.
    _refused = true;
}

bool FileDownloadHandler::ReceiveData(const uint8_t* data, size_t length) {
    if (length == 0 || _cancel || _fd < 0 || _refused) return false;
    // With 1000 bytes left, a chunk of 1500 is rejected before any of it is written.
    if (static_cast<int64_t>(length) > _info->totalSize.load() - _info->currentSize.load()) {
        // A body longer than the file is not the file described: none of it is kept.
        Restart();
        _refused = true;
        return false;
    }
    while (length > 0) {
        ssize_t n = ::write(_fd, data, length);
        if (n < 0 && errno == EINTR) continue;
        // currentSize keeps its value from before this chunk, so the next Open cuts off whatever
        // part of it was written.
        if (n <= 0) return false;
        data += n;
        length -= static_cast<size_t>(n);
    }
    struct stat st {};
    if (::fstat(_fd, &st) != 0) return false;
    // The length equals the write position, since Open and Restart cut the file where writing
    // begins.
    _info->currentSize = st.st_size;
    return true;
}

}  // namespace Velmont::Download
