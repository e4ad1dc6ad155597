#pragma once
// The ring laid over a bound view (a shared array ring): slot 1 holds the read position (the
// last slot consumed), slot 2 the write position (the last slot produced), slots
// HeadSize + 1 .. capacity the data. Equal positions mean empty; one data slot always stays
// free. Positions and capacity are read through the view on every call.
#include <atomic>
#include <cstdint>

#include "core/sharedarray/LuaArrAccess.h"

class LuaArrAccessExtension {
public:
    static inline std::atomic<int32_t> HeadSize{2};

    static int32_t GetReadPosition(LuaArrAccess& v);
    static void SetReadPosition(LuaArrAccess& v, int32_t p);
    static int32_t GetWritePosition(LuaArrAccess& v);
    static void SetWritePosition(LuaArrAccess& v, int32_t p);
    static int32_t HowManyCanRead(LuaArrAccess& v);
    static int32_t HowManyCanWrite(LuaArrAccess& v);
    // Consume / produce n slots and return the new position. A count that is negative or
    // larger than what is readable / writable raises std::out_of_range and moves nothing.
    static int32_t MoveReadPosition(LuaArrAccess& v, int32_t n);
    static int32_t MoveWritePosition(LuaArrAccess& v, int32_t n);
    static int32_t ReadInt(LuaArrAccess& v);
    static int64_t ReadLong(LuaArrAccess& v);
    static void WriteInt(LuaArrAccess& v, int32_t x);
    static void WriteLong(LuaArrAccess& v, int64_t x);

    // Position p advanced by n in a ring of the given capacity (past the end it wraps to the
    // first data slot).
    static int32_t Advance(int32_t p, int32_t n, int32_t capacity) {
        int64_t q = static_cast<int64_t>(p) + n;
        if (q > capacity) q = q + HeadSize.load(std::memory_order_relaxed) - capacity;
        return static_cast<int32_t>(q);
    }

    static constexpr const char* kReadError = "LuaArrAccessExtension Read length large than data's length";
    static constexpr const char* kWriteError = "LuaArrAccessExtension Write length large than space";
};
