#pragma once
// Decoding of LZ4 frame data (the standard frame format) with liblz4.
#include <cstddef>
#include <string>
#include <string_view>

class Lz4Frame {
public:
    // The most a packed script or manifest may decode to.
    static constexpr size_t kMaxDecodedSize = 64u << 20;

    // Decodes every frame in data and returns their contents joined; skippable frames are
    // passed over. A frame that declares its content size is decoded straight into a buffer of
    // that size and must hold exactly that many bytes. Throws std::runtime_error for empty
    // input, a corrupt or truncated frame, bytes after the last frame that do not form a
    // frame, a declared size that disagrees with the content, or contents of more than
    // `limit` bytes in all (found before they are decoded when the frames declare it).
    static std::string Decode(std::string_view data, size_t limit = kMaxDecodedSize);
};
