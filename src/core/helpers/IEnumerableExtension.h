#pragma once
// Walking and combining host collections. Callbacks are called in order; a callback that can be
// empty (std::function, a function pointer) and is empty is an argument error.
#include <concepts>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/engine/StringFormat.h"

namespace CollectionDetail {

// Pointers, smart pointers and std::function can be empty; any other value is present.
template <class F>
bool IsPresent(const F& f) {
    if constexpr (requires { f == nullptr; }) return !(f == nullptr);
    else return true;
}

template <class F>
void RequireAction(const F& f, const char* function) {
    if (!IsPresent(f)) throw std::invalid_argument(std::string(function) + ": the action is null");
}

template <class C>
concept MapLike = requires {
    typename C::key_type;
    typename C::mapped_type;
};

// A collection walked by value; pointers are absent-or-present sources, not collections.
template <class C>
concept Sequence = !std::is_pointer_v<std::remove_cvref_t<C>> && requires(C& c) {
    std::begin(c);
    std::end(c);
};

template <class C>
using Element = std::remove_cvref_t<decltype(*std::begin(std::declval<C&>()))>;
// What walking the collection yields (a reference, const for const collections).
template <class C>
using ItemRef = decltype(*std::begin(std::declval<C&>()));

// A callback taking a pair's two halves (key, value), when R is a pair.
template <class F, class R>
concept PairCallback = requires(R r) {
    r.first;
    r.second;
} && std::is_invocable_v<const F&, decltype((std::declval<R>().first)), decltype((std::declval<R>().second))>;

// The element's text: the formatter's default text, or its own ToString().
template <class T>
std::string TextOf(const T& x) {
    if constexpr (std::is_constructible_v<Engine::FormatArg, const T&>) return Engine::FormatArg(x).ToString();
    else return x.ToString();
}

}  // namespace CollectionDetail

class IEnumerableExtension {
public:
    // The action on each element: action(item); action(index, item) with the index from 0; on
    // a dictionary action(key, value) in its own order. Returns the collection.
    template <CollectionDetail::Sequence C, class F>
    static C& ForEach(C& items, const F& action) {
        CollectionDetail::RequireAction(action, "ForEach");
        using R = CollectionDetail::ItemRef<C>;
        if constexpr (CollectionDetail::MapLike<std::remove_cv_t<C>> && CollectionDetail::PairCallback<F, R>) {
            for (auto& kv : items) std::invoke(action, kv.first, kv.second);
        } else if constexpr (std::is_invocable_v<const F&, R>) {
            for (auto& x : items) std::invoke(action, x);
        } else {
            static_assert(std::is_invocable_v<const F&, int, R>, "ForEach: action(item) or action(index, item)");
            int i = 0;
            for (auto& x : items) std::invoke(action, i++, x);
        }
        return items;
    }

    // From the last element to the first: action(item) or action(item, index). Returns the list.
    template <CollectionDetail::Sequence L, class F>
    static L& ForEachReverse(L& list, const F& action) {
        CollectionDetail::RequireAction(action, "ForEachReverse");
        using R = CollectionDetail::ItemRef<L>;
        int n = static_cast<int>(std::size(list));
        for (int i = n - 1; i >= 0; --i) {
            auto& x = *(std::begin(list) + i);
            if constexpr (std::is_invocable_v<const F&, R>) std::invoke(action, x);
            else std::invoke(action, x, i);
        }
        return list;
    }

    // Every pair of addInDict into dict: a key already there is replaced when isOverride is
    // set, and kept otherwise.
    template <CollectionDetail::MapLike M>
    static void AddRange(M& dict, const M& addInDict, bool isOverride) {
        for (const auto& [k, v] : addInDict) {
            auto it = dict.find(k);
            if (it == dict.end()) dict.emplace(k, v);
            else if (isOverride) it->second = v;
        }
    }

    // The union of every pair, folded left to right into a new dictionary: identical pairs
    // count once; a key with two different values is an argument error.
    template <CollectionDetail::MapLike M, class... Ms>
        requires(std::same_as<M, Ms> && ...)
    static M Merge(const M& dictionary, const Ms&... dictionaries) {
        M result = dictionary;
        ((result = Union(result, dictionaries)), ...);
        return result;
    }

private:
    template <class M>
    static M Union(const M& a, const M& b) {
        M out = a;
        for (const auto& [k, v] : b) {
            auto it = out.find(k);
            if (it == out.end()) out.emplace(k, v);
            else if (!(it->second == v)) throw std::invalid_argument("Merge: " + KeyText(k) + " has two different values");
        }
        return out;
    }
    template <class K>
    static std::string KeyText(const K& k) {
        if constexpr (std::is_constructible_v<Engine::FormatArg, const K&>)
            return "the key '" + Engine::FormatArg(k).ToString() + "'";
        else return "a key";
    }
};
