#pragma once
// The list of a component type's enabled instances, in order of enabling, as the followers keep
// it: entries are weak, and those of instances freed without being disabled are dropped at the
// next enable or disable. Main thread only.
#include <algorithm>
#include <memory>
#include <vector>

namespace Vantor::EnabledList {

template <class T>
void Enlist(std::vector<std::weak_ptr<T>>& list, std::shared_ptr<T> item) {
    std::erase_if(list, [](const std::weak_ptr<T>& w) { return w.expired(); });
    list.push_back(std::move(item));
}

template <class T>
void Delist(std::vector<std::weak_ptr<T>>& list, const T* item) {
    std::erase_if(list, [](const std::weak_ptr<T>& w) { return w.expired(); });
    auto it = std::find_if(list.begin(), list.end(), [item](const auto& w) { return w.lock().get() == item; });
    if (it != list.end()) list.erase(it);
}

// The live entries, in order.
template <class T>
std::vector<std::shared_ptr<T>> Live(const std::vector<std::weak_ptr<T>>& list) {
    std::vector<std::shared_ptr<T>> out;
    for (auto& w : list)
        if (auto item = w.lock()) out.push_back(std::move(item));
    return out;
}

}  // namespace Vantor::EnabledList
