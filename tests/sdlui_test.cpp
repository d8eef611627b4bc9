#include "sdlui.hpp"

#include "mouse_events.hpp"
#include "screen.hpp"

#include <gtest/gtest.h>

#if defined(__ELF__)
#include <dlfcn.h>
#include <link.h>
#endif

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

using mouse_events::motion;
using mouse_events::press;
using mouse_events::release;

using arrays::Coord2D;
using screen::background;
using screen::Frame;
using screen::gridLine;
using screen::live;
using screen::makeWindow;
using screen::pitch;
using screen::Screen;

// The program's board, whose size every case here draws and edits.
constexpr std::int32_t columns = game::boardWidth;
constexpr std::int32_t rows = game::boardHeight;
// The smallest window's size in pixels per cell, as the minimum window size uses it.
constexpr int minimumPitch = static_cast<int>(sdlui::minimumPitch);
// The pixel positions of the drags and of the cell edges below are written out for this pitch,
// the 1280 × 720 window's on the 192 × 108 board, as they are easiest to check by hand.
static_assert(pitch == 6);


SDL_Event windowEvent(std::uint32_t windowID, std::uint8_t event, int data1, int data2)
{
    SDL_Event ev{};
    // type, timestamp, windowID, event, three bytes of padding, data1, data2
    ev.window = {SDL_WINDOWEVENT, 0, windowID, event, 0, 0, 0, data1, data2};
    return ev;
}

// A list of cells in column order, as game::livingCells gives them, for readable comparisons.
std::string describe(std::vector<Coord2D> cells)
{
    std::sort(cells.begin(), cells.end(), [](const Coord2D& a, const Coord2D& b) {
        return a.col != b.col ? a.col < b.col : a.row < b.row;
    });
    std::string text;
    for (const Coord2D& c : cells)
        text += c.toString() + " ";
    return text;
}

std::string liveCellsOf(const game::Board& board)
{
    return describe(game::livingCells(board));
}

// Whether (x, y) lies inside the live-cell rectangle of cell (col, row) at the given pitches.
bool inCellRect(int x, int y, Coord2D cell, int wMult, int hMult)
{
    const int left = wMult * cell.col + 1;
    const int top = hMult * cell.row + 1;
    return left <= x && x < left + wMult - 1 && top <= y && y < top + hMult - 1;
}

bool inAnyCellRect(int x, int y, const std::vector<Coord2D>& cells, int wMult, int hMult)
{
    return std::any_of(cells.begin(), cells.end(),
                       [&](Coord2D c) { return inCellRect(x, y, c, wMult, hMult); });
}

// The grid of the program's board at `pitch`: one vertical line along the left of each column,
// from y = 0 to the board's bottom edge, and one horizontal line along the top of each row,
// from x = 0 to its right edge, both ends included. At a 6-pixel pitch on the 192 × 108 board:
// 192 vertical lines at x = 0, 6, …, 1146 running from y = 0 to 648, and 108 horizontal lines at
// y = 0, 6, …, 642 from x = 0 to 1152.
bool onGrid(int x, int y)
{
    const int right = pitch * columns;
    const int bottom = pitch * rows;
    const bool vertical = x % pitch == 0 && x < right && y <= bottom;
    const bool horizontal = y % pitch == 0 && y < bottom && x <= right;
    return vertical || horizontal;
}

// The view is polymorphic and nothing derives from it, so its destructor is not virtual. Which
// of its functions are virtual C++ cannot tell at compile time: the first test reads that.
static_assert(std::is_polymorphic_v<sdlui::GameView>, "the view's operations must be virtual");
static_assert(std::is_final_v<sdlui::GameView>, "nothing derives from the view");
static_assert(!std::has_virtual_destructor_v<sdlui::GameView>,
              "the view's destructor is not virtual: nothing derives from it");

