#pragma once
// The view of LuaJIT tables: Lua key i is array slot i (8 bytes), keys 0 to asize - 1. It has
// no 64-bit integer access (GetLong gives 0), so it cannot carry the fight channels.
#include <cstddef>

#include "core/sharedarray/LuaArrAccess.h"

// The LuaJIT table header as this view reads it.
struct LuaJitGCtab32 {
    uint64_t nextgc;
    uint32_t masks;
    uint32_t pad_;
    uint64_t array;
    uint64_t gclist;
    uint64_t metatable;
    uint64_t node;
    uint32_t asize;
    uint32_t hmask;
};
static_assert(offsetof(LuaJitGCtab32, array) == 16);
static_assert(offsetof(LuaJitGCtab32, asize) == 48);
static_assert(offsetof(LuaJitGCtab32, hmask) == 52);

class LuaJitArrAccess : public LuaArrAccess {
public:
    void* TableRawPtr = nullptr;

    std::string ToString() const override;
    void OnPin(void* tableAddress) override;
    void OnGC() override;
    // Finds the value layout from a bound probe table {32167, 9527.5, -2000000} and keeps the
    // switches that read it back; raises LuaAdapterException when none does.
    void AutoDetectArch() override;
    bool IsValid() const override;
    int32_t GetArrayCapacity() const override;
    int32_t GetInt(int32_t i) const override;
    void SetInt(int32_t i, int32_t value) override;
    double GetDouble(int32_t i) const override;
    void SetDouble(int32_t i, double value) override;

    // Unchecked: the caller guarantees a bound view and a valid index.
    int32_t GetIntFast(int32_t i) const;
    double GetDoubleFast(int32_t i) const;

private:
    uint8_t* Slot(int32_t i) const;  // checked; bound view only
};
