/*
 * Steps a board one generation by counting each cell's neighbours one at a time, and creates,
 * lists and prints boards. referenceTick takes unfolded positions from neighboursOf and folds each
 * back with boundCorrect before reading it. Random boards pass from randomArray to the vector
 * overload of createGameData, drawing on one generator whose state carries over from fill to fill.
 */
#include "game.hpp"

#include <cstddef>
#include <random>

namespace game {

std::array<Coord2D, 8> neighboursOf(Coord2D coord)
{
    std::array<Coord2D, 8> result;
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = coord + neighboursRelativeCoordinate[i];
    return result;
}

std::vector<Coord2D> referenceTick(const Board& current, Board& next)
{
    LIFE_ASSERT(current.width == next.width && current.height == next.height);
    std::vector<Coord2D> changes;
    for (std::int32_t row = 0; row < current.height; ++row) {
        for (std::int32_t col = 0; col < current.width; ++col) {
            const Coord2D here{col, row};
            int n = 0;
            for (const Coord2D neighbour : neighboursOf(here))
                n += current[arrays::boundCorrect(neighbour, current)] ? 1 : 0;
            // Later cells still read this one from `current`, so boards sharing cells would mix
            // two generations.
            next[here] = n == 3 || (n == 2 && current[here]);
            if (bool(next[here]) != bool(current[here]))
                changes.push_back(here);
        }
    }
    return changes;
}

std::vector<Coord2D> livingCells(Board arr)
{
    std::vector<Coord2D> result;
    // Column first, unlike referenceTick's row-first list, so the two orders differ.
    for (std::int32_t i = 0; i < arr.width; ++i)
        for (std::int32_t j = 0; j < arr.height; ++j)
            if (arr(i, j))
                result.push_back({i, j});
    return result;
}

Board createGameData(std::int32_t width, std::int32_t height, bool randomInit)
{
    if (!randomInit)
        return createGameData(width, height, std::vector<Cell>{});
    // Must precede the casts, which would turn -1 into 4294967295.
    LIFE_ASSERT(width >= 0 && height >= 0);
    return createGameData(width, height,
                          randomArray(static_cast<std::uint32_t>(width) *
                                      static_cast<std::uint32_t>(height)));
}

Board createGameData(std::int32_t width, std::int32_t height, std::vector<Cell> data)
{
    return Board(width, height, std::move(data));
}

namespace {

// The process's one generator, seeded once on first use with a value that differs per run.
std::mt19937& generator()
{
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}

} // namespace

std::vector<Cell> randomArray(std::uint32_t len)
{
    std::vector<Cell> result(len);
    std::uniform_int_distribution<int> coin(0, 1);
    for (Cell& cell : result)
        cell = coin(generator()) == 1;
    LIFE_ASSERT(result.size() == len);
    return result;
}

std::string matrixToString(Board gd)
{
    return matrixToString(static_cast<std::uint32_t>(gd.width),
                          static_cast<std::uint32_t>(gd.height), *gd.impl);
}

std::string matrixToString(std::uint32_t w, std::uint32_t h, const std::vector<Cell>& data)
{
    // Multiplied in 64 bits: in 32 bits 65536 × 65536 would wrap to 0 and match empty data.
    LIFE_ASSERT(std::uint64_t{w} * h == data.size());
    std::string text(1, '\n');
    text.reserve(1 + data.size() + h);
    for (std::size_t i = 0; i < data.size(); ++i) {
        // With `w` 0 the assertion leaves `data` empty, so this never divides by zero. A 2 × 2
        // live board gives "\n\nXX\nXX", the 7 characters reserved.
        if (i % w == 0)
            text += '\n';
        text += data[i] ? 'X' : '_';
    }
    return text;
}

} // namespace game
