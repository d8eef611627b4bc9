// Drives the board view and the keyboard handler with arbitrary SDL events, interleaved with
// frames as the program draws them, on the real SDL2 library: its dummy video driver and
// software renderer, so no display is needed. Each input opens a window of its own size, picks
// boards of its own sizes and sends events of every kind: motion to any coordinates, presses
// and releases of any button, window events for any window with any sizes, key presses, and
// events of unknown types filled with arbitrary bytes. The fields the view and the keyboard
// handler read come from the input, the others are zero, except in the events of unknown
// types, where every byte does.
//
// Most inputs are small: a window of at most 64 × 64 pixels (which the boards' minimum window
// size can raise to 96 × 96) and boards of at most 24 × 24 cells, with positions and sizes
// mostly from −4 to 128. The pitches, the cells' inset, the grid and the strips right of and
// below the board show there as they do in the program's 1280 × 720 window, at a hundredth of
// the pixels. One input in 256 is large, with windows of up to 1600 × 1000 pixels and boards
// of up to 300 × 300 cells. The input's format, its two scales and its steps (events, strokes,
// frames, new boards and live cells) are in view_input.hpp, which the seed writer shares.
//
// An input ends after 1000 steps, or before a frame that would take its frames past 2^21
// pixels, two frames of the program's window, which bounds what a large input costs.
//
// Beside the sanitizers and the board's own bounds assertions, a model of the view's mouse
// mapping checks every event: a motion during a drag writes exactly the cell under the pointer
// at the current pitches, or nothing when the pointer is off the board; no other event writes
// any cell of the board the view drew last. Every frame the input asks for is read back and
// compared, pixel for pixel, with the picture the model says it shows: each live cell a
// rectangle one pixel inside its pitch square, the grid's lines during a drag, background
// elsewhere, in the strips too. The model lays out one row of pixels for each row of cells,
// one for the grid's rows and one for the row below the board, and each row of the frame is
// compared with its row whole. A failed check names the event or the pixel, what was expected
// and what was found. Any failure that escapes is a finding: nothing here catches one.
//
// At exit it prints the events handed to the view, the frames drawn and the frames compared,
// with their rates per second, after libFuzzer's own figures.

#include "app.hpp"
#include "sdlui.hpp"

#include "loaded_sdl.hpp"
#include "require.hpp"
#include "tally.hpp"
#include "view_input.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using game::Board;
using game::Cell;

// Events handed to the view and the keyboard handler, frames drawn, and those of them read
// back and compared.
Tally<3> tally({"events", "frames", "frames_compared"});

// Colours as read back in SDL_PIXELFORMAT_RGB888, the format of the dummy driver's window
// surface, which SDL then copies as it is: 0x00RRGGBB.
constexpr std::uint32_t background = 0x000000, live = 0xff0000, grid = 0x000041;

std::string hex(std::uint32_t colour)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%06x", colour);
    return text;
}

// Rows of pixels as a frame should show them, kept from one frame and one input to the next
// so that laying them out allocates only for a wider frame than any before.
struct Rows {
    std::vector<std::uint32_t> empty; // background only
    std::vector<std::uint32_t> grid;  // a row of the grid's horizontal lines
    std::vector<std::uint32_t> below; // the row below the board
    std::vector<std::uint32_t> cells; // a row through a row of cells
};

// A pixel of a frame that is not what the model says.
struct Mismatch {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::uint32_t expected = 0;
    std::uint32_t found = 0;
};

// What the view is documented to do with mouse and window events, kept beside it.
struct ViewModel {
    std::int32_t w = 0;
    std::int32_t h = 0;
    bool dragging = false;
    bool drawAlive = false;
    Board drawn; // the board of the last frame: the one the view writes into

