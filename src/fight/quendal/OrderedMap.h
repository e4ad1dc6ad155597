#pragma once
// A map that iterates in insertion order, so that results never depend on memory addresses.
// The hash index beside the entries is only looked up, never walked; a map keyed by shared
// pointers indexes them by address, so that a lookup may use the plain pointer. An entry keeps
// its address until it is removed (callers may hold a value's address meanwhile); entries live
// in chunks the map reuses, so that adding allocates only when the map grows.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "fight/quendal/LinearProbe.h"

namespace Quendal {

namespace detail {
template <class K>
struct IndexKey {
    using type = K;
    static const K& Of(const K& key) { return key; }
};
template <class T>
struct IndexKey<std::shared_ptr<T>> {
    using type = const T*;
    static const T* Of(const std::shared_ptr<T>& key) { return key.get(); }
};
}  // namespace detail

template <class K, class V>
class OrderedMap {
    using Index = typename detail::IndexKey<K>::type;
    using Entry = std::pair<K, V>;
    static Index Of(const K& key) { return detail::IndexKey<K>::Of(key); }

public:
    OrderedMap() = default;
    OrderedMap(const OrderedMap&) = delete;
    OrderedMap& operator=(const OrderedMap&) = delete;
    OrderedMap(OrderedMap&& other) noexcept { Swap(other); }
    OrderedMap& operator=(OrderedMap&& other) noexcept {
        if (this != &other) {
            Clear();
            Swap(other);
        }
        return *this;
    }
    ~OrderedMap() { DestroyAll(); }

    V* Find(const Index& key) {
        const Slot* s = Lookup(key);
        return s ? &s->entry->second : nullptr;
    }
    const V* Find(const Index& key) const {
        const Slot* s = Lookup(key);
        return s ? &s->entry->second : nullptr;
    }
    V* Find(const K& key)
        requires(!std::is_same_v<K, Index>)
    {
        return Find(Of(key));
    }
    const V* Find(const K& key) const
        requires(!std::is_same_v<K, Index>)
    {
        return Find(Of(key));
    }
    bool Contains(const K& key) const { return Lookup(Of(key)) != nullptr; }
    // Inserts when absent; returns the value and whether it was inserted.
    std::pair<V*, bool> TryAdd(const K& key, V value) {
        if (const Slot* s = Lookup(Of(key))) return {&s->entry->second, false};
        if ((_count + 1) * 2 > _slots.size()) Rehash(_slots.empty() ? 16 : _slots.size() * 2);
        Cell* cell = TakeCell();
        Entry* entry = ::new (cell->bytes) Entry(key, std::move(value));
        if (_entries.capacity() == 0) _entries.reserve(kFirstChunk);
        _entries.push_back(entry);
        Place({Of(key), _entries.size() - 1, entry});
        ++_count;
        return {&entry->second, true};
    }
    void Set(const K& key, V value) {
        auto [slot, added] = TryAdd(key, value);
        if (!added) *slot = std::move(value);
    }
    bool Remove(const K& key) {
        const Slot* s = Lookup(Of(key));
        if (!s) return false;
        Entry* entry = _entries[s->pos];
        _entries[s->pos] = nullptr;
        Erase(static_cast<size_t>(s - _slots.data()));
        Release(entry);
        --_count;
        if (_entries.size() > 32 && _count * 2 < _entries.size()) Compact();
        return true;
    }
    void Clear() {
        DestroyAll();
        _entries.clear();
        _slots.clear();
        _chunks.clear();
        _free = nullptr;
        _used = 0;
        _count = 0;
    }
    size_t Count() const { return _count; }
    bool Empty() const { return _count == 0; }

    // Visits the entries in insertion order; the visitor must not change the map.
    template <class F>
    void ForEach(F&& f) const {
        for (auto& e : _entries)
            if (e) f(e->first, e->second);
    }
    template <class F>
    void ForEachMutable(F&& f) {
        for (auto& e : _entries)
            if (e) f(e->first, e->second);
    }
    std::vector<K> Keys() const {
        std::vector<K> keys;
        ForEach([&](const K& k, const V&) { keys.push_back(k); });
        return keys;
    }

private:
    // The index: open addressing with linear probing, at most half full; a free slot has no
    // entry. Entries never move in memory, so a slot points at its own.
    struct Slot {
        Index key{};
        size_t pos = 0;  // in _entries
        Entry* entry = nullptr;
    };

    size_t Home(const Index& key) const {
        uint64_t h = static_cast<uint64_t>(std::hash<Index>{}(key)) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(h >> _shift);
    }
    [[gnu::always_inline]] const Slot* Lookup(const Index& key) const {
        if (_count == 0) return nullptr;
        size_t mask = _slots.size() - 1;
        for (size_t i = Home(key);; i = (i + 1) & mask) {
            const Slot& s = _slots[i];
            if (!s.entry) return nullptr;
            if (s.key == key) return &s;
        }
    }
    Slot* Lookup(const Index& key) { return const_cast<Slot*>(std::as_const(*this).Lookup(key)); }
    static bool Used(const Slot& s) { return s.entry != nullptr; }
    size_t HomeOf(const Slot& s) const { return Home(s.key); }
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
    void Compact() {
        _entries.erase(std::remove(_entries.begin(), _entries.end(), nullptr), _entries.end());
        for (size_t i = 0; i < _entries.size(); ++i) Lookup(Of(_entries[i]->first))->pos = i;
    }

    // Room for one entry; a free one holds the next free instead.
    union Cell {
        alignas(Entry) unsigned char bytes[sizeof(Entry)];
        Cell* nextFree;
    };
    static constexpr size_t kFirstChunk = 8, kLargestChunk = 256;
    Cell* TakeCell() {
        if (Cell* cell = _free) {
            _free = cell->nextFree;
            return cell;
        }
        if (_chunks.empty() || _used == _chunks.back().size) {
            size_t size = _chunks.empty() ? kFirstChunk : std::min(_chunks.back().size * 2, kLargestChunk);
            _chunks.push_back({std::make_unique<Cell[]>(size), size});
            _used = 0;
        }
        return &_chunks.back().cells[_used++];
    }
    void Release(Entry* entry) {
        entry->~Entry();
        Cell* cell = std::launder(reinterpret_cast<Cell*>(entry));
        cell->nextFree = _free;
        _free = cell;
    }
    void DestroyAll() {
        for (Entry* e : _entries)
            if (e) e->~Entry();
    }
    void Swap(OrderedMap& other) noexcept {
        std::swap(_entries, other._entries);
        std::swap(_slots, other._slots);
        std::swap(_chunks, other._chunks);
        std::swap(_free, other._free);
        std::swap(_used, other._used);
        std::swap(_shift, other._shift);
        std::swap(_count, other._count);
    }

    struct Chunk {
        std::unique_ptr<Cell[]> cells;
        size_t size;
    };
    std::vector<Entry*> _entries;  // in insertion order; null where removed (until compacted)
    std::vector<Slot> _slots;
    std::vector<Chunk> _chunks;
    Cell* _free = nullptr;
    size_t _used = 0;  // cells of the last chunk handed out
    int _shift = 64;
    size_t _count = 0;
};

}  // namespace Quendal
