/*
 * Ties a folder on disk to an object's lifetime, with Write and Read taking paths relative to it.
 */
#pragma once
// A fresh temporary folder, removed with everything in it at the end of the test.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

class TempDir {
public:
    TempDir() {
        std::random_device rd;
        _path = std::filesystem::temp_directory_path() / ("vantor-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(_path);
    }
    ~TempDir() {
        // The error code keeps a failed removal from throwing, which in a destructor would end the
        // program.
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    const std::filesystem::path& path() const { return _path; }
    std::string str() const { return _path.string(); }

    void Write(const std::string& rel, const std::string& bytes) const {
        auto p = _path / rel;
        std::filesystem::create_directories(p.parent_path());
        // The unnamed stream closes with this statement, so a following Read sees the bytes.
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // A file that can't be opened gives "", just like an empty one.
    std::string Read(const std::string& rel) const {
        std::ifstream in(_path / rel, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::filesystem::path _path;
};