    // The pitches of the last frame's board, when it is drawn at all: both at least one pixel
    // and a drawing area of at most 2^24 pixels a side.
    std::optional<std::pair<std::int32_t, std::int32_t>> pitches() const
    {
        constexpr std::int32_t largest = 1 << 24;
        if (drawn.width == 0 || drawn.height == 0 || w > largest || h > largest)
            return std::nullopt;
        const std::int32_t wMult = w / drawn.width;
        const std::int32_t hMult = h / drawn.height;
        if (wMult < 1 || hMult < 1)
            return std::nullopt;
        return std::make_pair(wMult, hMult);
    }

    // The cell a motion to (x, y) writes, if any: coordinates taken as unsigned and divided by
    // the pitches of the last frame's board, which must be at least one pixel.
    std::optional<game::Coord2D> target(std::int32_t x, std::int32_t y) const
    {
        if (drawn.width == 0 || drawn.height == 0)
            return std::nullopt;
        const std::int32_t wMult = w / drawn.width;
        const std::int32_t hMult = h / drawn.height;
        if (wMult < 1 || hMult < 1)
            return std::nullopt;
        const std::uint64_t col = std::uint64_t{static_cast<std::uint32_t>(x)} /
                                  static_cast<std::uint32_t>(wMult);
        const std::uint64_t row = std::uint64_t{static_cast<std::uint32_t>(y)} /
                                  static_cast<std::uint32_t>(hMult);
        if (col >= static_cast<std::uint64_t>(drawn.width) ||
            row >= static_cast<std::uint64_t>(drawn.height))
            return std::nullopt;
        return game::Coord2D{static_cast<std::int32_t>(col), static_cast<std::int32_t>(row)};
    }

    // Whether the last frame can be compared with the model: not when a pitch is one pixel,
    // whose cells are rectangles of no width or no height, which SDL's software renderer
    // fills as one pixel each.
    bool comparable() const
    {
        const auto p = pitches();
        return !p || (p->first > 1 && p->second > 1);
    }

    // The first pixel, row by row, in which `frame`, the `width` × `height` pixels of the last
    // frame read back, differs from the picture of `drawn`, if any.
    std::optional<Mismatch> difference(const std::vector<std::uint32_t>& frame, int width,
                                       int height, Rows& rows) const;

    // "board 7 × 5 at pitches 6 × 8 in a drawing area of 50 × 40, during a left drag", with
    // ", not drawn" after the pitches when frames draw no cells.
    std::string describe() const
    {
        std::string text =
            "board " + std::to_string(drawn.width) + " × " + std::to_string(drawn.height);
        if (drawn.width > 0 && drawn.height > 0)
            text += " at pitches " + std::to_string(w / drawn.width) + " × " +
                    std::to_string(h / drawn.height);
        if (!pitches())
            text += ", not drawn,";
        text += " in a drawing area of " + std::to_string(w) + " × " + std::to_string(h);
        if (dragging)
            text += drawAlive ? ", during a left drag" : ", during a right drag";
        return text;
    }

    void follow(const SDL_Event& ev, std::uint32_t windowId)
    {
        if (dragging && ev.type == SDL_MOUSEMOTION)
            return;
        if (!dragging && ev.type == SDL_MOUSEBUTTONDOWN) {
            if (ev.button.button == SDL_BUTTON_LEFT || ev.button.button == SDL_BUTTON_RIGHT) {
                dragging = true;
                drawAlive = ev.button.button == SDL_BUTTON_LEFT;
            }
        } else if (ev.type == SDL_MOUSEBUTTONUP) {
            dragging = false;
        } else if (ev.type == SDL_WINDOWEVENT && ev.window.windowID == windowId &&
                   ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            w = ev.window.data1;
            h = ev.window.data2;
        }
    }
};

