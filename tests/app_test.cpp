#include "app.hpp"

#include "eventloop.hpp"
#include "sdlui.hpp"
#include "standard_error.hpp"

#include "fresh_thread.hpp"
#include "mouse_events.hpp"
#include "screen.hpp"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using mouse_events::motion;
using mouse_events::press;
using mouse_events::release;

using arrays::Coord2D;
using Cells = std::vector<Coord2D>;

using screen::Screen;

constexpr std::int32_t width = game::boardWidth;
constexpr std::int32_t height = game::boardHeight;

const Cells blinker = {{50, 50}, {51, 50}, {52, 50}};
const Cells block = {{50, 50}, {51, 50}, {50, 51}, {51, 51}};
const Cells beehive = {{51, 50}, {52, 50}, {50, 51}, {53, 51}, {51, 52}, {52, 52}};
const Cells glider = {{51, 50}, {52, 51}, {50, 52}, {51, 52}, {52, 52}};

Cells shifted(Cells cells, std::int32_t cols, std::int32_t rows)
{
    for (Coord2D& c : cells)
        c = {c.col + cols, c.row + rows};
    return cells;
}

Cells joined(Cells a, const Cells& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

game::Board boardWith(const Cells& cells)
{
    game::Board board = game::createGameData(width, height, false);
    for (const Coord2D& c : cells)
        board[c] = true;
    return board;
}

// A state of the program's board size holding `cells`, with an all-dead scratch board and an
// empty history.
app::State stateWith(const Cells& cells, bool pause)
{
    app::State state;
    state.game = boardWith(cells);
    state.next = game::createGameData(width, height, false);
    state.pause = pause;
    return state;
}

// `board` advanced by `steps` generations, computed apart from the application.
game::Board generationsLater(const game::Board& board, int steps)
{
    game::Board current = game::createGameData(board.width, board.height, *board.impl);
    game::Board next = game::createGameData(board.width, board.height, false);
    for (int i = 0; i < steps; ++i) {
        game::tick(current, next);
        std::swap(current, next);
    }
    return current;
}

// Whether two boards have the same size and cells; otherwise how many cells differ and where.
testing::AssertionResult sameCells(const game::Board& expected, const game::Board& actual)
{
    if (expected.width != actual.width || expected.height != actual.height)
        return testing::AssertionFailure()
               << "expected a " << expected.width << " x " << expected.height << " board, actual "
               << actual.width << " x " << actual.height;
    long differing = 0;
    std::ostringstream first;
    for (std::int32_t row = 0; row < expected.height; ++row) {
        for (std::int32_t col = 0; col < expected.width; ++col) {
            if (bool(expected(col, row)) == bool(actual(col, row)))
                continue;
            if (differing++ == 0)
                first << "first at " << Coord2D{col, row}.toString() << ": expected "
                      << bool(expected(col, row)) << ", actual " << bool(actual(col, row));
        }
    }
    if (differing == 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << differing << " cells differ; " << first.str();
}

SDL_Event keyDown(SDL_Keycode sym, SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN,
                  std::uint16_t mod = KMOD_NONE, std::uint8_t repeat = 0)
{
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.state = SDL_PRESSED;
    ev.key.repeat = repeat;
    ev.key.keysym.sym = sym;
    ev.key.keysym.scancode = scancode;
    ev.key.keysym.mod = mod;
    return ev;
}

SDL_Event eventOfType(std::uint32_t type)
{
    SDL_Event ev{};
    ev.type = type;
    return ev;
}

// Puts `event` on SDL's queue, for the event loop to take.
void push(SDL_Event event)
{
    if (testApi().SDL_PushEvent(&event) < 0)
        throw sdl::SDLException();
}

SDL_Event keyUp(SDL_Keycode sym)
{
    SDL_Event ev = keyDown(sym);
    ev.type = SDL_KEYUP;
    ev.key.state = SDL_RELEASED;
    return ev;
}

// A left drag on a screen's view through the middle of each of `cells`.
std::vector<SDL_Event> leftDragOver(const Cells& cells)
{
    constexpr int pitch = screen::pitch;
    std::vector<SDL_Event> events = {press(SDL_BUTTON_LEFT)};
    for (const Coord2D& c : cells)
        events.push_back(motion(pitch * c.col + pitch / 2, pitch * c.row + pitch / 2));
    events.push_back(release(SDL_BUTTON_LEFT));
    return events;
}


// A history in a readable form, one bracketed list per entry, newest first.
std::string describe(const app::History& history)
{
    std::string text;
    for (const Cells& list : history) {
        text += "[";
        for (const Coord2D& c : list)
            text += c.toString();
        text += "]";
    }
    return text;
}

// A copy of `state` whose boards have cells of their own, to compare the state with later.
app::State copyOf(const app::State& state)
{
    app::State copy = state;
    copy.game = game::createGameData(width, height, *state.game.impl);
    copy.next = game::createGameData(width, height, *state.next.impl);
    return copy;
}

testing::AssertionResult sameState(const app::State& expected, const app::State& actual)
{
    if (expected.pause != actual.pause)
        return testing::AssertionFailure()
               << "pause: expected " << expected.pause << ", actual " << actual.pause;
    if (expected.exit != actual.exit)
        return testing::AssertionFailure()
               << "exit: expected " << expected.exit << ", actual " << actual.exit;
    if (const auto game = sameCells(expected.game, actual.game); !game)
        return testing::AssertionFailure() << "game: " << game.message();
    if (const auto next = sameCells(expected.next, actual.next); !next)
        return testing::AssertionFailure() << "next: " << next.message();
    if (expected.changes != actual.changes)
        return testing::AssertionFailure() << "changes: expected " << describe(expected.changes)
                                           << ", actual " << describe(actual.changes);
    return testing::AssertionSuccess();
}

} // namespace

// The program's fixed numbers, each against its value. The checks that run the whole program
// read these numbers from the program itself, so that they follow it: this is where they are
// pinned.
TEST(app, programNumbersHaveTheirFixedValues)
{
    const auto size = [](std::int64_t width, std::int64_t height) {
        std::ostringstream text;
        text << width << " x " << height;
        return text.str();
    };
    const auto hex = [](std::uint64_t number) {
        std::ostringstream text;
        text << "0x" << std::hex << number;
        return text.str();
    };
    const auto colour = [](SDL_Color c) {
        std::ostringstream text;
        text << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a);
        return text.str();
    };
    // The delay a thread's event loop starts with.
    std::uint32_t firstDelay = 0;
    onFreshThread([&] { firstDelay = eventloop::delay; });
    const std::int64_t pitch = sdlui::minimumPitch;

    struct Case {
        const char* number;
        std::string expected;
        std::string actual;
    };
    const Case cases[] = {
        {"window title", "SDL Test", app::windowTitle},
        {"first window size", "1280 x 720", size(app::windowWidth, app::windowHeight)},
        // SDL_WINDOWPOS_UNDEFINED across and down: the system places the window.
        {"first window position", "0x1fff0000, 0x1fff0000",
         hex(std::uint32_t(app::windowPosition)) + ", " + hex(std::uint32_t(app::windowPosition))},
        // SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE.
        {"window flags", "0x22", hex(app::windowFlags)},
        {"board size", "192 x 108", size(game::boardWidth, game::boardHeight)},
        {"background colour", "0, 0, 0, 0", colour(sdlui::backgroundColour)},
        {"live cell colour", "255, 0, 0, 0", colour(sdlui::liveCellColour)},
        {"grid line colour", "0, 0, 65, 0", colour(sdlui::gridLineColour)},
        {"smallest pitch", "4", std::to_string(pitch)},
        {"smallest window", "768 x 432",
         size(pitch * game::boardWidth, pitch * game::boardHeight)},
        {"first delay in milliseconds", "50", std::to_string(firstDelay)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.actual) << c.number;
}

// The keys that raise the delay and those that lower it: + and the key of + where + needs
// Shift, whose code is =, and the keypad's + and -.
const SDL_Keycode plusKeys[] = {SDLK_PLUS, SDLK_EQUALS, SDLK_KP_PLUS};
const SDL_Keycode minusKeys[] = {SDLK_MINUS, SDLK_KP_MINUS};

TEST(app, plusRaisesBelowOneHundredAndMinusLowersToOne)
{
    struct Case {
        std::uint32_t delay, raised, lowered;
    };
    const Case cases[] = {
        {50, 60, 40}, {1, 11, 1},    {10, 20, 1},   {11, 21, 1},    {12, 22, 2},
        {20, 30, 10}, {91, 101, 81}, {99, 109, 89}, {100, 100, 90}, {101, 101, 91},
    };
    app::State state = stateWith({}, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "delay " << c.delay);
        EXPECT_EQ(c.raised, app::raisedDelay(c.delay));
        EXPECT_EQ(c.lowered, app::loweredDelay(c.delay));
        // The keys change the loop's delay by the same rules.
        for (const auto& [keys, expected] :
             {std::pair{std::span<const SDL_Keycode>(plusKeys), c.raised},
              std::pair{std::span<const SDL_Keycode>(minusKeys), c.lowered}}) {
            for (SDL_Keycode key : keys) {
                eventloop::delay = c.delay;
                app::gameEvHdl(state, keyDown(key));
                EXPECT_EQ(expected, eventloop::delay) << "key code " << key;
            }
        }
    }
    eventloop::delay = 50;
}

