// Drives the board view and the keyboard handler with arbitrary SDL events, interleaved with
// frames as the program draws them, on the real SDL2 library: its dummy video driver and
// software renderer, so no display is needed. Each input opens a window of its own size, picks
// boards of 0 to 300 × 0 to 300 cells and sends events of every kind with any field values:
// motion to any coordinates, presses and releases of any button, window events for any window
// with any sizes, key presses, and events of unknown types filled with arbitrary bytes.
//
// Beside the sanitizers and the board's own bounds assertions, a model of the view's mouse
// mapping checks every event: a motion during a drag writes exactly the cell under the pointer
// at the current pitches, or nothing when the pointer is off the board; no other event writes
// any cell of the board the view drew last. Every frame is read back and compared, pixel for
// pixel, with the picture the model says it shows: each live cell a rectangle one pixel inside
// its pitch square, the grid's lines during a drag, background elsewhere. Any failure that
// escapes is a finding: nothing here catches one.

#include "app.hpp"
#include "sdlui.hpp"

#include "loaded_sdl.hpp"
#include "require.hpp"
#include "tally.hpp"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace {

using game::Board;
using game::Cell;

// Events handed to the view and the keyboard handler, and frames drawn and compared.
Tally<2> tally({"events", "frames"});

// What the view is documented to do with mouse and window events, kept beside it.
struct ViewModel {
    std::int32_t w = 0;
    std::int32_t h = 0;
    bool dragging = false;
    bool drawAlive = false;
    Board drawn; // the board of the last frame: the one the view writes into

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

    // Whether a pitch of the last frame is one pixel: its cells are rectangles of no width or
    // no height, which SDL's software renderer fills as one pixel each.
    bool onePixelPitch() const
    {
        return drawn.width > 0 && drawn.height > 0 &&
               (w / drawn.width == 1 || h / drawn.height == 1);
    }