// Each row of pixels is one of four kinds: a grid row at the top edge of a row of cells, a row
// through a row of cells, the row just below the board, where the vertical lines end, or
// background. Each kind is laid out once and compared with the frame's rows whole.
std::optional<Mismatch> ViewModel::difference(const std::vector<std::uint32_t>& frame,
                                              int width, int height, Rows& rows) const
{
    std::optional<Mismatch> mismatch;
    const auto rowDiffers = [&](std::int64_t y, const std::vector<std::uint32_t>& expected) {
        const std::uint32_t* pixels = frame.data() + y * width;
        if (std::memcmp(pixels, expected.data(), static_cast<std::size_t>(width) * 4) == 0)
            return false;
        std::size_t x = 0;
        while (pixels[x] == expected[x])
            ++x;
        mismatch = Mismatch{static_cast<std::int64_t>(x), y, expected[x], pixels[x]};
        return true;
    };
    // Pixels `from` to `to` − 1 of `row`, as far as the frame reaches.
    const auto fill = [&](std::vector<std::uint32_t>& row, std::int64_t from, std::int64_t to,
                          std::uint32_t colour) {
        const std::int64_t first = std::min<std::int64_t>(from, width);
        const std::int64_t last = std::min<std::int64_t>(to, width);
        if (first < last)
            std::fill(row.begin() + first, row.begin() + last, colour);
    };
    rows.empty.assign(static_cast<std::size_t>(width), background);
    const auto p = pitches();
    if (!p) {
        for (std::int64_t y = 0; y < height; ++y)
            if (rowDiffers(y, rows.empty))
                return mismatch;
        return std::nullopt;
    }
    const auto [wMult, hMult] = *p;
    const std::int64_t boardRight = std::int64_t{drawn.width} * wMult;
    const std::int64_t boardBottom = std::int64_t{drawn.height} * hMult;

    // A grid row runs across the board and one pixel past it; the vertical lines run down to
    // the row below the board, one pixel past it too.
    rows.grid = rows.empty;
    rows.below = rows.empty;
    if (dragging) {
        fill(rows.grid, 0, boardRight + 1, grid);
        for (std::int64_t x = 0; x < std::min<std::int64_t>(boardRight, width); x += wMult)
            rows.below[static_cast<std::size_t>(x)] = grid;
    }
    for (std::int32_t row = 0; row < drawn.height; ++row) {
        const std::int64_t top = std::int64_t{row} * hMult;
        if (top >= height)
            return std::nullopt;
        if (rowDiffers(top, rows.grid))
            return mismatch;
        rows.cells = rows.below;
        for (std::int32_t col = 0; col < drawn.width && std::int64_t{col} * wMult < width; ++col)
            if (drawn(col, row))
                fill(rows.cells, std::int64_t{col} * wMult + 1, std::int64_t{col + 1} * wMult,
                     live);
        for (std::int64_t y = top + 1; y < std::min<std::int64_t>(top + hMult, height); ++y)
            if (rowDiffers(y, rows.cells))
                return mismatch;
    }
    for (std::int64_t y = boardBottom; y < height; ++y)
        if (rowDiffers(y, y == boardBottom ? rows.below : rows.empty))
            return mismatch;
    return std::nullopt;
}

// The first cell, in storage order, in which `found` differs from `expected`, if any; cells
// are bytes, so equal boards are told at the cost of a memcmp.
std::optional<std::size_t> firstDifference(const std::vector<Cell>& found,
                                           const std::vector<Cell>& expected)
{
    if (found.size() != expected.size())
        return std::min(found.size(), expected.size());
    if (found.empty() || std::memcmp(found.data(), expected.data(), found.size()) == 0)
        return std::nullopt;
    std::size_t i = 0;
    while (found[i] == expected[i])
        ++i;
    return i;
}

