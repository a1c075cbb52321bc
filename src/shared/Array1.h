#pragma once
// Fixed arrays with the index ranges the program uses (most start at 1). Out-of-range
// indexes are caught in debug builds; callers bound-check indexes that come from data.
#include <array>
#include <cassert>
#include <cstddef>

template <typename T, int Lo, int Hi>
struct ArrayR {
    static_assert(Hi >= Lo);
    std::array<T, Hi - Lo + 1> a{};

    static constexpr int low() { return Lo; }
    static constexpr int high() { return Hi; }
    static constexpr bool inRange(int i) { return i >= Lo && i <= Hi; }
    T &operator[](int i) { assert(inRange(i)); return a[static_cast<std::size_t>(i - Lo)]; }
    const T &operator[](int i) const { assert(inRange(i)); return a[static_cast<std::size_t>(i - Lo)]; }
    void fill(const T &v) { a.fill(v); }
    T *begin() { return a.data(); }
    T *end() { return a.data() + a.size(); }
    const T *begin() const { return a.data(); }
    const T *end() const { return a.data() + a.size(); }
    bool operator==(const ArrayR &) const = default;
};

template <typename T, int N>
using Array1 = ArrayR<T, 1, N>;
