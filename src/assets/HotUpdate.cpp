// Hot-update packages: a 16-byte MD5 digest of the rest of the file, then a ZIP archive. The
// digest detects damage, not tampering: anyone who can replace the file can recompute it.
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "assets/AssetManager.h"
#include "platform/engine/PlatformLog.h"

namespace fs = std::filesystem;

namespace {

constexpr std::streamoff DigestSize = 16;
// What one package may unpack to, as its entries declare it (libzip checks each entry's
// real length against its declared one).
constexpr zip_uint64_t MaxExtractedBytes = zip_uint64_t{4} << 30;
constexpr zip_int64_t MaxEntries = 200000;

std::string Hex(const unsigned char* bytes, size_t n) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[bytes[i] >> 4];
        s += digits[bytes[i] & 15];
    }
    return s;
}

// MD5 of the stream from its position to the end.
std::array<unsigned char, 16> Md5Rest(std::istream& in) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) throw std::runtime_error("MD5 unavailable");
    std::vector<char> buf(1 << 16);
    while (in) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        if (in.gcount() > 0 && EVP_DigestUpdate(ctx.get(), buf.data(), static_cast<size_t>(in.gcount())) != 1)
            throw std::runtime_error("MD5 failed");
    }
    if (in.bad()) throw std::runtime_error("read failed");
    std::array<unsigned char, 16> md{};
    unsigned int n = 0;
    if (EVP_DigestFinal_ex(ctx.get(), md.data(), &n) != 1 || n != md.size()) throw std::runtime_error("MD5 failed");
    return md;
}

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using Zip = std::unique_ptr<zip_t, ZipCloser>;

Zip OpenAt(const std::string& path, zip_uint64_t offset) {
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_file_create(path.c_str(), offset, -1, &err);
    if (!src) {
        zip_error_fini(&err);
        return nullptr;
    }
    zip_t* z = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!z) zip_source_free(src);
    zip_error_fini(&err);
    return Zip(z);
}

struct Item {
    zip_uint64_t index;
    std::string name;  // relative, "/"-separated, no trailing "/"
    bool folder;
};

// An entry name that stays inside the target: relative, no drive letter, no backslash, no
// empty-but-inner, "." or ".." segment.
bool SafeName(const std::string& name) {
    if (name.empty() || name.size() > 4096 || name[0] == '/') return false;
    if (name.find('\\') != std::string::npos || name.find(':') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        std::string seg = name.substr(start, end - start);
        const bool last = end == name.size();
        if (seg == "." || seg == "..") return false;
        if (seg.empty() && !last) return false;
        start = end + 1;
    }
    return true;
}

// Whether an existing part of target/rel (target itself excepted) is anything but a folder
// (for the last part: a folder or regular file as wanted): links are never followed.
bool PathClear(const fs::path& target, const std::string& rel, bool folder) {
    fs::path p = target;
    fs::path relPath(rel);
    auto it = relPath.begin();
    while (it != relPath.end()) {
        fs::path seg = *it++;
        if (seg.empty()) continue;
        p /= seg;
        std::error_code ec;
        auto st = fs::symlink_status(p, ec);
        if (ec || st.type() == fs::file_type::not_found) return true;  // the rest is created
        const bool isLast = it == relPath.end() || (it->empty() && std::next(it) == relPath.end());
        if (st.type() == fs::file_type::directory) {
            if (isLast && !folder) return false;
            continue;
        }
        if (isLast && !folder && st.type() == fs::file_type::regular) return true;
        return false;
    }
    return true;
}

