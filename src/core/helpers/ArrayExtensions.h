#pragma once
// Sorting of host arrays.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

class ArrayExtensions {
public:
    // Stable merge sort in place, largest first: when merging, the right element goes first
    // only when comparison(left, right) < 0. Uses a scratch array of the same length.
    template <class T, class Cmp>
    static void MergeSort(std::vector<T>& array, const Cmp& comparison) {
        std::vector<T> scratch(array);
        Sort(array, scratch, 0, array.size(), comparison);
    }

private:
    template <class T, class Cmp>
    static void Sort(std::vector<T>& a, std::vector<T>& scratch, size_t lo, size_t hi, const Cmp& comparison) {
        if (hi - lo < 2) return;
        size_t mid = lo + (hi - lo) / 2;
        Sort(a, scratch, lo, mid, comparison);
        Sort(a, scratch, mid, hi, comparison);
        size_t i = lo, j = mid, k = lo;
        while (i < mid && j < hi) {
            if (std::invoke(comparison, a[i], a[j]) < 0) scratch[k++] = a[j++];
            else scratch[k++] = a[i++];
        }
        while (i < mid) scratch[k++] = a[i++];
        while (j < hi) scratch[k++] = a[j++];
        std::copy(scratch.begin() + static_cast<std::ptrdiff_t>(lo), scratch.begin() + static_cast<std::ptrdiff_t>(hi),
                  a.begin() + static_cast<std::ptrdiff_t>(lo));
    }
};
