// Checks the fast generation step against the literal one: boards of any size up to 200 × 200,
// including the degenerate ones, with any cells, over several generations. Both steps must write
// the same next board and return the same change list, must not touch the board they read, and
// must not depend on what the board they write held before.

#include "game.hpp"

#include "require.hpp"
#include "tally.hpp"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using game::Board;
using game::Cell;

// Generations stepped by both steps, and the cells of those generations.
Tally<2> tally({"generations", "cell_generations"});

bool sameCells(const Board& a, const Board& b)
{
    return a.width == b.width && a.height == b.height && *a.impl == *b.impl;
}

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const auto width = in.ConsumeIntegralInRange<std::int32_t>(0, 200);
    const auto height = in.ConsumeIntegralInRange<std::int32_t>(0, 200);
    const int generations = in.ConsumeIntegralInRange(1, 8);
    const std::vector<std::uint8_t> bits = in.ConsumeRemainingBytes<std::uint8_t>();
    const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);

    // The two scratch boards start out different from each other and from the board read, so a
    // step that reads its scratch board's old cells shows up as a difference.
    Board fast = game::createGameData(width, height, cellsFrom(bits, count, false));
    Board fastNext = game::createGameData(width, height, cellsFrom(bits, count, true));
    Board reference = game::createGameData(width, height, cellsFrom(bits, count, false));
    Board referenceNext = game::createGameData(width, height, std::vector<Cell>(count, true));

    for (int generation = 0; generation < generations; ++generation) {
        const std::vector<Cell> before = *fast.impl;
        const std::vector<game::Coord2D> fastChanges = game::tick(fast, fastNext);
        const std::vector<game::Coord2D> referenceChanges =
            game::referenceTick(reference, referenceNext);
        require(*fast.impl == before);
        require(fastChanges == referenceChanges);
        require(sameCells(fastNext, referenceNext));
        std::swap(fast, fastNext);
        std::swap(reference, referenceNext);
        ++tally.counts[0];
        tally.counts[1] += count;
    }
    return 0;
}
