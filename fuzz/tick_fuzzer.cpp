// Checks the fast generation step against the rule: boards of any size, the degenerate ones
// included, with any cells, over several generations. Both must give the same next board and
// the same change list; the fast step must not touch the board it reads, and must not depend on
// what the board it writes held before.
//
// The rule is the fuzzer's own literal step, the rule as its definition reads, cell by cell. It
// does what game::referenceTick does, and the unit tests hold both to the rule, but it is built
// without libFuzzer's coverage instrumentation and reads cells without an assertion per
// neighbour: under the sanitizers those make game::referenceTick by far the slowest part of
// each generation, many times slower than the fast step it would check.
//
// Most inputs take boards of at most 72 × 72 cells, nine of the fast step's 8 × 8 tiles each
// way, which show its partial tiles, its runs of several tiles and bands, the 64-cell words and
// its wrapping. An input whose first byte (the last of its data) is 76 takes boards of up to
// 200 × 200, the program's 192 × 108 among them. An input asks for 1 to 32 generations and gets
// as many as fit in 2^18 cell steps, at least one.
//
// At exit it prints the generations stepped and the cells of those generations, with their
// rates per second, after libFuzzer's own figures.

#include "game.hpp"

#include "require.hpp"
#include "tally.hpp"
#include "tick_input.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using game::Board;
using game::Cell;

// Generations stepped by both steps, and the cells of those generations.
Tally<2> tally({"generations", "cell_generations"});

// `count` cells read from `bits` one bit each, repeated when the bits run out; all dead when
// there are none.
std::vector<Cell> cellsFrom(const std::vector<std::uint8_t>& bits, std::size_t count,
                            bool inverted)
{
    std::vector<Cell> cells(count);
    if (bits.empty())
        return cells;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t bit = i % (bits.size() * 8);
        cells[i] = (((bits[bit / 8] >> (bit % 8)) & 1) != 0) != inverted;
    }
    return cells;
}

// The rule, cell by cell: each cell counts its eight neighbours, each offset folded onto the
// opposite edge on its own, so that on a board narrower or lower than three cells a neighbour
// that several offsets reach counts once for each; a dead cell with three is born, a live cell
// with two or three survives. Writes every cell of `next` and returns the cells that changed,
// in scan order.
std::vector<game::Coord2D> literalStep(const Board& current, Board& next)
{
    const std::int32_t width = current.width;
    const std::int32_t height = current.height;
    const Cell* const cells = current.impl->data();
    Cell* const out = next.impl->data();
    const auto at = [&](std::int32_t col, std::int32_t row) {
        return cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                     static_cast<std::size_t>(col)]
                   ? 1
                   : 0;
    };
    std::vector<game::Coord2D> changes;
    for (std::int32_t row = 0; row < height; ++row) {
        const std::int32_t up = (row + height - 1) % height;
        const std::int32_t down = (row + 1) % height;
        for (std::int32_t col = 0; col < width; ++col) {
            const std::int32_t left = (col + width - 1) % width;
            const std::int32_t right = (col + 1) % width;
            const int neighbours = at(left, up) + at(col, up) + at(right, up) + at(left, row) +
                                   at(right, row) + at(left, down) + at(col, down) +
                                   at(right, down);
            const bool alive = at(col, row) != 0;
            const bool becomes = neighbours == 3 || (neighbours == 2 && alive);
            out[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                static_cast<std::size_t>(col)] = becomes;
            if (becomes != alive)
                changes.push_back({col, row});
        }
    }
    return changes;
}

std::string cellText(const game::Coord2D& cell)
{
    return "(" + std::to_string(cell.col) + ", " + std::to_string(cell.row) + ")";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzz::TickInput input = fuzz::readTickInput(data, size);
    const std::int32_t width = input.width;
    const std::int32_t height = input.height;
    const int asked = input.generations;
    const std::vector<std::uint8_t>& bits = input.bits;
    const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    constexpr std::size_t cellSteps = std::size_t{1} << 18;
    const int generations =
        count == 0 ? asked
                   : std::max(1, std::min(asked, static_cast<int>(cellSteps / count)));

    // The two scratch boards start out different from each other and from the board read, so a
    // step that reads its scratch board's old cells shows up as a difference.
    Board fast = game::createGameData(width, height, cellsFrom(bits, count, false));
    Board fastNext = game::createGameData(width, height, cellsFrom(bits, count, true));
    Board literal = game::createGameData(width, height, cellsFrom(bits, count, false));
    Board literalNext = game::createGameData(width, height, std::vector<Cell>(count, true));

    for (int generation = 0; generation < generations; ++generation) {
        const auto where = [&] {
            return "generation " + std::to_string(generation + 1) + " of a " +
                   std::to_string(width) + " × " + std::to_string(height) + " board: ";
        };
        const std::vector<Cell> before = *fast.impl;
        const std::vector<game::Coord2D> fastChanges = game::tick(fast, fastNext);
        const std::vector<game::Coord2D> literalChanges =
            literalStep(literal, literalNext);
        require(*fast.impl == before,
                [&] { return where() + "the fast step wrote the board it read"; });
        require(fastChanges == literalChanges, [&] {
            const auto [fastEnd, literalEnd] =
                std::mismatch(fastChanges.begin(), fastChanges.end(), literalChanges.begin(),
                              literalChanges.end());
            const auto at = [](const auto& end, const auto& changes) {
                return end == changes.end() ? std::string("the end") : cellText(*end);
            };
            return where() + "the fast step's change list has " +
                   std::to_string(fastChanges.size()) + " cells, the literal step's " +
                   std::to_string(literalChanges.size()) + "; at index " +
                   std::to_string(fastEnd - fastChanges.begin()) + " the fast one has " +
                   at(fastEnd, fastChanges) + ", the literal one " +
                   at(literalEnd, literalChanges);
        });
        require(*fastNext.impl == *literalNext.impl, [&] {
            const auto index = static_cast<std::size_t>(
                std::mismatch(fastNext.impl->begin(), fastNext.impl->end(),
                              literalNext.impl->begin())
                    .first -
                fastNext.impl->begin());
            const auto columns = static_cast<std::size_t>(width);
            const auto cell = game::Coord2D{static_cast<std::int32_t>(index % columns),
                                            static_cast<std::int32_t>(index / columns)};
            return where() + "cell " + cellText(cell) + " of the next board is " +
                   ((*fastNext.impl)[index] ? "live" : "dead") + " after the fast step, " +
                   ((*literalNext.impl)[index] ? "live" : "dead") + " after the literal one";
        });
        std::swap(fast, fastNext);
        std::swap(literal, literalNext);
        ++tally.counts[0];
        tally.counts[1] += count;
    }
    return 0;
}
