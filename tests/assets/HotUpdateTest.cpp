/*
 * Checks that AssetManager::UnZipHotUpdate extracts a package only when its digest and its entries
 * are acceptable. A package is the 16 raw bytes of an MD5 digest followed by the ZIP archive it
 * covers: MakeZip builds the archive, Package puts the digest in front and Apply unpacks the
 * result into target. Each test assigns target first, since the folders it is derived from are
 * known only after SetUp. A refusal is judged by the returned false and by what is on disk
 * afterwards.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "AssetsFixture.h"
#include "assets/AssetManager.h"
#include "platform/engine/PlatformLog.h"

namespace {

using namespace assets_test;

struct ZipEntry {
    std::string name;
    std::string data;
    // Makes the entry a symbolic link, with data as its destination.
    bool link = false;
};

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A ZIP archive of the entries, written by libzip.
std::string MakeZip(const fs::path& scratch, const std::vector<ZipEntry>& entries) {
    int err = 0;
    zip_t* z = zip_open(scratch.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) throw std::runtime_error("zip_open");
    for (const auto& e : entries) {
        // The last argument, 0, leaves the buffer with the caller. libzip reads it in zip_close,
        // so the entries must stay alive until then.
        zip_source_t* src = zip_source_buffer(z, e.data.data(), e.data.size(), 0);
        // A trailing slash means a folder, so a name must not be empty. zip_dir_add appends the
        // slash again by itself.
        zip_int64_t i = e.name.back() == '/' ? zip_dir_add(z, e.name.substr(0, e.name.size() - 1).c_str(), ZIP_FL_ENC_UTF_8)
                                             : zip_file_add(z, e.name.c_str(), src, ZIP_FL_ENC_RAW);
        // zip_file_add takes over the source when it succeeds, but zip_dir_add gets none, so it is
        // released here.
        if (e.name.back() == '/') zip_source_free(src);
        if (i < 0) throw std::runtime_error(std::string("zip add: ") + zip_strerror(z));
        // The Unix mode belongs in the upper 16 bits of the external attributes, and its file type
        // bits mark the link.
        if (e.link)
            zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    }
    if (zip_close(z) != 0) throw std::runtime_error("zip_close");
    std::string bytes = ReadAll(scratch);
    fs::remove(scratch);
    return bytes;
}

std::string Md5(const std::string& bytes) {
    unsigned char md[16];
    unsigned int n = 0;
    EVP_Digest(bytes.data(), bytes.size(), md, &n, EVP_md5(), nullptr);
    return std::string(reinterpret_cast<char*>(md), 16);
}

// memcpy permits unaligned positions. ZIP numbers are little-endian, so the result is right on a
// little-endian host.
uint32_t Get32(const std::string& s, size_t at) {
    uint32_t v;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}
void Put32(std::string& s, size_t at, uint32_t v) { std::memcpy(s.data() + at, &v, 4); }

// The archive with its offsets counted from the start of the package instead of from 16.
std::string ShiftOffsets(std::string zip, uint32_t by) {
    // Without an archive comment the end record is 22 bytes long and closes the file.
    const size_t eocd = zip.size() - 22;
    if (Get32(zip, eocd) != 0x06054b50) throw std::runtime_error("no end record");
    const uint32_t cd = Get32(zip, eocd + 16);
    size_t at = cd;
    // Walks the central directory until the signature changes, which happens at the end record.
    // Offset 42 of each header holds the position of the local entry, so with a shift of 16 the
    // first entry moves from 0 to 16.
    while (Get32(zip, at) == 0x02014b50) {
        Put32(zip, at + 42, Get32(zip, at + 42) + by);
        uint16_t n, x, c;
        std::memcpy(&n, zip.data() + at + 28, 2);
        std::memcpy(&x, zip.data() + at + 30, 2);
        std::memcpy(&c, zip.data() + at + 32, 2);
        at += 46u + n + x + c;
    }
    Put32(zip, eocd + 16, cd + by);
    return zip;
}

class HotUpdateTest : public AssetsFixture {
protected:
    // The file name is fixed, so each call replaces the package of the call before.
    fs::path Package(const std::string& zip) {
        const fs::path p = root / "update.pkg";
        Write(p, Md5(zip) + zip);
        return p;
    }
    bool Apply(const fs::path& pkg) { return AssetManager::UnZipHotUpdate(pkg.string(), target.string()); }
    // A target that was never created counts as empty, because a refused package need not create
    // it.
    bool TargetEmpty() const { return !fs::exists(target) || fs::is_empty(target); }

    fs::path target;
    Engine::LogCapture log;
};

TEST_F(HotUpdateTest, AVerifiedPackageIsExtractedOverTheTarget) {
    target = downloaded;
    WriteDownloaded("Src/Main.lua", "old");
    const std::string zip = MakeZip(root / "z.zip", {{"Src/", ""}, {"Src/Main.lua", "new main"}, {"Res/a/b.bin", "bin"}});
    ASSERT_TRUE(Apply(Package(zip)));
    EXPECT_EQ(ReadAll(target / "Src/Main.lua"), "new main");
    EXPECT_EQ(ReadAll(target / "Res/a/b.bin"), "bin");
    std::string hex;
    // Spells the digest as the log must show it, two uppercase digits per byte with the high half
    // first: 0xAF gives AF.
    for (unsigned char c : Md5(zip)) {
        static const char* d = "0123456789ABCDEF";
        hex += d[c >> 4];
        hex += d[c & 15];
    }
    EXPECT_TRUE(log.Contains("UnZipHotUpdate 1 " + hex));
    EXPECT_TRUE(log.Contains("UnZipHotUpdate 2 " + hex));
}

TEST_F(HotUpdateTest, TheOffsetAdjustedFormIsAcceptedToo) {
    target = downloaded;
    const std::string zip = ShiftOffsets(MakeZip(root / "z.zip", {{"Src/X.lua", "x"}}), 16);
    ASSERT_TRUE(Apply(Package(zip)));
    EXPECT_EQ(ReadAll(target / "Src/X.lua"), "x");
}

TEST_F(HotUpdateTest, DamagedOrShortPackagesWriteNothing) {
    target = root / "out";
    std::string zip = MakeZip(root / "z.zip", {{"Src/X.lua", std::string(1000, 'x')}});
    std::string flipped = Md5(zip) + zip;
    // Byte 40 of the package is byte 24 of the archive, behind the 16 digest bytes, so the stored
    // digest no longer matches.
    flipped[40] ^= 1;
    Write(root / "flipped.pkg", flipped);
    EXPECT_FALSE(Apply(root / "flipped.pkg"));
    Write(root / "short.pkg", std::string(10, 'a'));
    EXPECT_FALSE(Apply(root / "short.pkg"));
    EXPECT_FALSE(Apply(root / "missing.pkg"));
    // A right digest over bytes that are no archive.
    Write(root / "junk.pkg", Md5("junk") + "junk");
    EXPECT_FALSE(Apply(root / "junk.pkg"));
    EXPECT_TRUE(TargetEmpty());
}

TEST_F(HotUpdateTest, EntriesLeadingOutsideOrLinksRefuseTheWholePackage) {
    target = root / "out";
    // The valid Src/First.lua precedes the bad name, so an empty target shows that nothing was
    // written before the refusal. Backslash and drive forms must be refused too, although Linux
    // would take them as ordinary file names.
    for (const std::string bad : {"../x", "/abs", "a\\..\\..\\w", "ok/../../e", "C:/w", "a//b", "./a", "a/."}) {
        const fs::path pkg = Package(MakeZip(root / "z.zip", {{"Src/First.lua", "first"}, {bad, "evil"}}));
        EXPECT_FALSE(Apply(pkg)) << bad;
        EXPECT_TRUE(TargetEmpty()) << bad;
    }
    const fs::path pkg = Package(MakeZip(root / "z.zip", {{"Src/First.lua", "first"}, {"Src/l", "/etc/passwd", true}}));
    EXPECT_FALSE(Apply(pkg));
    EXPECT_TRUE(TargetEmpty());
    // Seen from root/out, ../x and ok/../../e would both land directly in root.
    EXPECT_FALSE(fs::exists(root / "x"));
    EXPECT_FALSE(fs::exists(root / "e"));
}

TEST_F(HotUpdateTest, ExistingLinksInTheTargetAreNotFollowed) {
    target = root / "out";
    fs::create_directories(target);
    fs::create_directories(root / "elsewhere");
    // One link stands in for a folder on the way to the file, the other for the file itself.
    // Writing through either would change something outside the target.
    fs::create_directory_symlink(root / "elsewhere", target / "Src");
    Write(root / "victim.txt", "keep");
    fs::create_symlink(root / "victim.txt", target / "f.txt");
    EXPECT_FALSE(Apply(Package(MakeZip(root / "z.zip", {{"Src/X.lua", "x"}}))));
    EXPECT_FALSE(Apply(Package(MakeZip(root / "z.zip", {{"f.txt", "x"}}))));
    EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
    EXPECT_EQ(ReadAll(root / "victim.txt"), "keep");
}

}  // namespace
