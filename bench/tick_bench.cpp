// Benchmarks of the generation step. The fast tick and the literal reference run in the same
// process on the same boards, and the ratios of their times are printed at the end of the run.

#include "game.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>

namespace {

using game::Board;
using Step = std::vector<game::Coord2D> (*)(const game::Board&, game::Board&);

// A board whose cells are each live with probability one half, the same for the same seed.
Board denseBoard(std::int32_t width, std::int32_t height, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::bernoulli_distribution live(0.5);
    Board board = game::createGameData(width, height, false);
    for (game::Cell& cell : *board.impl)
        cell = live(random);
    return board;
}

// A random board after 2,000 generations: mostly still lifes and blinkers, few changes a step.
Board settledSoup(std::int32_t width, std::int32_t height, std::uint32_t seed)
{
    Board current = denseBoard(width, height, seed);
    Board next = game::createGameData(width, height, false);
    for (int generation = 0; generation < 2000; ++generation) {
        game::tick(current, next);
        std::swap(current, next);
    }
    return current;
}

// Steps `start` into a board of its own once per iteration. The board stepped is always the
// same, so every iteration does the same work, the change list included.
void stepBoard(benchmark::State& state, Step step, const Board& start)
{
    Board next = game::createGameData(start.width, start.height, false);
    std::size_t changes = 0;
    for (auto _ : state) {
        const auto list = step(start, next);
        changes = list.size();
        benchmark::DoNotOptimize(list.data());
        benchmark::ClobberMemory();
    }
    const auto cells = static_cast<std::int64_t>(start.width) * start.height;
    state.SetItemsProcessed(state.iterations() * cells);
    state.counters["changes"] = static_cast<double>(changes);
}

// Prints the usual table, and remembers each benchmark's best time per iteration, by wall clock
// and by processor time, so that ratios between benchmarks of this run can be printed after it.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Times {
        double wall = 0;
        double processor = 0;
    };

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
                continue;
            const auto iterations = static_cast<double>(run.iterations);
            const Times times{run.real_accumulated_time / iterations,
                              run.cpu_accumulated_time / iterations};
            const std::string name = run.run_name.function_name;
            const auto found = best.find(name);
            if (found == best.end()) {
                best[name] = times;
            } else {
                found->second.wall = std::min(found->second.wall, times.wall);
                found->second.processor = std::min(found->second.processor, times.processor);
            }
        }
    }

    // The reference's times over the fast tick's on `board`, or nothing when either did not run.
    std::optional<Times> ratio(const std::string& board) const
    {
        const auto fast = best.find("tick/" + board + "/fast");
        const auto reference = best.find("tick/" + board + "/reference");
        if (fast == best.end() || reference == best.end())
            return std::nullopt;
        return Times{reference->second.wall / fast->second.wall,
                     reference->second.processor / fast->second.processor};
    }

private:
    std::map<std::string, Times> best;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    const Board dense = denseBoard(192, 108, 1);
    const Board settled = settledSoup(192, 108, 1);
    const std::pair<const char*, Step> steps[] = {{"fast", game::tick},
                                                  {"reference", game::referenceTick}};
    for (const auto& [kind, step] : steps) {
        benchmark::RegisterBenchmark((std::string("tick/dense/") + kind).c_str(), stepBoard,
                                     step, dense)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("tick/settled/") + kind).c_str(), stepBoard,
                                     step, settled)
            ->Unit(benchmark::kMicrosecond);
    }
    // Boards kept alive for the whole run: registered benchmarks refer to them.
    std::map<std::int32_t, Board> squares;
    for (const std::int32_t side : {64, 256, 1024, 4096}) {
        squares.emplace(side, denseBoard(side, side, 2));
        benchmark::RegisterBenchmark(("scaling/" + std::to_string(side)).c_str(), stepBoard,
                                     game::tick, squares.at(side))
            ->Unit(benchmark::kMicrosecond);
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const char* board : {"dense", "settled"})
        if (const auto ratio = reporter.ratio(board))
            std::printf("192 x 108, %s: the fast tick is %.1f times as fast as the reference by "
                        "wall clock, %.1f times by processor time\n",
                        board, ratio->wall, ratio->processor);
    return 0;
}
