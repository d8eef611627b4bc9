#include "scaled_window.hpp"

#include "failure.hpp"
#include "sdl.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace scaledwindow {

namespace {

// The program's window and what the filter keeps of it, in device pixels: its size as the
// program last learnt it (at its making, which the view takes from its renderer, then from each
// size-changed event), and the smallest size the program asked for, with the scale it was set in
// points for.
struct ProgramWindow {
    Uint32 id = 0;
    int width = 0;
    int height = 0;
    int minimumWidth = 0;
    int minimumHeight = 0;
    Scale minimumScale;
};

Library sdl2;
bool scaling = false; // the filter is in place: SDL sizes the window in points
ProgramWindow programWindow;

// `number` × `numerator` / `denominator`, rounded to the nearest, halves away from zero; the
// denominator is positive.
int divideRounded(long long number, long long numerator, long long denominator)
{
    const long long product = number * numerator;
    const long long quotient = (std::llabs(product) * 2 + denominator) / (denominator * 2);
    return static_cast<int>(product < 0 ? -quotient : quotient);
}

// Resolves `entryPoint` by `name` from the loaded library; tells whether the library has it.
template <class EntryPoint> bool find(EntryPoint& entryPoint, const char* name)
{
    void* address = System::symbol(name);
    entryPoint = reinterpret_cast<EntryPoint>(address);
    return address != nullptr;
}

// Resolves SDL2's functions from the loaded library; tells whether it has every one that
// scaling needs.
bool resolve()
{
    Library resolved;
    // The loader hands out the stand-ins only for a library that has these three.
    const bool standsIn = find(resolved.SDL_Init, "SDL_Init") &&
                          find(resolved.SDL_CreateWindow, "SDL_CreateWindow") &&
                          find(resolved.SDL_SetWindowMinimumSize, "SDL_SetWindowMinimumSize");
    LIFE_ASSERT(standsIn);
    bool complete = true;
#define LIFE_RESOLVE_ENTRY_POINT(name) complete = find(resolved.name, #name) && complete;
    LIFE_SCALING_ENTRY_POINTS(LIFE_RESOLVE_ENTRY_POINT)
    LIFE_SYSTEM_SCALING_ENTRY_POINTS(LIFE_RESOLVE_ENTRY_POINT)
#undef LIFE_RESOLVE_ENTRY_POINT
    sdl2 = resolved;
    return complete;
}

SDL_Window* programWindowOf(Uint32 id)
{
    return id == programWindow.id ? sdl2.SDL_GetWindowFromID(id) : nullptr;
}

void setMinimum(SDL_Window* window, Scale scale)
{
    programWindow.minimumScale = scale;
    sdl2.SDL_SetWindowMinimumSize(window, fewestPointsFor(programWindow.minimumWidth, scale),
                                  fewestPointsFor(programWindow.minimumHeight, scale));
}

// Whether SDL, resizing the window to its own size in points, would leave its `pixels` as they
// are, to within a point. Right after a change of scale SDL 2.26 on Windows still reckons the
// window's points at the old one, and a window across two screens may have its corner on one of
// another scale: SDL_SetWindowMinimumSize, which resizes the window to its size in points, would
// then make it much smaller or larger.
bool resizedAsItIs(SDL_Window* window, int pixelWidth, int pixelHeight)
{
    int width = 0;
    int height = 0;
    sdl2.SDL_GetWindowSize(window, &width, &height);
    const Scale scale = System::sizingScaleOf(window);
    return withinAPoint(toPixels(width, scale), pixelWidth, scale) &&
           withinAPoint(toPixels(height, scale), pixelHeight, scale);
}

// After the window has come to a screen of another scale, the smallest size is set again in points
// of the new scale as soon as that leaves the window as it is: at the size change SDL reports
// after the change of scale, or at a later move that brings the window's corner onto that screen.
void keepMinimum(SDL_Window* window, int pixelWidth, int pixelHeight)
{
    if (programWindow.minimumWidth == 0)
        return;
    const Scale scale = System::scaleOf(window);
    if (!(scale == programWindow.minimumScale) && resizedAsItIs(window, pixelWidth, pixelHeight))
        setMinimum(window, scale);
}

// A window event of the program's window with sizes in device pixels. SDL drops a resize that
// leaves the window's size in points as it was (1727 to 1728 device pixels at 120 dpi), but
// exposes the window after every resize: an exposure at a size the program has not learnt yet
// tells it as a size change, which the renderer also follows. A smallest size set again may
// enlarge the window, whose events SDL sends before this one: it then carries the size after.
void toDeviceSize(SDL_Window* window, SDL_WindowEvent& event)
{
    int width = 0;
    int height = 0;
    sdl2.SDL_GetWindowSizeInPixels(window, &width, &height);
    if (event.event == SDL_WINDOWEVENT_EXPOSED &&
        (width != programWindow.width || height != programWindow.height))
        event.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    if (event.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.event == SDL_WINDOWEVENT_MOVED) {
        keepMinimum(window, width, height);
        sdl2.SDL_GetWindowSizeInPixels(window, &width, &height);
    }
    switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        programWindow.width = width;
        programWindow.height = height;
        [[fallthrough]];
    case SDL_WINDOWEVENT_RESIZED:
        event.data1 = width;
        event.data2 = height;
        break;
    default:
        break;
    }
}

