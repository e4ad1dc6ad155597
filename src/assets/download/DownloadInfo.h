#pragma once
// One file to download, as the scripts describe it, and the states of its download.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Velmont::Download {

// Shared by the scripts and the handler that downloads it: currentSize rises as data arrive
// (on a worker for HttpWebRequestHandler), so the sizes are atomic. name, url and path are
// set before the download starts and not changed while it runs.
struct DownloadInfo {
    std::string name;
    std::string url;
    std::string path;  // full path of the target file
    std::atomic<int64_t> totalSize{0};
    std::atomic<int64_t> currentSize{0};  // bytes on disk: the resume offset
};

enum class DownloadState : int32_t { none = 0, downloading = 1, error = 2, done = 3 };

// The value of the "Range" request header for a download resumed at currentSize.
std::string DownloadRangeHeader(int64_t currentSize, int64_t totalSize);

// The first byte position of a "Content-Range" value ("bytes 1000-4999/5000"); none when the
// value is not a byte range of that form.
std::optional<int64_t> ContentRangeStart(std::string_view value);

// Whether a target path may be written: it has no ".." segment and lies inside the persistent
// (downloaded) folder.
bool IsAllowedTargetPath(const std::string& path);

// currentSize / totalSize; 1 when totalSize is not above 0.
float DownloadProgress(int64_t currentSize, int64_t totalSize);

}  // namespace Velmont::Download