// The event that `event` describes, for the window `windowId` where it names the fuzzer's own.
// The fields the view and the keyboard handler read come from the input, the others are zero,
// except in an event of any type, where every byte does.
SDL_Event eventOf(const fuzz::Event& event, std::uint32_t windowId)
{
    using Type = fuzz::Event::Type;
    SDL_Event ev;
    std::memset(&ev, 0, sizeof ev);
    const std::uint32_t window = event.ownWindow ? windowId : event.windowId;
    switch (event.type) {
    case Type::motion:
        ev.type = SDL_MOUSEMOTION;
        ev.motion.windowID = window;
        ev.motion.x = event.x;
        ev.motion.y = event.y;
        break;
    case Type::button:
        ev.type = event.down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        ev.button.windowID = window;
        ev.button.button = event.button;
        ev.button.x = event.x;
        ev.button.y = event.y;
        break;
    case Type::window:
        ev.type = SDL_WINDOWEVENT;
        ev.window.windowID = window;
        ev.window.event = event.sizeChanged ? std::uint8_t{SDL_WINDOWEVENT_SIZE_CHANGED}
                                            : event.windowEvent;
        ev.window.data1 = event.x;
        ev.window.data2 = event.y;
        break;
    case Type::key:
        ev.type = event.down ? SDL_KEYDOWN : SDL_KEYUP;
        ev.key.windowID = window;
        ev.key.keysym.sym = event.boundKey ? fuzz::boundKeys[event.keyIndex] : event.key;
        ev.key.keysym.mod = event.modifiers;
        break;
    case Type::quit:
        ev.type = SDL_QUIT;
        break;
    case Type::raw:
        // Any type at all, known or not, with whatever the bytes say in every field.
        if (!event.bytes.empty())
            std::memcpy(&ev, event.bytes.data(), event.bytes.size());
        break;
    }
    return ev;
}

