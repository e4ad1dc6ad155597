#include "assets/download/DownloadInfo.h"

#include <filesystem>

#include "platform/engine/Application.h"

namespace Velmont::Download {

std::string DownloadRangeHeader(int64_t currentSize, int64_t totalSize) {
    if (currentSize == 0) return "bytes=0-";
    return "bytes=" + std::to_string(currentSize) + "-" + std::to_string(totalSize);
}

bool IsAllowedTargetPath(const std::string& path) {
    namespace fs = std::filesystem;
    if (path.empty() || path.find('\0') != std::string::npos) return false;
    fs::path p(path);
    for (auto& part : p)
        if (part == "..") return false;
    if (!p.has_filename()) return false;
    std::error_code ec;
    fs::path target = fs::absolute(p, ec).lexically_normal();
    if (ec) return false;
    fs::path root = fs::absolute(fs::path(Engine::Application::persistentFolder()), ec).lexically_normal();
    if (ec || root.empty()) return false;
    if (!root.has_filename()) root = root.parent_path();  // "dir/" and "dir" alike
    auto rel = target.lexically_relative(root);
    if (rel.empty() || *rel.begin() == ".." || rel == ".") return false;
    return true;
}

float DownloadProgress(int64_t currentSize, int64_t totalSize) {
    if (totalSize <= 0) return 1.0f;
    return static_cast<float>(static_cast<double>(currentSize) / static_cast<double>(totalSize));
}

}  // namespace Velmont::Download
