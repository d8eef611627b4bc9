#pragma once
// Conway's automaton, rule B3/S23, on a board whose edges wrap around; board creation and a
// text form of a board. Nothing here knows about the display.

#include "arrays.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace game {

using arrays::Cell;
using arrays::Coord2D;
using Board = arrays::Array2D<Cell>;

// The program's board: 192 columns by 108 rows.
inline constexpr std::int32_t boardWidth = 192;
inline constexpr std::int32_t boardHeight = 108;

// The eight neighbour offsets {column delta, row delta}, in the order neighboursOf yields them.
inline constexpr std::array<std::array<std::int32_t, 2>, 8> neighboursRelativeCoordinate{{
    {-1, -1}, {0, -1}, {1, -1},
    {-1, 0},           {1, 0},
    {-1, 1},  {0, 1},  {1, 1},
}};

// The eight neighbours of `coord`, unfolded: on an edge some lie one step off the board.
std::array<Coord2D, 8> neighboursOf(Coord2D coord);

// Writes the generation after `current` into every cell of `next` and returns the cells whose
// state changed, births and deaths together, in scan order (by row, then by column). The
// boards must have the same size and separate cells; the old contents of `next` are not read.
// On a board narrower or lower than three cells a neighbour position that several offsets
// fold onto counts once for each of them.
std::vector<Coord2D> tick(const Board& current, Board& next);

// The literal per-cell step, kept as the reference that the fast tick is checked against.
std::vector<Coord2D> referenceTick(const Board& current, Board& next);

// The live cells of `arr` in column order: column 0 from row 0 down, then column 1, …
std::vector<Coord2D> livingCells(Board arr);

// A new board with cells of its own: all dead, or each cell live with probability one half.
Board createGameData(std::int32_t width, std::int32_t height, bool randomInit);

// A board that takes `data` over as its cells, fitted to width × height.
Board createGameData(std::int32_t width, std::int32_t height, std::vector<Cell> data);

// `len` cells from the process's one Mersenne Twister, seeded once on first use.
std::vector<Cell> randomArray(std::uint32_t len);

// A line feed, then each row on a line of its own: "X" for a live cell, "_" for a dead one.
std::string matrixToString(Board gd);
std::string matrixToString(std::uint32_t w, std::uint32_t h, const std::vector<Cell>& data);

} // namespace game
