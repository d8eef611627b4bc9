#include "page_window_web.hpp"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

namespace pagewindow {

namespace {

// The window, by its ID: SDL gives no window for it before the window is made, after it is
// destroyed, or once SDL has quit.
Uint32 windowId = 0;
bool fingerErases = false;
// The pointer's last place and the buttons held, as the program was told them, and the button
// a finger pressed, which it lets go of whatever Erase says by then.
int pointerX = -1;
int pointerY = -1;
Uint32 held = 0;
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

// Tells the page that the window is made, so that it sizes the canvas on the page; gives the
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

// SDL's handlers take the pointer's place from emscripten's mouse and touch records in whole
// page pixels, and send no move within one: at 3 device pixels to a page pixel and 4 to a
// cell, a slow finger is seen up to most of a cell off, and leaves cells it crosses. They go;
// the pointer events of the canvas, which carry fractions of a page pixel, take their place,
// each move (each that the browser merged into one event too) and each change of the buttons
// held, for the primary pointer of each kind (a mouse, a finger, a pen). A pointer that goes
// down keeps sending to the canvas until it goes up, as SDL keeps the mouse on the desktop.
EM_JS(void, watchPointers, (), {
    const canvas = Module['canvas'];
    // The bits of the left, middle and right buttons in a pointer event's `buttons`, in the
    // order of SDL's numbers for them, 1 to 3.
    const bits = [1, 4, 2];
    const held = new Map();
    const handle = (event) => {
        if (!event.isPrimary)
            return;
        const finger = event.pointerType === 'touch' ? 1 : 0;
        if (event.type === 'pointerdown')
            canvas.setPointerCapture(event.pointerId);
        if (event.type !== 'pointercancel') {
            // The browser shows the canvas from the device pixels nearest its box's edges.
            const box = canvas.getBoundingClientRect();
            const ratio = window.devicePixelRatio || 1;
            const left = Math.round(box.left * ratio);
            const top = Math.round(box.top * ratio);
            const across = Math.round(box.right * ratio) - left;
            const down = Math.round(box.bottom * ratio) - top;
            // The browser sends one move a frame, holding the places between in it: a finger
            // on a screen that reads it faster than its frames passes cells between them.
            const coalesced = event.type === 'pointermove' && event.getCoalescedEvents
                ? event.getCoalescedEvents() : [];
            for (const at of coalesced.length > 0 ? coalesced : [event]) {
                Module['_lifePointerMoved'](
                    Math.floor((at.clientX * ratio - left) * canvas.width / across),
                    Math.floor((at.clientY * ratio - top) * canvas.height / down), finger);
            }
        }
        const before = held.get(event.pointerId) || 0;
        const now = event.type === 'pointercancel' ? 0 : event.buttons;
        for (let button = 1; button <= 3; ++button) {
            const bit = bits[button - 1];
            if ((before ^ now) & bit)
                Module['_lifePointerButton'](button, now & bit ? 1 : 0, finger);
        }
        if (now)
            held.set(event.pointerId, now);
        else
            held.delete(event.pointerId);
    };
    for (const type of ['pointerdown', 'pointermove', 'pointerup', 'pointercancel'])
        canvas.addEventListener(type, handle);
    // As SDL's handler did, a press on the board starts no selection of the page's text.
    canvas.addEventListener('mousedown', (event) => event.preventDefault());
});

// The pointer's moves and the changes of its buttons, as watchPointers sends them, as SDL's
// mouse events in the drawing buffer's pixels. A move to where the pointer already is sends
// nothing, as in SDL. A finger is the left button, or the right one while fingers erase.
void pointerMoved(int x, int y, bool finger)
{
    if (window() == nullptr || (x == pointerX && y == pointerY))
        return;
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = windowId;
    event.motion.which = mouseId(finger);
    event.motion.state = held;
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
        held |= SDL_BUTTON(button);
    else
        held &= ~SDL_BUTTON(button);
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

void removeSdlPointerHandlers()
{
    const char* canvas = "#canvas";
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
    removeSdlPointerHandlers();
    watchPointers();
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

// The calls of watchPointers into the program.
extern "C" EMSCRIPTEN_KEEPALIVE void lifePointerMoved(int x, int y, int finger)
{
    pagewindow::pointerMoved(x, y, finger != 0);
}

extern "C" EMSCRIPTEN_KEEPALIVE void lifePointerButton(int button, int pressed, int finger)
{
    pagewindow::pointerButton(button, pressed != 0, finger != 0);
}
