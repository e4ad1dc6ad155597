#pragma once
// A thread-safe list of handlers. Handlers may carry a key (a script function, say) by which
// they are removed; raising runs a snapshot, so handlers may add or remove during the call. The
// snapshot is made when the list changes, so raising allocates nothing.
#include <atomic>
#include <cstdint>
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
        Changed();
        return id;
    }
    void Remove(int id) {
        std::lock_guard lock(_mutex);
        if (std::erase_if(_entries, [id](const Entry& e) { return e.id == id; })) Changed();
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
        Changed();
    }
    size_t Count() const { return _count.load(std::memory_order_acquire); }
    explicit operator bool() const { return Count() > 0; }

    // Runs every handler in order of adding; an exception stops the walk and reaches the caller.
    void Invoke(Args... args) const {
        std::shared_ptr<const Snapshot> snapshot;
        {
            std::lock_guard lock(_mutex);
            snapshot = _snapshot;
        }
        if (!snapshot) return;
        for (auto& h : *snapshot) (*h)(args...);
    }
    void operator()(Args... args) const { Invoke(args...); }

private:
    using Snapshot = std::vector<std::shared_ptr<Handler>>;

public:
    // For one thread raising the event many times in a row: the handlers as last taken, kept
    // while the list is unchanged, so that a raise takes no lock. Reset it when the run ends: it
    // must not keep handlers alive past their removal (they may own script references).
    class Run {
    public:
        Run() = default;
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;
        void Reset() {
            Retire();
            _version = 0;
        }

    private:
        friend class Event;
        // A snapshot that a raise of this run is walking stays alive until the outermost ends.
        void Retire() {
            if (_depth > 0 && _snapshot) _retired.push_back(std::move(_snapshot));
            _snapshot.reset();
        }
        std::shared_ptr<const Snapshot> _snapshot;
        uint64_t _version = 0;
        int _depth = 0;
        std::vector<std::shared_ptr<const Snapshot>> _retired;
    };
    // As Invoke, with the run's handlers while the list has not changed since they were taken.
    void Invoke(Run& run, Args... args) const {
        if (run._version != _version.load(std::memory_order_acquire)) {
            std::lock_guard lock(_mutex);
            run.Retire();
            run._snapshot = _snapshot;
            run._version = _version.load(std::memory_order_relaxed);
        }
        const Snapshot* snapshot = run._snapshot.get();
        if (!snapshot) return;
        struct Depth {
            Run& run;
            ~Depth() {
                if (--run._depth == 0) run._retired.clear();
            }
        } depth{run};
        ++run._depth;
        for (auto& h : *snapshot) (*h)(args...);
    }

private:
    struct Entry {
        int id;
        std::shared_ptr<Handler> handler;
        Key key;
        const void* keyKind;
    };

    // Under the lock.
    void Changed() {
        if (_entries.empty()) {
            _snapshot.reset();
        } else {
            auto snapshot = std::make_shared<Snapshot>();
            snapshot->reserve(_entries.size());
            for (auto& e : _entries) snapshot->push_back(e.handler);
            _snapshot = std::move(snapshot);
        }
        _count.store(_entries.size(), std::memory_order_release);
        _version.fetch_add(1, std::memory_order_release);
    }

    mutable std::mutex _mutex;
    std::vector<Entry> _entries;
    std::shared_ptr<const Snapshot> _snapshot;  // the handlers as Invoke runs them
    std::atomic<size_t> _count{0};
    std::atomic<uint64_t> _version{1};  // counts the changes; a run's 0 is never current
    int _nextId = 0;
};

}  // namespace Engine
