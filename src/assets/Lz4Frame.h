#pragma once
// Decoding of LZ4 frame data (the standard frame format) with liblz4.
#include <string>
#include <string_view>

class Lz4Frame {
public:
    // Decodes every frame in data and returns their contents joined; skippable frames are
    // passed over. Throws std::runtime_error for empty input, a corrupt or truncated frame,
    // or bytes after the last frame that do not form a frame.
    static std::string Decode(std::string_view data);
};