// "event 0x400 (motion to (13, 9))"
std::string describe(const SDL_Event& ev)
{
    std::string text = "event " + hex(ev.type);
    if (ev.type == SDL_MOUSEMOTION)
        text += " (motion to (" + std::to_string(ev.motion.x) + ", " +
                std::to_string(ev.motion.y) + "))";
    else if (ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_MOUSEBUTTONUP)
        text += " (button " + std::to_string(ev.button.button) + ")";
    return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The variables outrank the program's own choice of drivers; the software renderer needs
    // no GL.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    sdl::sdlInit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzz::ViewInput input = fuzz::readViewInput(data, size);
    SDL_Window* window = sdl::createWindow("fuzz", 0, 0, input.windowWidth, input.windowHeight,
                                           SDL_WINDOW_RESIZABLE);
    const std::uint32_t windowId = sdl::getID(window);
    sdlui::GameView view(window);

    ViewModel model;
    // The entry points outside the facade, resolved once: resolving asks the loader each time.
    static const TestEntryPoints test = testApi();
    // The window's renderer, asked for at each use: a render device reset replaces it.
    const auto renderer = [&] { return test.SDL_GetRenderer(window); };
    sdl::getOutputSize(renderer(), &model.w, &model.h);

    app::State state;
    const auto newBoards = [&](const fuzz::Size& boards) {
        state.game = game::createGameData(boards.width, boards.height, false);
        state.next = game::createGameData(boards.width, boards.height, false);
    };
    newBoards(input.boards);

    // Hands one event to the view, then to the keyboard handler, as the event loop does, and
    // checks what the view wrote against the model. The cells before and the cells expected
    // are kept from one event and one input to the next, as the frame's pixels are below.
    static std::vector<Cell> before;
    static std::vector<Cell> expected;
    const auto deliver = [&](const SDL_Event& ev) {
        ++tally.counts[0];
        before = *model.drawn.impl;
        std::optional<game::Coord2D> written;
        if (model.dragging && ev.type == SDL_MOUSEMOTION)
            written = model.target(ev.motion.x, ev.motion.y);
        view.eventHandler(ev);
        expected = before;
        if (written)
            expected[static_cast<std::size_t>(written->row) *
                         static_cast<std::size_t>(model.drawn.width) +
                     static_cast<std::size_t>(written->col)] = model.drawAlive;
        const auto differs = firstDifference(*model.drawn.impl, expected);
        require(!differs, [&] {
            const auto width = static_cast<std::size_t>(model.drawn.width);
            const auto cell = [&](const std::vector<Cell>& cells) {
                return *differs < cells.size() ? cells[*differs] ? "live" : "dead" : "missing";
            };
            return describe(ev) + " on the " + model.describe() + ": cell (" +
                   std::to_string(*differs % width) + ", " + std::to_string(*differs / width) +
                   ") is " + cell(*model.drawn.impl) + ", expected " + cell(expected) +
                   (written ? "; the motion writes cell (" + std::to_string(written->col) +
                                  ", " + std::to_string(written->row) + ")"
                            : std::string("; the event writes no cell"));
        });
        model.follow(ev, windowId);
        app::gameEvHdl(state, ev);
    };
    // The events SDL queued, delivered as the event loop's next turn would: those of the new
    // window first, then after each frame those of a window the frame's minimum size enlarged.
    // Draining them also keeps SDL's queue from growing from one input to the next.
    const auto deliverQueued = [&] {
        SDL_Event queued;
        while (sdl::api().SDL_PollEvent(&queued) != 0)
            deliver(queued);
    };
    // The frame drawn last, read back from the software renderer, against the model. The
    // first frame's minimum window size can enlarge the window, which gives the renderer a new
    // surface without the frame: the frame is then compared only if the output kept the size
    // it was drawn at.
    const auto outputSize = [&] {
        std::pair<int, int> size;
        const int status =
            sdl::api().SDL_GetRendererOutputSize(renderer(), &size.first, &size.second);
        require(status == 0, [] { return std::string("SDL_GetRendererOutputSize failed"); });
        return size;
    };
    static std::vector<std::uint32_t> frame;
    static Rows rows;
    const auto requireFrameAsModelled = [&](std::pair<int, int> drawnAt) {
        const std::pair<int, int> output = outputSize();
        if (output != drawnAt || !model.comparable())
            return;
        const int width = output.first;
        const int height = output.second;
        ++tally.counts[2];
        frame.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        const int status =
            test.SDL_RenderReadPixels(renderer(), nullptr, SDL_PIXELFORMAT_RGB888, frame.data(),
                                      width * 4);
        require(status == 0, [] { return std::string("SDL_RenderReadPixels failed"); });
        const auto mismatch = model.difference(frame, width, height, rows);
        require(!mismatch, [&] {
            return "frame of the " + model.describe() + ", output " + std::to_string(width) +
                   " × " + std::to_string(height) + ": pixel (" + std::to_string(mismatch->x) +
                   ", " + std::to_string(mismatch->y) + ") is " + hex(mismatch->found) +
                   ", expected " + hex(mismatch->expected);
        });
    };

    deliverQueued();
    std::int64_t pixelsLeft = std::int64_t{1} << 21;
    for (const fuzz::Step& step : input.steps) {
        using Type = fuzz::Step::Type;
        switch (step.type) {
        case Type::frame: { // then a generation unless paused, as the program's frame task does
            const auto drawnAt = outputSize();
            pixelsLeft -= std::int64_t{drawnAt.first} * drawnAt.second;
            if (pixelsLeft < 0)
                return 0;
            view.render(state.game);
            ++tally.counts[1];
            model.drawn = state.game;
            requireFrameAsModelled(drawnAt);
            app::advance(state);
            deliverQueued();
            break;
        }
        case Type::stroke: { // the motion events of the pointer moving along a straight line
            const std::int64_t x0 = step.fromX;
            const std::int64_t y0 = step.fromY;
            const std::int64_t x1 = step.toX;
            const std::int64_t y1 = step.toY;
            const int moves = step.moves;
            for (int move = 1; move <= moves; ++move) {
                SDL_Event ev;
                std::memset(&ev, 0, sizeof ev);
                ev.type = SDL_MOUSEMOTION;
                ev.motion.windowID = windowId;
                ev.motion.x = static_cast<std::int32_t>(x0 + (x1 - x0) * move / moves);
                ev.motion.y = static_cast<std::int32_t>(y0 + (y1 - y0) * move / moves);
                deliver(ev);
            }
            break;
        }
        case Type::boards: // the next frame draws them
            newBoards(step.boards);
            break;
        case Type::liveCell: // read only for boards of at least one cell
            if (state.game.width > 0 && state.game.height > 0)
                state.game(step.col, step.row) = true;
            break;
        case Type::event:
            deliver(eventOf(step.event, windowId));
            break;
        }
    }
    return 0;
}
