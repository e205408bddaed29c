// TieOrderSort: sorts by a key and leaves elements of equal key in exactly the order the
// GCC standard library's std::sort leaves them (median-of-three introsort with Hoare
// partitions, heap sort past twice log2(n) levels, runs of up to 16 finished by
// insertion). Road routes depend on that order: the open list is sorted in full before
// each expansion and the first of the lowest F is expanded, and the nearest cell is the
// first of the closed list sorted by S and F. With the steps written out here the routes
// stay the same whatever standard library builds the client.
//
//   TieOrderSort(cells.data(), cells.data() + cells.size(),
//                [](const OpenCell& c) { return c.F; });
//
// The key is anything with <, read once per element visit; it is cheap to copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace Map {
namespace tie_order_sort {

inline constexpr std::ptrdiff_t kRun = 16; // runs this long or shorter are left to insertion

// Swaps the median of a, b, c to result, picking among equals as the library does.
template <class T, class KeyOf> void MedianToFirst(T* result, T* a, T* b, T* c, KeyOf key) {
    const auto ka = key(*a), kb = key(*b), kc = key(*c);
    T* median;
    if (ka < kb)
        median = kb < kc ? b : (ka < kc ? c : a);
    else
        median = ka < kc ? a : (kb < kc ? c : b);
    std::swap(*result, *median);
}

// Partition of [first, last) around the key p, with no bounds checks: the median-of-three
// left an element not below p and one not above it inside. Returns where the part not
// below p starts.
template <class T, class KeyOf, class K> T* Partition(T* first, T* last, const K& p, KeyOf key) {
    for (;;) {
        while (key(*first) < p)
            ++first;
        --last;
        while (p < key(*last))
            --last;
        if (!(first < last))
            return first;
        std::swap(*first, *last);
        ++first;
    }
}

// Heap sort as the library does it: a max-heap built from the last parent back, then the
// top swapped to the end again and again. Sifting down always takes the greater child
// (the right one when the two are equal) down to a leaf, then sifts the value back up.
template <class T, class KeyOf>
void AdjustHeap(T* first, std::ptrdiff_t hole, std::ptrdiff_t length, T value, KeyOf key) {
    const std::ptrdiff_t top = hole;
    std::ptrdiff_t child = hole;
    while (child < (length - 1) / 2) {
        child = 2 * (child + 1);
        if (key(first[child]) < key(first[child - 1]))
            --child;
        first[hole] = std::move(first[child]);
        hole = child;
    }
    if ((length & 1) == 0 && child == (length - 2) / 2) {
        child = 2 * (child + 1);
        first[hole] = std::move(first[child - 1]);
        hole = child - 1;
    }
    const auto k = key(value);
    for (std::ptrdiff_t parent = (hole - 1) / 2; hole > top && key(first[parent]) < k;
         parent = (hole - 1) / 2) {
        first[hole] = std::move(first[parent]);
        hole = parent;
    }
    first[hole] = std::move(value);
}

template <class T, class KeyOf> void HeapSort(T* first, T* last, KeyOf key) {
    const std::ptrdiff_t length = last - first;
    if (length < 2)
        return;
    for (std::ptrdiff_t parent = (length - 2) / 2; parent >= 0; --parent)
        AdjustHeap(first, parent, length, std::move(first[parent]), key);
    while (last - first > 1) {
        --last;
        T value = std::move(*last);
        *last = std::move(*first);
        AdjustHeap(first, 0, last - first, std::move(value), key);
    }
}

template <class T, class KeyOf> void IntroLoop(T* first, T* last, int depthLimit, KeyOf key) {
    while (last - first > kRun) {
        if (depthLimit == 0) {
            HeapSort(first, last, key);
            return;
        }
        --depthLimit;
        MedianToFirst(first, first + 1, first + (last - first) / 2, last - 1, key);
        const auto pivot = key(*first);
        T* cut = Partition(first + 1, last, pivot, key);
        IntroLoop(cut, last, depthLimit, key);
        last = cut;
    }
}

// Insertion sort: each element goes after the last one whose key is not above its own.
// It is stable, so this ends in the same order as the library's final pass.
template <class T, class KeyOf> void InsertionSort(T* first, T* last, KeyOf key) {
    for (T* i = first + 1; i < last; ++i) {
        const auto k = key(*i);
        if (!(k < key(i[-1])))
            continue;
        T value = std::move(*i);
        T* hole = i;
        do {
            *hole = std::move(hole[-1]);
            --hole;
        } while (hole != first && k < key(hole[-1]));
        *hole = std::move(value);
    }
}

} // namespace tie_order_sort

template <class T, class KeyOf> void TieOrderSort(T* first, T* last, KeyOf key) {
    if (last - first < 2)
        return;
    const int log2n = 63 - __builtin_clzll(static_cast<unsigned long long>(last - first));
    tie_order_sort::IntroLoop(first, last, log2n * 2, key);
    tie_order_sort::InsertionSort(first, last, key);
}

} // namespace Map
