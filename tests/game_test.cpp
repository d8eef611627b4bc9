#include "game.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <random>
#include <string>
#include <utility>

namespace arrays {

// Lets GoogleTest show coordinates readably in failure messages.
void PrintTo(const Coord2D& coord, std::ostream* out)
{
    *out << coord.toString();
}

} // namespace arrays

namespace {

using arrays::Cell;
using game::Board;
using game::Coord2D;
using Changes = std::vector<Coord2D>;

// The program's board, on which most cases here run.
constexpr std::int32_t columns = game::boardWidth;
constexpr std::int32_t rows = game::boardHeight;

Board boardWith(std::int32_t width, std::int32_t height, const std::vector<Coord2D>& live)
{
    Board board = game::createGameData(width, height, false);
    for (const auto c : live)
        board[c] = true;
    return board;
}

// The live cells by row, then by column: the order of a change list.
std::vector<Coord2D> liveInScanOrder(const Board& board)
{
    std::vector<Coord2D> live = game::livingCells(board);
    std::sort(live.begin(), live.end(), [](Coord2D a, Coord2D b) {
        return std::pair(a.row, a.col) < std::pair(b.row, b.col);
    });
    return live;
}

// One step, checked against the expected next board and change list.
struct StepCase {
    const char* name;
    std::int32_t width, height;
    std::vector<Coord2D> live;
    std::vector<Coord2D> liveAfter;
    Changes changes;
};

TEST(game, stepsOfKnownPatterns)
{
    const StepCase cases[] = {
        {"all dead", columns, rows, {}, {}, {}},
        {"block", columns, rows, {{5, 5}, {6, 5}, {5, 6}, {6, 6}},
         {{5, 5}, {6, 5}, {5, 6}, {6, 6}}, {}},
        {"block across the corners", columns, rows,
         {{0, 0}, {columns - 1, 0}, {0, rows - 1}, {columns - 1, rows - 1}},
         {{0, 0}, {columns - 1, 0}, {0, rows - 1}, {columns - 1, rows - 1}}, {}},
        {"blinker", columns, rows, {{99, 50}, {100, 50}, {101, 50}},
         {{100, 49}, {100, 50}, {100, 51}},
         {{100, 49}, {99, 50}, {101, 50}, {100, 51}}},
        {"blinker across the side edges", columns, rows, {{columns - 1, 5}, {0, 5}, {1, 5}},
         {{0, 4}, {0, 5}, {0, 6}},
         {{0, 4}, {1, 5}, {columns - 1, 5}, {0, 6}}},
        {"glider", columns, rows, {{1, 0}, {2, 1}, {0, 2}, {1, 2}, {2, 2}},
         {{2, 1}, {0, 1}, {1, 2}, {2, 2}, {1, 3}},
         {{1, 0}, {0, 1}, {0, 2}, {1, 3}}},
        {"1 x 1 live cell counts itself eight times", 1, 1, {{0, 0}}, {}, {{0, 0}}},
        {"1 x 1 dead cell", 1, 1, {}, {}, {}},
        {"3 x 1 all live: eight neighbours each", 3, 1, {{0, 0}, {1, 0}, {2, 0}}, {},
         {{0, 0}, {1, 0}, {2, 0}}},
        {"live cell with two neighbours survives", 10, 10, {{4, 4}, {5, 5}, {6, 6}},
         {{5, 5}}, {{4, 4}, {6, 6}}},
        {"dead cell with two neighbours stays dead", 10, 10, {{4, 4}, {6, 4}}, {},
         {{4, 4}, {6, 4}}},
    };
    for (const auto& c : cases) {
        const Board current = boardWith(c.width, c.height, c.live);
        Board next = game::createGameData(c.width, c.height, true);
        const Changes changes = game::tick(current, next);
        auto expectedLive = c.liveAfter;
        std::sort(expectedLive.begin(), expectedLive.end(), [](Coord2D a, Coord2D b) {
            return std::pair(a.row, a.col) < std::pair(b.row, b.col);
        });
        EXPECT_EQ(expectedLive, liveInScanOrder(next)) << c.name;
        EXPECT_EQ(c.changes, changes) << c.name;
        EXPECT_EQ(liveInScanOrder(boardWith(c.width, c.height, c.live)),
                  liveInScanOrder(current))
            << c.name << ": the current board is only read";
    }
}

TEST(game, blinkerTurnsBackWithTheSameChanges)
{
    Board current = boardWith(columns, rows, {{99, 50}, {100, 50}, {101, 50}});
    Board next = game::createGameData(columns, rows, false);
    const Changes first = game::tick(current, next);
    std::swap(current, next);
    const Changes second = game::tick(current, next);
    EXPECT_EQ(first, second);
    EXPECT_EQ((std::vector<Coord2D>{{99, 50}, {100, 50}, {101, 50}}), liveInScanOrder(next));
}

// A glider is back to its own shape, one cell further down and right, every four steps; on
// the wrapped board it keeps doing so while it crosses the corner.
TEST(game, gliderTravelsDiagonallyAcrossTheWrappedCorner)
{
    const std::vector<Coord2D> shape{{1, 0}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
    struct Case {
        std::int32_t width, height, startCol, startRow;
    };
    const Case cases[] = {
        {columns, rows, 10, 20}, {columns, rows, columns - 3, rows - 3}, {7, 9, 5, 7}};
    for (const auto& c : cases) {
        auto at = [&](std::int32_t dx, std::int32_t dy) {
            std::vector<Coord2D> cells;
            for (const auto s : shape)
                cells.push_back({(s.col + c.startCol + dx) % c.width,
                                 (s.row + c.startRow + dy) % c.height});
            return liveInScanOrder(boardWith(c.width, c.height, cells));
        };
        Board current = boardWith(c.width, c.height, at(0, 0));
        Board next = game::createGameData(c.width, c.height, false);
        for (int moved = 1; moved <= 6; ++moved) {
            for (int step = 0; step < 4; ++step) {
                game::tick(current, next);
                std::swap(current, next);
            }
            ASSERT_EQ(at(moved, moved), liveInScanOrder(current))
                << c.width << " x " << c.height << " after " << 4 * moved << " steps";
        }
    }
}

// The rule written independently: neighbours by remainder, each of the eight offsets counted.
// Writes the next generation into `next` and returns the changed cells in scan order.
Changes independentTick(const Board& b, Board& next)
{
    Changes changes;
    for (std::int32_t r = 0; r < b.height; ++r)
        for (std::int32_t c = 0; c < b.width; ++c) {
            int n = 0;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc)
                    if (dr != 0 || dc != 0)
                        n += b((c + dc + b.width) % b.width, (r + dr + b.height) % b.height);
            next(c, r) = n == 3 || (n == 2 && b(c, r));
            if (bool(next(c, r)) != bool(b(c, r)))
                changes.push_back({c, r});
        }
    return changes;
}

// A board whose cells are each live with probability `density`, drawn from `random`.
Board randomBoard(std::int32_t width, std::int32_t height, double density, std::mt19937& random)
{
    std::bernoulli_distribution live(density);
    Board board = game::createGameData(width, height, false);
    for (Cell& cell : *board.impl)
        cell = live(random);
    return board;
}

// The fast step and an oracle run side by side from the same random boards for several
// generations; the next boards and the change lists must be identical. The oracles are the rule
// written independently above and the literal reference step that the game keeps. The sizes
// cover the boards where neighbours fold onto one another (fewer than three columns or rows),
// widths and heights on either side of multiples of 8 and 64 (the fast step packs the board
// into 8 × 8 tiles and works on words of 64 cells), and the program's board.
TEST(game, tickMatchesEachOracleOnRandomBoards)
{
    struct Oracle {
        const char* name;
        Changes (*step)(const Board& current, Board& next);
    };
    const Oracle oracles[] = {{"independent rule", independentTick},
                              {"reference tick", game::referenceTick}};
    const std::pair<std::int32_t, std::int32_t> sizes[] = {
        {0, 0},    {0, 3},    {4, 0},    {1, 1},    {1, 2},    {2, 1},    {1, 9},
        {9, 1},    {2, 2},    {2, 7},    {7, 2},    {3, 1},    {1, 3},    {3, 3},
        {5, 2},    {17, 4},   {2, 64},   {3, 65},   {8, 8},    {8, 1},    {1, 8},
        {7, 9},    {9, 7},    {16, 17},  {15, 16},  {63, 5},   {64, 3},   {65, 7},
        {65, 66},  {64, 1},   {65, 2},   {127, 9},  {128, 4},  {129, 11}, {130, 1},
        {200, 13}, {257, 6},  {383, 17}, {448, 3},  {columns, rows},
    };
    const double densities[] = {0.05, 0.5, 0.9};
    constexpr int generations = 6;
    for (const Oracle& oracle : oracles) {
        std::uint32_t seed = 1;
        for (const auto& [width, height] : sizes) {
            for (const double density : densities) {
                std::mt19937 random(seed++);
                Board current = randomBoard(width, height, density, random);
                Board expectedCurrent = game::createGameData(width, height, *current.impl);
                // Whatever `next` holds before the step must not matter: give each side other
                // cells.
                Board next = randomBoard(width, height, 0.5, random);
                Board expectedNext = randomBoard(width, height, 0.5, random);
                for (int generation = 1; generation <= generations; ++generation) {
                    const std::string where =
                        std::string(oracle.name) + ", " + std::to_string(width) + " x " +
                        std::to_string(height) + ", density " + std::to_string(density) +
                        ", seed " + std::to_string(seed - 1) + ", generation " +
                        std::to_string(generation);
                    const Changes expectedChanges = oracle.step(expectedCurrent, expectedNext);
                    const Changes changes = game::tick(current, next);
                    ASSERT_EQ(game::matrixToString(expectedNext), game::matrixToString(next))
                        << where;
                    ASSERT_EQ(expectedChanges, changes) << where;
                    ASSERT_EQ(*expectedCurrent.impl, *current.impl) << where << ": only read";
                    std::swap(current, next);
                    std::swap(expectedCurrent, expectedNext);
                }
            }
        }
    }
}

TEST(game, tickNeedsBoardsOfOneSize)
{
    const Board current = game::createGameData(4, 4, false);
    Board wider = game::createGameData(5, 4, false);
    Board lower = game::createGameData(4, 3, false);
    EXPECT_THROW(game::tick(current, wider), failure::AssertionFailure);
    EXPECT_THROW(game::tick(current, lower), failure::AssertionFailure);
}

TEST(game, tickOnABoardWithoutCells)
{
    const Board current = game::createGameData(0, 5, false);
    Board next = game::createGameData(0, 5, false);
    EXPECT_TRUE(game::tick(current, next).empty());
}

TEST(game, neighboursInTableOrderUnfolded)
{
    const std::array<Coord2D, 8> expected{{{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                           {1, 0}, {-1, 1}, {0, 1}, {1, 1}}};
    EXPECT_EQ(expected, game::neighboursOf({0, 0}));
}

TEST(game, livingCellsInColumnOrder)
{
    EXPECT_EQ((std::vector<Coord2D>{{0, 1}, {5, 0}}),
              game::livingCells(boardWith(8, 3, {{5, 0}, {0, 1}})));
    EXPECT_TRUE(game::livingCells(game::createGameData(0, 0, false)).empty());
}

TEST(game, createAllDead)
{
    const Board board = game::createGameData(columns, rows, false);
    EXPECT_EQ(columns, board.width);
    EXPECT_EQ(rows, board.height);
    ASSERT_EQ(std::size_t(columns * rows), board.impl->size());
    EXPECT_EQ(0, std::count(board.impl->begin(), board.impl->end(), Cell{true}));
}

TEST(game, createRandomIsAboutHalfLive)
{
    const Board board = game::createGameData(columns, rows, true);
    const std::size_t cells = std::size_t(columns * rows);
    ASSERT_EQ(cells, board.impl->size());
    const auto live = std::count_if(board.impl->begin(), board.impl->end(),
                                    [](Cell c) { return bool(c); });
    // Twelve standard deviations (half the square root of the cell count each) either side of
    // one half: 10368 ± 864 on the 20736 cells of the 192 × 108 board.
    EXPECT_NEAR(double(cells) / 2, double(live), 6 * std::sqrt(double(cells)));
    EXPECT_NE(*board.impl, *game::createGameData(columns, rows, true).impl)
        << "two random boards in a row came out equal";
}

TEST(game, createdBoardsShareNoCells)
{
    Board first = game::createGameData(3, 3, false);
    const Board second = game::createGameData(3, 3, false);
    first(1, 1) = true;
    EXPECT_FALSE(second(1, 1));
}

TEST(game, createFromCellsTakesThemOver)
{
    std::vector<Cell> data{true, false, true, true};
    const auto* storage = data.data();
    const Board board = game::createGameData(2, 2, std::move(data));
    EXPECT_EQ(storage, board.impl->data());
    EXPECT_EQ((std::vector<Cell>{true, false, true, true}), *board.impl);
    EXPECT_EQ((std::vector<Cell>{true, false, true, false}),
              *game::createGameData(2, 2, std::vector<Cell>{true, false, true}).impl);
}

TEST(game, emptyRandomBoardsAndSequences)
{
    EXPECT_TRUE(game::createGameData(0, 0, true).impl->empty());
    EXPECT_TRUE(game::randomArray(0).empty());
    EXPECT_EQ(7u, game::randomArray(7).size());
}

TEST(game, textForm)
{
    EXPECT_EQ("\n\nX__\n_X_", game::matrixToString(boardWith(3, 2, {{0, 0}, {1, 1}})));
    EXPECT_EQ("\n\n_", game::matrixToString(game::createGameData(1, 1, false)));
    EXPECT_EQ("\n", game::matrixToString(game::createGameData(0, 0, false)));
    EXPECT_EQ("\n", game::matrixToString(0, 4, {}));
    const std::string big = game::matrixToString(game::createGameData(columns, rows, true));
    EXPECT_EQ(std::size_t(1 + rows * (columns + 1)), big.size());
}

TEST(game, textFormNeedsMatchingSize)
{
    EXPECT_THROW(game::matrixToString(2, 2, std::vector<Cell>(3)), failure::AssertionFailure);
}

} // namespace
