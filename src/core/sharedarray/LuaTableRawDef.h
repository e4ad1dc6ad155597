#pragma once
// The Lua 5.3 table header of a 64-bit build as the views read it through a table's address,
// and the word accesses of array slots. Slot words are accessed atomically (acquire loads,
// release stores), so a ring's positions hand its data over between two threads.
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

struct LuaTableRawDef {
    void* next;
    uint8_t bytes[4];  // type, mark, flags, node-size byte
    uint32_t sizearray;
    void* array;
    void* node;
    void* lastfree;
    void* metatable;
    void* gclist;
};
static_assert(offsetof(LuaTableRawDef, sizearray) == 12);
static_assert(offsetof(LuaTableRawDef, array) == 16);
static_assert(offsetof(LuaTableRawDef, gclist) == 48);

// Where a table header keeps its array, and how an array slot holds a number.
struct LuaTableLayout {
    size_t sizearrayOffset;
    size_t arrayOffset;
    size_t slotSize;
    size_t tagOffset;
    int32_t intTag;
    int32_t floatTag;
};

inline constexpr LuaTableLayout kLua53TableLayout{
    offsetof(LuaTableRawDef, sizearray), offsetof(LuaTableRawDef, array), 16, 8, 0x13, 0x03};

namespace LuaArrMemory {

inline uint32_t LoadU32(const void* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void* LoadPtr(const void* p) {
    void* v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline int64_t LoadWord(const void* p) {
    return std::atomic_ref<int64_t>(*static_cast<int64_t*>(const_cast<void*>(p))).load(std::memory_order_acquire);
}
inline void StoreWord(void* p, int64_t v) {
    std::atomic_ref<int64_t>(*static_cast<int64_t*>(p)).store(v, std::memory_order_release);
}
inline int32_t LoadTag(const void* p) {
    return std::atomic_ref<int32_t>(*static_cast<int32_t*>(const_cast<void*>(p))).load(std::memory_order_relaxed);
}
inline void StoreTag(void* p, int32_t v) {
    std::atomic_ref<int32_t>(*static_cast<int32_t*>(p)).store(v, std::memory_order_relaxed);
}

// Truncation toward zero, clamped to the target range; not-a-number gives 0.
int32_t TruncToInt32(double d);
int64_t TruncToInt64(double d);

// LuaAdapterException "index error {index} {capacity}".
[[noreturn]] void ThrowIndexError(int32_t i, int32_t capacity);

}  // namespace LuaArrMemory
