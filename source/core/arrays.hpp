#pragma once
// The value types through which the program speaks of the board, two small generic operations
// on them, and the buffer the generation step works in. Nothing here keeps state or knows about
// the display.

#include "failure.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace arrays {

// A cell coordinate, column first. It may lie outside any board (a neighbour before folding).
struct Coord2D {
    std::int32_t col = 0;
    std::int32_t row = 0;

    // "(col: 3, row: -1)".
    std::string toString() const;

    // This coordinate moved by {column delta, row delta}; `rhs` must hold exactly two numbers.
    Coord2D operator+(std::span<const std::int32_t> rhs) const;

    friend bool operator==(const Coord2D&, const Coord2D&) = default;
};

// One board cell: a single byte that reads as bool and is assigned from bool. Unlike the bits
// of std::vector<bool>, every cell can be referred to on its own, so a view can keep a
// reference to it and write through it.
struct Cell {
    bool alive = false;

    constexpr Cell() = default;
    // Implicit on purpose: `board(col, row) = true` reads like the bool it stands for.
    constexpr Cell(bool state) : alive(state) {}
    constexpr operator bool() const { return alive; }
};
static_assert(sizeof(Cell) == 1);

// A width × height board kept row after row in `impl`: cell (col, row) is element
// row × width + col. `impl` is a handle: copies of a board read and write the same cells,
// exchanging two boards exchanges handles only, and the cells are freed with the last board
// that refers to them.
template <class T>
struct Array2D {
    std::shared_ptr<std::vector<T>> impl = std::make_shared<std::vector<T>>();
    std::int32_t width = 0;
    std::int32_t height = 0;

    Array2D() = default;

    // Takes `initialData` over without copying it, then fits it to width × height cells:
    // extra cells are dropped, missing ones appended as T{}.
    Array2D(std::int32_t width, std::int32_t height, std::vector<T> initialData)
        : impl(std::make_shared<std::vector<T>>(std::move(initialData))), width(width),
          height(height)
    {
        LIFE_ASSERT(width >= 0);
        LIFE_ASSERT(height >= 0);
        impl->resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    }

    T& operator()(std::int32_t col, std::int32_t row) { return (*impl)[index(col, row)]; }
    const T& operator()(std::int32_t col, std::int32_t row) const
    {
        return (*impl)[index(col, row)];
    }
    T& operator[](Coord2D c) { return (*this)(c.col, c.row); }
    const T& operator[](Coord2D c) const { return (*this)(c.col, c.row); }

private:
    std::size_t index(std::int32_t col, std::int32_t row) const
    {
        LIFE_ASSERT(0 <= col && col < width);
        LIFE_ASSERT(0 <= row && row < height);
        return static_cast<std::size_t>(width) * static_cast<std::size_t>(row) +
               static_cast<std::size_t>(col);
    }
};

// Folds a coordinate at most one step outside `arr` onto the opposite edge, each axis on its
// own: below 0 becomes the last index, at or past the size becomes 0. One step only, not a
// remainder. The board needs at least one column and one row.
template <class T>
Coord2D boundCorrect(Coord2D coord, const Array2D<T>& arr)
{
    Coord2D result = coord;
    if (coord.col < 0)
        result.col = arr.width - 1;
    else if (coord.col >= arr.width)
        result.col = 0;
    if (coord.row < 0)
        result.row = arr.height - 1;
    else if (coord.row >= arr.height)
        result.row = 0;
    LIFE_ASSERT(0 <= result.col && result.col < arr.width);
    LIFE_ASSERT(0 <= result.row && result.row < arr.height);
    return result;
}

// Pushes `entry` onto the front of a fixed-length history and drops the oldest entry:
// [x, y, z] pushed with w becomes [w, x, y]. Entries are moved, never copied.
template <class History, class Entry>
void pushNdrop(History& arr, Entry entry)
{
    LIFE_ASSERT(std::size(arr) >= 1);
    using std::swap;
    for (std::size_t i = std::size(arr) - 1; i > 0; --i)
        swap(arr[i], arr[i - 1]);
    arr[0] = std::move(entry);
}

// `count` elements whose values are left unset, for a buffer whose every element is written
// before it is read: std::make_unique_for_overwrite, where the C++ library has it (emscripten's
// lacks it), else the same by hand.
template <class T>
std::unique_ptr<T[]> uninitializedArray(std::size_t count)
{
#if defined(__cpp_lib_smart_ptr_for_overwrite)
    return std::make_unique_for_overwrite<T[]>(count);
#else
    return std::unique_ptr<T[]>(new T[count]);
#endif
}

} // namespace arrays