// Where a member function sits in its class's virtual table: "slot N", or "not virtual". Under
// the Itanium C++ ABI, which GCC and clang follow wherever this is built (mingw-w64 included), a
// pointer to a member function is two words: for a virtual function the first is one more than
// its offset in the table in bytes (on ARM the offset itself, the second word's lowest bit
// marking it virtual); for any other function, its address.
template <typename Member>
std::string slotOf(Member member)
{
    static_assert(std::is_member_function_pointer_v<Member>);
    static_assert(sizeof(Member) == 2 * sizeof(std::uintptr_t));
    std::uintptr_t words[2];
    std::memcpy(words, &member, sizeof words);
#if defined(__arm__) || defined(__aarch64__)
    const bool isVirtual = (words[1] & 1) != 0;
    const std::uintptr_t offset = words[0];
#else
    const bool isVirtual = (words[0] & 1) != 0;
    const std::uintptr_t offset = words[0] - 1;
#endif
    return isVirtual ? "slot " + std::to_string(offset / sizeof(void*)) : "not virtual";
}

} // namespace

TEST(sdlui, viewHasEventHandlerThenRenderVirtualAndNothingElse)
{
    EXPECT_EQ("slot 0", slotOf(&sdlui::GameView::eventHandler)) << "eventHandler";
    EXPECT_EQ("slot 1", slotOf(&sdlui::GameView::render)) << "render";
#if defined(__ELF__)
    // No other function, private ones included, is in the table: its symbol, which this test
    // exports, is two words (the offset to the object's top, its type) and one per function.
    const std::string name = std::string("_ZTV") + typeid(sdlui::GameView).name();
    void* const table = dlsym(RTLD_DEFAULT, name.c_str());
    ASSERT_NE(nullptr, table) << name << " is not among the test's exported symbols";
    Dl_info info{};
    void* entry = nullptr;
    ASSERT_NE(0, dladdr1(table, &info, &entry, RTLD_DL_SYMENT));
    const auto* const symbol = static_cast<const ElfW(Sym)*>(entry);
    ASSERT_NE(nullptr, symbol);
    EXPECT_EQ(2u, symbol->st_size / sizeof(void*) - 2) << "virtual functions in " << name;
#endif
}

