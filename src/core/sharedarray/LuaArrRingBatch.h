#pragma once
// A batch of items read from or written to a ring of a bound Lua 5.3 view in place: the array
// part, both positions and the header size read once, each item stored as SetInt / SetLong store
// it, and the moved position stored once, after the data, by CommitRead / CommitWrite. Open
// refuses the rings the slot-by-slot path of LuaArrAccessExtension must handle (another kind of
// view, an unbound one, a ring no larger than its header, positions outside head..capacity).
#include <atomic>
#include <cstdint>
#include <typeinfo>

#include "core/sharedarray/LuaArrAccess64.h"
#include "core/sharedarray/LuaArrAccessExtension.h"

class LuaArrRingBatch {
public:
    [[gnu::always_inline]] bool Open(LuaArrAccess& v) {
        if (typeid(v) != typeid(LuaArrAccess64)) return false;
        auto& v64 = static_cast<LuaArrAccess64&>(v);
        if (!v64.TableRawPtr) return false;
        _table = v64.TableRawPtr;
        _head = LuaArrAccessExtension::HeadSize.load(std::memory_order_relaxed);
        auto part = v64.GetArrayPart();
        if (_head < 2 || part.capacity <= _head) return false;
        _slots = part.slots;
        _capacity = part.capacity;
        _read = LuaArrAccess64::AsInt(LuaArrAccess64::LoadSlot(Slot(1)));
        _write = LuaArrAccess64::AsInt(LuaArrAccess64::LoadSlot(Slot(2)));
        return _read >= _head && _read <= _capacity && _write >= _head && _write <= _capacity;
    }

    const void* Table() const { return _table; }
    int32_t Readable() const { return _read <= _write ? _write - _read : _write + _capacity - _read - _head; }
    int32_t Writable() const { return _capacity - _head - 1 - Readable(); }

    // Unchecked: the caller made sure of Readable / Writable first. Items are accessed relaxed:
    // the positions, loaded by Open (acquire) and stored by Commit (release), order them.
    [[gnu::always_inline]] int32_t PeekInt() const { return LuaArrAccess64::AsInt(LoadData(Slot(Next(_read)))); }
    [[gnu::always_inline]] int32_t ReadInt() {
        _read = Next(_read);
        return LuaArrAccess64::AsInt(LoadData(Slot(_read)));
    }
    [[gnu::always_inline]] int64_t ReadLong() {
        _read = Next(_read);
        return LuaArrAccess64::AsLong(LoadData(Slot(_read)));
    }
    // Integers are stored as WriteInt / WriteLong store them.
    [[gnu::always_inline]] void WriteLong(int64_t x) {
        _write = Next(_write);
        StoreData(Slot(_write), x);
    }
    // The next n slots when they lie in a row (the ring does not wrap among them), the write
    // position moved past them; null otherwise. Fill them with Put.
    [[gnu::always_inline]] uint8_t* WriteRun(int32_t n) {
        if (_write + n > _capacity) return nullptr;
        uint8_t* run = Slot(_write + 1);
        _write += n;
        return run;
    }
    [[gnu::always_inline]] static void Put(uint8_t*& slot, int64_t x) {
        StoreData(slot, x);
        slot += kLua53TableLayout.slotSize;
    }

    void CommitRead() { StorePosition(1, _read); }
    void CommitWrite() { StorePosition(2, _write); }

private:
    int32_t Next(int32_t p) const { return p == _capacity ? _head + 1 : p + 1; }
    uint8_t* Slot(int32_t i) const { return _slots + static_cast<size_t>(i - 1) * kLua53TableLayout.slotSize; }
    [[gnu::always_inline]] static LuaArrAccess64::RawSlot LoadData(const uint8_t* slot) {
        int64_t word = std::atomic_ref<int64_t>(*reinterpret_cast<int64_t*>(const_cast<uint8_t*>(slot)))
                           .load(std::memory_order_relaxed);
        int32_t tag = std::atomic_ref<int32_t>(*reinterpret_cast<int32_t*>(const_cast<uint8_t*>(slot) +
                                                                           kLua53TableLayout.tagOffset))
                          .load(std::memory_order_relaxed);
        return {word, tag};
    }
    [[gnu::always_inline]] static void StoreData(uint8_t* slot, int64_t word) {
        std::atomic_ref<int32_t>(*reinterpret_cast<int32_t*>(slot + kLua53TableLayout.tagOffset))
            .store(kLua53TableLayout.intTag, std::memory_order_relaxed);
        std::atomic_ref<int64_t>(*reinterpret_cast<int64_t*>(slot)).store(word, std::memory_order_relaxed);
    }
    void StorePosition(int32_t slot, int32_t p) { LuaArrAccess64::StoreSlot(Slot(slot), {p, kLua53TableLayout.intTag}); }

    const void* _table = nullptr;
    uint8_t* _slots = nullptr;
    int32_t _capacity = 0, _head = 2, _read = 0, _write = 0;
};
