/*
 * Reads and writes numbers directly in the array part of a LuaJIT table through its raw address.
 * The checked accessors return 0 or do nothing while unbound, then take the slot address from
 * Slot, which reads the array size and pointer afresh on each call. Reads ask
 * LuaJitType::IsInteger whether the word is a tagged integer or a double. That answer depends on
 * process-wide switches, which AutoDetectArch settles by trying layouts on a bound probe table.
 */
#include "core/sharedarray/LuaJitArrAccess.h"

#include <cmath>

#include "core/sharedarray/LuaAdapterException.h"
#include "core/sharedarray/LuaJitType.h"
#include "core/sharedarray/LuaTableRawDef.h"
#include "platform/engine/PlatformLog.h"

using namespace LuaArrMemory;

bool LuaJitType::IsInteger(uint64_t word) {
    uint32_t tisnum = LJ_TISNUM.load(std::memory_order_relaxed);
    // Here the tag is the part above bit 47, compared sign-extended, and LJ_DUALNUM is not
    // consulted. With the tag -14, the integer 32167 is the word 0xFFF9000000007DA7, which shifted
    // right by 47 gives -14.
    if (GC64.load(std::memory_order_relaxed))
        return (static_cast<int64_t>(word) >> 47) == static_cast<int64_t>(static_cast<int32_t>(tisnum));
    if (LJ_DUALNUM.load(std::memory_order_relaxed)) return static_cast<uint32_t>(word >> 32) == tisnum;
    return false;
}

namespace {
uint32_t AsizeOf(const void* table) {
    return LoadU32(static_cast<const uint8_t*>(table) + offsetof(LuaJitGCtab32, asize));
}
int32_t CapacityFromAsize(uint32_t asize) {
    if (asize == 0) return 0;
    // The array size counts key 0 as well, while the capacity is the highest key: asize 6 means
    // keys 0 to 5 and capacity 5.
    uint32_t c = asize - 1;
    return c > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(c);
}
uint8_t* ArrayOf(const void* table) {
    return static_cast<uint8_t*>(LoadPtr(static_cast<const uint8_t*>(table) + offsetof(LuaJitGCtab32, array)));
}
}  // namespace

std::string LuaJitArrAccess::ToString() const {
    return "LuaJitTablePin " + std::to_string(reinterpret_cast<uintptr_t>(TableRawPtr));
}

// Only the address is kept here; what keeps the table alive is the reference PinFunction stores in
// the registry.
void LuaJitArrAccess::OnPin(void* tableAddress) { TableRawPtr = tableAddress; }
void LuaJitArrAccess::OnGC() { TableRawPtr = nullptr; }
bool LuaJitArrAccess::IsValid() const { return TableRawPtr != nullptr; }

int32_t LuaJitArrAccess::GetArrayCapacity() const { return TableRawPtr ? CapacityFromAsize(AsizeOf(TableRawPtr)) : 0; }

uint8_t* LuaJitArrAccess::Slot(int32_t i) const {
    uint32_t asize = AsizeOf(TableRawPtr);
    // Keys 0 .. asize - 1 exist; an empty array part has none.
    if (i < 0 || static_cast<uint32_t>(i) >= asize)
        throw LuaAdapterException("index error " + std::to_string(i) + " " +
                                  std::to_string(CapacityFromAsize(asize)));
    return ArrayOf(TableRawPtr) + static_cast<size_t>(i) * 8;
}

int32_t LuaJitArrAccess::GetInt(int32_t i) const {
    if (!TableRawPtr) return 0;
    auto w = static_cast<uint64_t>(LoadWord(Slot(i)));
    if (LuaJitType::IsInteger(w)) return static_cast<int32_t>(static_cast<uint32_t>(w));
    return TruncToInt32(std::bit_cast<double>(w));
}

double LuaJitArrAccess::GetDouble(int32_t i) const {
    if (!TableRawPtr) return 0;
    auto w = static_cast<uint64_t>(LoadWord(Slot(i)));
    if (LuaJitType::IsInteger(w)) return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(w)));
    return std::bit_cast<double>(w);
}

// Stored as a double whatever the switches say: a double holds each 32-bit integer exactly, and
// GetInt truncates it back to the same value.
void LuaJitArrAccess::SetInt(int32_t i, int32_t value) { SetDouble(i, static_cast<double>(value)); }

void LuaJitArrAccess::SetDouble(int32_t i, double value) {
    if (!TableRawPtr) return;
    StoreWord(Slot(i), std::bit_cast<int64_t>(value));
}

// Takes the low 32 bits without testing the tag, so the result is the number only for a tagged
// integer. A slot holding the double 9527.5 gives 0, where GetInt gives 9527.
int32_t LuaJitArrAccess::GetIntFast(int32_t i) const {
    return static_cast<int32_t>(static_cast<uint32_t>(LoadWord(ArrayOf(TableRawPtr) + static_cast<size_t>(i) * 8)));
}

double LuaJitArrAccess::GetDoubleFast(int32_t i) const {
    return std::bit_cast<double>(LoadWord(ArrayOf(TableRawPtr) + static_cast<size_t>(i) * 8));
}

// Each attempt sets the shared switches and reads the probe again, so the first layout that fits
// stays in force for every LuaJIT view. An unbound view reads 0 and fits none; the switches then
// keep the values of the last attempt when the exception leaves.
void LuaJitArrAccess::AutoDetectArch() {
    auto fits = [this] {
        return GetInt(1) == 32167 && std::fabs(GetDouble(2) - 9527.5) < 1e-5 && GetInt(2) == 9527 &&
               GetInt(3) == -2000000;
    };
    if (fits()) {
        Engine::PlatformLog::Info("luajit with default arch");
        return;
    }
    if (!LuaJitType::GC64) {
        LuaJitType::LJ_TISNUM = static_cast<uint32_t>(-65537);
        if (fits()) {
            Engine::PlatformLog::Info("luajit with LJ64 + !GC64");
            return;
        }
    }
    LuaJitType::GC64 = true;
    // The tag must be set again because the attempt before may have left -65537 in it.
    LuaJitType::LJ_TISNUM = static_cast<uint32_t>(-14);
    if (fits()) {
        Engine::PlatformLog::Info("luajit with LJ64 + GC64");
        return;
    }
    LuaJitType::GC64 = false;
    LuaJitType::LJ_TISNUM = static_cast<uint32_t>(-14);
    if (fits()) {
        Engine::PlatformLog::Info("luajit with LJ32 + !GC64");
        return;
    }
    // With GC64 off as well, IsInteger is now false for every word, so all slots are read as
    // doubles and the tag no longer matters.
    LuaJitType::LJ_DUALNUM = false;
    if (fits()) {
        Engine::PlatformLog::Info("luajit with DUALNUM == false");
        return;
    }
    throw LuaAdapterException("unknown arch for lua jit, try to modify this function to support it");
}