TEST(sdlui, cellAtMapsPixelsInsideTheBoardAndNothingElse)
{
    struct Case {
        const char* what;
        std::int32_t x, y, wMult, hMult, width, height;
        std::optional<Coord2D> expected;
    };
    const Case cases[] = {
        {"inside", 65, 35, 6, 6, columns, rows, Coord2D{10, 5}},
        {"next cell", 66, 36, 6, 6, columns, rows, Coord2D{11, 6}},
        {"first pixel of a cell", 60, 30, 6, 6, columns, rows, Coord2D{10, 5}},
        {"last pixel of the cell before", 59, 29, 6, 6, columns, rows, Coord2D{9, 4}},
        {"top-left pixel", 0, 0, 6, 6, columns, rows, Coord2D{0, 0}},
        {"bottom-right pixel of the board", 6 * columns - 1, 6 * rows - 1, 6, 6, columns, rows,
         Coord2D{columns - 1, rows - 1}},
        {"unequal pitches", 4 * columns - 1, 6 * rows - 1, 4, 6, columns, rows,
         Coord2D{columns - 1, rows - 1}},
        {"one pixel per cell", columns - 1, rows - 1, 1, 1, columns, rows,
         Coord2D{columns - 1, rows - 1}},
        {"right strip, first column", 6 * columns, 0, 6, 6, columns, rows, std::nullopt},
        {"right strip, window edge", 1279, 100, 6, 6, columns, rows, std::nullopt},
        {"bottom strip, first row", 0, 6 * rows, 6, 6, columns, rows, std::nullopt},
        {"bottom-right corner strip", 1200, 700, 6, 6, columns, rows, std::nullopt},
        {"largest position", INT32_MAX, INT32_MAX, 6, 6, columns, rows, std::nullopt},
        {"negative column", -1, 10, 6, 6, columns, rows, std::nullopt},
        {"negative row", 10, -1, 6, 6, columns, rows, std::nullopt},
        {"negative by a whole pitch", -6, -6, 6, 6, columns, rows, std::nullopt},
        {"most negative", INT32_MIN, INT32_MIN, 6, 6, columns, rows, std::nullopt},
        {"zero horizontal pitch", 0, 0, 0, 6, columns, rows, std::nullopt},
        {"zero vertical pitch", 0, 0, 6, 0, columns, rows, std::nullopt},
        {"negative pitches", 10, 10, -6, -6, columns, rows, std::nullopt},
        {"empty board", 0, 0, 6, 6, 0, 0, std::nullopt},
        {"board without rows", 0, 0, 6, 6, columns, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto actual = sdlui::cellAt(c.x, c.y, c.wMult, c.hMult, c.width, c.height);
        ASSERT_EQ(c.expected.has_value(), actual.has_value());
        if (c.expected) {
            EXPECT_EQ(c.expected->toString(), actual->toString());
        }
    }
}

TEST(sdlui, liveCellsAreRectanglesOnePixelInsideTheirPitchSquares)
{
    Screen screen;
    const std::vector<Coord2D> cells = {{10, 5}, {0, 0}, {columns - 1, rows - 1}};
    for (const Coord2D& c : cells)
        screen.board[c] = true;
    screen.view->render(screen.board);
    const Frame frame = screen.frame();

    // Cell (10, 5) at a 6-pixel pitch fills the 5 × 5 square at (61, 31); its border is free.
    EXPECT_EQ(live, frame.at(61, 31));
    EXPECT_EQ(live, frame.at(65, 35));
    EXPECT_EQ(background, frame.at(60, 31));
    EXPECT_EQ(background, frame.at(61, 30));
    EXPECT_EQ(background, frame.at(66, 35));
    EXPECT_EQ(background, frame.at(65, 36));
    EXPECT_TRUE(frame.matches([&](int x, int y) {
        return inAnyCellRect(x, y, cells, pitch, pitch) ? live : background;
    }));
}

TEST(sdlui, gridIsDrawnOnlyWhileADragIsInProgress)
{
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        bool grid;
    };
    const Case cases[] = {
        {"no drag", {}, false},
        {"left button held", {press(SDL_BUTTON_LEFT)}, true},
        {"right button held", {press(SDL_BUTTON_RIGHT)}, true},
        {"left drag with motion", {press(SDL_BUTTON_LEFT), motion(1200, 700)}, true},
        {"middle button held", {press(SDL_BUTTON_MIDDLE)}, false},
        {"drag ended", {press(SDL_BUTTON_LEFT), release(SDL_BUTTON_LEFT)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen screen;
        const std::vector<Coord2D> cells = {{10, 5}};
        screen.board(10, 5) = true;
        screen.view->render(screen.board);
        screen.send(c.events);
        screen.view->render(screen.board);
        EXPECT_TRUE(screen.frame().matches([&](int x, int y) {
            if (inAnyCellRect(x, y, cells, pitch, pitch))
                return live;
            return c.grid && onGrid(x, y) ? gridLine : background;
        }));

        // Any release ends a drag, and the next frame has no grid.
        screen.send({release(SDL_BUTTON_LEFT)});
        screen.view->render(screen.board);
        EXPECT_TRUE(screen.frame().matches([&](int x, int y) {
            return inAnyCellRect(x, y, cells, pitch, pitch) ? live : background;
        }));
    }
}

TEST(sdlui, renderDeviceResetReplacesTheRendererAndTheNextFrameDrawsInFull)
{
    Screen screen;
    const std::vector<Coord2D> cells = {{10, 5}, {0, 0}, {columns - 1, rows - 1}};
    for (const Coord2D& c : cells)
        screen.board[c] = true;
    screen.send({press(SDL_BUTTON_LEFT)});
    screen.view->render(screen.board);

    // A scale that a new renderer does not have marks the old one: frames drawn by it after
    // the reset would come out twice as large.
    ASSERT_EQ(0, testApi().SDL_RenderSetScale(testApi().SDL_GetRenderer(screen.window), 2, 2));
    SDL_Event reset{};
    reset.type = SDL_RENDER_DEVICE_RESET;
    // SDL gives a window one renderer at a time: the new one is made only if the old one went.
    screen.send({reset});
    ASSERT_NE(nullptr, testApi().SDL_GetRenderer(screen.window));

    // The drag, the board drawn last and the drawing area survive: the next frame has the
    // grid and the cells at the same pitch, and drags still write into the board.
    screen.send({motion(65 + pitch, 35)});
    screen.view->render(screen.board);
    const std::vector<Coord2D> drawn = {{10, 5}, {11, 5}, {0, 0}, {columns - 1, rows - 1}};
    EXPECT_EQ(describe(drawn), liveCellsOf(screen.board));
    EXPECT_TRUE(screen.frame().matches([&](int x, int y) {
        if (inAnyCellRect(x, y, drawn, pitch, pitch))
            return live;
        return onGrid(x, y) ? gridLine : background;
    }));
}

TEST(sdlui, sizeChangedEventsOfItsWindowSetThePitches)
{
    struct Case {
        int width, height;
        int wMult, hMult;
    };
    const Case cases[] = {
        {1920, 1080, 10, 10},
        {800, 720, 4, 6},
        {minimumPitch * columns, minimumPitch * rows, minimumPitch, minimumPitch},
        {1280, 720, 6, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        Screen screen;
        screen.send({windowEvent(screen.windowID(), SDL_WINDOWEVENT_SIZE_CHANGED, c.width,
                                 c.height)});
        const std::vector<Coord2D> cells = {{10, 5}};
        screen.board(10, 5) = true;
        screen.view->render(screen.board);
        // The renderer's output stays 1280 × 720; the board is drawn at the new pitches into it.
        EXPECT_TRUE(screen.frame().matches([&](int x, int y) {
            return inAnyCellRect(x, y, cells, c.wMult, c.hMult) ? live : background;
        }));

        // Mouse positions map at the new pitches: the last pixel of a cell's square, the first
        // of another, the board's last pixel, and the first pixel past the board.
        screen.send({press(SDL_BUTTON_LEFT), motion(c.wMult * 21 - 1, c.hMult * 8 - 1),
                     motion(c.wMult * 22, c.hMult * 9),
                     motion(c.wMult * columns - 1, c.hMult * rows - 1),
                     motion(c.wMult * columns, 0), motion(0, c.hMult * rows),
                     release(SDL_BUTTON_LEFT)});
        EXPECT_EQ(describe({{10, 5}, {20, 7}, {22, 9}, {columns - 1, rows - 1}}),
                  liveCellsOf(screen.board));
    }
}

TEST(sdlui, otherWindowsAndOtherWindowEventsLeaveThePitchesAlone)
{
    struct Case {
        const char* what;
        bool ownWindow;
        std::uint8_t event;
    };
    const Case cases[] = {
        {"another window's size change", false, SDL_WINDOWEVENT_SIZE_CHANGED},
        {"resized alone", true, SDL_WINDOWEVENT_RESIZED},
        {"moved", true, SDL_WINDOWEVENT_MOVED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen screen;
        const OwnedWindow other = makeWindow();
        const std::uint32_t id = c.ownWindow ? screen.windowID() : sdl::getID(other.get());
        screen.send({windowEvent(id, c.event, 1920, 1080)});
        const std::vector<Coord2D> cells = {{10, 5}};
        screen.board(10, 5) = true;
        screen.view->render(screen.board);
        EXPECT_TRUE(screen.frame().matches([&](int x, int y) {
            return inAnyCellRect(x, y, cells, pitch, pitch) ? live : background;
        }));
        screen.send({press(SDL_BUTTON_LEFT), motion(66, 36), release(SDL_BUTTON_LEFT)});
        EXPECT_EQ(describe({{10, 5}, {11, 6}}), liveCellsOf(screen.board));
    }
}

TEST(sdlui, dragsSetTheCellUnderEachMotion)
{
    constexpr std::uint8_t left = SDL_BUTTON_LEFT;
    constexpr std::uint8_t right = SDL_BUTTON_RIGHT;
    constexpr std::uint8_t middle = SDL_BUTTON_MIDDLE;
    struct Case {
        const char* what;
        std::vector<Coord2D> before;
        std::vector<SDL_Event> events;
        std::vector<Coord2D> after;
    };
    const Case cases[] = {
        {"left drag makes the cells under the pointer alive",
         {},
         {press(left, 65, 35), motion(65, 35), motion(66, 36), release(left)},
         {{10, 5}, {11, 6}}},
        {"right drag makes the cells under the pointer dead",
         {{10, 5}, {11, 6}, {12, 7}},
         {press(right, 65, 35), motion(65, 35), motion(66, 36), release(right)},
         {{12, 7}}},
        {"a left click changes nothing",
         {{11, 5}},
         {press(left, 65, 35), release(left), press(left, 71, 35), release(left)},
         {{11, 5}}},
        {"a right click changes nothing",
         {{10, 5}},
         {press(right, 65, 35), release(right)},
         {{10, 5}}},
        {"a left drag over live cells leaves them alive",
         {{10, 5}, {11, 5}},
         {press(left), motion(65, 35), motion(71, 35), motion(77, 35), release(left)},
         {{10, 5}, {11, 5}, {12, 5}}},
        {"a right drag over dead cells leaves them dead",
         {{12, 5}},
         {press(right), motion(65, 35), motion(71, 35), motion(77, 35), release(right)},
         {}},
        {"a fast drag leaves the cells it jumped over",
         {},
         {press(left), motion(65, 35), motion(83, 35), motion(83, 53), release(left)},
         {{10, 5}, {13, 5}, {13, 8}}},
        {"motion without a drag writes nothing",
         {},
         {motion(65, 35), motion(66, 36)},
         {}},
        {"motion after the release writes nothing",
         {},
         {press(left), motion(65, 35), release(left), motion(71, 35)},
         {{10, 5}}},
        {"a middle press starts no drag; the next right press erases as usual",
         {{10, 5}, {11, 5}},
         {press(left), release(left), press(middle), motion(71, 35), motion(77, 35),
          press(right), motion(65, 35), release(right)},
         {{11, 5}}},
        {"a middle press starts no drag; the next left press draws as usual",
         {},
         {press(right), release(right), press(middle), motion(71, 35), press(left),
          motion(65, 35), release(left)},
         {{10, 5}}},
        {"a right press during a left drag changes nothing; its release ends the drag",
         {},
         {press(left), motion(65, 35), press(right), motion(71, 35), release(right),
          motion(77, 35), release(left)},
         {{10, 5}, {11, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen screen;
        for (const Coord2D& cell : c.before)
            screen.board[cell] = true;
        screen.view->render(screen.board);
        screen.send(c.events);
        EXPECT_EQ(describe(c.after), liveCellsOf(screen.board));
    }
}

TEST(sdlui, dragsOutsideTheBoardWriteNothing)
{
    struct Case {
        const char* what;
        int x, y;
    };
    const Case cases[] = {
        {"right strip", pitch * columns, 0},
        {"right strip at the window edge", 1279, 300},
        {"bottom strip", 0, pitch * rows},
        {"bottom strip at the window edge", 500, 719},
        {"bottom-right corner", 1279, 719},
        {"left of the window", -1, 10},
        {"above the window", 10, -1},
        {"a whole pitch above and left", -6, -6},
        {"far off", INT_MIN, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen screen;
        game::Board full =
            game::createGameData(columns, rows, std::vector<arrays::Cell>(columns * rows, true));

        screen.view->render(screen.board);
        screen.send({press(SDL_BUTTON_LEFT), motion(c.x, c.y), release(SDL_BUTTON_LEFT)});
        EXPECT_EQ("", liveCellsOf(screen.board));

        screen.view->render(full);
        screen.send({press(SDL_BUTTON_RIGHT), motion(c.x, c.y), release(SDL_BUTTON_RIGHT)});
        EXPECT_EQ(std::size_t(columns * rows), game::livingCells(full).size());
    }
}

TEST(sdlui, dragsBeforeTheFirstFrameWriteNothing)
{
    Screen screen;
    screen.send({press(SDL_BUTTON_LEFT), motion(65, 35), motion(0, 0), motion(1, 1)});
    screen.send({release(SDL_BUTTON_LEFT)});
    screen.view->render(screen.board);
    EXPECT_EQ("", liveCellsOf(screen.board));
    EXPECT_TRUE(screen.frame().matches([](int, int) { return background; }));
}

TEST(sdlui, minimumWindowSizeIsSetWhenTheBoardDimensionsChange)
{
    Screen screen;
    screen.view->render(screen.board);
    EXPECT_EQ(std::make_pair(minimumPitch * columns, minimumPitch * rows), screen.minimumSize());

    // Frames of a board of the same dimensions, the same board or another, leave it alone.
    sdl::api().SDL_SetWindowMinimumSize(screen.window, 100, 90);
    screen.view->render(screen.board);
    game::Board sameSize = game::createGameData(columns, rows, true);
    screen.view->render(sameSize);
    EXPECT_EQ(std::make_pair(100, 90), screen.minimumSize());

    // A change of either dimension alone sets it again.
    game::Board lower = game::createGameData(columns, 60, false);
    screen.view->render(lower);
    EXPECT_EQ(std::make_pair(minimumPitch * columns, minimumPitch * 60), screen.minimumSize());
    sdl::api().SDL_SetWindowMinimumSize(screen.window, 120, 80);
    screen.view->render(lower);
    EXPECT_EQ(std::make_pair(120, 80), screen.minimumSize());
    game::Board narrower = game::createGameData(100, 60, false);
    screen.view->render(narrower);
    EXPECT_EQ(std::make_pair(minimumPitch * 100, minimumPitch * 60), screen.minimumSize());

    screen.view->render(screen.board);
    EXPECT_EQ(std::make_pair(minimumPitch * columns, minimumPitch * rows), screen.minimumSize());
}

TEST(sdlui, drawingAreaBelowOnePixelPerCellDrawsNothing)
{
    struct Case {
        int width, height;
    };
    const Case cases[] = {{100, 50},           {columns - 1, rows - 1}, {columns, rows - 1},
                          {columns - 1, rows}, {0, 0},                  {-5, -7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        Screen screen;
        const std::vector<Coord2D> cells = {{0, 0}, {1, 1}, {10, 5}};
        for (const Coord2D& cell : cells)
            screen.board[cell] = true;
        screen.send({windowEvent(screen.windowID(), SDL_WINDOWEVENT_SIZE_CHANGED, c.width,
                                 c.height),
                     press(SDL_BUTTON_RIGHT)});
        screen.view->render(screen.board);
        EXPECT_TRUE(screen.frame().matches([](int, int) { return background; }));
        screen.send({motion(0, 0), motion(1, 1), motion(65, 35), release(SDL_BUTTON_RIGHT)});
        EXPECT_EQ(describe(cells), liveCellsOf(screen.board));

        // Back at a drawable size the same view draws again.
        screen.send({windowEvent(screen.windowID(), SDL_WINDOWEVENT_SIZE_CHANGED, 1280, 720)});
        screen.view->render(screen.board);
        EXPECT_TRUE(screen.frame().matches([&](int x, int y) {
            return inAnyCellRect(x, y, cells, pitch, pitch) ? live : background;
        }));
    }
}

namespace {

std::string describe(const std::vector<SDL_Rect>& rects)
{
    std::string text;
    for (const SDL_Rect& r : rects)
        text += std::to_string(r.w) + "x" + std::to_string(r.h) + "+" + std::to_string(r.x) +
                "+" + std::to_string(r.y) + " ";
    return text;
}

// The pixels of a grid line from (x1, y1) to (x2, y2), both ends included, for the lines a
// grid has: straight across or down.
void addLine(std::vector<std::vector<bool>>& pixels, int x1, int y1, int x2, int y2)
{
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            pixels.at(std::size_t(y)).at(std::size_t(x)) = true;
}

} // namespace

TEST(sdlui, cellsAreLaidOutColumnByColumnOnePixelInsideTheirSquares)
{
    struct Case {
        const char* what;
        std::int32_t width, height;
        std::vector<Coord2D> live;
        std::int32_t wMult, hMult;
        std::string expected;
    };
    const Case cases[] = {
        {"6-pixel pitch, columns outer and rows inner",
         3, 2, {{2, 0}, {0, 1}, {0, 0}, {2, 1}}, 6, 6,
         "5x5+1+1 5x5+1+7 5x5+13+1 5x5+13+7 "},
        {"unequal pitches", 192, 108, {{10, 5}, {191, 107}}, 4, 6, "3x5+41+31 3x5+765+643 "},
        {"one pixel per cell: empty rectangles", 2, 1, {{1, 0}}, 1, 1, "0x0+2+1 "},
        {"no live cell", 192, 108, {}, 6, 6, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game::Board board = game::createGameData(c.width, c.height, false);
        for (const Coord2D& cell : c.live)
            board[cell] = true;
        std::vector<SDL_Rect> rects = {{9, 9, 9, 9}}; // replaced, not added to
        sdlui::layOutCells(board, c.wMult, c.hMult, rects);
        EXPECT_EQ(c.expected, describe(rects));
    }
}

TEST(sdlui, cellLayoutKeepsItsBufferOnceGrown)
{
    const game::Board full =
        game::createGameData(192, 108, std::vector<arrays::Cell>(192 * 108, true));
    game::Board half = game::createGameData(192, 108, false);
    for (std::int32_t col = 0; col < 192; col += 2)
        for (std::int32_t row = 0; row < 108; ++row)
            half(col, row) = true;
    std::vector<SDL_Rect> rects;
    sdlui::layOutCells(full, 6, 6, rects);
    ASSERT_EQ(192u * 108u, rects.size());
    const SDL_Rect* const buffer = rects.data();
    const std::size_t capacity = rects.capacity();
    for (const game::Board* board : std::vector<const game::Board*>{&half, &full, &half}) {
        sdlui::layOutCells(*board, 6, 6, rects);
        EXPECT_EQ(game::livingCells(*board).size(), rects.size());
        EXPECT_EQ(buffer, rects.data());
        EXPECT_EQ(capacity, rects.capacity());
    }
}

TEST(sdlui, gridRectanglesCoverExactlyThePixelsOfItsLines)
{
    struct Case {
        std::int32_t width, height, wMult, hMult;
    };
    const Case cases[] = {{192, 108, 6, 6}, {192, 108, 4, 6}, {5, 3, 1, 1}, {1, 1, 7, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " cells at "
                                        << c.wMult << " x " << c.hMult);
        const int boardWidth = c.width * c.wMult;
        const int boardHeight = c.height * c.hMult;
        std::vector<std::vector<bool>> lines(std::size_t(boardHeight + 1),
                                             std::vector<bool>(std::size_t(boardWidth + 1)));
        for (int x = 0; x < c.width; ++x)
            addLine(lines, c.wMult * x, 0, c.wMult * x, boardHeight);
        for (int y = 0; y < c.height; ++y)
            addLine(lines, 0, c.hMult * y, boardWidth, c.hMult * y);

        std::vector<SDL_Rect> rects = {{9, 9, 9, 9}}; // replaced, not added to
        sdlui::layOutGrid(c.width, c.height, c.wMult, c.hMult, rects);
        EXPECT_EQ(std::size_t(c.width + c.height), rects.size());
        std::vector<std::vector<bool>> covered(lines.size(),
                                               std::vector<bool>(lines.front().size()));
        for (const SDL_Rect& r : rects) {
            ASSERT_TRUE(r.w == 1 || r.h == 1) << describe({r});
            addLine(covered, r.x, r.y, r.x + r.w - 1, r.y + r.h - 1);
        }
        EXPECT_EQ(lines, covered);
    }
}

TEST(sdlui, gridAtUnequalPitchesIsDrawnAsItsLines)
{
    Screen screen;
    screen.send({windowEvent(screen.windowID(), SDL_WINDOWEVENT_SIZE_CHANGED, 800, 720),
                 press(SDL_BUTTON_RIGHT)});
    const std::vector<Coord2D> cells = {{0, 0}, {10, 5}, {191, 107}};
    for (const Coord2D& cell : cells)
        screen.board[cell] = true;
    screen.view->render(screen.board);
    // 192 vertical lines at x = 0, 4, …, 764 from y = 0 to 648, and 108 horizontal ones at
    // y = 0, 6, …, 642 from x = 0 to 768.
    EXPECT_TRUE(screen.frame().matches([&](int x, int y) {
        if (inAnyCellRect(x, y, cells, 4, 6))
            return live;
        const bool vertical = x % 4 == 0 && x <= 764 && y <= 648;
        const bool horizontal = y % 6 == 0 && y <= 642 && x <= 768;
        return vertical || horizontal ? gridLine : background;
    }));
}
