#pragma once
// A map from int ids to values that iterates in insertion order, with an open-addressed hash
// index beside the entries: a lookup is one multiply and, mostly, one probe. Entries are only
// added or replaced (a replaced value keeps its place); Clear empties the map and keeps its
// memory, so a map refilled to its former size allocates nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Quendal {

template <class V>
class IdMap {
public:
    [[gnu::always_inline]] V* Find(int id) {
        int32_t i = Lookup(id);
        return i < 0 ? nullptr : &_entries[static_cast<size_t>(i)].second;
    }
    [[gnu::always_inline]] const V* Find(int id) const {
        int32_t i = Lookup(id);
        return i < 0 ? nullptr : &_entries[static_cast<size_t>(i)].second;
    }
    bool Contains(int id) const { return Lookup(id) >= 0; }

    // Adds the entry, or replaces the value of an id already present.
    void Set(int id, V value) {
        auto [slot, added] = TryAdd(id, std::move(value));
        if (!added) *slot = std::move(value);
    }
    // Adds the entry when the id is absent; returns the value and whether it was added (value is
    // left as it was when not).
    std::pair<V*, bool> TryAdd(int id, V&& value) {
        if ((_entries.size() + 1) * 2 > _index.size()) Grow();
        size_t s = Home(id);
        while (_index[s] >= 0) {
            auto& e = _entries[static_cast<size_t>(_index[s])];
            if (e.first == id) return {&e.second, false};
            s = (s + 1) & (_index.size() - 1);
        }
        _index[s] = static_cast<int32_t>(_entries.size());
        _entries.emplace_back(id, std::move(value));
        return {&_entries.back().second, true};
    }

    void Clear() {
        if (_entries.empty()) return;
        _entries.clear();
        std::fill(_index.begin(), _index.end(), -1);
    }
    size_t Count() const { return _entries.size(); }
    bool Empty() const { return _entries.empty(); }

    // Visits the entries in insertion order; the visitor must not change the map.
    template <class F>
    void ForEach(F&& f) const {
        for (auto& e : _entries) f(e.first, e.second);
    }

private:
    size_t Home(int id) const {
        uint32_t h = static_cast<uint32_t>(id) * 0x9E3779B1u;  // Fibonacci hashing: the top bits
        return _shift >= 32 ? 0 : static_cast<size_t>(h >> _shift);
    }
    [[gnu::always_inline]] int32_t Lookup(int id) const {
        if (_index.empty()) return -1;
        for (size_t s = Home(id);; s = (s + 1) & (_index.size() - 1)) {
            int32_t i = _index[s];
            if (i < 0 || _entries[static_cast<size_t>(i)].first == id) return i;
        }
    }
    void Grow() {
        size_t size = _index.empty() ? 16 : _index.size() * 2;
        _shift = 32;
        for (size_t n = size; n > 1; n >>= 1) --_shift;
        _index.assign(size, -1);
        for (size_t i = 0; i < _entries.size(); ++i) {
            size_t s = Home(_entries[i].first);
            while (_index[s] >= 0) s = (s + 1) & (size - 1);
            _index[s] = static_cast<int32_t>(i);
        }
    }

    std::vector<std::pair<int, V>> _entries;
    std::vector<int32_t> _index;  // entry positions, -1 for a free slot; a power of two in size
    int _shift = 32;              // 32 - log2(index size)
};

}  // namespace Quendal
