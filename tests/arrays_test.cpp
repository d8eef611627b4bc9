/*
 * Checks a two-dimensional array whose cells sit in a shared vector, the integer coordinates that
 * index it, and two helpers: one folds a coordinate back onto a board, the other pushes an entry
 * into a fixed-length history. Tests build their own boards and histories, so they can run in any
 * order. Several reach through impl to the vector itself, because element order, sharing and
 * buffer identity don't show in cell values alone. Rejected input must surface as
 * failure::AssertionFailure.
 */
#include "arrays.hpp"
#include "game.hpp"

#include <gtest/gtest.h>

#include <array>

namespace {

using arrays::Array2D;
using arrays::boundCorrect;
using arrays::Cell;
using arrays::Coord2D;
using Board = Array2D<Cell>;

// The program's board, the size most cases here use.
constexpr std::int32_t columns = game::boardWidth;
// The fold cases take column 5 and row 50 as in range, so they need at least 6 columns and 51
// rows.
constexpr std::int32_t rows = game::boardHeight;

TEST(arrays, coordTextForm)
{
    EXPECT_EQ("(col: 0, row: 0)", (Coord2D{0, 0}.toString()));
    EXPECT_EQ("(col: -1, row: 107)", (Coord2D{-1, 107}.toString()));
    EXPECT_EQ("(col: 3, row: -1)", (Coord2D{3, -1}.toString()));
}

TEST(arrays, coordPlusOffsetMovesColumnFirst)
{
    const std::array<std::int32_t, 2> offset{1, -1};
    const Coord2D origin{0, 0};
    EXPECT_EQ((Coord2D{1, -1}), origin + offset);
    EXPECT_EQ((Coord2D{0, 0}), origin) << "the coordinate itself is unchanged";
}

TEST(arrays, coordPlusOffsetNeedsExactlyTwoNumbers)
{
    // Operand length is checked at run time: these sums compile, then throw.
    const std::array<std::int32_t, 3> three{1, 2, 3};
    const std::array<std::int32_t, 1> one{1};
    EXPECT_THROW((Coord2D{} + three), failure::AssertionFailure);
    EXPECT_THROW((Coord2D{} + one), failure::AssertionFailure);
}

TEST(arrays, cellIsOneReferenceableByte)
{
    Board board(2, 1, {});
    Cell& cell = board(1, 0);
    cell = true;
    EXPECT_TRUE(board(1, 0));
    EXPECT_FALSE(board(0, 0));
    EXPECT_EQ(sizeof(Cell), 1u);
}

TEST(arrays, indexingIsRowMajor)
{
    struct Case {
        std::int32_t col, row;
        std::size_t element;
    };
    // The element is row * columns + col, so the last cell is (rows - 1) * columns + columns - 1.
    const Case cases[] = {{0, 0, 0},
                          {columns - 1, 0, columns - 1},
                          {0, 1, columns},
                          {columns - 1, rows - 1, columns * rows - 1}};
    for (const auto& c : cases) {
        // A fresh board per case keeps an earlier true cell from satisfying a later check.
        Board board(columns, rows, {});
        board(c.col, c.row) = true;
        EXPECT_TRUE((*board.impl)[c.element]) << Coord2D{c.col, c.row}.toString();
        EXPECT_TRUE((board[Coord2D{c.col, c.row}]));
        EXPECT_EQ(board.impl->size(), std::size_t(columns * rows));
    }
}

TEST(arrays, indexOutsideTheBoardFails)
{
    Board board(3, 2, {});
    // Each axis needs its own check: on this 3 by 2 board, (3, 0) would flatten to element 3,
    // which is really cell (0, 1).
    const Coord2D outside[] = {{-1, 0}, {3, 0}, {0, -1}, {0, 2}, {3, 2}};
    for (const auto c : outside) {
        EXPECT_THROW(board[c], failure::AssertionFailure) << c.toString();
        EXPECT_THROW(std::as_const(board)[c], failure::AssertionFailure) << c.toString();
    }
    Board empty;
    EXPECT_THROW(empty(0, 0), failure::AssertionFailure);
}

TEST(arrays, copiesShareCells)
{
    Board board(4, 4, {});
    Board copy = board;
    board(1, 2) = true;
    EXPECT_TRUE(copy(1, 2)) << "a write before is seen through the copy";
    copy(3, 3) = true;
    EXPECT_TRUE(board(3, 3)) << "a write through the copy is seen by the board";
}

TEST(arrays, exchangeCopiesNoCells)
{
    Board a(2, 1, {true, false});
    Board b(3, 1, {false, false, true});
    // Addresses are compared because equal values would also result from copying the cells.
    const auto* cellsOfA = a.impl->data();
    const auto* cellsOfB = b.impl->data();
    std::swap(a, b);
    EXPECT_EQ(cellsOfB, a.impl->data());
    EXPECT_EQ(cellsOfA, b.impl->data());
    EXPECT_EQ(3, a.width);
    EXPECT_EQ(2, b.width);
}

TEST(arrays, cellsLiveAsLongAsABoardRefersToThem)
{
    // A weak pointer watches the vector without keeping it alive.
    std::weak_ptr<std::vector<Cell>> cells;
    {
        Board copy;
        {
            Board board(2, 2, {});
            cells = board.impl;
            copy = board;
        }
        EXPECT_FALSE(cells.expired());
    }
    EXPECT_TRUE(cells.expired());
}

TEST(arrays, constructionFitsTheCellsToTheSize)
{
    struct Case {
        std::vector<Cell> data;
        std::vector<Cell> expected;
    };
    // Four cells are needed: five lose the last one, two gain two false ones.
    const Case cases[] = {
        {{}, {false, false, false, false}},
        {{true, false, true, true, true}, {true, false, true, true}},
        {{true, true}, {true, true, false, false}},
    };
    for (const auto& c : cases) {
        const Board board(2, 2, c.data);
        EXPECT_EQ(c.expected, *board.impl);
    }
}

TEST(arrays, constructionTakesTheCellsOverWithoutCopying)
{
    // Six cells fit 3 by 2 exactly, so no resize can force a new buffer.
    std::vector<Cell> data(6, Cell{true});
    const auto* storage = data.data();
    const Board board(3, 2, std::move(data));
    EXPECT_EQ(storage, board.impl->data());
}

TEST(arrays, defaultBoardHasNoCells)
{
    const Board board;
    EXPECT_EQ(0, board.width);
    EXPECT_EQ(0, board.height);
    // Even a default board has a vector behind impl, so dereferencing it is valid.
    EXPECT_TRUE(board.impl->empty());
}

TEST(arrays, negativeSizeFails)
{
    EXPECT_THROW(Board(-1, 2, {}), failure::AssertionFailure);
    EXPECT_THROW(Board(2, -1, {}), failure::AssertionFailure);
}

TEST(arrays, boundCorrectFoldsOneStep)
{
    const Board board(columns, rows, {});
    // Axes fold separately, and distance is ignored: below zero gives the last index, at or past
    // the size gives 0. So column -2 becomes columns - 1, not columns - 2.
    const std::pair<Coord2D, Coord2D> cases[] = {
        {{-1, -1}, {columns - 1, rows - 1}},
        {{columns, rows}, {0, 0}},
        {{-1, 50}, {columns - 1, 50}},
        {{5, rows}, {5, 0}},
        {{columns - 1, rows - 1}, {columns - 1, rows - 1}},
        {{0, 0}, {0, 0}},
        {{-2, 0}, {columns - 1, 0}},
        {{columns + 5, 3}, {0, 3}},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(out, boundCorrect(in, board)) << in.toString();
}

TEST(arrays, boundCorrectOnOneCellIsAlwaysTheCell)
{
    const Board board(1, 1, {});
    for (const Coord2D c : {Coord2D{-1, -1}, Coord2D{1, 1}, Coord2D{0, 0}, Coord2D{-7, 9}})
        EXPECT_EQ((Coord2D{0, 0}), boundCorrect(c, board)) << c.toString();
}

TEST(arrays, boundCorrectNeedsABoardWithCells)
{
    // Folding must land on an existing cell; with zero rows, even row 0 is outside.
    EXPECT_THROW(boundCorrect(Coord2D{0, 0}, Board{}), failure::AssertionFailure);
    EXPECT_THROW(boundCorrect(Coord2D{0, 0}, Board(3, 0, {})), failure::AssertionFailure);
}

TEST(arrays, pushNdropPutsNewestFirstAndDropsOldest)
{
    std::array<std::string, 3> history{"x", "y", "z"};
    arrays::pushNdrop(history, std::string("w"));
    EXPECT_EQ((std::array<std::string, 3>{"w", "x", "y"}), history);

    std::array<std::string, 1> single{"x"};
    arrays::pushNdrop(single, std::string("w"));
    EXPECT_EQ("w", single[0]);
}

TEST(arrays, pushNdropMovesEntriesWithoutCopying)
{
    std::array<std::vector<Coord2D>, 3> history{};
    // Moving a vector hands over its buffer, so the same address in slot 1 shows that the entry
    // was not copied.
    history[0] = {{1, 1}, {2, 2}};
    const auto* storage = history[0].data();
    arrays::pushNdrop(history, std::vector<Coord2D>{{5, 5}});
    EXPECT_EQ(storage, history[1].data());
    EXPECT_EQ((std::vector<Coord2D>{{5, 5}}), history[0]);
    EXPECT_TRUE(history[2].empty());
}

TEST(arrays, pushNdropNeedsAnEntry)
{
    std::vector<int> empty;
    // A vector's length is known only at run time, and an empty one has no slot for the new entry.
    EXPECT_THROW(arrays::pushNdrop(empty, 1), failure::AssertionFailure);
}

} // namespace
