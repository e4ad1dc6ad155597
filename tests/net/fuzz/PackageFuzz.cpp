// Fuzz target for the two packers' Unpack paths. Built with libFuzzer (clang,
// -fsanitize=fuzzer -DVANTOR_LIBFUZZER) it runs under the fuzzer; otherwise it is a test that
// replays a fixed set of random and mutated streams through the same function.
//
//   clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -DVANTOR_LIBFUZZER -Isrc
//     tests/net/fuzz/PackageFuzz.cpp src/net/KavPackage.cpp src/net/ByteArray.cpp -o package_fuzz
//   ./package_fuzz -max_total_time=30
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "net/KavPackage.h"
#include "net/NetError.h"

namespace {

[[noreturn]] void Broken() { std::abort(); }

// Feeds the stream in chunks whose sizes come from the first bytes; every byte must end up in
// a delivered frame or still in the queue, and malformed input may only raise ProtocolError.
void Run(const uint8_t* data, size_t size) {
    if (size < 2) return;
    const bool command = data[0] & 1;
    const size_t chunk = 1 + data[1] % 64;
    data += 2;
    size -= 2;
    Pelorin::KavPackage package;
    Pelorin::ByteArray source;
    size_t delivered = 0;
    size_t at = 0;
    while (at < size) {
        const size_t n = std::min(chunk, size - at);
        source.Write(data + at, n);
        at += n;
        try {
            if (command) {
                package.Unpack2(source, [&](int16_t, const std::optional<Pelorin::Bytes>& payload) {
                    delivered += 16 + (payload ? payload->size() : 0);
                });
            } else {
                package.Unpack(source, [&](const Pelorin::Bytes& body) { delivered += 2 + body.size(); });
            }
        } catch (const Pelorin::ProtocolError&) {
            if (delivered + static_cast<size_t>(source.Length()) != at) Broken();
            return;  // a connection would be dropped here
        }
        if (delivered + static_cast<size_t>(source.Length()) != at) Broken();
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

TEST(PackageFuzzTest, ReplaysRandomAndMutatedStreams) {
    std::mt19937 rng(12345);
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> input(2 + rng() % 300);
        for (auto& b : input) b = static_cast<uint8_t>(rng());
        if (round % 2 == 0) {
            // Mostly well-formed frames with the odd corrupted byte.
            size_t at = 2;
            while (at + 2 < input.size()) {
                const size_t len = std::min<size_t>(rng() % 20, input.size() - at - 2);
                input[at] = 0;
                input[at + 1] = static_cast<uint8_t>(len);
                at += 2 + len;
            }
            if (input.size() > 2 && rng() % 3 == 0) input[2 + rng() % (input.size() - 2)] ^= 0x80;
        }
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
}
#endif
