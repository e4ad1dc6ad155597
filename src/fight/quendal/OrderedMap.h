#pragma once
// A map that iterates in insertion order, so that results never depend on memory addresses.
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Quendal {

template <class K, class V>
class OrderedMap {
public:
    V* Find(const K& key) {
        auto it = _index.find(key);
        return it == _index.end() ? nullptr : &_entries[it->second]->second;
    }
    const V* Find(const K& key) const {
        auto it = _index.find(key);
        return it == _index.end() ? nullptr : &_entries[it->second]->second;
    }
    bool Contains(const K& key) const { return _index.count(key) != 0; }
    // Inserts when absent; returns the value and whether it was inserted.
    std::pair<V*, bool> TryAdd(const K& key, V value) {
        auto it = _index.find(key);
        if (it != _index.end()) return {&_entries[it->second]->second, false};
        _index.emplace(key, _entries.size());
        _entries.push_back(std::make_unique<std::pair<K, V>>(key, std::move(value)));
        ++_count;
        return {&_entries.back()->second, true};
    }
    void Set(const K& key, V value) {
        auto [slot, added] = TryAdd(key, value);
        if (!added) *slot = std::move(value);
    }
    bool Remove(const K& key) {
        auto it = _index.find(key);
        if (it == _index.end()) return false;
        _entries[it->second].reset();
        _index.erase(it);
        --_count;
        if (_entries.size() > 32 && _count * 2 < _entries.size()) Compact();
        return true;
    }
    void Clear() {
        _entries.clear();
        _index.clear();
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
    void Compact() {
        std::vector<std::unique_ptr<std::pair<K, V>>> kept;
        for (auto& e : _entries)
            if (e) kept.push_back(std::move(e));
        _entries = std::move(kept);
        for (size_t i = 0; i < _entries.size(); ++i) _index[_entries[i]->first] = i;
    }

    std::vector<std::unique_ptr<std::pair<K, V>>> _entries;
    std::unordered_map<K, size_t> _index;
    size_t _count = 0;
};

}  // namespace Quendal
