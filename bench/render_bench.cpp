// One frame of the board view (GameView::render) on every SDL renderer this machine offers, side
// by side in one run: an empty board, which costs the floor of a frame (the clear, the cell
// lookups and the present), and a half-live one, without and with the grid of a drag, on the
// program's 192 × 108 board in a 1280 × 720 window. After the table it prints, for each
// renderer, what a half-live frame costs over an empty one.
//
// Renderers: on Linux SDL's software renderer on the offscreen video driver, and OpenGL on the
// X11 one when a display is reachable (Xvfb serves, with Mesa's software OpenGL); on Windows
// Direct3D 9, SDL's default there, and the software renderer.

#include "game.hpp"
#include "loaded_sdl.hpp"
#include "sdl.hpp"
#include "sdlui.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

struct Renderer {
    const char* name;        // SDL's name of the render driver
    const char* videoDriver; // SDL's name of the video driver it runs on
};

#if defined(_WIN32)
const Renderer renderers[] = {{"direct3d", "windows"}, {"software", "windows"}};

void setEnvironment(const char* name, const char* value)
{
    _putenv_s(name, value);
}
#else
const Renderer renderers[] = {{"software", "offscreen"}, {"opengl", "x11"}};

void setEnvironment(const char* name, const char* value)
{
    setenv(name, value, 1);
}
#endif

game::Board randomBoard()
{
    std::mt19937 random(1);
    std::bernoulli_distribution live(0.5);
    game::Board board = game::createGameData(192, 108, false);
    for (game::Cell& cell : *board.impl)
        cell = live(random);
    return board;
}

// SDL initialised on the renderer's video driver, and a view whose renderer is the one asked
// for. SDL falls back on another renderer when the one named cannot be made; `made` tells which
// one was.
class Screen {
public:
    explicit Screen(const Renderer& renderer)
    {
        // The environment outranks the program's own choice of video driver. A renderer named
        // this way would not batch its draw calls, which the program's, left to SDL's choice,
        // does: batching is asked for.
        setEnvironment("SDL_VIDEODRIVER", renderer.videoDriver);
        setEnvironment("SDL_RENDER_DRIVER", renderer.name);
        setEnvironment("SDL_RENDER_BATCHING", "1");
        sdl::sdlInit();
        try {
            SDL_Window* window = sdl::createWindow("render benchmark", 0, 0, 1280, 720, 0);
            try {
                view = std::make_unique<sdlui::GameView>(window);
            } catch (...) {
                sdl::release(window);
                throw;
            }
            SDL_RendererInfo info{};
            const auto getRenderer =
                requiredSdlFunction<decltype(SDL_GetRenderer)>("SDL_GetRenderer");
            const auto getRendererInfo =
                requiredSdlFunction<decltype(SDL_GetRendererInfo)>("SDL_GetRendererInfo");
            if (getRendererInfo(getRenderer(window), &info) == 0)
                made = info.name;
        } catch (...) {
            sdl::sdlQuit();
            throw;
        }
    }
    ~Screen()
    {
        view.reset();
        sdl::sdlQuit();
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    std::unique_ptr<sdlui::GameView> view;
    std::string made;
};

// Whether the renderer can be had here; otherwise why not.
std::string unavailability(const Renderer& renderer)
{
    try {
        const Screen screen(renderer);
        return screen.made == renderer.name ? "" : "SDL made the " + screen.made + " renderer";
    } catch (const failure::Fatal& failed) {
        return failed.what();
    } catch (const failure::Recoverable& failed) {
        return failed.what();
    }
}

enum class Board { empty, halfLive };

void renderFrame(benchmark::State& state, Renderer renderer, Board kind, bool dragging)
{
    Screen screen(renderer);
    game::Board board =
        kind == Board::empty ? game::createGameData(192, 108, false) : randomBoard();
    if (dragging) {
        SDL_Event press{};
        press.type = SDL_MOUSEBUTTONDOWN;
        press.button.button = SDL_BUTTON_LEFT;
        screen.view->eventHandler(press);
    }
    // A first frame sets the window's minimum size; the frames measured are all alike.
    screen.view->render(board);
    for (auto _ : state)
        screen.view->render(board);
    state.SetItemsProcessed(state.iterations() * board.width * board.height);
}

// Prints the usual table, and remembers each benchmark's time per iteration by wall clock, so
// that the ratios between the frames of one renderer can be printed after it.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
                continue;
            const double wall = run.real_accumulated_time / static_cast<double>(run.iterations);
            const std::string name = run.run_name.function_name;
            const auto found = best.find(name);
            if (found == best.end() || wall < found->second)
                best[name] = wall;
        }
    }

    // The wall-clock time of one frame of `what` on `renderer`, or 0 when it did not run.
    double time(const std::string& renderer, const std::string& what) const
    {
        const auto found = best.find("frame/" + renderer + "/" + what);
        return found == best.end() ? 0 : found->second;
    }

private:
    std::map<std::string, double> best;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    struct Frame {
        const char* name;
        Board board;
        bool grid;
    };
    const Frame frames[] = {{"empty", Board::empty, false},
                            {"half-live", Board::halfLive, false},
                            {"half-live+grid", Board::halfLive, true}};
    for (const Renderer& renderer : renderers) {
        if (const std::string why = unavailability(renderer); !why.empty()) {
            std::printf("%s renderer not available, not measured: %s\n", renderer.name,
                        why.c_str());
            continue;
        }
        for (const Frame& frame : frames)
            benchmark::RegisterBenchmark(
                (std::string("frame/") + renderer.name + "/" + frame.name).c_str(), renderFrame,
                renderer, frame.board, frame.grid)
                ->Unit(benchmark::kMicrosecond);
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const Renderer& renderer : renderers) {
        const double empty = reporter.time(renderer.name, "empty");
        if (empty <= 0)
            continue;
        for (const char* what : {"half-live", "half-live+grid"}) {
            const double frame = reporter.time(renderer.name, what);
            if (frame > 0)
                std::printf("%s: a %s frame costs %.2f times an empty one (%.0f us over %.0f "
                            "us, wall clock)\n",
                            renderer.name, what, frame / empty, frame * 1e6, empty * 1e6);
        }
    }
    return 0;
}