    // The colour of pixel (x, y) of the frame of `drawn`, as 0xRRGGBB.
    std::uint32_t pixel(std::int32_t x, std::int32_t y) const
    {
        constexpr std::uint32_t background = 0x000000, live = 0xff0000, grid = 0x000041;
        constexpr std::int32_t largest = 1 << 24;
        if (drawn.width == 0 || drawn.height == 0 || w > largest || h > largest)
            return background;
        const std::int32_t wMult = w / drawn.width;
        const std::int32_t hMult = h / drawn.height;
        if (wMult < 1 || hMult < 1)
            return background;
        const std::int32_t col = x / wMult;
        const std::int32_t row = y / hMult;
        const bool onBoardColumn = col < drawn.width;
        const bool onBoardRow = row < drawn.height;
        if (onBoardColumn && onBoardRow && x % wMult != 0 && y % hMult != 0 &&
            drawn(col, row))
            return live;
        if (!dragging)
            return background;
        const bool vertical = x % wMult == 0 && onBoardColumn && y <= drawn.height * hMult;
        const bool horizontal = y % hMult == 0 && onBoardRow && x <= drawn.width * wMult;
        return vertical || horizontal ? grid : background;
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

// A coordinate or size: anywhere in 32 bits, or near the window so that it can hit the board.
std::int32_t anyPosition(FuzzedDataProvider& in)
{
    return in.ConsumeBool() ? in.ConsumeIntegral<std::int32_t>()
                            : in.ConsumeIntegralInRange<std::int32_t>(-64, 2048);
}

SDL_Event anyEvent(FuzzedDataProvider& in, std::uint32_t windowId)
{
    SDL_Event ev;
    std::memset(&ev, 0, sizeof ev);
    switch (in.ConsumeIntegralInRange(0, 6)) {
    case 0:
        ev.type = SDL_MOUSEMOTION;
        ev.motion.windowID = in.ConsumeIntegral<std::uint32_t>();
        ev.motion.state = in.ConsumeIntegral<std::uint32_t>();
        ev.motion.x = anyPosition(in);
        ev.motion.y = anyPosition(in);
        ev.motion.xrel = in.ConsumeIntegral<std::int32_t>();
        ev.motion.yrel = in.ConsumeIntegral<std::int32_t>();
        break;
    case 1:
    case 2:
        ev.type = in.ConsumeBool() ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        ev.button.windowID = in.ConsumeIntegral<std::uint32_t>();
        ev.button.button = in.ConsumeIntegral<std::uint8_t>();
        ev.button.state = in.ConsumeIntegral<std::uint8_t>();
        ev.button.clicks = in.ConsumeIntegral<std::uint8_t>();
        ev.button.x = anyPosition(in);
        ev.button.y = anyPosition(in);
        break;
    case 3:
        ev.type = SDL_WINDOWEVENT;
        ev.window.windowID = in.ConsumeBool() ? windowId : in.ConsumeIntegral<std::uint32_t>();
        ev.window.event = in.ConsumeBool() ? std::uint8_t{SDL_WINDOWEVENT_SIZE_CHANGED}
                                           : in.ConsumeIntegral<std::uint8_t>();
        ev.window.data1 = anyPosition(in);
        ev.window.data2 = anyPosition(in);
        break;
    case 4: {
        ev.type = in.ConsumeBool() ? SDL_KEYDOWN : SDL_KEYUP;
        ev.key.windowID = in.ConsumeIntegral<std::uint32_t>();
        ev.key.repeat = in.ConsumeIntegral<std::uint8_t>();
        static constexpr SDL_Keycode bound[] = {SDLK_SPACE, SDLK_PLUS, SDLK_MINUS,  SDLK_c,
                                                SDLK_r,     SDLK_q,    SDLK_KP_PLUS};
        ev.key.keysym.sym = in.ConsumeBool() ? in.PickValueInArray(bound)
                                             : in.ConsumeIntegral<SDL_Keycode>();
        ev.key.keysym.mod = in.ConsumeIntegral<std::uint16_t>();
        break;
    }
    case 5:
        ev.type = SDL_QUIT;
        break;
    default: {
        // Any type at all, known or not, with whatever the bytes say in every field.
        const std::vector<std::uint8_t> raw = in.ConsumeBytes<std::uint8_t>(sizeof ev);
        if (!raw.empty())
            std::memcpy(&ev, raw.data(), raw.size());
        break;
    }
    }
    return ev;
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
    FuzzedDataProvider in(data, size);
    const int windowWidth = in.ConsumeIntegralInRange(1, 1600);
    const int windowHeight = in.ConsumeIntegralInRange(1, 1000);
    SDL_Window* window = sdl::createWindow("fuzz", 0, 0, windowWidth, windowHeight,
                                           SDL_WINDOW_RESIZABLE);
    const std::uint32_t windowId = sdl::getID(window);
    sdlui::GameView view(window);

    ViewModel model;
    sdl::getOutputSize(testApi().SDL_GetRenderer(window), &model.w, &model.h);

    app::State state;
    const auto newBoards = [&](std::int32_t width, std::int32_t height) {
        state.game = game::createGameData(width, height, false);
        state.next = game::createGameData(width, height, false);
    };
    newBoards(in.ConsumeIntegralInRange(0, 300), in.ConsumeIntegralInRange(0, 300));

    // Hands one event to the view, then to the keyboard handler, as the event loop does, and
    // checks what the view wrote against the model.
    const auto deliver = [&](const SDL_Event& ev) {
        ++tally.counts[0];
        const std::vector<Cell> before = *model.drawn.impl;
        std::optional<game::Coord2D> written;
        if (model.dragging && ev.type == SDL_MOUSEMOTION)
            written = model.target(ev.motion.x, ev.motion.y);
        view.eventHandler(ev);
        std::vector<Cell> expected = before;
        if (written)
            expected[static_cast<std::size_t>(written->row) *
                         static_cast<std::size_t>(model.drawn.width) +
                     static_cast<std::size_t>(written->col)] = model.drawAlive;
        require(*model.drawn.impl == expected);
        model.follow(ev, windowId);
        app::gameEvHdl(state, ev);
    };
    // The frame drawn last, read back from the software renderer, against the model. The
    // first frame's minimum window size can enlarge the window, which gives the renderer a new
    // surface without the frame: the frame is then compared only if the output kept the size
    // it was drawn at.
    SDL_Renderer* const renderer = testApi().SDL_GetRenderer(window);
    const auto readPixels = testApi().SDL_RenderReadPixels;
    const auto outputSize = [&] {
        std::pair<int, int> size;
        require(sdl::api().SDL_GetRendererOutputSize(renderer, &size.first, &size.second) == 0);
        return size;
    };
    std::vector<std::uint32_t> frame;
    const auto requireFrameAsModelled = [&](std::pair<int, int> drawnAt) {
        const auto [width, height] = outputSize();
        if (std::make_pair(width, height) != drawnAt || model.onePixelPitch())
            return;
        frame.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        require(readPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, frame.data(),
                           width * 4) == 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                require((frame[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(x)] &
                         0xffffff) == model.pixel(x, y));
    };

    // The events SDL itself queued for the new window come first, as they would in the program;
    // draining them also keeps SDL's queue from growing from one input to the next.
    SDL_Event queued;
    while (sdl::api().SDL_PollEvent(&queued) != 0)
        deliver(queued);

    for (int step = 0; step < 200 && in.remaining_bytes() > 0; ++step) {
        switch (in.ConsumeIntegralInRange(0, 9)) {
        case 0: { // a frame, then a generation unless paused, as the program's frame task does
            const auto drawnAt = outputSize();
            view.render(state.game);
            ++tally.counts[1];
            model.drawn = state.game;
            requireFrameAsModelled(drawnAt);
            app::advance(state);
            break;
        }
        case 1: // boards of another size: the next frame draws them
            newBoards(in.ConsumeIntegralInRange(0, 300), in.ConsumeIntegralInRange(0, 300));
            break;
        case 2: // a live cell somewhere on the current board
            if (state.game.width > 0 && state.game.height > 0)
                state.game(in.ConsumeIntegralInRange(0, state.game.width - 1),
                           in.ConsumeIntegralInRange(0, state.game.height - 1)) = true;
            break;
        default:
            deliver(anyEvent(in, windowId));
            break;
        }
    }
    return 0;
}
