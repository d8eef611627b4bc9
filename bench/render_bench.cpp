// One frame of the board view on SDL's software renderer, offscreen: the clear, a cell lookup
// for every cell, a filled rectangle per live cell and the present, on the program's 192 × 108
// board at the window's first size, with and without the grid of a drag.

#include "game.hpp"
#include "sdl.hpp"
#include "sdlui.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

namespace {

game::Board randomBoard()
{
    std::mt19937 random(1);
    std::bernoulli_distribution live(0.5);
    game::Board board = game::createGameData(192, 108, false);
    for (game::Cell& cell : *board.impl)
        cell = live(random);
    return board;
}

void renderFrame(benchmark::State& state, bool dragging)
{
    // The environment outranks the program's choice of video driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    sdl::sdlInit();
    {
        sdlui::GameView view(sdl::createWindow("render benchmark", 0, 0, 1280, 720, 0));
        game::Board board = randomBoard();
        if (dragging) {
            SDL_Event press{};
            press.type = SDL_MOUSEBUTTONDOWN;
            press.button.button = SDL_BUTTON_LEFT;
            view.eventHandler(press);
        }
        for (auto _ : state)
            view.render(board);
        state.SetItemsProcessed(state.iterations() * board.width * board.height);
    }
    sdl::sdlQuit();
}

void BM_render(benchmark::State& state)
{
    renderFrame(state, false);
}
void BM_renderWithGrid(benchmark::State& state)
{
    renderFrame(state, true);
}

BENCHMARK(BM_render)->Name("render/192x108/half-live")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_renderWithGrid)->Name("render/192x108/half-live/grid")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
