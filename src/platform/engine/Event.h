#pragma once
// A thread-safe list of handlers. Handlers may carry a key (a script function, say) by which
// they are removed; raising runs a snapshot, so handlers may add or remove during the call.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Engine {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Key = std::shared_ptr<const void>;

    int Add(Handler h, Key key = {}, const void* keyKind = nullptr) {
        std::lock_guard lock(_mutex);
        int id = ++_nextId;
        _entries.push_back({id, std::make_shared<Handler>(std::move(h)), std::move(key), keyKind});
        return id;
    }
    void Remove(int id) {
        std::lock_guard lock(_mutex);
        std::erase_if(_entries, [id](const Entry& e) { return e.id == id; });
    }
    // Removes the most recently added handler whose key matches.
    template <class Pred>
    bool RemoveIf(const void* keyKind, Pred&& matches) {
        std::vector<Entry> copy;
        {
            std::lock_guard lock(_mutex);
            copy = _entries;
        }
        for (auto it = copy.rbegin(); it != copy.rend(); ++it) {
            if (it->keyKind == keyKind && it->key && matches(it->key)) {
                Remove(it->id);
                return true;
            }
        }
        return false;
    }
    void Clear() {
        std::lock_guard lock(_mutex);
        _entries.clear();
    }
    size_t Count() const {
        std::lock_guard lock(_mutex);
        return _entries.size();
    }
    explicit operator bool() const { return Count() > 0; }

    // Runs every handler in order of adding; an exception stops the walk and reaches the caller.
    void Invoke(Args... args) const {
        std::vector<std::shared_ptr<Handler>> snapshot;
        {
            std::lock_guard lock(_mutex);
            snapshot.reserve(_entries.size());
            for (auto& e : _entries) snapshot.push_back(e.handler);
        }
        for (auto& h : snapshot) (*h)(args...);
    }
    void operator()(Args... args) const { Invoke(args...); }

private:
    struct Entry {
        int id;
        std::shared_ptr<Handler> handler;
        Key key;
        const void* keyKind;
    };
    mutable std::mutex _mutex;
    std::vector<Entry> _entries;
    int _nextId = 0;
};

}  // namespace Engine
