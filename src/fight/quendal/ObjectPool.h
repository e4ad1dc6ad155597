#pragma once
// A thread-safe pool of shared objects. Get hands out a kept object or makes one; Return resets
// it through destroy and keeps it while fewer than maximumRetained are kept. Two callers never
// share one object by mistake: an object already kept is not kept a second time, and a kept
// object is handed out again only once nobody else holds it (a caller that returned it and
// still keeps it cannot return it again while it serves someone else).
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <unordered_set>
#include <vector>

namespace Quendal::Physics2D::Common {

template <class T>
class ObjectPool {
public:
    using Create = std::function<std::shared_ptr<T>()>;
    using Destroy = std::function<bool(const std::shared_ptr<T>&)>;

    explicit ObjectPool(Create create, Destroy destroy = {}, int maximumRetained = 1024)
        : _create(std::move(create)), _destroy(std::move(destroy)), _maximumRetained(maximumRetained) {
        if (!_create) throw std::invalid_argument("create");
        if (_maximumRetained > 0) {
            _objects.reserve(static_cast<size_t>(_maximumRetained));
            _kept.reserve(static_cast<size_t>(_maximumRetained));
        }
    }

    std::shared_ptr<T> Get() {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            for (auto it = _objects.rbegin(); it != _objects.rend(); ++it) {
                if (it->use_count() != 1) continue;  // still held by whoever returned it
                std::shared_ptr<T> item = std::move(*it);
                _objects.erase(std::next(it).base());
                _kept.erase(item.get());
                return item;
            }
        }
        return _create();
    }

    void Return(const std::shared_ptr<T>& item) {
        if (!item) return;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_kept.count(item.get())) return;  // already back in the pool
        }
        if (_destroy && !_destroy(item)) return;
        std::lock_guard<std::mutex> lock(_mutex);
        if (static_cast<int>(_objects.size()) >= _maximumRetained) return;
        if (!_kept.insert(item.get()).second) return;
        _objects.push_back(item);
    }

    int Count() const {
        std::lock_guard<std::mutex> lock(_mutex);
        return static_cast<int>(_objects.size());
    }
    int maximumRetained() const { return _maximumRetained; }

private:
    Create _create;
    Destroy _destroy;
    mutable std::mutex _mutex;
    std::vector<std::shared_ptr<T>> _objects;
    std::unordered_set<const T*> _kept;
    int _maximumRetained;
};

}  // namespace Quendal::Physics2D::Common