// Every event passes; those of the program's window leave in device pixels.
int SDLCALL toDevicePixels(void*, SDL_Event* event)
{
    switch (event->type) {
    case SDL_MOUSEMOTION:
        if (SDL_Window* window = programWindowOf(event->motion.windowID)) {
            const Scale scale = System::scaleOf(window);
            System::toDevicePointer(event->motion.x, event->motion.y, scale);
            event->motion.xrel = toPixels(event->motion.xrel, scale);
            event->motion.yrel = toPixels(event->motion.yrel, scale);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (SDL_Window* window = programWindowOf(event->button.windowID))
            System::toDevicePointer(event->button.x, event->button.y, System::scaleOf(window));
        break;
    case SDL_WINDOWEVENT:
        if (SDL_Window* window = programWindowOf(event->window.windowID))
            toDeviceSize(window, event->window);
        break;
    default:
        break;
    }
    return 1;
}

} // namespace

int toPixels(int points, Scale scale)
{
    return divideRounded(points, scale.pixels, scale.points);
}

int toPoints(int pixels, Scale scale)
{
    return divideRounded(pixels, scale.points, scale.pixels);
}

int middlePixel(int point, Scale scale)
{
    const long long twice = (2LL * point + 1) * scale.pixels;
    const long long across = 2LL * scale.points;
    // Rounded down, below zero too.
    return static_cast<int>(twice >= 0 ? twice / across : -((-twice + across - 1) / across));
}

// No fewer points than (pixels − ½) / scale can make `pixels`, rounded to the nearest: the count
// starts at the whole number below that and goes up to the first that makes enough.
int fewestPointsFor(int pixels, Scale scale)
{
    int points = std::max(1, static_cast<int>((2LL * pixels - 1) * scale.points /
                                              (2LL * scale.pixels)));
    while (toPixels(points, scale) < pixels)
        ++points;
    return points;
}

bool withinAPoint(int pixels, int otherPixels, Scale scale)
{
    return static_cast<long long>(std::abs(pixels - otherPixels)) * scale.points <= scale.pixels;
}

Scale scaleOfSizes(int pointWidth, int pointHeight, int pixelWidth, int pixelHeight)
{
    if (pointWidth <= 0 || pointHeight <= 0 || pixelWidth <= 0 || pixelHeight <= 0)
        return {};
    const auto makes = [&](Scale scale) {
        return toPixels(pointWidth, scale) == pixelWidth &&
               toPixels(pointHeight, scale) == pixelHeight;
    };
    // pixelWidth / pointWidth makes the width: a ratio of no more points than that is found.
    for (int points = 1; points < pointWidth; ++points) {
        const int below = static_cast<int>(static_cast<long long>(pixelWidth) * points /
                                           pointWidth);
        for (const int pixels : {below, below + 1})
            if (pixels > 0 && makes({pixels, points}))
                return {pixels, points};
    }
    return {pixelWidth, pointWidth};
}

int init(Uint32 flags)
{
    const bool scalable = resolve();
    scaling = false;
    programWindow = {};
    const int result = scalable ? System::start(flags) : sdl2.SDL_Init(flags);
    if (result == 0 && scalable && System::scales(sdl2.SDL_GetCurrentVideoDriver())) {
        scaling = true;
        sdl2.SDL_SetEventFilter(toDevicePixels, nullptr);
    }
    return result;
}

SDL_Window* createWindow(const char* title, int x, int y, int w, int h, Uint32 flags)
{
    SDL_Window* window = sdl2.SDL_CreateWindow(title, x, y, w, h,
                                               scaling ? System::windowFlags(flags) : flags);
    if (window && scaling) {
        programWindow = {};
        programWindow.id = sdl::api().SDL_GetWindowID(window);
        sdl2.SDL_GetWindowSizeInPixels(window, &programWindow.width, &programWindow.height);
    }
    return window;
}

void setWindowMinimumSize(SDL_Window* window, int minimumWidth, int minimumHeight)
{
    if (!scaling || window != programWindowOf(programWindow.id)) {
        sdl2.SDL_SetWindowMinimumSize(window, minimumWidth, minimumHeight);
        return;
    }
    programWindow.minimumWidth = minimumWidth;
    programWindow.minimumHeight = minimumHeight;
    setMinimum(window, System::scaleOf(window));
}

void* standInFor(const char* name)
{
    struct StandIn {
        const char* name;
        void* address;
    };
    static const StandIn standIns[] = {
        {"SDL_Init", reinterpret_cast<void*>(&init)},
        {"SDL_CreateWindow", reinterpret_cast<void*>(&createWindow)},
        {"SDL_SetWindowMinimumSize", reinterpret_cast<void*>(&setWindowMinimumSize)},
    };
    for (const StandIn& standIn : standIns)
        if (std::strcmp(standIn.name, name) == 0)
            return standIn.address;
    return nullptr;
}

const Library& library()
{
    return sdl2;
}

} // namespace scaledwindow
