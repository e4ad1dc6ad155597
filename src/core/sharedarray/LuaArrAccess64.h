#pragma once
// The view of Lua 5.3 tables: Lua key i is array slot i - 1, 16 bytes (value, then a 32-bit
// type tag). The header and array are read afresh on every access.
#include "core/sharedarray/LuaArrAccess.h"
#include "core/sharedarray/LuaTableRawDef.h"

class LuaArrAccess64 : public LuaArrAccess {
public:
    void* TableRawPtr = nullptr;  // the bound table, null while unbound

    std::string ToString() const override;
    void OnPin(void* tableAddress) override;
    void OnGC() override;
    bool IsValid() const override;
    int32_t GetArrayCapacity() const override;
    int32_t GetInt(int32_t i) const override;
    void SetInt(int32_t i, int32_t value) override;
    int64_t GetLong(int32_t i) const override;
    void SetLong(int32_t i, int64_t value) override;
    double GetDouble(int32_t i) const override;
    void SetDouble(int32_t i, double value) override;

    // A slot as stored (value word and tag), for copies that keep integers and floats apart.
    struct RawSlot {
        int64_t word;
        int32_t tag;
    };
    // The array part as it is now: the slot of key 1 and the number of slots. Bound view only.
    struct ArrayPart {
        uint8_t* slots;
        int32_t capacity;
        // Key i; throws LuaAdapterException outside 1..capacity.
        uint8_t* Slot(int32_t i) const {
            if (i < 1 || i > capacity) [[unlikely]]
                LuaArrMemory::ThrowIndexError(i, capacity);
            return slots + static_cast<size_t>(i - 1) * kLua53TableLayout.slotSize;
        }
    };
    ArrayPart GetArrayPart() const {
        const auto* t = static_cast<const uint8_t*>(TableRawPtr);
        return {static_cast<uint8_t*>(LuaArrMemory::LoadPtr(t + kLua53TableLayout.arrayOffset)), CapacityOf(t)};
    }
    static RawSlot LoadSlot(const uint8_t* slot) {
        int64_t w = LuaArrMemory::LoadWord(slot);
        return {w, LuaArrMemory::LoadTag(slot + kLua53TableLayout.tagOffset)};
    }
    // A slot's number as GetInt / GetLong read it.
    static int32_t AsInt(RawSlot s) {
        if (s.tag == kLua53TableLayout.intTag) return static_cast<int32_t>(static_cast<uint32_t>(s.word));
        return LuaArrMemory::TruncToInt32(std::bit_cast<double>(s.word));
    }
    static int64_t AsLong(RawSlot s) {
        if (s.tag == kLua53TableLayout.intTag) return s.word;
        return LuaArrMemory::TruncToInt64(std::bit_cast<double>(s.word));
    }
    static void StoreSlot(uint8_t* slot, RawSlot value) {
        LuaArrMemory::StoreTag(slot + kLua53TableLayout.tagOffset, value.tag);
        LuaArrMemory::StoreWord(slot, value.word);
    }

private:
    static int32_t CapacityOf(const void* table) {
        uint32_t n = LuaArrMemory::LoadU32(static_cast<const uint8_t*>(table) + kLua53TableLayout.sizearrayOffset);
        return n > 0x7fffffffu ? 0x7fffffff : static_cast<int32_t>(n);
    }
    // The slot of key i; throws LuaAdapterException outside 1..capacity. Bound view only.
    uint8_t* Slot(int32_t i) const { return GetArrayPart().Slot(i); }
};
