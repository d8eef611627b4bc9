#include "sdlui.hpp"

#include <memory>
#include <utility>

namespace sdlui {

namespace {

// The cell state a drag writes: true draws, false erases. Kept between drags and shared by
// every view of the thread.
thread_local bool setAlive = false;

// The facade's setDrawColor, given one of the view's colours.
SDL_Renderer* setDrawColor(SDL_Renderer* renderer, SDL_Color colour)
{
    return sdl::setDrawColor(renderer, colour.r, colour.g, colour.b, colour.a);
}

struct RendererRelease {
    void operator()(SDL_Renderer* renderer) const { sdl::release(renderer); }
};

} // namespace

std::optional<arrays::Coord2D> cellAt(std::int32_t x, std::int32_t y, std::int32_t wMult,
                                      std::int32_t hMult, std::int32_t width,
                                      std::int32_t height)
{
    if (wMult < 1 || hMult < 1 || width < 1 || height < 1)
        return std::nullopt;
    // Unsigned division sends a negative position far past the board instead of to column 0.
    const std::uint32_t col = static_cast<std::uint32_t>(x) / static_cast<std::uint32_t>(wMult);
    const std::uint32_t row = static_cast<std::uint32_t>(y) / static_cast<std::uint32_t>(hMult);
    if (col >= static_cast<std::uint32_t>(width) || row >= static_cast<std::uint32_t>(height))
        return std::nullopt;
    return arrays::Coord2D{static_cast<std::int32_t>(col), static_cast<std::int32_t>(row)};
}

void layOutCells(const game::Board& board, std::int32_t wMult, std::int32_t hMult,
                 std::vector<SDL_Rect>& rects)
{
    rects.clear();
    SDL_Rect cell{0, 0, wMult - 1, hMult - 1};
    for (std::int32_t x = 0; x < board.width; ++x) {
        for (std::int32_t y = 0; y < board.height; ++y) {
            if (board(x, y)) {
                cell.x = wMult * x + 1;
                cell.y = hMult * y + 1;
                rects.push_back(cell);
            }
        }
    }
}

void layOutGrid(std::int32_t width, std::int32_t height, std::int32_t wMult,
                std::int32_t hMult, std::vector<SDL_Rect>& rects)
{
    rects.clear();
    for (std::int32_t x = 0; x < width; ++x)
        rects.push_back({wMult * x, 0, 1, height * hMult + 1});
    for (std::int32_t y = 0; y < height; ++y)
        rects.push_back({0, hMult * y, width * wMult + 1, 1});
}

GameView::GameView(SDL_Window* window) : _window(window)
{
    // The renderer is held here until the view exists, so that a failure to read its size
    // destroys it; the window stays with the caller until construction succeeds.
    std::unique_ptr<SDL_Renderer, RendererRelease> renderer(sdl::createRenderer(window, -1, 0));
    sdl::getOutputSize(renderer.get(), &_w, &_h);
    _renderer = renderer.release();
}

GameView::~GameView()
{
    sdl::release(_renderer);
    sdl::release(_window);
}

void GameView::eventHandler(const SDL_Event& ev)
{
    if (_trackMouse && ev.type == SDL_MOUSEMOTION) {
        if (const auto cell = cellAt(ev.motion.x, ev.motion.y, _wMult(), _hMult(), _gd.width,
                                     _gd.height))
            _gd[*cell] = setAlive;
    } else if (!_trackMouse && ev.type == SDL_MOUSEBUTTONDOWN) {
        _trackMouse = true;
        if (ev.button.button == SDL_BUTTON_LEFT)
            setAlive = true;
        else if (ev.button.button == SDL_BUTTON_RIGHT)
            setAlive = false;
        else
            _trackMouse = false;
    } else if (ev.type == SDL_MOUSEBUTTONUP) {
        _trackMouse = false;
    } else if (ev.type == SDL_WINDOWEVENT && ev.window.windowID == sdl::getID(_window)) {
        if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            _w = ev.window.data1;
            _h = ev.window.data2;
        }
    } else if (ev.type == SDL_RENDER_DEVICE_RESET) {
        // The old renderer's objects belong to the lost device: it goes before its successor
        // is made, as SDL allows one renderer a window. Should the new one fail, the view holds
        // none, and its destructor releases only the window.
        sdl::release(std::exchange(_renderer, nullptr));
        _renderer = sdl::createRenderer(_window, -1, 0);
    }
}

void GameView::render(game::Board& gameData)
{
    _fieldWidth = gameData.width;
    _fieldHeight = gameData.height;
    sdl::clear(setDrawColor(_renderer, backgroundColour));
    if (_drawable()) {
        if (_trackMouse)
            drawGrid();
        drawCells(gameData);
    }
    if (_gd.height != gameData.height || _gd.width != gameData.width)
        sdl::api().SDL_SetWindowMinimumSize(_window, static_cast<int>(_wMin()),
                                            static_cast<int>(_hMin()));
    _gd = gameData;
    sdl::api().SDL_RenderPresent(_renderer);
}

std::int32_t GameView::_wMult() const
{
    return _fieldWidth > 0 ? _w / _fieldWidth : 0;
}

std::int32_t GameView::_hMult() const
{
    return _fieldHeight > 0 ? _h / _fieldHeight : 0;
}

std::uint32_t GameView::_wMin() const
{
    return static_cast<std::uint32_t>(_fieldWidth) * minimumPitch;
}

std::uint32_t GameView::_hMin() const
{
    return static_cast<std::uint32_t>(_fieldHeight) * minimumPitch;
}

// A pitch of at least one pixel also keeps every coordinate drawn within the drawing area's
// own size, so none of them can overflow. That size comes from window events, and SDL's
// renderer takes coordinates as float, exact only up to 2^24: its software renderer writes
// outside its surface for rectangles near 2^31 pixels. No window is that large, so a drawing
// area beyond 2^24 pixels a side is not drawn into at all.
bool GameView::_drawable() const
{
    constexpr std::int32_t largest = 1 << 24;
    return _wMult() >= 1 && _hMult() >= 1 && _w <= largest && _h <= largest;
}

void GameView::drawCells(game::Board& gameData)
{
    setDrawColor(_renderer, liveCellColour);
    layOutCells(gameData, _wMult(), _hMult(), _rects);
    if (!_rects.empty())
        sdl::fillRects(_renderer, _rects.data(), static_cast<int>(_rects.size()));
}

void GameView::drawGrid()
{
    setDrawColor(_renderer, gridLineColour);
    layOutGrid(_fieldWidth, _fieldHeight, _wMult(), _hMult(), _rects);
    if (!_rects.empty())
        sdl::fillRects(_renderer, _rects.data(), static_cast<int>(_rects.size()));
}

} // namespace sdlui
