#include "app.hpp"

#include "eventloop.hpp"
#include "sdlui.hpp"
#include "standard_error.hpp"

#include <string>
#include <utility>

namespace app {

namespace {

// SDL is shut down on every path out of `main` once it has been initialised.
struct SdlSession {
    SdlSession() = default;
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;
    ~SdlSession() { sdl::sdlQuit(); }
};

// Owns the window until the view takes it over.
class WindowOwner {
public:
    explicit WindowOwner(SDL_Window* window) : _window(window) {}
    WindowOwner(const WindowOwner&) = delete;
    WindowOwner& operator=(const WindowOwner&) = delete;
    ~WindowOwner() { sdl::release(_window); }

    SDL_Window* get() const { return _window; }
    void handOver() { _window = nullptr; }

private:
    SDL_Window* _window;
};

// The view keeps a copy of the board it drew last and writes mouse edits through it. Both
// the exchange after a step and the replacement by c or r therefore move cells into the
// current board's own storage rather than swapping board records: the view's copy keeps
// sharing that storage, so an edit made at any moment reaches the board on screen. Moving a
// cell sequence copies no cell.
void exchangeCells(game::Board& current, game::Board& next)
{
    std::swap(*current.impl, *next.impl);
}

void replaceCells(game::Board& current, game::Board replacement)
{
    *current.impl = std::move(*replacement.impl);
}

// The per-frame task as runGame registers it: bound to the state alone, which keeps the view.
void frame(State& state)
{
    gameExec(state, *state.view);
}

} // namespace

std::uint32_t raisedDelay(std::uint32_t delay)
{
    return delay < 100 ? delay + 10 : delay;
}

std::uint32_t loweredDelay(std::uint32_t delay)
{
    return delay > 10 ? delay - 10 : 1;
}

void gameEvHdl(State& state, const SDL_Event& event)
{
    if (event.type == SDL_QUIT) {
        state.exit = true;
        return;
    }
    if (event.type != SDL_KEYDOWN)
        return;
    switch (event.key.keysym.sym) {
    case SDLK_SPACE:
        state.pause = !state.pause;
        break;
    // Where + needs Shift, as on US and UK keyboards, its key's code is =; the keypad's + and
    // - have codes of their own.
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS:
        eventloop::delay = raisedDelay(eventloop::delay);
        break;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
        eventloop::delay = loweredDelay(eventloop::delay);
        break;
    case SDLK_c:
        replaceCells(state.game,
                     game::createGameData(state.game.width, state.game.height, false));
        break;
    case SDLK_r:
        replaceCells(state.game, game::createGameData(state.game.width, state.game.height, true));
        break;
    case SDLK_q:
        state.exit = true;
        break;
    default:
        break;
    }
}

void advance(State& state)
{
    if (state.pause)
        return;
    arrays::pushNdrop(state.changes, game::tick(state.game, state.next));
    exchangeCells(state.game, state.next);
    if (state.changes[0].empty() || state.changes[0] == state.changes[2])
        state.pause = true;
}

void gameExec(State& state, sdlui::GameView& view)
{
    view.render(state.game);
    advance(state);
}

void runGame(State& state, sdlui::GameView& view)
{
    state.view = &view;
    eventloop::addEventHandler(eventloop::handler<&sdlui::GameView::eventHandler>(view));
    eventloop::addEventHandler(eventloop::handler<&gameEvHdl>(state));
    eventloop::addRunTask(eventloop::task<&frame>(state));
    eventloop::run(&state.exit);
}

int main()
{
    sdl::sdlInit();
    const SdlSession session;
    WindowOwner win(sdl::createWindow(windowTitle, windowPosition, windowPosition, windowWidth,
                                      windowHeight, windowFlags));
    State state;
    state.game = game::createGameData(game::boardWidth, game::boardHeight, false);
    sdlui::GameView gameView(win.get());
    win.handOver();
    state.exit = false;
    state.pause = true;
    state.next = game::createGameData(state.game.width, state.game.height, false);
    state.changes = {};
    runGame(state, gameView);
    // Leaving this scope disposes of the view (renderer, then window), then shuts SDL down.
    return 0;
}

int processEntry() noexcept
{
    try {
        StandardError::prepare();
        return main();
    } catch (...) {
        report(std::current_exception());
        return 1;
    }
}

void report(std::exception_ptr failure) noexcept
{
    const std::string description = failure::describe(failure);
    if (StandardError::writeLineBreak())
        StandardError::writeDescription(description);
    else
        StandardError::showMessageBox(failure::typeNameOf(failure), description);
}

} // namespace app
