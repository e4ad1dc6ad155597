#pragma once
// A small list of callbacks: Add returns an id, Remove takes it back. Invoke runs over a copy,
// so a handler may add or remove handlers (the change applies from the next Invoke).
#include <functional>
#include <utility>
#include <vector>

namespace Quendal {

template <class... Args>
class CallbackList {
public:
    using Handler = std::function<void(Args...)>;

    int Add(Handler h) {
        int id = ++_lastId;
        _handlers.emplace_back(id, std::move(h));
        return id;
    }
    bool Remove(int id) {
        for (auto it = _handlers.begin(); it != _handlers.end(); ++it) {
            if (it->first == id) {
                _handlers.erase(it);
                return true;
            }
        }
        return false;
    }
    void Clear() { _handlers.clear(); }
    bool Empty() const { return _handlers.empty(); }
    size_t Count() const { return _handlers.size(); }

    void Invoke(Args... args) const {
        if (_handlers.empty()) return;
        if (_handlers.size() == 1) {
            Handler h = _handlers.front().second;
            h(args...);
            return;
        }
        auto copy = _handlers;
        for (auto& [id, h] : copy) h(args...);
    }

private:
    std::vector<std::pair<int, Handler>> _handlers;
    int _lastId = 0;
};

}  // namespace Quendal
