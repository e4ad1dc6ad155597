/*
 * Downloads one file on a worker task with blocking reads, resuming from the bytes already on
 * disk. Start launches Run, which turns any standard exception from Download into the error state,
 * so a caller learns the outcome by polling state. The file position and currentSize are moved
 * together throughout, which lets a later Start continue after a failure. The worker and the
 * polling thread share the sizes in DownloadInfo.
 */
#include "assets/download/HttpWebRequestHandler.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <stdexcept>

#include "platform/web/HttpWebRequest.h"

namespace Velmont::Download {

namespace {

// Closes the descriptor when the download ends, however it ends.
struct FileCloser {
    int fd = -1;
    ~FileCloser() {
        if (fd >= 0) ::close(fd);
    }
};

void WriteAll(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) throw std::runtime_error("write failed");
        p += w;
        n -= static_cast<size_t>(w);
    }
}

// Cutting and seeking belong together: a seek alone would leave old bytes behind the new end, and
// a cut alone would leave the write position beyond it.
void PlaceAt(int fd, int64_t pos) {
    if (::ftruncate(fd, pos) != 0 || ::lseek(fd, pos, SEEK_SET) != pos) throw std::runtime_error("seek failed");
}

}  // namespace

HttpWebRequestHandler::HttpWebRequestHandler() : _buffer(kBufferSize) {}

float HttpWebRequestHandler::progress() const {
    return _info ? DownloadProgress(_info->currentSize, _info->totalSize) : 0.0f;
}

void HttpWebRequestHandler::Start() {
    // Set before the task exists, so a scheduler poll right after Start already counts this
    // handler as running, and the worker's final state cannot be overwritten.
    _state = DownloadState::downloading;
    // A fresh token is needed for a retry, as one aborted by an earlier Cancel would end Run at
    // once.
    _cancellation = Engine::Tasks::AbortToken();
    // The captured pointer keeps the handler and its buffer alive for the worker even when the
    // operation has dropped its list.
    auto self = shared_from_this();
    _task = Engine::Tasks::Task::Run([self](const Engine::Tasks::AbortToken& token) { self->Run(token); },
                                     _cancellation);
}

void HttpWebRequestHandler::Cancel() { _cancellation.Abort(); }

void HttpWebRequestHandler::Run(const Engine::Tasks::AbortToken& token) {
    // An abort noticed here ends the attempt before the file is opened or a request is made.
    if (token.IsAborted()) {
        _state = DownloadState::error;
        return;
    }
    try {
        Download();
    } catch (const std::exception&) {
        _state = DownloadState::error;
    }
}

void HttpWebRequestHandler::Download() {
    // The path is checked before the folders are created, so a refused target leaves nothing on
    // disk.
    if (!_info || !IsAllowedTargetPath(_info->path)) throw std::runtime_error("target path refused");
    DownloadInfo& info = *_info;
    std::filesystem::create_directories(std::filesystem::path(info.path).parent_path());
    FileCloser file{::open(info.path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644)};
    if (file.fd < 0) throw std::runtime_error("cannot open the target file");
    struct stat st {};
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) throw std::runtime_error("not a file");

    auto request = Engine::Web::HttpWebRequest::Create(info.url);
    request->connectionLimit = INT_MAX;
    // A file of 2000 bytes with currentSize 3000 resumes at 2000, since the missing 1000 bytes
    // cannot be skipped; a negative value becomes 0.
    int64_t cur = std::clamp<int64_t>(info.currentSize, 0, st.st_size);
    if (cur > info.totalSize) cur = 0;  // more than the file: start again
    info.currentSize = cur;
    PlaceAt(file.fd, cur);
    // From 0 the request carries no range, and a plain 200 is then the expected answer.
    if (cur > 0) request->AddRange(cur);

    auto response = request->GetResponse();
    const int status = response->statusCode();
    if (status != 200 && status != 206) throw std::runtime_error("HTTP status " + std::to_string(status));
    if (status == 206) {
        auto start = ContentRangeStart(response->HeaderValue("Content-Range"));
        // After a request from 1000, a part starting at 1000 goes straight to the read loop.
        if (!start || *start != cur) {
            // Not the part asked for: one from 0 restarts the file, any other is refused.
            PlaceAt(file.fd, 0);
            info.currentSize = 0;
            if (!start || *start != 0) throw std::runtime_error("not the range asked for");
        }
    } else if (cur > 0) {
        // The whole file instead of the rest: start it again.
        PlaceAt(file.fd, 0);
        info.currentSize = 0;
    }
    // Nothing aborts this token, so the pause between reads is not cut short by Cancel.
    Engine::Tasks::AbortToken never;
    while (info.currentSize < info.totalSize) {
        // The request is capped at what is missing: at 4900 of 5000 bytes at most 100 are read, so
        // currentSize cannot pass totalSize in this loop.
        size_t want = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(_buffer.size()),
                                                            info.totalSize - info.currentSize));
        size_t n = response->Read(_buffer.data(), want);
        // An early end of the body is not thrown: the bytes stay, the state becomes error below,
        // and the next Start resumes after them.
        if (n == 0) break;
        WriteAll(file.fd, _buffer.data(), n);
        // Counted only after WriteAll has returned, so a failed write never raises the resume
        // offset.
        info.currentSize += static_cast<int64_t>(n);
        Engine::Tasks::Sleep(kReadPauseMs, never);
    }
    if (info.currentSize >= info.totalSize) {
        // The body must end with the file: a longer one is not the file described.
        uint8_t extra = 0;
        // The loop stops at totalSize and would not notice surplus data, so one more byte is
        // requested; for an empty file this is the only read.
        if (response->Read(&extra, 1) > 0) {
            PlaceAt(file.fd, 0);
            info.currentSize = 0;
            throw std::runtime_error("the body is longer than the file");
        }
    }
    response->Close();
    // The state is written last, so whoever sees done also finds the full size counted.
    _state = info.currentSize >= info.totalSize ? DownloadState::done : DownloadState::error;
}

}  // namespace Velmont::Download
