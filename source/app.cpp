#include "app.hpp"

#include "eventloop.hpp"
#include "sdlui.hpp"

#include <cstdio>
#include <string>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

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

// Standard error as the report sees it. The one place that differs between systems.
struct StandardError {
    // Called once at process entry, before anything can open a file or a connection.
    static void prepare();
    // Writes a line break; false when standard error cannot be written.
    static bool writeLineBreak();
    // Writes the description: in the console's code page on a console, else as UTF-8.
    static void writeDescription(const std::string& description);
    // Shows the report in a modal message box, when that is possible at all.
    static void showMessageBox(const std::string& caption, const std::string& description);
};

#if defined(_WIN32)
std::wstring wide(const std::string& utf8)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring text(std::size_t(length > 0 ? length : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), text.data(), length);
    return text;
}

bool writeAll(HANDLE handle, const std::string& bytes)
{
    DWORD written = 0;
    return WriteFile(handle, bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

// A Windows process without standard error has no handle for it, or one whose writes fail;
// unlike a closed descriptor, neither can pass to a file the program opens later.
void StandardError::prepare() {}

bool StandardError::writeLineBreak()
{
    const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && writeAll(handle, "\n");
}

void StandardError::writeDescription(const std::string& description)
{
    const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (!GetConsoleMode(handle, &mode)) {
        writeAll(handle, description);
        return;
    }
    const std::wstring text = wide(description);
    const UINT codePage = GetConsoleOutputCP();
    const int length = WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), nullptr,
                                           0, nullptr, nullptr);
    std::string encoded(std::size_t(length > 0 ? length : 0), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), encoded.data(), length,
                        nullptr, nullptr);
    writeAll(handle, encoded);
}

void StandardError::showMessageBox(const std::string& caption, const std::string& description)
{
    MessageBoxW(nullptr, wide(description).c_str(), wide(caption).c_str(), MB_OK | MB_ICONERROR);
}
#else
// Whether standard error was open when the process started.
bool standardErrorOpen = true;

void StandardError::prepare()
{
    // A closed standard error would let the next file or connection the program opens take
    // its number, and the report would then be written into that. Park it on /dev/null and
    // remember that the report has no standard error to go to.
    if (fcntl(STDERR_FILENO, F_GETFD) == -1 && errno == EBADF) {
        standardErrorOpen = false;
        const int parked = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (parked != -1 && parked != STDERR_FILENO)
            close(parked);
    }
    // A report written into a pipe that nobody reads must fail, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
}

bool StandardError::writeLineBreak()
{
    return standardErrorOpen && std::fputs("\n", stderr) >= 0 && std::fflush(stderr) == 0;
}

void StandardError::writeDescription(const std::string& description)
{
    std::fputs(description.c_str(), stderr);
    std::fflush(stderr);
}

void StandardError::showMessageBox(const std::string& caption, const std::string& description)
{
    if (sdl::_isLoaded())
        sdl::api().SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(),
                                            description.c_str(), nullptr);
}
#endif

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
    case SDLK_PLUS:
        eventloop::delay = raisedDelay(eventloop::delay);
        break;
    case SDLK_MINUS:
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
    auto keys = [&state](const SDL_Event& event) { gameEvHdl(state, event); };
    auto frame = [&state, &view] { gameExec(state, view); };
    eventloop::addEventHandler(eventloop::handler<&sdlui::GameView::eventHandler>(view));
    eventloop::addEventHandler(eventloop::handler(keys));
    eventloop::addRunTask(eventloop::task(frame));
    eventloop::run(&state.exit);
}

int main()
{
    sdl::sdlInit();
    const SdlSession session;
    WindowOwner win(sdl::createWindow("SDL Test", SDL_WINDOWPOS_UNDEFINED,
                                      SDL_WINDOWPOS_UNDEFINED, 1280, 720,
                                      SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE));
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
    StandardError::prepare();
    try {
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
