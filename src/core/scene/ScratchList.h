#pragma once
// A static list that helpers walking an object tree gather into, so a walk allocates nothing
// once the list has grown. One walk holds it at a time: a walk started while it is held (from
// an action that a walk calls) gathers into a list of its own instead. Main thread only.
#include <vector>

template <class T>
class ScratchList {
public:
    // The list for one walk, emptied when the lease ends.
    class Lease {
    public:
        explicit Lease(ScratchList& owner) : _owner(owner), _nested(owner._held) { _owner._held = true; }
        ~Lease() {
            items().clear();
            if (!_nested) _owner._held = false;
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        std::vector<T>& items() { return _nested ? _own : _owner._items; }

    private:
        ScratchList& _owner;
        bool _nested;
        std::vector<T> _own;
    };

    bool held() const { return _held; }
    // What the shared list can hold without growing (tests).
    size_t capacity() const { return _items.capacity(); }

private:
    std::vector<T> _items;
    bool _held = false;
};
