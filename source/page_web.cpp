// What the page calls in the program on the web, beside `main`.
//
// The page's buttons press keys: each puts a key press into SDL's event queue as the keyboard
// does, an SDL_KEYDOWN with the key code the program binds, so that the program's own keyboard
// handler acts on it. It is the way to `+`, which SDL in the browser cannot take from the
// keyboard: SDL maps the browser's keys by their place on a US keyboard, where `+` is Shift and
// the key of `=`, which SDL reads as `=`.

#include <SDL.h>

#include <emscripten/emscripten.h>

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
