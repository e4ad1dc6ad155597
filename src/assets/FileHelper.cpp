#include "assets/FileHelper.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "assets/JorvaneAndroidPlugin.h"
#include "assets/PathManager.h"

namespace fs = std::filesystem;

namespace {

void ReplaceBackslashes(std::string& s) {
    for (char& c : s) {
        if (c == '\\') c = '/';
    }
}

// The part of path after root; path comes from iterating root, so it starts with it.
std::string After(const std::string& path, const std::string& root) {
    if (path.compare(0, root.size(), root) == 0) return path.substr(root.size());
    return path;
}

}  // namespace

bool FileHelper::ExistsInApp(const std::string& relativePath) {
    return JorvaneAndroidPlugin::IsAssetExists(relativePath);
}

std::optional<std::string> FileHelper::ReadAllBytesInApp(const std::string& fullPath) {
    // Only a leading root is stripped: removing every occurrence would also cut a relative
    // part that happens to contain the root's text.
    return JorvaneAndroidPlugin::GetAssetBytes(After(fullPath, PathManager::GetPlayerDataPath("")));
}

std::optional<std::string> FileHelper::ReadAllTextInApp(const std::string& relativePath) {
    return JorvaneAndroidPlugin::GetAssetString(relativePath);
}

std::optional<std::string> FileHelper::ReadAllBytes(const std::string& fullPath) {
    std::error_code ec;
    if (!fs::is_regular_file(fullPath, ec)) return std::nullopt;
    return ReadWholeFile(fullPath);
}

std::string FileHelper::ReadWholeFile(const std::string& fullPath) {
    const int fd = ::open(fullPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw std::runtime_error("Could not open file \"" + fullPath + "\": " + std::strerror(errno));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw std::runtime_error("Could not read file \"" + fullPath + "\"");
    // One read of the size the file has now (a spare byte shows whether it grew), then the
    // read that finds its end.
    std::string data(static_cast<size_t>(std::max<off_t>(st.st_size, 0)) + 1, '\0');
    size_t got = 0;
    for (;;) {
        if (got == data.size()) data.resize(data.size() * 2);
        ssize_t n = ::read(fd, data.data() + got, data.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::runtime_error("Could not read file \"" + fullPath + "\": " + std::strerror(errno));
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    data.resize(got);
    return data;
}

void FileHelper::CopyFolder(std::string sourceFolder, std::string destFolder) {
    ReplaceBackslashes(sourceFolder);
    ReplaceBackslashes(destFolder);
    if (!fs::exists(destFolder)) fs::create_directories(destFolder);

    std::vector<fs::path> folders;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(sourceFolder)) {
        if (entry.is_directory()) {
            folders.push_back(entry.path());
        } else {
            files.push_back(entry.path());
        }
    }
    // As with the source, the rest of each path is appended to destFolder as it stands.
    for (const auto& folder : folders) {
        std::string p = folder.string();
        ReplaceBackslashes(p);
        fs::create_directories(destFolder + After(p, sourceFolder));
    }
    for (const auto& file : files) {
        std::string p = file.string();
        ReplaceBackslashes(p);
        fs::copy_file(file, destFolder + After(p, sourceFolder), fs::copy_options::overwrite_existing);
    }
}
