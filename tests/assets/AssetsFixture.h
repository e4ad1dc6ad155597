/*
 * Builds input for the asset tests and gives each test its own pair of content folders. SetUp
 * creates the folders and passes their paths to Engine::Application, so the code under test finds
 * what the write helpers put there. A derived fixture that overrides SetUp must call this one
 * before it uses root, downloaded or packaged, because these paths are empty until then.
 */
#pragma once
// A downloaded root and a packaged root in a fresh temporary folder, the engine pointed at
// them (Android), and helpers to write content files and packed scripts.
#include <gtest/gtest.h>
#include <lz4frame.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

#include <unistd.h>

#include "platform/engine/Application.h"
#include "platform/java/JavaBridge.h"

namespace assets_test {

namespace fs = std::filesystem;

inline std::string Lz4Compress(const std::string& text, bool checksums = true) {
    LZ4F_preferences_t prefs{};
    prefs.frameInfo.contentChecksumFlag = checksums ? LZ4F_contentChecksumEnabled : LZ4F_noContentChecksum;
    prefs.frameInfo.blockChecksumFlag = checksums ? LZ4F_blockChecksumEnabled : LZ4F_noBlockChecksum;
    // Stored in the frame header. LZ4 takes 0 as unknown, so an empty text records no size.
    prefs.frameInfo.contentSize = text.size();
    std::string out(LZ4F_compressFrameBound(text.size(), &prefs), '\0');
    size_t n = LZ4F_compressFrame(out.data(), out.size(), text.data(), text.size(), &prefs);
    if (LZ4F_isError(n)) throw std::runtime_error(LZ4F_getErrorName(n));
    out.resize(n);
    return out;
}

inline std::string ZeroPrefix() { return std::string(89, '\0'); }

inline std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(gen() & 0xff);
    return s;
}

// A packed script file: the prefix, then one LZ4 frame of text.
inline std::string Packed(const std::string& text) { return ZeroPrefix() + Lz4Compress(text); }

class AssetsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Names of parameterized tests contain a slash: PicksTheRightCopy/all_four becomes
        // PicksTheRightCopy_all_four, which keeps the root a single folder.
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        // The process id keeps test processes that run side by side apart.
        root = fs::temp_directory_path() / ("vantor-assets-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(root);
        downloaded = root / "persistent";
        packaged = root / "streaming";
        fs::create_directories(downloaded);
        fs::create_directories(packaged);
        Engine::Application::SetPersistentFolder(downloaded.string());
        Engine::Application::SetPackagedFolder(packaged.string());
    }
    void TearDown() override {
        // With an error code the removal reports failure without throwing, so cleanup cannot fail
        // a test.
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    static void Write(const fs::path& file, const std::string& bytes) {
        fs::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + file.string());
    }
    // rel must be a relative path, since joining an absolute one would discard the root.
    void WriteDownloaded(const std::string& rel, const std::string& bytes) { Write(downloaded / rel, bytes); }
    void WritePackaged(const std::string& rel, const std::string& bytes) { Write(packaged / rel, bytes); }

    fs::path root, downloaded, packaged;
};

}  // namespace assets_test
