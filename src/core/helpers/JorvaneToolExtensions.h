#pragma once
// Queries over host collections; each returns a new collection. The pointer forms take a source
// that may be absent (null), which gives an empty result.
#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/helpers/IEnumerableExtension.h"

class JorvaneToolExtensions {
    template <class C>
    using Elem = CollectionDetail::Element<C>;

public:
    // The elements for which test(item) holds, in order; on a dictionary with test(key, value),
    // the pairs for which it holds.
    template <CollectionDetail::Sequence C, class F>
    static auto JFilter(const C& source, const F& test) {
        using R = CollectionDetail::ItemRef<const C>;
        if constexpr (CollectionDetail::MapLike<C> && CollectionDetail::PairCallback<F, R>) {
            C out;
            for (const auto& kv : source)
                if (std::invoke(test, kv.first, kv.second)) out.insert(kv);
            return out;
        } else {
            std::vector<Elem<C>> out;
            for (const auto& x : source)
                if (std::invoke(test, x)) out.push_back(x);
            return out;
        }
    }
    template <class C, class F>
    static auto JFilter(const C* source, const F& test) {
        return source ? JFilter(*source, test) : decltype(JFilter(*source, test)){};
    }

    // The first n elements (all when fewer; none for n <= 0).
    template <CollectionDetail::Sequence C>
    static std::vector<Elem<C>> JFirst(const C& source, int n) {
        std::vector<Elem<C>> out;
        for (const auto& x : source) {
            if (static_cast<int>(out.size()) >= n) break;
            out.push_back(x);
        }
        return out;
    }
    template <class C>
    static std::vector<Elem<C>> JFirst(const C* source, int n) {
        return source ? JFirst(*source, n) : std::vector<Elem<C>>{};
    }

    // The last n elements in their order (all when fewer; none for n <= 0).
    template <CollectionDetail::Sequence C>
    static std::vector<Elem<C>> JLast(const C& source, int n) {
        std::vector<Elem<C>> all = JToList(source);
        if (n <= 0) return {};
        if (static_cast<size_t>(n) >= all.size()) return all;
        return std::vector<Elem<C>>(all.end() - n, all.end());
    }
    template <class C>
    static std::vector<Elem<C>> JLast(const C* source, int n) {
        return source ? JLast(*source, n) : std::vector<Elem<C>>{};
    }

    template <CollectionDetail::Sequence C>
    static std::vector<Elem<C>> JToList(const C& source) {
        return std::vector<Elem<C>>(std::begin(source), std::end(source));
    }
    template <CollectionDetail::Sequence C>
    static std::vector<Elem<C>> JToArray(const C& source) {
        return JToList(source);
    }

    // The elements of first then second, each kept only when no element kept before equals it
    // under comparer(a, b).
    template <CollectionDetail::Sequence C1, CollectionDetail::Sequence C2, class Eq>
    static std::vector<Elem<C1>> JUnion(const C1& first, const C2& second, const Eq& comparer) {
        std::vector<Elem<C1>> out;
        auto keep = [&](const auto& x) {
            for (const auto& y : out)
                if (std::invoke(comparer, y, x)) return;
            out.push_back(x);
        };
        for (const auto& x : first) keep(x);
        for (const auto& x : second) keep(x);
        return out;
    }

    // The first / last element, or the element type's default for an empty (or, for the first,
    // absent) source.
    template <CollectionDetail::Sequence C>
    static Elem<C> JFirstOrDefault(const C& source) {
        for (const auto& x : source) return x;
        return Elem<C>{};
    }
    template <class C>
    static Elem<C> JFirstOrDefault(const C* source) {
        return source ? JFirstOrDefault(*source) : Elem<C>{};
    }
    template <CollectionDetail::Sequence C>
    static Elem<C> JLastOrDefault(const C& source) {
        std::optional<Elem<C>> last;
        for (const auto& x : source) last = x;
        return last ? *last : Elem<C>{};
    }

    // Adds every item to the set; true when every item was new.
    template <class S, CollectionDetail::Sequence C>
    static bool AddRange(S& set, const C& items) {
        bool allNew = true;
        for (const auto& x : items)
            if (!set.insert(x).second) allNew = false;
        return allNew;
    }

    template <CollectionDetail::Sequence C, class V>
    static bool JContains(const C& source, const V& value) {
        for (const auto& x : source)
            if (x == value) return true;
        return false;
    }

    // The elements' texts with the separator between them ("1,2,3"; "" when empty).
    template <CollectionDetail::Sequence C>
    static std::string JJoin(const C& source, std::string_view separator) {
        std::string out;
        bool first = true;
        for (const auto& x : source) {
            if (!first) out += separator;
            first = false;
            out += CollectionDetail::TextOf(x);
        }
        return out;
    }

    // In place, from a freshly seeded generator: for k from the count down to 2, the element at
    // a random index in [0, k) swaps with the element at k - 1.
    template <class L>
    static void Shuffle(L& list) {
        std::random_device seed;
        std::mt19937 random(seed());
        for (size_t k = std::size(list); k >= 2; --k) {
            std::uniform_int_distribution<size_t> pick(0, k - 1);
            using std::swap;
            swap(list[pick(random)], list[k - 1]);
        }
    }
};
