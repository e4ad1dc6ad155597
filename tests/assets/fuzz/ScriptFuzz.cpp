// Fuzz target for the LZ4 frame reader and the packed-script reader. Built with libFuzzer
// (clang, -fsanitize=fuzzer -DVANTOR_LIBFUZZER) it runs under the fuzzer; otherwise it is a test
// that replays a fixed set of random and mutated inputs through the same function.
//
//   clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -DVANTOR_LIBFUZZER -Isrc
//     tests/assets/fuzz/ScriptFuzz.cpp src/assets/PackedScript.cpp src/assets/Lz4Frame.cpp -llz4 -o script_fuzz
//   ./script_fuzz -max_total_time=30
//
// The first byte picks the reader: raw frame data, a well-formed frame of the rest with a few of
// its bytes overwritten (so the fuzzer gets past the headers and checksums), or a packed file.
#include <lz4frame.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "assets/Lz4Frame.h"
#include "assets/PackedScript.h"

namespace {

constexpr size_t kLimit = 1u << 20;

[[noreturn]] void Broken() { std::abort(); }

// A bad input may only raise runtime_error; what decodes stays within the limit. With
// `expected`, the input is well formed: it must decode to exactly that, or fail when that is
// beyond the limit.
template <class F>
void Expect(F&& decode, size_t limit, const std::string* expected = nullptr) {
    std::string out;
    try {
        out = decode();
    } catch (const std::runtime_error&) {
        if (expected && expected->size() <= limit) Broken();
        return;
    }
    if (out.size() > limit) Broken();
    if (expected && out != *expected) Broken();
}

// A frame of `text` with the options of `flags`: content size, checksums, linked blocks, block size.
std::string Frame(const std::string& text, uint8_t flags) {
    LZ4F_preferences_t prefs{};
    if (flags & 1) prefs.frameInfo.contentSize = text.size();
    prefs.frameInfo.contentChecksumFlag = (flags & 2) ? LZ4F_contentChecksumEnabled : LZ4F_noContentChecksum;
    prefs.frameInfo.blockChecksumFlag = (flags & 4) ? LZ4F_blockChecksumEnabled : LZ4F_noBlockChecksum;
    prefs.frameInfo.blockMode = (flags & 8) ? LZ4F_blockIndependent : LZ4F_blockLinked;
    prefs.frameInfo.blockSizeID = static_cast<LZ4F_blockSizeID_t>(LZ4F_max64KB + ((flags >> 4) & 3));
    std::string out(LZ4F_compressFrameBound(text.size(), &prefs), '\0');
    size_t n = LZ4F_compressFrame(out.data(), out.size(), text.data(), text.size(), &prefs);
    if (LZ4F_isError(n)) Broken();
    out.resize(n);
    return out;
}

void Run(const uint8_t* data, size_t size) {
    if (size < 1) return;
    const int mode = data[0] % 3;
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (mode) {
        case 0:
            Expect([&] { return Lz4Frame::Decode(rest, kLimit); }, kLimit);
            break;
        case 1: {
            // flags, the patch count, then (position high, position low, value) per patch, then the text.
            if (rest.size() < 2) return;
            const auto flags = static_cast<uint8_t>(rest[0]);
            const size_t patches = static_cast<uint8_t>(rest[1]) % 4;
            if (rest.size() < 2 + 3 * patches) return;
            // Repeated, so the frame holds long matches and a large content.
            std::string text(rest.substr(2 + 3 * patches));
            const size_t copies = 1 + (flags >> 6) * 100;
            std::string whole;
            for (size_t i = 0; i < copies; ++i) whole += text;
            std::string frame = Frame(whole, flags);
            for (size_t p = 0; p < patches; ++p) {
                const auto* q = reinterpret_cast<const uint8_t*>(rest.data()) + 2 + 3 * p;
                frame[((size_t{q[0]} << 8) | q[1]) % frame.size()] = static_cast<char>(q[2]);
            }
            Expect([&] { return Lz4Frame::Decode(frame, kLimit); }, kLimit, patches == 0 ? &whole : nullptr);
            break;
        }
        default:
            Expect([&] { return PackedScript::Unpack(rest, "fuzz.txt"); }, Lz4Frame::kMaxDecodedSize);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Run(data, size);
    return 0;
}

#ifndef VANTOR_LIBFUZZER
#include <gtest/gtest.h>

#include <random>
#include <vector>

TEST(ScriptFuzzTest, ReplaysRandomAndMutatedFrames) {
    std::mt19937 rng(4242);
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> input(1 + rng() % 400);
        for (auto& b : input) b = static_cast<uint8_t>(rng());
        input[0] = static_cast<uint8_t>(round % 3);
        if (round % 3 == 1 && input.size() > 2) input[2] = static_cast<uint8_t>(rng() % 4);
        if (round % 3 != 1 && input.size() > 20 && rng() % 2) {
            // A real frame (after the prefix for a packed file) with a byte or two changed.
            std::string text(input.begin() + 1, input.end());
            std::string frame = Frame(text + text + text, static_cast<uint8_t>(rng()));
            if (round % 3 == 2) frame = std::string(89, '\0') + frame;
            for (int k = 0, n = static_cast<int>(rng() % 3); k < n; ++k) frame[rng() % frame.size()] ^= static_cast<char>(1 + rng() % 255);
            input.assign(1, input[0]);
            input.insert(input.end(), frame.begin(), frame.end());
        }
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
}
#endif
