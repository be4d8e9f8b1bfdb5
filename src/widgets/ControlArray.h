#pragma once
// A window's array of like controls (optDial(0) to optDial(4)), reached by the int index that its events,
// names and layout numbers carry.
#include <array>
#include <cstddef>

namespace qb {

template <typename T, int N> class ControlArray {
    static_assert(N > 0);

public:
    // As with std::array, the index must be in 0 .. N - 1.
    T& operator[](int index) { return items_[static_cast<std::size_t>(index)]; }
    const T& operator[](int index) const { return items_[static_cast<std::size_t>(index)]; }
    static constexpr int size() { return N; }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::array<T, static_cast<std::size_t>(N)> items_{};
};

} // namespace qb
