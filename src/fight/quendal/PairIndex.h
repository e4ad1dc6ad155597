#pragma once
// A hash index from ordered pairs of addresses to a plain value (a pointer, say), open-addressed
// with the value in the slot, so that a lookup touches one slot. Only looked up, never walked:
// its order cannot reach a result. Clear keeps the memory.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fight/quendal/LinearProbe.h"

namespace Quendal {

template <class V>
class PairIndex {
public:
    // The value, or V{} when the pair is absent.
    V Find(const void* a, const void* b) const {
        const V* v = Get(a, b);
        return v ? *v : V{};
    }
    const V* Get(const void* a, const void* b) const {
        if (_count == 0) return nullptr;
        size_t mask = _slots.size() - 1;
        for (size_t i = Home(a, b);; i = (i + 1) & mask) {
            const Slot& s = _slots[i];
            if (!s.a) return nullptr;
            if (s.a == a && s.b == b) return &s.value;
        }
    }
    // Adds the pair or replaces its value.
    void Set(const void* a, const void* b, V value) {
        if (V* v = const_cast<V*>(Get(a, b))) *v = value;
        else Add(a, b, value);
    }
    // a must not be null; the pair must be absent.
    void Add(const void* a, const void* b, V value) {
        if ((_count + 1) * 2 > _slots.size()) Rehash(_slots.empty() ? 64 : _slots.size() * 2);
        Place({a, b, value});
        ++_count;
    }
    void Remove(const void* a, const void* b) {
        if (_count == 0) return;
        size_t mask = _slots.size() - 1;
        for (size_t i = Home(a, b);; i = (i + 1) & mask) {
            if (!_slots[i].a) return;
            if (_slots[i].a == a && _slots[i].b == b) {
                Erase(i);
                --_count;
                return;
            }
        }
    }
    void Clear() {
        if (_count == 0) return;
        std::fill(_slots.begin(), _slots.end(), Slot{});
        _count = 0;
    }
    size_t Count() const { return _count; }

private:
    struct Slot {
        const void* a = nullptr;  // null: free
        const void* b = nullptr;
        V value{};
    };

    size_t Home(const void* a, const void* b) const {
        uint64_t h = (reinterpret_cast<uintptr_t>(a) * 0x9E3779B97F4A7C15ull) ^ reinterpret_cast<uintptr_t>(b);
        h *= 0xC2B2AE3D27D4EB4Full;
        return static_cast<size_t>(h >> _shift);
    }
    static bool Used(const Slot& s) { return s.a != nullptr; }
    size_t HomeOf(const Slot& s) const { return Home(s.a, s.b); }
    void Place(const Slot& slot) {
        LinearProbe::Place(_slots, slot, &Used, [this](const Slot& s) { return HomeOf(s); });
    }
    void Erase(size_t i) {
        LinearProbe::Erase(_slots, i, &Used, [this](const Slot& s) { return HomeOf(s); });
    }
    void Rehash(size_t size) {
        _shift = LinearProbe::ShiftFor(size);
        LinearProbe::Rehash(_slots, size, &Used, [this](const Slot& s) { return HomeOf(s); });
    }

    std::vector<Slot> _slots;
    int _shift = 64;
    size_t _count = 0;
};

}  // namespace Quendal
