#include "assets/Lz4Frame.h"

#include <lz4frame.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {
struct ContextDeleter {
    void operator()(LZ4F_dctx* ctx) const { LZ4F_freeDecompressionContext(ctx); }
};

// An undeclared content starts in a buffer of this size and doubles.
constexpr size_t kFirstChunk = 64 * 1024;
// No LZ4 block expands its input by more than this: a declared size beyond it is not
// preallocated in full (the content check still rejects it).
constexpr size_t kMaxExpansion = 256;

[[noreturn]] void ThrowDecodeError(size_t code) {
    const std::string name = LZ4F_getErrorName(code);
    if (name == "ERROR_frameHeader_incomplete") throw std::runtime_error("LZ4 frame data is truncated");
    throw std::runtime_error("LZ4 frame data is corrupt: " + name);
}

[[noreturn]] void ThrowTooLarge(size_t limit) {
    throw std::runtime_error("LZ4 frame data decodes to more than " + std::to_string(limit) + " bytes");
}
}  // namespace

std::string Lz4Frame::Decode(std::string_view data, size_t limit) {
    if (data.empty()) throw std::runtime_error("LZ4 frame data is empty");

    LZ4F_dctx* raw = nullptr;
    size_t rc = LZ4F_createDecompressionContext(&raw, LZ4F_VERSION);
    std::unique_ptr<LZ4F_dctx, ContextDeleter> ctx(raw);
    if (LZ4F_isError(rc)) {
        throw std::runtime_error(std::string("LZ4 decoder could not start: ") + LZ4F_getErrorName(rc));
    }

    std::string out;  // out.size() is the room; len the bytes decoded
    size_t len = 0;
    const char* src = data.data();
    size_t left = data.size();
    while (left > 0) {
        // A frame starts here: its header tells whether it declares its content size.
        LZ4F_frameInfo_t info{};
        size_t headerSize = left;
        size_t hint = LZ4F_getFrameInfo(ctx.get(), &info, src, &headerSize);
        if (LZ4F_isError(hint)) ThrowDecodeError(hint);
        src += headerSize;
        left -= headerSize;
        const size_t frameStart = len;
        const bool declared = info.frameType == LZ4F_frame && info.contentSize > 0;
        if (declared) {
            if (info.contentSize > limit - len) ThrowTooLarge(limit);
            const size_t room = static_cast<size_t>(
                std::min<unsigned long long>(info.contentSize, static_cast<unsigned long long>(left) * kMaxExpansion));
            if (out.size() - len < room) out.resize(len + room);
        }
        // A return of 0 ends the frame; the context then starts over on the next one.
        while (hint != 0) {
            if (len == out.size()) {
                if (len > limit) ThrowTooLarge(limit);
                out.resize(std::min(limit + 1, std::max(len * 2, len + kFirstChunk)));
            }
            size_t dstSize = out.size() - len;
            size_t srcSize = left;
            hint = LZ4F_decompress(ctx.get(), out.data() + len, &dstSize, src, &srcSize, nullptr);
            if (LZ4F_isError(hint)) ThrowDecodeError(hint);
            len += dstSize;
            src += srcSize;
            left -= srcSize;
            if (len > limit) ThrowTooLarge(limit);
            // The decoder keeps asking for input (rather than failing) when a frame stops short.
            if (hint != 0 && dstSize == 0 && srcSize == 0) throw std::runtime_error("LZ4 frame data is truncated");
        }
        if (declared && len - frameStart != info.contentSize)
            throw std::runtime_error("LZ4 frame data holds " + std::to_string(len - frameStart) +
                                     " bytes where its header declares " + std::to_string(info.contentSize));
    }
    out.resize(len);
    return out;
}
