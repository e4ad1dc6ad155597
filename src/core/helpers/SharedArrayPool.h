#pragma once
// A process-wide pool of arrays of one element type: Rent gives an array of at least the asked
// length (reusing a returned one when one is long enough), Return keeps it for the next Rent.
// Thread-safe; at most kKept arrays are kept, the rest are freed.
#include <cstddef>
#include <mutex>
#include <vector>

template <class T>
class SharedArrayPool {
public:
    static constexpr size_t kKept = 256;

    static SharedArrayPool& Shared() {
        static auto* pool = new SharedArrayPool;
        return *pool;
    }

    std::vector<T> Rent(size_t minimumLength) {
        {
            std::lock_guard lock(_mutex);
            for (size_t i = _kept.size(); i-- > 0;) {
                if (_kept[i].size() >= minimumLength) {
                    std::vector<T> a = std::move(_kept[i]);
                    _kept.erase(_kept.begin() + static_cast<std::ptrdiff_t>(i));
                    return a;
                }
            }
        }
        return std::vector<T>(minimumLength);
    }

    void Return(std::vector<T>&& array) {
        if (array.empty()) return;
        std::lock_guard lock(_mutex);
        if (_kept.size() < kKept) _kept.push_back(std::move(array));
        array.clear();
    }

    size_t keptCount() const {
        std::lock_guard lock(_mutex);
        return _kept.size();
    }

private:
    mutable std::mutex _mutex;
    std::vector<std::vector<T>> _kept;
};