// The entries, checked before anything is written; throws on the first bad one.
std::vector<Item> Plan(zip_t* z, const fs::path& target) {
    std::vector<Item> items;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    if (n < 0) throw std::runtime_error("bad archive");
    if (n > MaxEntries) throw std::runtime_error("too many entries");
    zip_uint64_t total = 0;
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* raw = zip_get_name(z, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (!raw) throw std::runtime_error("entry without a name");
        std::string name = raw;
        if (!SafeName(name)) throw std::runtime_error("entry leads outside the folder: " + name);
        zip_uint8_t opsys = 0;
        zip_uint32_t attr = 0;
        if (zip_file_get_external_attributes(z, static_cast<zip_uint64_t>(i), 0, &opsys, &attr) != 0)
            throw std::runtime_error("entry attributes unreadable: " + name);
        bool folder = name.back() == '/';
        if (opsys == ZIP_OPSYS_UNIX) {
            const unsigned mode = (attr >> 16) & S_IFMT;
            if (mode == S_IFDIR) folder = true;
            else if (mode != 0 && mode != S_IFREG) throw std::runtime_error("entry is no regular file: " + name);
        }
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            throw std::runtime_error("entry size unknown: " + name);
        total += st.size;
        if (st.size > MaxExtractedBytes || total > MaxExtractedBytes)
            throw std::runtime_error("package unpacks to more than 4 GiB");
        while (!name.empty() && name.back() == '/') name.pop_back();
        if (name.empty()) throw std::runtime_error("entry without a name");
        if (!PathClear(target, name, folder)) throw std::runtime_error("entry meets a link or a non-folder: " + name);
        items.push_back({static_cast<zip_uint64_t>(i), name, folder});
    }
    return items;
}

// Creates the folders of rel under target one by one, refusing any link met on the way.
void MakeFolders(const fs::path& target, const fs::path& rel) {
    fs::path p = target;
    for (const auto& seg : rel) {
        p /= seg;
        std::error_code ec;
        auto st = fs::symlink_status(p, ec);
        if (st.type() == fs::file_type::directory) continue;
        if (st.type() != fs::file_type::not_found) throw std::runtime_error("not a folder: " + p.string());
        fs::create_directory(p);
    }
}

void Extract(zip_t* z, const Item& item, const fs::path& target) {
    const fs::path rel(item.name);
    if (item.folder) {
        MakeFolders(target, rel);
        return;
    }
    if (rel.has_parent_path()) MakeFolders(target, rel.parent_path());
    const fs::path out = target / rel;
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> in(zip_fopen_index(z, item.index, 0), &zip_fclose);
    if (!in) throw std::runtime_error("cannot read entry " + item.name);
    // O_NOFOLLOW: a link put in place since the check is not written through.
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot write " + out.string());
    std::vector<char> buf(1 << 16);
    bool ok = true;
    for (;;) {
        zip_int64_t got = zip_fread(in.get(), buf.data(), buf.size());
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0) break;
        const char* p = buf.data();
        size_t left = static_cast<size_t>(got);
        while (left > 0) {
            ssize_t w = ::write(fd, p, left);
            if (w <= 0) {
                ok = false;
                break;
            }
            p += w;
            left -= static_cast<size_t>(w);
        }
        if (!ok) break;
    }
    if (::close(fd) != 0) ok = false;
    if (!ok) throw std::runtime_error("cannot extract " + item.name);
}

}  // namespace

bool AssetManager::UnZipHotUpdate(const std::string& packagePath, const std::string& targetFolder) {
    try {
        std::ifstream in(packagePath, std::ios::binary);
        if (!in) throw std::runtime_error("cannot open " + packagePath);
        std::array<unsigned char, 16> stored{};
        in.read(reinterpret_cast<char*>(stored.data()), DigestSize);
        if (in.gcount() != DigestSize) throw std::runtime_error("shorter than its digest");
        Engine::PlatformLog::Info("UnZipHotUpdate 1 " + Hex(stored.data(), stored.size()));
        const auto md = Md5Rest(in);
        Engine::PlatformLog::Info("UnZipHotUpdate 2 " + Hex(md.data(), md.size()));
        in.close();
        if (md != stored) return false;

        // The archive's offsets may count from offset 16 or from the start of the file.
        Zip z = OpenAt(packagePath, static_cast<zip_uint64_t>(DigestSize));
        if (!z) z = OpenAt(packagePath, 0);
        if (!z) throw std::runtime_error("no archive");
        const fs::path target = fs::weakly_canonical(targetFolder);
        const auto items = Plan(z.get(), target);
        fs::create_directories(target);
        for (const auto& item : items) Extract(z.get(), item, target);
        return true;
    } catch (const std::exception& e) {
        Engine::PlatformLog::Warning(std::string("UnZipHotUpdate: ") + e.what());
        return false;
    }
}
