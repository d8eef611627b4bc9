// What the page calls in the program on the web, beside `main`.
//
// The page asks for the smallest window the view allows for the program's board, and keeps the
// canvas at least that large, as a window manager keeps the desktop program's window: in a
// browser SDL takes the canvas's size as the page sets it.
//
// The page's buttons press keys: each puts a key press into SDL's event queue as the keyboard
// does, an SDL_KEYDOWN with the key code the program binds, so that the program's own keyboard
// handler acts on it. It is the way to `+`, which SDL in the browser cannot take from the
// keyboard: SDL maps the browser's keys by their place on a US keyboard, where `+` is Shift and
// the key of `=`, which SDL reads as `=`.

#include "game.hpp"
#include "sdlui.hpp"

#include <SDL.h>

#include <emscripten/emscripten.h>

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
