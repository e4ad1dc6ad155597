#pragma once
// The slot moves of the open-addressed hash indexes: linear probing over a power-of-two slot
// array. `used(slot)` tells a taken slot, `home(slot)` its first probe position.
#include <cstddef>
#include <utility>
#include <vector>

namespace Quendal::LinearProbe {

// The shift that maps a 64-bit hash onto `size` (a power of two) slots.
inline int ShiftFor(size_t size) {
    int shift = 64;
    for (size_t n = size; n > 1; n >>= 1) --shift;
    return shift;
}

template <class Slot, class Used, class Home>
void Place(std::vector<Slot>& slots, const Slot& slot, Used used, Home home) {
    size_t mask = slots.size() - 1, i = home(slot);
    while (used(slots[i])) i = (i + 1) & mask;
    slots[i] = slot;
}

// Empties slot i, moving back the slots after it that would no longer be found.
template <class Slot, class Used, class Home>
void Erase(std::vector<Slot>& slots, size_t i, Used used, Home home) {
    size_t mask = slots.size() - 1;
    for (size_t j = (i + 1) & mask; used(slots[j]); j = (j + 1) & mask) {
        size_t h = home(slots[j]);
        bool reachable = i <= j ? (i < h && h <= j) : (i < h || h <= j);
        if (reachable) continue;
        slots[i] = slots[j];
        i = j;
    }
    slots[i] = Slot{};
}

// Moves every taken slot into `size` fresh slots; `home` must already map onto the new size.
template <class Slot, class Used, class Home>
void Rehash(std::vector<Slot>& slots, size_t size, Used used, Home home) {
    std::vector<Slot> old = std::move(slots);
    slots.assign(size, Slot{});
    for (auto& s : old)
        if (used(s)) Place(slots, s, used, home);
}

}  // namespace Quendal::LinearProbe
