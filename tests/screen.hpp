#pragma once
// A board view on a real window, as the tests of the view and of the program see it: SDL on
// its headless drivers, a 1280 × 720 window (the program's first size, at which the program's
// board has a pitch of `pitch` pixels) with its view, and the pixels of the frame drawn last.

#include "sdlui.hpp"

#include "headless_sdl.hpp"
#include "loaded_sdl.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <sstream>
#include <utility>
#include <vector>

namespace screen {

inline constexpr int windowWidth = 1280;
inline constexpr int windowHeight = 720;
// Pixels per cell of the program's board in that window, the same across and down.
inline constexpr int pitch = windowWidth / game::boardWidth;
static_assert(pitch == windowHeight / game::boardHeight);

// A colour as read back from a frame; the renderer draws opaque, so alpha is left out.
struct Colour {
    int r = 0;
    int g = 0;
    int b = 0;
    friend bool operator==(const Colour&, const Colour&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Colour& c)
    {
        return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
    }
};

constexpr Colour colourOf(SDL_Color colour)
{
    return {colour.r, colour.g, colour.b};
}

inline constexpr Colour background = colourOf(sdlui::backgroundColour);
inline constexpr Colour live = colourOf(sdlui::liveCellColour);
inline constexpr Colour gridLine = colourOf(sdlui::gridLineColour);

// The pixels of the renderer's output as they stand now. The software renderer keeps its
// surface after presenting, so this is the frame drawn last.
class Frame {
public:
    explicit Frame(SDL_Renderer* renderer)
    {
        sdl::getOutputSize(renderer, &_width, &_height);
        _pixels.resize(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height));
        const int read = testApi().SDL_RenderReadPixels(renderer, nullptr,
                                                        SDL_PIXELFORMAT_ARGB8888,
                                                        _pixels.data(), _width * 4);
        if (read < 0)
            throw sdl::SDLException();
    }

    int width() const { return _width; }
    int height() const { return _height; }

    Colour at(int x, int y) const
    {
        const std::uint32_t p = _pixels.at(static_cast<std::size_t>(y) * _width + x);
        return {int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)};
    }

    // Every pixel against `expected(x, y)`; on a mismatch, how many and the first one.
    template <class Expected>
    testing::AssertionResult matches(Expected expected) const
    {
        long mismatches = 0;
        std::ostringstream first;
        for (int y = 0; y < _height; ++y) {
            for (int x = 0; x < _width; ++x) {
                const Colour want = expected(x, y);
                const Colour got = at(x, y);
                if (want == got)
                    continue;
                if (mismatches++ == 0)
                    first << "first at (" << x << ", " << y << "): expected " << want
                          << ", actual " << got;
            }
        }
        if (mismatches == 0)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << mismatches << " pixels differ; " << first.str();
    }

private:
    int _width = 0;
    int _height = 0;
    std::vector<std::uint32_t> _pixels;
};

inline OwnedWindow makeWindow()
{
    return OwnedWindow(sdl::createWindow("view test", 0, 0, windowWidth, windowHeight, 0));
}

// A view of a new window; `window` receives the window, which the view owns.
inline std::unique_ptr<sdlui::GameView> makeView(SDL_Window*& window)
{
    OwnedWindow owned = makeWindow();
    auto view = std::make_unique<sdlui::GameView>(owned.get());
    window = owned.release();
    return view;
}

// SDL initialised, a window with its view, and an all-dead board of the program's size.
struct Screen {
    Session session;
    SDL_Window* window = nullptr; // owned by the view
    std::unique_ptr<sdlui::GameView> view = makeView(window);
    game::Board board = game::createGameData(game::boardWidth, game::boardHeight, false);

    Frame frame() const { return Frame(testApi().SDL_GetRenderer(window)); }
    std::uint32_t windowID() const { return sdl::getID(window); }

    void send(const std::vector<SDL_Event>& events)
    {
        for (const SDL_Event& ev : events)
            view->eventHandler(ev);
    }

    std::pair<int, int> minimumSize() const
    {
        int w = -1;
        int h = -1;
        testApi().SDL_GetWindowMinimumSize(window, &w, &h);
        return {w, h};
    }

    // The program's board as the last frame shows it, drawn at `pitch`: a cell is live where
    // the middle of its rectangle has the live cells' colour.
    game::Board shown() const
    {
        const Frame last = frame();
        game::Board shownBoard =
            game::createGameData(game::boardWidth, game::boardHeight, false);
        for (std::int32_t row = 0; row < game::boardHeight; ++row)
            for (std::int32_t col = 0; col < game::boardWidth; ++col)
                shownBoard(col, row) =
                    last.at(pitch * col + pitch / 2, pitch * row + pitch / 2) == live;
        return shownBoard;
    }
};

} // namespace screen