TEST(app, plusAndMinusKeysWalkTheDelay)
{
    using Delays = std::vector<std::uint32_t>;
    struct Presses {
        SDL_Keycode key;
        Delays delays; // after each press
    };
    struct Case {
        const char* what;
        std::uint32_t start;
        std::vector<Presses> presses;
    };
    const Case cases[] = {
        {"plus ten times from the start", 50,
         {{SDLK_PLUS, {60, 70, 80, 90, 100, 100, 100, 100, 100, 100}}}},
        {"minus five times from the start, then plus eleven times", 50,
         {{SDLK_MINUS, {40, 30, 20, 10, 1}},
          {SDLK_PLUS, {11, 21, 31, 41, 51, 61, 71, 81, 91, 101, 101}}}},
        {"minus from the largest value", 101,
         {{SDLK_MINUS, {91, 81, 71, 61, 51, 41, 31, 21, 11, 1, 1, 1}}}},
        {"= ten times from the start", 50,
         {{SDLK_EQUALS, {60, 70, 80, 90, 100, 100, 100, 100, 100, 100}}}},
        {"keypad minus five times from the start, then keypad plus and = in turn", 50,
         {{SDLK_KP_MINUS, {40, 30, 20, 10, 1}},
          {SDLK_KP_PLUS, {11}}, {SDLK_EQUALS, {21}}, {SDLK_KP_PLUS, {31}}, {SDLK_PLUS, {41}},
          {SDLK_EQUALS, {51, 61, 71, 81, 91, 101, 101}}}},
        {"keypad minus and minus in turn from the largest value", 101,
         {{SDLK_KP_MINUS, {91}},
          {SDLK_MINUS, {81}},
          {SDLK_KP_MINUS, {71, 61, 51, 41, 31, 21, 11, 1, 1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app::State state = stateWith({}, true);
        eventloop::delay = c.start;
        for (const Presses& p : c.presses) {
            Delays delays;
            for (std::size_t i = 0; i < p.delays.size(); ++i) {
                app::gameEvHdl(state, keyDown(p.key));
                delays.push_back(eventloop::delay);
            }
            EXPECT_EQ(p.delays, delays);
        }
    }
    eventloop::delay = 50;
}

TEST(app, delayKeysReachOnlyOneAndTheTensAndTheElevens)
{
    std::set<std::uint32_t> expected = {1};
    for (std::uint32_t d = 10; d <= 100; d += 10)
        expected.insert(d);
    for (std::uint32_t d = 11; d <= 101; d += 10)
        expected.insert(d);

    // Every value that some sequence of plus and minus presses reaches from the start.
    app::State state = stateWith({}, true);
    std::set<std::uint32_t> reached = {50};
    std::vector<std::uint32_t> pending = {50};
    while (!pending.empty()) {
        const std::uint32_t from = pending.back();
        pending.pop_back();
        for (SDL_Keycode key : {SDLK_PLUS, SDLK_EQUALS, SDLK_KP_PLUS, SDLK_MINUS, SDLK_KP_MINUS}) {
            eventloop::delay = from;
            app::gameEvHdl(state, keyDown(key));
            if (reached.insert(eventloop::delay).second)
                pending.push_back(eventloop::delay);
        }
    }
    EXPECT_EQ(expected, reached);
    eventloop::delay = 50;
}

TEST(app, keysAreTakenByKeyCodeWhateverTheScanCodeModifiersOrRepeat)
{
    struct Case {
        const char* what;
        SDL_Event event;
        bool pause;
        bool exit;
        std::uint32_t delay;
    };
    const std::uint16_t allModifiers = KMOD_SHIFT | KMOD_CTRL | KMOD_ALT | KMOD_CAPS | KMOD_NUM;
    const Case cases[] = {
        {"space code on another key", keyDown(SDLK_SPACE, SDL_SCANCODE_A), false, false, 50},
        {"another code on the space key", keyDown(SDLK_a, SDL_SCANCODE_SPACE), true, false, 50},
        {"space with every modifier, repeated", keyDown(SDLK_SPACE, SDL_SCANCODE_SPACE,
                                                         allModifiers, 1),
         false, false, 50},
        {"plus with shift", keyDown(SDLK_PLUS, SDL_SCANCODE_EQUALS, KMOD_LSHIFT), true, false,
         60},
        {"the key under plus, unshifted", keyDown(SDLK_EQUALS, SDL_SCANCODE_EQUALS), true, false,
         60},
        {"the key under plus, shifted", keyDown(SDLK_EQUALS, SDL_SCANCODE_EQUALS, KMOD_RSHIFT),
         true, false, 60},
        {"minus with caps lock", keyDown(SDLK_MINUS, SDL_SCANCODE_MINUS, KMOD_CAPS), true, false,
         40},
        {"minus, repeated", keyDown(SDLK_MINUS, SDL_SCANCODE_MINUS, KMOD_NONE, 3), true, false,
         40},
        {"keypad plus", keyDown(SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS), true, false, 60},
        {"keypad plus with num lock", keyDown(SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, KMOD_NUM), true,
         false, 60},
        {"keypad minus", keyDown(SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS), true, false, 40},
        {"keypad equals", keyDown(SDLK_KP_EQUALS, SDL_SCANCODE_KP_EQUALS), true, false, 50},
        {"q with control", keyDown(SDLK_q, SDL_SCANCODE_Q, KMOD_LCTRL), true, true, 50},
        {"q code on another key", keyDown(SDLK_q, SDL_SCANCODE_A), true, true, 50},
        {"another code on the q key", keyDown(SDLK_a, SDL_SCANCODE_Q), true, false, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app::State state = stateWith(blinker, true);
        eventloop::delay = 50;
        app::gameEvHdl(state, c.event);
        EXPECT_EQ(c.pause, state.pause);
        EXPECT_EQ(c.exit, state.exit);
        EXPECT_EQ(c.delay, eventloop::delay);
        EXPECT_TRUE(sameCells(boardWith(blinker), state.game));
    }
    eventloop::delay = 50;
}

TEST(app, otherKeysAndEventsChangeNothing)
{
    SDL_Event close = eventOfType(SDL_WINDOWEVENT);
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_Event text = eventOfType(SDL_TEXTINPUT);
    text.text.text[0] = 'q';
    const SDL_Event events[] = {
        keyDown(SDLK_a),      keyDown(SDLK_ESCAPE),  keyDown(SDLK_RETURN),
        keyDown(SDLK_KP_ENTER), keyDown(SDLK_UNKNOWN), keyUp(SDLK_SPACE),
        keyUp(SDLK_q),        keyUp(SDLK_c),         keyUp(SDLK_PLUS),
        keyUp(SDLK_EQUALS),   keyUp(SDLK_KP_PLUS),   keyUp(SDLK_KP_MINUS),
        keyDown(SDLK_KP_EQUALS), keyDown(SDLK_UNDERSCORE), keyDown(SDLK_KP_MULTIPLY),
        press(SDL_BUTTON_LEFT), release(SDL_BUTTON_LEFT), motion(65, 35),
        eventOfType(SDL_MOUSEWHEEL), close,          text,
        eventOfType(SDL_APP_TERMINATING), eventOfType(SDL_USEREVENT),
    };
    for (bool pause : {true, false}) {
        for (const SDL_Event& event : events) {
            SCOPED_TRACE(testing::Message() << "event type " << event.type << ", key "
                                            << event.key.keysym.sym << ", paused " << pause);
            app::State state = stateWith(blinker, pause);
            state.next(3, 4) = true;
            state.changes = {Cells{{1, 1}}, Cells{{2, 2}}, Cells{}};
            eventloop::delay = 50;
            const app::State before = copyOf(state);
            app::gameEvHdl(state, event);
            EXPECT_TRUE(sameState(before, state));
            EXPECT_EQ(50u, eventloop::delay);
        }
    }
}

TEST(app, quitKeyAndQuitEventSetExitAndNothingElse)
{
    for (bool pause : {true, false}) {
        for (const SDL_Event& event : {keyDown(SDLK_q), eventOfType(SDL_QUIT)}) {
            SCOPED_TRACE(testing::Message() << "event type " << event.type << ", paused "
                                            << pause);
            app::State state = stateWith(blinker, pause);
            eventloop::delay = 50;
            app::gameEvHdl(state, event);
            EXPECT_TRUE(state.exit);
            EXPECT_EQ(pause, state.pause);
            EXPECT_TRUE(sameCells(boardWith(blinker), state.game));
        }
    }
}

TEST(app, spaceOnAnEmptyBoardTakesOneStepAndPausesAgain)
{
    app::State state = stateWith({}, true);
    // Marked lists make each step's move through the history visible.
    const Cells a = {{1, 1}};
    const Cells b = {{2, 2}};
    const Cells c = {{3, 3}};
    state.changes = {a, b, c};

    app::advance(state);
    EXPECT_EQ(describe({a, b, c}), describe(state.changes)) << "a paused state takes no step";

    app::gameEvHdl(state, keyDown(SDLK_SPACE));
    EXPECT_FALSE(state.pause);
    app::advance(state);
    EXPECT_EQ(describe({Cells{}, a, b}), describe(state.changes));
    EXPECT_TRUE(state.pause);
    app::advance(state);
    EXPECT_EQ(describe({Cells{}, a, b}), describe(state.changes));
    EXPECT_TRUE(sameCells(boardWith({}), state.game));
}

TEST(app, runPausesAfterAStepThatRepeatsTheChangesOfTwoStepsBefore)
{
    struct Case {
        const char* what;
        Cells cells;
        int steps;       // taken before the run pauses by itself
        int stepsResumed; // taken after space resumes the paused board
    };
    const Case cases[] = {
        {"empty board", {}, 1, 1},
        {"block", block, 1, 1},
        {"beehive", beehive, 1, 1},
        {"blinker", blinker, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app::State state = stateWith(c.cells, false);
        const auto stepsUntilPaused = [&state] {
            int steps = 0;
            while (!state.pause && steps < 50) {
                app::advance(state);
                ++steps;
            }
            return steps;
        };
        EXPECT_EQ(c.steps, stepsUntilPaused());
        // The step that pauses stands: the board is that step's generation.
        EXPECT_TRUE(sameCells(generationsLater(boardWith(c.cells), c.steps), state.game));

        app::gameEvHdl(state, keyDown(SDLK_SPACE));
        EXPECT_EQ(c.stepsResumed, stepsUntilPaused());
        EXPECT_TRUE(sameCells(generationsLater(boardWith(c.cells), c.steps + c.stepsResumed),
                              state.game));
    }
}

TEST(app, gliderRunsOnWithoutPausing)
{
    app::State state = stateWith(glider, false);
    for (int i = 0; i < 40; ++i)
        app::advance(state);
    EXPECT_FALSE(state.pause);
    // A glider moves one cell down and to the right every four generations.
    EXPECT_TRUE(sameCells(boardWith(shifted(glider, 10, 10)), state.game));
}

TEST(app, clearAndRandomReplaceTheBoardAndKeepTheRest)
{
    struct Case {
        SDL_Keycode key;
        bool pause;
    };
    const Case cases[] = {
        {SDLK_c, true}, {SDLK_c, false}, {SDLK_r, true}, {SDLK_r, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << char(c.key) << ", paused " << c.pause);
        app::State state = stateWith(blinker, c.pause);
        state.next(3, 4) = true;
        const app::History history = {Cells{{1, 1}}, Cells{{2, 2}}, Cells{{3, 3}}};
        state.changes = history;
        eventloop::delay = 50;
        // A copy like the one the view keeps of the board it drew last.
        const game::Board drawn = state.game;
        const app::State before = copyOf(state);

        app::gameEvHdl(state, keyDown(c.key));

        EXPECT_EQ(c.pause, state.pause);
        EXPECT_FALSE(state.exit);
        EXPECT_EQ(describe(history), describe(state.changes));
        EXPECT_TRUE(sameCells(before.next, state.next));
        EXPECT_EQ(50u, eventloop::delay);
        EXPECT_EQ(width, state.game.width);
        EXPECT_EQ(height, state.game.height);
        EXPECT_EQ(std::size_t(width * height), state.game.impl->size());
        EXPECT_TRUE(sameCells(state.game, drawn)) << "the drawn copy shares the new cells";
        const auto live = game::livingCells(state.game).size();
        if (c.key == SDLK_c) {
            EXPECT_EQ(0u, live);
        } else {
            // Each cell is live with probability one half: on the 20736 cells of the 192 × 108
            // board 10368 ± 72, far inside 45 % to 55 %.
            const std::size_t cells = std::size_t(width * height);
            EXPECT_GT(live, cells * 45 / 100);
            EXPECT_LT(live, cells * 55 / 100);
        }
    }
}

TEST(app, framesDrawTheBoardThenStepItAndDragsWhileRunningReachTheCurrentBoard)
{
    Screen screen;
    app::State state = stateWith(glider, false);
    const game::Board start = boardWith(glider);

    app::gameExec(state, *screen.view);
    EXPECT_TRUE(sameCells(start, screen.shown())) << "a frame shows the board before its step";
    EXPECT_TRUE(sameCells(generationsLater(start, 1), state.game));

    // A horizontal blinker drawn while the run goes on, between two frames.
    const Cells drawn = shifted(blinker, 50, -30);
    screen.send(leftDragOver(drawn));
    const game::Board expected =
        boardWith(joined(game::livingCells(generationsLater(start, 1)), drawn));
    EXPECT_TRUE(sameCells(expected, state.game)) << "the drag reached the current board";

    app::gameExec(state, *screen.view);
    EXPECT_TRUE(sameCells(expected, screen.shown()));
    // The blinker turns vertical as the glider moves on.
    EXPECT_TRUE(sameCells(generationsLater(expected, 1), state.game));
    EXPECT_TRUE(state.game(101, 19));
    EXPECT_TRUE(state.game(101, 21));
    EXPECT_FALSE(state.game(100, 20));
    EXPECT_FALSE(state.pause);
}

TEST(app, dragsBetweenClearOrRandomAndTheNextFrameReachTheNewBoard)
{
    for (SDL_Keycode key : {SDLK_c, SDLK_r}) {
        for (bool pause : {true, false}) {
            SCOPED_TRACE(testing::Message() << "key " << char(key) << ", paused " << pause);
            Screen screen;
            app::State state = stateWith(glider, pause);
            app::gameExec(state, *screen.view);

            app::gameEvHdl(state, keyDown(key));
            const Cells drawn = {{10, 5}, {11, 5}, {12, 5}};
            screen.send(leftDragOver(drawn));
            for (const Coord2D& c : drawn)
                EXPECT_TRUE(state.game[c]) << c.toString();
            const game::Board expected =
                game::createGameData(width, height, *state.game.impl);

            app::gameExec(state, *screen.view);
            EXPECT_TRUE(sameCells(expected, screen.shown()));
            EXPECT_TRUE(sameCells(generationsLater(expected, pause ? 0 : 1), state.game));
        }
    }
}

TEST(app, quitWhileRunningFinishesTheTurnWithOneMoreFrameAndStep)
{
    struct Case {
        const char* what;
        SDL_Event event;
    };
    const Case cases[] = {{"q key", keyDown(SDLK_q, SDL_SCANCODE_Q)},
                          {"window closed", eventOfType(SDL_QUIT)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int turns = 0;
        game::Board lastShown;
        app::State state;
        // The loop's registries belong to a thread and only grow: each run gets a fresh one.
        onFreshThread([&] {
            Screen screen;
            state = stateWith(glider, false);
            eventloop::delay = 1;
            // Registered ahead of the program's callables, so it runs first in every turn.
            auto quitInTheThirdTurn = [&] {
                ++turns;
                // The request arrives in the next turn's drain.
                if (turns == 3)
                    push(c.event);
                // Ends a run that does not stop as it should.
                if (turns == 20)
                    state.exit = true;
            };
            eventloop::addRunTask(eventloop::task(quitInTheThirdTurn));
            app::runGame(state, *screen.view);
            lastShown = screen.shown();
        });

        EXPECT_TRUE(state.exit);
        EXPECT_EQ(4, turns);
        EXPECT_FALSE(state.pause);
        // Each of the four turns drew a frame and then stepped: the last frame shows the third
        // generation, and the board holds the fourth.
        EXPECT_TRUE(sameCells(generationsLater(boardWith(glider), 3), lastShown));
        EXPECT_TRUE(sameCells(generationsLater(boardWith(glider), 4), state.game));
    }
}

// The registrations of runGame stay after it returns, bound to the caller's state and view
// alone: a later run on the same thread reaches the keyboard handler and the per-frame task.
TEST(app, runGameRegistrationsServeALaterRunWhileTheStateAndViewLive)
{
    game::Board shown;
    app::State state;
    onFreshThread([&] {
        Screen screen;
        state = stateWith(glider, true);
        eventloop::delay = 1;
        push(keyDown(SDLK_q));
        app::runGame(state, *screen.view);
        ASSERT_TRUE(state.exit);
        ASSERT_TRUE(state.pause);

        state.exit = false;
        push(keyDown(SDLK_SPACE));
        push(keyDown(SDLK_q));
        eventloop::run(&state.exit);
        shown = screen.shown();
    });
    EXPECT_TRUE(state.exit);
    EXPECT_FALSE(state.pause) << "the keyboard handler took the space key";
    // One turn: its frame showed the glider as drawn, and its step advanced it.
    EXPECT_TRUE(sameCells(boardWith(glider), shown));
    EXPECT_TRUE(sameCells(generationsLater(boardWith(glider), 1), state.game));
}

#if !defined(_WIN32)
namespace {

// The message of a failure of either kind.
std::string messageOf(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& failed) {
        return failed.what();
    } catch (const failure::Fatal& failed) {
        return failed.what();
    }
}

// What descriptor `fd` refers to: "closed", "/dev/null", "/dev/zero" or "something else".
const char* whatIsOn(int fd)
{
    struct stat on {};
    if (fstat(fd, &on) != 0)
        return "closed";
    for (const char* device : {"/dev/null", "/dev/zero"}) {
        struct stat known {};
        if (stat(device, &known) == 0 && S_ISCHR(on.st_mode) && on.st_rdev == known.st_rdev)
            return device;
    }
    return "something else";
}

// In a child process whose standard descriptors are all on /dev/zero: closes those in `closed`,
// lowers the limit of open descriptors to `openLimit` if given, runs the start-up code
// that parks closed descriptors, and returns what it raised and what then is on descriptors 0,
// 1 and 2, and whether a report's line break can be written.
std::string afterParking(const std::vector<int>& closed,
                         std::optional<rlim_t> openLimit = std::nullopt)
{
    int channel[2];
    if (pipe(channel) != 0)
        return "no pipe";
    // Above the standard descriptors, whatever this process has open.
    const int readEnd = fcntl(channel[0], F_DUPFD_CLOEXEC, 3);
    const int writeEnd = fcntl(channel[1], F_DUPFD_CLOEXEC, 3);
    close(channel[0]);
    close(channel[1]);
    const pid_t child = fork();
    if (child == -1)
        return "no child process";
    if (child == 0) {
        const int zero = open("/dev/zero", O_RDWR);
        for (int fd = 0; fd < 3; ++fd)
            dup2(zero, fd);
        if (zero > 2)
            close(zero);
        for (const int fd : closed)
            close(fd);
        rlimit before{};
        getrlimit(RLIMIT_NOFILE, &before);
        if (openLimit) {
            const rlimit lowered{*openLimit, before.rlim_max};
            setrlimit(RLIMIT_NOFILE, &lowered);
        }
        std::exception_ptr raised;
        try {
            app::StandardError::prepare();
        } catch (...) {
            raised = std::current_exception();
        }
        // The sanitizers' checks of what follows need descriptors of their own.
        setrlimit(RLIMIT_NOFILE, &before);
        std::string result = raised ? "raised: " + messageOf(raised) + "; " : "";
        for (int fd = 0; fd < 3; ++fd)
            result += std::to_string(fd) + " " + whatIsOn(fd) + ", ";
        result += app::StandardError::writeLineBreak() ? "reports" : "no report";
        const bool written = write(writeEnd, result.data(), result.size()) ==
                             static_cast<ssize_t>(result.size());
        _exit(written ? 0 : 1);
    }
    close(writeEnd);
    std::string result;
    char buffer[256];
    for (ssize_t got; (got = read(readEnd, buffer, sizeof buffer)) > 0;)
        result.append(buffer, std::size_t(got));
    close(readEnd);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        result += " (the child ended with status " + std::to_string(status) + ")";
    return result;
}

} // namespace

// A closed standard descriptor is parked on /dev/null at start, so that no file or connection
// the program opens later takes its number; the open ones are left alone. A closed standard
// error also means the report has nowhere to go but a message box.
TEST(app, closedStandardDescriptorsAreParkedOnDevNull)
{
    struct Case {
        std::vector<int> closed;
        std::string expected;
    };
    const Case cases[] = {
        {{}, "0 /dev/zero, 1 /dev/zero, 2 /dev/zero, reports"},
        {{0}, "0 /dev/null, 1 /dev/zero, 2 /dev/zero, reports"},
        {{1}, "0 /dev/zero, 1 /dev/null, 2 /dev/zero, reports"},
        {{2}, "0 /dev/zero, 1 /dev/zero, 2 /dev/null, no report"},
        {{0, 1}, "0 /dev/null, 1 /dev/null, 2 /dev/zero, reports"},
        {{0, 2}, "0 /dev/null, 1 /dev/zero, 2 /dev/null, no report"},
        {{1, 2}, "0 /dev/zero, 1 /dev/null, 2 /dev/null, no report"},
        {{0, 1, 2}, "0 /dev/null, 1 /dev/null, 2 /dev/null, no report"},
    };
    for (const Case& c : cases) {
        std::string closed;
        for (const int fd : c.closed)
            closed += std::to_string(fd) + " ";
        SCOPED_TRACE("closed: " + closed);
        EXPECT_EQ(c.expected, afterParking(c.closed));
    }
}

// Where /dev/null cannot be opened, here for want of a free descriptor number, a closed
// standard descriptor is not left for a later file to take: start-up fails.
TEST(app, closedStandardDescriptorThatCannotBeParkedFailsTheStart)
{
    const std::string cannot = " is closed, and /dev/null cannot be opened in its place: " +
                               std::string(std::strerror(EMFILE)) + "; ";
    EXPECT_EQ("raised: standard output" + cannot +
                  "0 /dev/zero, 1 closed, 2 /dev/zero, reports",
              afterParking({1}, 1));
    EXPECT_EQ("raised: standard input" + cannot + "0 closed, 1 closed, 2 /dev/zero, reports",
              afterParking({0, 1}, 0));
}
#endif
