#pragma once
// A shared pointer that one thread may replace while others read it: every read gets a whole
// value and keeps it alive. A replaced value is released outside the lock.
#include <memory>
#include <mutex>

namespace Engine {

template <class T>
class SharedSlot {
public:
    SharedSlot() = default;
    explicit SharedSlot(std::shared_ptr<T> value) : _value(std::move(value)) {}
    SharedSlot(const SharedSlot&) = delete;
    SharedSlot& operator=(const SharedSlot&) = delete;

    std::shared_ptr<T> load() const {
        std::lock_guard lock(_mutex);
        return _value;
    }
    void store(std::shared_ptr<T> value) {
        std::lock_guard lock(_mutex);
        _value.swap(value);  // the old value goes with `value`, after the lock
    }

private:
    mutable std::mutex _mutex;
    std::shared_ptr<T> _value;
};

}  // namespace Engine
