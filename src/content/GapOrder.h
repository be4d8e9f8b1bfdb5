#pragma once
// The ordering procedure that ranking and sorting share: for gap = n/2, n/4, ..., 1, passes over positions
// i = 1 .. limit exchange entries i and i + gap when the later one must come first, each pass ending where
// the last exchange was made, until a pass makes none.
//
// For one gap the entries i, i + gap, i + 2 gap, ... form a chain that no exchange leaves, and the repeated
// passes are a bubble sort of each chain: they leave each chain in stable order. So each gap is done here by
// a stable sort of each chain, which gives the very same order (entries of equal keys included) in O(n log n)
// per gap instead of the passes' quadratic worst case.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace qb {

// comesFirst(a, b): b must be exchanged with a when b stands gap places after it.
template <typename T, typename ComesFirst> void GapOrder(std::vector<T>& entries, ComesFirst comesFirst) {
    const std::size_t n = entries.size();
    std::vector<T> chain;
    for (std::size_t gap = n / 2; gap > 0; gap /= 2) {
        for (std::size_t first = 0; first < gap; ++first) {
            chain.clear();
            for (std::size_t i = first; i < n; i += gap)
                chain.push_back(std::move(entries[i]));
            std::stable_sort(chain.begin(), chain.end(), comesFirst);
            std::size_t at = first;
            for (T& entry : chain) {
                entries[at] = std::move(entry);
                at += gap;
            }
        }
    }
}

} // namespace qb
