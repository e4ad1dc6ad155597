#pragma once
// A thread-safe pool of shared objects. Get hands out a kept object or makes one; Return resets
// it through destroy and keeps it while fewer than maximumRetained are kept. Two callers never
// share one object by mistake: an object already kept is not kept a second time, and a kept
// object is handed out again only once nobody else holds it (a caller that returned it and
// still keeps it cannot return it again while it serves someone else). Once warm (as many
// objects kept as are in use), Get and Return allocate nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "fight/quendal/LinearProbe.h"

namespace Quendal::Physics2D::Common {

template <class T>
class ObjectPool {
public:
    using Create = std::function<std::shared_ptr<T>()>;
    using Destroy = std::function<bool(const std::shared_ptr<T>&)>;
    // How many references a kept object has when nobody but the pool holds it (1 unless
    // something that never lets go, such as a registry, holds it too).
    using Holders = std::function<long(const std::shared_ptr<T>&)>;

    explicit ObjectPool(Create create, Destroy destroy = {}, int maximumRetained = 1024, Holders idleHolders = {})
        : _create(std::move(create)),
          _destroy(std::move(destroy)),
          _idleHolders(std::move(idleHolders)),
          _maximumRetained(maximumRetained) {
        if (!_create) throw std::invalid_argument("create");
        if (_maximumRetained > 0) _objects.reserve(static_cast<size_t>(_maximumRetained));
        _kept.assign(16, nullptr);
        _shift = LinearProbe::ShiftFor(_kept.size());
    }

    std::shared_ptr<T> Get() {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            for (auto it = _objects.rbegin(); it != _objects.rend(); ++it) {
                long idle = _idleHolders ? _idleHolders(*it) : 1;
                if (it->use_count() != idle) continue;  // still held by whoever returned it
                std::shared_ptr<T> item = std::move(*it);
                _objects.erase(std::next(it).base());
                Forget(item.get());
                return item;
            }
        }
        return _create();
    }

    void Return(const std::shared_ptr<T>& item) {
        if (!item) return;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (Kept(item.get())) return;  // already back in the pool
        }
        if (_destroy && !_destroy(item)) return;
        std::lock_guard<std::mutex> lock(_mutex);
        if (static_cast<int>(_objects.size()) >= _maximumRetained) return;
        if (Kept(item.get())) return;
        Keep(item.get());
        _objects.push_back(item);
    }

    int Count() const {
        std::lock_guard<std::mutex> lock(_mutex);
        return static_cast<int>(_objects.size());
    }
    int maximumRetained() const { return _maximumRetained; }

private:
    // The kept objects' addresses, in an open-addressed set at most half full.
    size_t Home(const T* p) const {
        return static_cast<size_t>((static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)) * 0x9E3779B97F4A7C15ULL) >> _shift);
    }
    static bool Used(const T* p) { return p != nullptr; }
    size_t Slot(const T* p) const {  // p's slot, or the free slot where its probe ends
        size_t mask = _kept.size() - 1, i = Home(p);
        while (_kept[i] && _kept[i] != p) i = (i + 1) & mask;
        return i;
    }
    bool Kept(const T* p) const { return _kept[Slot(p)] == p; }
    void Keep(const T* p) {
        if ((_objects.size() + 1) * 2 > _kept.size()) {
            _shift = LinearProbe::ShiftFor(_kept.size() * 2);
            LinearProbe::Rehash(_kept, _kept.size() * 2, Used, [this](const T* q) { return Home(q); });
        }
        LinearProbe::Place(_kept, p, Used, [this](const T* q) { return Home(q); });
    }
    void Forget(const T* p) {
        size_t i = Slot(p);
        if (_kept[i] == p) LinearProbe::Erase(_kept, i, Used, [this](const T* q) { return Home(q); });
    }

    Create _create;
    Destroy _destroy;
    Holders _idleHolders;
    mutable std::mutex _mutex;
    std::vector<std::shared_ptr<T>> _objects;
    std::vector<const T*> _kept;  // a power of two in size; grows while the pool warms
    int _shift = 64;
    int _maximumRetained;
};

}  // namespace Quendal::Physics2D::Common
