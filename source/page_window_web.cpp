#include "page_window_web.hpp"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cmath>

namespace pagewindow {

namespace {

bool fingerErases = false;

// Whether the browser makes WebGL contexts, which SDL's WebGL renderer needs: asked of a canvas
// of its own, so as to leave the page's canvas to SDL.
EM_JS(int, browserGivesWebGL, (), {
    const canvas = document.createElement('canvas');
    return canvas.getContext('webgl') || canvas.getContext('experimental-webgl') ? 1 : 0;
});

// Asked once: the page's canvas keeps what it was made with.
bool webGL()
{
    static const bool gives = browserGivesWebGL() != 0;
    return gives;
}

// A size in the page's pixels in the program's, as SDL reckons its drawing buffer's: the ratio
// in single precision, rounded down.
int toProgramPixels(int pixels, double ratio)
{
    return static_cast<int>(static_cast<float>(pixels) * static_cast<float>(ratio));
}

// A pointer's position in the page's pixels stands for the page pixel it lies in, whose
// middle is the best guess at where in the program's pixels the pointer is.
int pointerToProgramPixels(int pixels, double ratio)
{
    return static_cast<int>(std::floor((pixels + 0.5) * ratio));
}

// Every event passes: sizes and positions leave in the program's pixels, and a finger's button
// is the right one while a finger erases.
int toProgramPixelsFilter(void*, SDL_Event* event)
{
    const double ratio = pixelRatio();
    switch (event->type) {
    case SDL_MOUSEMOTION:
        event->motion.x = pointerToProgramPixels(event->motion.x, ratio);
        event->motion.y = pointerToProgramPixels(event->motion.y, ratio);
        event->motion.xrel = static_cast<Sint32>(std::lround(event->motion.xrel * ratio));
        event->motion.yrel = static_cast<Sint32>(std::lround(event->motion.yrel * ratio));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        event->button.x = pointerToProgramPixels(event->button.x, ratio);
        event->button.y = pointerToProgramPixels(event->button.y, ratio);
        if (fingerErases && event->button.which == SDL_TOUCH_MOUSEID &&
            event->button.button == SDL_BUTTON_LEFT)
            event->button.button = SDL_BUTTON_RIGHT;
        break;
    case SDL_WINDOWEVENT:
        // The first of these comes from inside the window's creation, before SDL can be asked
        // for the window's size in pixels, so it is reckoned here as SDL does.
        if (event->window.event == SDL_WINDOWEVENT_RESIZED ||
            event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            event->window.data1 = toProgramPixels(event->window.data1, ratio);
            event->window.data2 = toProgramPixels(event->window.data2, ratio);
        }
        break;
    default:
        break;
    }
    return 1;
}

} // namespace

int init(Uint32 flags)
{
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    const int result = SDL_Init(flags);
    if (result == 0)
        SDL_SetEventFilter(toProgramPixelsFilter, nullptr);
    return result;
}

SDL_Window* createWindow(const char* title, int x, int y, int w, int h, Uint32 flags)
{
    if (webGL())
        flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    return SDL_CreateWindow(title, x, y, w, h, flags);
}

void setWindowMinimumSize(SDL_Window* window, int minimumWidth, int minimumHeight)
{
    const double ratio = pixelRatio();
    int width = static_cast<int>(std::ceil(minimumWidth / ratio));
    int height = static_cast<int>(std::ceil(minimumHeight / ratio));
    while (toProgramPixels(width, ratio) < minimumWidth)
        ++width;
    while (toProgramPixels(height, ratio) < minimumHeight)
        ++height;
    SDL_SetWindowMinimumSize(window, width, height);
}

double pixelRatio()
{
    return webGL() ? emscripten_get_device_pixel_ratio() : 1.0;
}

void setFingerErases(bool erases)
{
    fingerErases = erases;
}

} // namespace pagewindow
