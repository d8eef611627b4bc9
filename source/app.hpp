#pragma once
// The program: start-up, the keyboard controls, the per-frame task, shutdown, and the
// outermost failure report.
//
// Keys: space runs and pauses, plus and minus change the delay between loop turns (so do the
// key of + where + needs Shift, whose code is =, and the keypad's + and -), c clears the board,
// r fills it at random, q quits, as does closing the window. While running, each
// frame draws the board and then advances it one generation; the run pauses by itself after a
// step that changes nothing or whose changes equal those of the step two generations earlier.

#include "game.hpp"
#include "sdl.hpp"
#include "sdlui.hpp"

#include <array>
#include <cstdint>
#include <exception>
#include <vector>

namespace app {

// The window as it first opens: its title, its size in pixels, its position (the system's
// choice) and its flags (drawn with OpenGL, resizable). It can be resized after.
inline constexpr char windowTitle[] = "SDL Test";
inline constexpr int windowWidth = 1280;
inline constexpr int windowHeight = 720;
inline constexpr int windowPosition = SDL_WINDOWPOS_UNDEFINED;
inline constexpr std::uint32_t windowFlags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;

// The change lists of the last three steps, newest first.
using History = std::array<std::vector<arrays::Coord2D>, 3>;

// What the keyboard handler and the per-frame task share with `main`.
struct State {
    game::Board game;  // the current board: what is drawn and what the next step reads
    bool exit = false; // quit requested
    bool pause = true; // no step is taken while paused
    game::Board next;  // scratch board each step writes into; same size as `game`
    History changes{};
    sdlui::GameView* view = nullptr; // what the frames of runGame draw with
};

// The delay after one press of a plus key and of a minus key.
std::uint32_t raisedDelay(std::uint32_t delay);
std::uint32_t loweredDelay(std::uint32_t delay);

// The keyboard and quit handler: acts on key presses (by key code) and the quit request.
void gameEvHdl(State& state, const SDL_Event& event);

// The step half of a frame: unless paused, one generation, the history, the exchange of the
// two boards and the automatic pause.
void advance(State& state);

// The per-frame task: `view` draws the current board, then `advance` steps it. A frame thus
// shows the board as it stood before that frame's step.
void gameExec(State& state, sdlui::GameView& view);

// Registers, with this thread's event loop, the view's event handler bound to `view`, then the
// keyboard handler and the per-frame task bound to `state`, which keeps `view` for the frames,
// and turns the loop until `state.exit` is set. Tasks registered before run ahead of the
// per-frame task in each turn. The registrations stay after it returns, so `state` and `view`
// must outlive every later `run` on this thread.
void runGame(State& state, sdlui::GameView& view);

// Brings SDL, the window, the boards and the view up, runs the loop until the user quits,
// takes everything down in reverse order and returns 0. Failures leave it raised.
int main();

// The outermost level of the process: runs `main` and, when a failure escapes it (after the
// clean-ups of everything `main` had brought up), reports it and returns 1.
int processEntry() noexcept;

// Reports a failure: a line break on standard error, then its description; where standard
// error cannot be written, SDL's message box (when the library is loaded) shows it instead.
void report(std::exception_ptr failure) noexcept;

} // namespace app
