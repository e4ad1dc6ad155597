#include "assets/Lz4Frame.h"

#include <lz4frame.h>

#include <memory>
#include <stdexcept>

namespace {
struct ContextDeleter {
    void operator()(LZ4F_dctx* ctx) const { LZ4F_freeDecompressionContext(ctx); }
};
}  // namespace

std::string Lz4Frame::Decode(std::string_view data) {
    if (data.empty()) throw std::runtime_error("LZ4 frame data is empty");

    LZ4F_dctx* raw = nullptr;
    size_t rc = LZ4F_createDecompressionContext(&raw, LZ4F_VERSION);
    std::unique_ptr<LZ4F_dctx, ContextDeleter> ctx(raw);
    if (LZ4F_isError(rc)) {
        throw std::runtime_error(std::string("LZ4 decoder could not start: ") + LZ4F_getErrorName(rc));
    }

    std::string out;
    constexpr size_t kChunk = 64 * 1024;
    const char* src = data.data();
    size_t left = data.size();
    size_t hint = 1;  // nonzero while a frame is open
    while (left > 0) {
        size_t used = out.size();
        out.resize(used + kChunk);
        size_t dstSize = kChunk;
        size_t srcSize = left;
        hint = LZ4F_decompress(ctx.get(), out.data() + used, &dstSize, src, &srcSize, nullptr);
        out.resize(used + dstSize);
        if (LZ4F_isError(hint)) {
            throw std::runtime_error(std::string("LZ4 frame data is corrupt: ") + LZ4F_getErrorName(hint));
        }
        src += srcSize;
        left -= srcSize;
        // A return of 0 ends a frame; the context then starts over on the next one.
    }
    // The decoder keeps asking for input (rather than failing) when a frame stops short,
    // and may still hold decoded bytes it could not hand out: drain them, then require a
    // closed frame.
    while (hint != 0) {
        size_t used = out.size();
        out.resize(used + kChunk);
        size_t dstSize = kChunk;
        size_t srcSize = 0;
        hint = LZ4F_decompress(ctx.get(), out.data() + used, &dstSize, nullptr, &srcSize, nullptr);
        out.resize(used + dstSize);
        if (LZ4F_isError(hint)) {
            throw std::runtime_error(std::string("LZ4 frame data is corrupt: ") + LZ4F_getErrorName(hint));
        }
        if (dstSize == 0 && hint != 0) throw std::runtime_error("LZ4 frame data is truncated");
    }
    return out;
}
