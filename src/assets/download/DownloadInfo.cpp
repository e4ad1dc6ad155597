/*
 * Provides the rules that the download handlers have in common: forming and reading HTTP byte
 * ranges, deciding whether a target path is acceptable, and computing progress. The functions keep
 * no state, and bad input gives an empty or false result instead of an exception from the parsing.
 */
#include "assets/download/DownloadInfo.h"

#include <charconv>
#include <filesystem>

#include "platform/engine/Application.h"

namespace Velmont::Download {

std::string DownloadRangeHeader(int64_t currentSize, int64_t totalSize) {
    if (currentSize == 0) return "bytes=0-";
    // Resuming at 1000 of 5000 gives "bytes=1000-5000"; HTTP lets a server trim an end that lies
    // past the last byte.
    return "bytes=" + std::to_string(currentSize) + "-" + std::to_string(totalSize);
}

std::optional<int64_t> ContentRangeStart(std::string_view value) {
    if (value.rfind("bytes ", 0) != 0) return std::nullopt;
    value.remove_prefix(6);
    int64_t first = 0, last = 0;
    auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), first);
    if (ec != std::errc() || first < 0 || p == value.data() + value.size() || *p != '-') return std::nullopt;
    const char* q = p + 1;
    auto [r, ec2] = std::from_chars(q, value.data() + value.size(), last);
    if (ec2 != std::errc() || r == q || r == value.data() + value.size() || *r != '/' || last < first) return std::nullopt;
    return first;
}

bool IsAllowedTargetPath(const std::string& path) {
    namespace fs = std::filesystem;
    if (path.empty() || path.find('\0') != std::string::npos) return false;
    fs::path p(path);
    for (auto& part : p)
        if (part == "..") return false;
    // A path that ends in a separator names a folder, not a file.
    if (!p.has_filename()) return false;
    std::error_code ec;
    fs::path target = fs::absolute(p, ec).lexically_normal();
    if (ec) return false;
    fs::path root = fs::absolute(fs::path(Engine::Application::persistentFolder()), ec).lexically_normal();
    if (ec || root.empty()) return false;
    if (!root.has_filename()) root = root.parent_path();  // "dir/" and "dir" alike
    // For the root "/data/files", "/data/files/Src/a" becomes "Src/a" and passes, while
    // "/data/files2/a" becomes "../files2/a" and is refused.
    auto rel = target.lexically_relative(root);
    if (rel.empty() || *rel.begin() == ".." || rel == ".") return false;
    return true;
}

float DownloadProgress(int64_t currentSize, int64_t totalSize) {
    if (totalSize <= 0) return 1.0f;
    // Dividing as double keeps the fraction; 1 of 4 bytes would be 0 in integers.
    return static_cast<float>(static_cast<double>(currentSize) / static_cast<double>(totalSize));
}

}  // namespace Velmont::Download
