#pragma once
// A packed script file: a fixed prefix that is skipped, then LZ4 frame data.
#include <string>
#include <string_view>

class PackedScript {
public:
    // The script text of a packed file's bytes. Throws std::runtime_error, naming `where`, for a
    // file shorter than its prefix or frame data that does not decode (Lz4Frame::Decode).
    static std::string Unpack(std::string_view file, const std::string& where);

    PackedScript() = delete;
};
