#pragma once
// The value-layout switches of the LuaJIT view (shared by both script threads).
#include <atomic>
#include <cstdint>

class LuaJitType {
public:
    static inline std::atomic<uint32_t> LJ_TISNUM{0xFFFFFFF2u};
    static constexpr uint32_t LJ_TNUMX = 0xFFFFFFF2u;
    static inline std::atomic<bool> LJ_DUALNUM{true};
    static inline std::atomic<bool> GC64{false};

    // Whether a slot's 64-bit word holds an integer under the current switches.
    static bool IsInteger(uint64_t word);
};
