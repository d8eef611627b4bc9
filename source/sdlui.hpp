#pragma once
// The board view: draws a board scaled to its window by whole pixels per cell, with a grid
// while a drag is in progress, and turns mouse drags into cell edits (left draws, right
// erases). It owns its window's renderer and, from construction on, the window itself.

#include "game.hpp"
#include "sdl.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace sdlui {

// The picture's colours, as red, green, blue and alpha. The renderer does not blend, so each is
// drawn opaque whatever its alpha. Dead cells are not drawn: they show the background.
inline constexpr SDL_Color backgroundColour{0, 0, 0, 0};
inline constexpr SDL_Color liveCellColour{255, 0, 0, 0};
inline constexpr SDL_Color gridLineColour{0, 0, 65, 0};

// The smallest number of pixels per cell, across and down, that the window can be shrunk to
// once a board is drawn: live cells stay at least three pixels wide and high.
inline constexpr std::uint32_t minimumPitch = 4;

// The cell under pixel (x, y) for pitches of `wMult` × `hMult` pixels per cell on a board of
// width × height cells anchored at the top-left pixel, or none: outside the board (the strips
// right of and below it, negative positions) and at pitches below one pixel there is no cell.
std::optional<arrays::Coord2D> cellAt(std::int32_t x, std::int32_t y, std::int32_t wMult,
                                      std::int32_t hMult, std::int32_t width,
                                      std::int32_t height);

// The live cells of `board` as the rectangles a frame fills at pitches of `wMult` × `hMult`:
// each (wMult − 1) × (hMult − 1) pixels, one pixel right of and below its pitch square's
// corner, columns outer and rows inner. They replace the contents of `rects`, whose capacity
// is kept, so that a buffer used for every frame stops allocating once it has grown.
void layOutCells(const game::Board& board, std::int32_t wMult, std::int32_t hMult,
                 std::vector<SDL_Rect>& rects);

// The grid of a board of width × height cells as 1-pixel-wide rectangles, in place of the
// contents of `rects`: a vertical line at the left edge of every column, then a horizontal one
// at the top edge of every row, each across the whole board and one pixel past it, the pixels
// of a line drawn between the same end points with both ends included.
void layOutGrid(std::int32_t width, std::int32_t height, std::int32_t wMult,
                std::int32_t hMult, std::vector<SDL_Rect>& rects);

// The view's two operations, eventHandler and render, are virtual, and nothing else is.
// Nothing derives from it (final), so its destructor need not be virtual.
class GameView final {
public:
    // Takes ownership of `window` and makes its renderer. SDL must be initialised.
    explicit GameView(SDL_Window* window);
    // Destroys the renderer, then the window.
    ~GameView();
    GameView(const GameView&) = delete;
    GameView& operator=(const GameView&) = delete;

    // Mouse buttons and motion edit the board drawn last; the window's size-changed events
    // set the drawing area; a render device reset (the graphics device or context was lost)
    // replaces the renderer by a new one for the same window, which the next frame draws with.
    // Everything else is ignored.
    virtual void eventHandler(const SDL_Event& ev);

    // Draws `gameData` and keeps a copy of it, through which later drags write into its cells.
    virtual void render(game::Board& gameData);

private:
    // Pixels from one column to the next and one row to the next, and the smallest window
    // that gives both at least `minimumPitch`. Recomputed at every use.
    std::int32_t _wMult() const;
    std::int32_t _hMult() const;
    std::uint32_t _wMin() const;
    std::uint32_t _hMin() const;
    // Whether cells of the current pitches fit in SDL's coordinates and are at least a pixel.
    bool _drawable() const;

    // Each fills its rectangles with one call, which a renderer that draws through a graphics
    // API sends as one batch.
    void drawCells(game::Board& gameData);
    void drawGrid();

    // A copy of the board drawn last, sharing its cells: drags write through it. Empty until
    // the first frame, so that drags before it write nothing.
    game::Board _gd;
    // The drawing area in pixels: the renderer's output size at first, then the size of each
    // size-changed event of the window.
    std::int32_t _w = 0;
    std::int32_t _h = 0;
    // The columns and rows of the board drawn last, by which the pitches divide the drawing
    // area. They start at 3 × 3 and decide nothing until the first frame sets them: before it,
    // a drag's position is mapped at pitches of a third of the area but finds no cell in the
    // empty `_gd`.
    std::int32_t _fieldWidth = 3;
    std::int32_t _fieldHeight = 3;
    SDL_Renderer* _renderer = nullptr;
    bool _trackMouse = false; // a drag: from a left or right press to any button's release
    SDL_Window* _window = nullptr;
    // The rectangles of the batch being drawn, kept between frames so that frames allocate
    // nothing once it has grown to the largest batch.
    std::vector<SDL_Rect> _rects;
};

} // namespace sdlui
