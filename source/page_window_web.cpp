#include "page_window_web.hpp"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

namespace pagewindow {

namespace {

// The window, by its ID: SDL gives no window for it before the window is made, after it is
// destroyed, or once SDL has quit.
Uint32 windowId = 0;
bool fingerErases = false;
// The pointer's last place and the mouse buttons down, as the program was told them, and the
// button a finger pressed, which it lets go of whatever Erase says by then.
int pointerX = -1;
int pointerY = -1;
Uint32 buttonsDown = 0;
int fingerButton = SDL_BUTTON_LEFT;

SDL_Window* window()
{
    return windowId != 0 ? SDL_GetWindowFromID(windowId) : nullptr;
}

// The mouse's ID in SDL's events for a finger or the mouse.
Uint32 mouseId(bool finger)
{
    return finger ? SDL_TOUCH_MOUSEID : 0;
}

// Tells the page that the window is made, so that it sizes the canvas on the page and sends
// the pointer's moves and buttons (SDL's handlers, which read them in whole page pixels, are
// gone: up to most of a cell off at 3 device pixels to a page pixel); gives the
// device pixels the canvas covers then, as the page reckons them, or 0 where the page does not
// size it.
EM_JS(int, pageSizesCanvas, (int* width, int* height), {
    const size = Module['windowMade'] ? Module['windowMade']() : null;
    if (!size)
        return 0;
    HEAP32[width >> 2] = size[0];
    HEAP32[height >> 2] = size[1];
    return 1;
});

// The pointer's moves and the changes of its buttons, as the page sends them in the drawing
// buffer's pixels (page.js), as SDL's mouse events. A move to where the pointer already is
// sends nothing, as in SDL. A finger is the left button, or the right one while fingers erase.
void pointerMoved(int x, int y, bool finger)
{
    if (window() == nullptr || (x == pointerX && y == pointerY))
        return;
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = windowId;
    event.motion.which = mouseId(finger);
    event.motion.state = buttonsDown;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.xrel = pointerX < 0 ? 0 : x - pointerX;
    event.motion.yrel = pointerY < 0 ? 0 : y - pointerY;
    pointerX = x;
    pointerY = y;
    SDL_PushEvent(&event);
}

void pointerButton(int button, bool pressed, bool finger)
{
    if (window() == nullptr)
        return;
    if (finger && button == SDL_BUTTON_LEFT) {
        if (pressed)
            fingerButton = fingerErases ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT;
        button = fingerButton;
    }
    if (pressed)
        buttonsDown |= SDL_BUTTON(button);
    else
        buttonsDown &= ~SDL_BUTTON(button);
    SDL_Event event{};
    event.type = pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = windowId;
    event.button.which = mouseId(finger);
    event.button.button = static_cast<Uint8>(button);
    event.button.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = pointerX;
    event.button.y = pointerY;
    SDL_PushEvent(&event);
}

// SDL's handlers that the page's own replace: the pointer's (above), and the browser window's
// resize. SDL tells a canvas sized by the page's style by setting it to 1 × 1 and reading its
// size on the page back: at a ratio such as 2.2 the browser keeps that box a hair under one
// page pixel, so SDL took the canvas for one the page sizes, and on each resize of the browser
// window made the drawing buffer the canvas's size in page pixels, the board then drawn at a
// smaller pitch and stretched over the canvas. The page sizes the window itself (setSize).
void removeSdlHandlers()
{
    const char* canvas = "#canvas";
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, false, nullptr);
    emscripten_set_mousedown_callback(canvas, nullptr, false, nullptr);
    emscripten_set_mousemove_callback(canvas, nullptr, false, nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, false, nullptr);
    emscripten_set_mouseenter_callback(canvas, nullptr, false, nullptr);
    emscripten_set_mouseleave_callback(canvas, nullptr, false, nullptr);
    emscripten_set_touchstart_callback(canvas, nullptr, false, nullptr);
    emscripten_set_touchend_callback(canvas, nullptr, false, nullptr);
    emscripten_set_touchmove_callback(canvas, nullptr, false, nullptr);
    emscripten_set_touchcancel_callback(canvas, nullptr, false, nullptr);
}

} // namespace

SDL_Window* createWindow(const char* title, int x, int y, int w, int h, Uint32 flags)
{
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    SDL_Window* made = SDL_CreateWindow(title, x, y, w, h, flags);
    if (made == nullptr)
        return nullptr;
    windowId = SDL_GetWindowID(made);
    removeSdlHandlers();
    int width = 0;
    int height = 0;
    if (pageSizesCanvas(&width, &height) != 0)
        setSize(width, height);
    return made;
}

void setSize(int width, int height)
{
    SDL_Window* shown = window();
    if (shown == nullptr || width <= 0 || height <= 0)
        return;
    // SDL would set the canvas's size again even to the same size, which clears it.
    int oldWidth = 0;
    int oldHeight = 0;
    SDL_GetWindowSize(shown, &oldWidth, &oldHeight);
    if (width != oldWidth || height != oldHeight)
        SDL_SetWindowSize(shown, width, height);
}

void setFingerErases(bool erases)
{
    fingerErases = erases;
}

} // namespace pagewindow

// The page's calls into the program for the pointer (page.js).
extern "C" EMSCRIPTEN_KEEPALIVE void lifePointerMoved(int x, int y, int finger)
{
    pagewindow::pointerMoved(x, y, finger != 0);
}

extern "C" EMSCRIPTEN_KEEPALIVE void lifePointerButton(int button, int pressed, int finger)
{
    pagewindow::pointerButton(button, pressed != 0, finger != 0);
}
