// What the page calls in the program on the web, beside `main`.
//
// The page asks for the board's size and the smallest window the view allows for it, in device
// pixels, and sizes the canvas by them, as a user sizes the desktop program's window: in a
// browser SDL takes the canvas's size as the page sets it.
//
// The page's buttons press keys: each puts a key press into SDL's event queue as the keyboard
// does, an SDL_KEYDOWN with the key code the program binds, so that the program's own keyboard
// handler acts on it. It is the way to `+`, which SDL in the browser cannot take from the
// keyboard: SDL reads punctuation by its place on a US keyboard, where `+` is Shift and the
// key of `=`, which SDL reads as `=`.
//
// Its Erase switch makes a finger erase. And when the browser gives back the WebGL context it
// took away (a phone does when the user comes back from another app), the page asks for the
// event that tells the program its renderer's graphics device was lost, so that the view makes
// a new renderer: SDL's keeps the objects of the old context and would draw nothing again.

#include "game.hpp"
#include "page_window_web.hpp"
#include "sdlui.hpp"

#include <SDL.h>

#include <emscripten/emscripten.h>

// The program's pixels in one pixel of the page: the canvas's drawing buffer is its size on the
// page times this, in whole pixels.
extern "C" EMSCRIPTEN_KEEPALIVE double lifePixelRatio()
{
    return pagewindow::pixelRatio();
}

// The board's columns and rows.
extern "C" EMSCRIPTEN_KEEPALIVE int lifeBoardWidth()
{
    return game::boardWidth;
}

extern "C" EMSCRIPTEN_KEEPALIVE int lifeBoardHeight()
{
    return game::boardHeight;
}

// The view's smallest window for the program's board, in pixels: the smallest pitch for each
// cell across and down.
extern "C" EMSCRIPTEN_KEEPALIVE int lifeMinimumWidth()
{
    return static_cast<int>(sdlui::minimumPitch) * game::boardWidth;
}

extern "C" EMSCRIPTEN_KEEPALIVE int lifeMinimumHeight()
{
    return static_cast<int>(sdlui::minimumPitch) * game::boardHeight;
}

// Presses the key whose key code is `key` (for the keys of characters, the character itself,
// such as '+'). Returns 1 when the press was queued, 0 when SDL filtered it out, and a negative
// number when SDL is not running.
extern "C" EMSCRIPTEN_KEEPALIVE int lifePressKey(SDL_Keycode key)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    if (SDL_Window* focus = SDL_GetKeyboardFocus())
        event.key.windowID = SDL_GetWindowID(focus);
    return SDL_PushEvent(&event);
}

// Makes a finger erase, as the right mouse button does, for `erases` other than 0; draw again
// for 0.
extern "C" EMSCRIPTEN_KEEPALIVE void lifeSetFingerErases(int erases)
{
    pagewindow::setFingerErases(erases != 0);
}

// Queues SDL_RENDER_DEVICE_RESET, as SDL's own renderers do where the graphics device is lost.
// Returns as lifePressKey does.
extern "C" EMSCRIPTEN_KEEPALIVE int lifeResetRenderer()
{
    SDL_Event event{};
    event.type = SDL_RENDER_DEVICE_RESET;
    return SDL_PushEvent(&event);
}
