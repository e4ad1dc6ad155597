#pragma once
// A map that iterates in insertion order, so that results never depend on memory addresses.
// The hash index beside the entries is only looked up, never walked; a map keyed by shared
// pointers indexes them by address, so that a lookup may use the plain pointer.
#include <cstdint>
#include <functional>
#include <memory>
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
        _entries.push_back(std::make_unique<Entry>(key, std::move(value)));
        Place({Of(key), _entries.size() - 1, _entries.back().get()});
        ++_count;
        return {&_entries.back()->second, true};
    }
    void Set(const K& key, V value) {
        auto [slot, added] = TryAdd(key, value);
        if (!added) *slot = std::move(value);
    }
    bool Remove(const K& key) {
        const Slot* s = Lookup(Of(key));
        if (!s) return false;
        _entries[s->pos].reset();
        Erase(static_cast<size_t>(s - _slots.data()));
        --_count;
        if (_entries.size() > 32 && _count * 2 < _entries.size()) Compact();
        return true;
    }
    void Clear() {
        _entries.clear();
        _slots.clear();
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
    // entry. Entries never move in memory (only their owners do), so a slot points at its own.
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
        std::vector<std::unique_ptr<Entry>> kept;
        for (auto& e : _entries)
            if (e) kept.push_back(std::move(e));
        _entries = std::move(kept);
        for (size_t i = 0; i < _entries.size(); ++i) Lookup(Of(_entries[i]->first))->pos = i;
    }

    std::vector<std::unique_ptr<Entry>> _entries;
    std::vector<Slot> _slots;
    int _shift = 64;
    size_t _count = 0;
};

}  // namespace Quendal
