// What the page calls in the program on the web, beside `main`.
//
// The page sizes the canvas as a user sizes the desktop program's window, and tells the program
// how many device pixels it covers: the window's size.
//
// The page's buttons press keys: each puts a key press into SDL's event queue as the keyboard
// does, an SDL_KEYDOWN with the key code the program binds, so that the program's own keyboard
// handler acts on it.
//
// Its Erase switch makes a finger erase. And when the browser gives back the WebGL context it
// took away (a phone does when the user comes back from another app), the page asks for the
// event that tells the program its renderer's graphics device was lost, so that the view makes
// a new renderer: SDL's keeps the objects of the old context and would draw nothing again.

#include "page_window_web.hpp"

#include <SDL.h>

#include <emscripten/emscripten.h>

// Keeps the WebGL contexts that SDL made on the canvas lost (webgl_context_web.js).
extern "C" void lifeRetireContexts();

// The program's window becomes `width` × `height` device pixels, the pixels the canvas covers.
extern "C" EMSCRIPTEN_KEEPALIVE void lifeSetWindowSize(int width, int height)
{
    pagewindow::setSize(width, height);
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

// Queues SDL_RENDER_DEVICE_RESET, as SDL's own renderers do where the graphics device is lost,
// once the browser has given the canvas's context back. The renderer made before the loss
// keeps a context that stays lost until the view replaces it: drawing its last frame, and
// deleting its objects, it would use objects of the lost context in the restored one, which
// the browser warns of. Returns as lifePressKey does.
extern "C" EMSCRIPTEN_KEEPALIVE int lifeResetRenderer()
{
    lifeRetireContexts();
    SDL_Event event{};
    event.type = SDL_RENDER_DEVICE_RESET;
    return SDL_PushEvent(&event);
}
