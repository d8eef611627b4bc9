#pragma once
// The program's window on a scaled desktop (Windows, Wayland), sized in points and drawn in device
// pixels: SDL sizes the window in points and an event filter hands the program its sizes and the
// mouse in device pixels. What every system shares is here; what differs is in a file per system.
// The SDL loader hands out init, createWindow and setWindowMinimumSize in place of SDL's own;
// README.md, "Scaled Linux desktops", says more.

#include <SDL.h>

namespace scaledwindow {

// A screen's scale: `pixels` device pixels to `points` points, 3 to 2 at 150 %, 144 to 96 at 144
// dots per inch. Two scales are equal when their ratios are.
struct Scale {
    int pixels = 1;
    int points = 1;

    friend bool operator==(Scale a, Scale b)
    {
        return static_cast<long long>(a.pixels) * b.points ==
               static_cast<long long>(b.pixels) * a.points;
    }
};

// SDL's sizes of a window in points and device pixels, and back, as Windows' MulDiv and SDL's
// Wayland driver reckon them: the nearest whole number, halves away from zero.
int toPixels(int points, Scale scale);
int toPoints(int pixels, Scale scale);

// The device pixel in the middle of the ones that point `point` covers, for a pointer that SDL
// gives in whole points rounded down from the system's finer position (Wayland).
int middlePixel(int point, Scale scale);

// The fewest whole points that SDL makes at least `pixels` device pixels of.
int fewestPointsFor(int pixels, Scale scale);

// Whether two sizes in device pixels differ by at most a point.
bool withinAPoint(int pixels, int otherPixels, Scale scale);

// The scale of a window that SDL made `pointWidth` × `pointHeight` points and `pixelWidth` ×
// `pixelHeight` device pixels, where SDL tells no scale itself: the simplest ratio (the least
// points) that makes those sizes. A window of no size counts as unscaled.
Scale scaleOfSizes(int pointWidth, int pointHeight, int pixelWidth, int pixelHeight);

// SDL_Init, with the system's requests for windows in points made before SDL starts, and the
// event filter put in place once it has: SDL forgets a filter set before it starts.
int init(Uint32 flags);

// SDL_CreateWindow, for a size in points. The window it makes is the one whose events the filter
// turns into device pixels: the program has one.
SDL_Window* createWindow(const char* title, int x, int y, int w, int h, Uint32 flags);

// SDL_SetWindowMinimumSize for a minimum in device pixels, which SDL takes in points: the fewest
// whole points that hold as many device pixels at the window's scale. It is set again when the
// window comes to a screen of another scale.
void setWindowMinimumSize(SDL_Window* window, int minimumWidth, int minimumHeight);

// The function of the three above that the system's SDL loader hands out in place of SDL2's
// `name`, where the library has it; null for every other name.
void* standInFor(const char* name);

// The entry points of SDL2 that sizing in points needs on every system besides the program's own
// list; SDL 2.26 is the first to have them all.
#define LIFE_SCALING_ENTRY_POINTS(X)                                                           \
    X(SDL_SetHintWithPriority)                                                                 \
    X(SDL_GetCurrentVideoDriver)                                                               \
    X(SDL_SetEventFilter)                                                                      \
    X(SDL_GetWindowFromID)                                                                     \
    X(SDL_GetWindowSize)                                                                       \
    X(SDL_GetWindowSizeInPixels)

// Those that each system needs of its own: Windows' mouse messages and screens' scales, and on
// Linux the drivers the facade offers SDL.
#if defined(_WIN32)
#define LIFE_SYSTEM_SCALING_ENTRY_POINTS(X)                                                    \
    X(SDL_SetWindowsMessageHook)                                                               \
    X(SDL_GetWindowPosition)                                                                   \
    X(SDL_GetPointDisplayIndex)                                                                \
    X(SDL_GetDisplayDPI)
#else
#define LIFE_SYSTEM_SCALING_ENTRY_POINTS(X) X(SDL_GetHint)
#endif

// SDL2's own functions behind the three above, and those of the lists, from the library the
// facade loaded; those of the lists are null where the library lacks any of them.
struct Library {
#define LIFE_DECLARE_ENTRY_POINT(name) decltype(&::name) name = nullptr;
    LIFE_DECLARE_ENTRY_POINT(SDL_Init)
    LIFE_DECLARE_ENTRY_POINT(SDL_CreateWindow)
    LIFE_DECLARE_ENTRY_POINT(SDL_SetWindowMinimumSize)
    LIFE_SCALING_ENTRY_POINTS(LIFE_DECLARE_ENTRY_POINT)
    LIFE_SYSTEM_SCALING_ENTRY_POINTS(LIFE_DECLARE_ENTRY_POINT)
#undef LIFE_DECLARE_ENTRY_POINT
};

// The library's functions, resolved whenever SDL starts.
const Library& library();

// What each system does its own way, in its own file.
struct System {
    // The address of `name` in the SDL2 library that the facade loaded, or null.
    static void* symbol(const char* name);
    // Starts SDL (SDL_Init) with the system's requests for windows sized in points.
    static int start(Uint32 flags);
    // Whether SDL, started on `driver`, sizes windows in points; if so, puts the system's own
    // hooks in place.
    static bool scales(const char* driver);
    // The flags of the program's window, with what the system needs for device pixels.
    static Uint32 windowFlags(Uint32 flags);
    // The window's scale, by which its points and the mouse become device pixels; and the one
    // at which SDL sizes it, which SDL_SetWindowMinimumSize does too.
    static Scale scaleOf(SDL_Window* window);
    static Scale sizingScaleOf(SDL_Window* window);
    // A mouse position of the window's in device pixels, from SDL's in points.
    static void toDevicePointer(Sint32& x, Sint32& y, Scale scale);
};

} // namespace scaledwindow
