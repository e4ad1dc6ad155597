/*
 * Reads and writes numbers straight in the slots of a bound Lua table. OnPin stores the table
 * address and OnGC clears it; while it is null, reads give 0 and writes are dropped. Once bound,
 * each access goes through Slot, which throws for a key outside the array part, and the slot's tag
 * decides how its word is read.
 */
#include "core/sharedarray/LuaArrAccess64.h"

#include <cmath>
#include <limits>

#include "core/sharedarray/LuaAdapterException.h"

namespace LuaArrMemory {

int32_t TruncToInt32(double d) {
    // NaN fails both comparisons below, and casting it or an out-of-range double to an integer is
    // undefined, so these cases are settled first. 2.9 gives 2, -2.9 gives -2 and 3e9 gives
    // 2147483647.
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (d <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(d);
}

int64_t TruncToInt64(double d) {
    if (std::isnan(d)) return 0;
    // The bound is 2^63 because the largest int64_t has no exact double.
    if (d >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
    if (d <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
}

void ThrowIndexError(int32_t i, int32_t capacity) {
    throw LuaAdapterException("index error " + std::to_string(i) + " " + std::to_string(capacity));
}

}  // namespace LuaArrMemory

using namespace LuaArrMemory;

namespace {
constexpr LuaTableLayout L53 = kLua53TableLayout;
}  // namespace

std::string LuaArrAccess64::ToString() const {
    return "LuaTablePin64 " + std::to_string(reinterpret_cast<uintptr_t>(TableRawPtr));
}

void LuaArrAccess64::OnPin(void* tableAddress) { TableRawPtr = tableAddress; }
void LuaArrAccess64::OnGC() { TableRawPtr = nullptr; }
bool LuaArrAccess64::IsValid() const { return TableRawPtr != nullptr; }

int32_t LuaArrAccess64::GetArrayCapacity() const { return TableRawPtr ? CapacityOf(TableRawPtr) : 0; }

int32_t LuaArrAccess64::GetInt(int32_t i) const {
    if (!TableRawPtr) return 0;
    return AsInt(LoadSlot(Slot(i)));
}

int64_t LuaArrAccess64::GetLong(int32_t i) const {
    if (!TableRawPtr) return 0;
    return AsLong(LoadSlot(Slot(i)));
}

double LuaArrAccess64::GetDouble(int32_t i) const {
    if (!TableRawPtr) return 0;
    const uint8_t* s = Slot(i);
    int64_t w = LoadWord(s);
    // An integer slot holding 3 is converted to 3.0; otherwise the word already holds the bits of
    // a double.
    if (LoadTag(s + L53.tagOffset) == L53.intTag) return static_cast<double>(w);
    return std::bit_cast<double>(w);
}

// Widening keeps the sign, so -1 fills the whole word and GetInt gets it back from the low 32
// bits.
void LuaArrAccess64::SetInt(int32_t i, int32_t value) { SetLong(i, value); }

void LuaArrAccess64::SetLong(int32_t i, int64_t value) {
    if (!TableRawPtr) return;
    uint8_t* s = Slot(i);
    // Tag and word are both written, so a slot that held a float becomes an integer slot.
    StoreTag(s + L53.tagOffset, L53.intTag);
    StoreWord(s, value);
}

void LuaArrAccess64::SetDouble(int32_t i, double value) {
    if (!TableRawPtr) return;
    uint8_t* s = Slot(i);
    StoreTag(s + L53.tagOffset, L53.floatTag);
    StoreWord(s, std::bit_cast<int64_t>(value));
}

