#include "scaled_window_windows.hpp"

#include "failure.hpp"
#include "sdl.hpp"

#include <windows.h>
#include <windowsx.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace scaledwindow {

namespace {

// The entry points that sizing the window in points needs besides the program's own list; SDL
// 2.26 is the first to have them all.
#define LIFE_SCALING_ENTRY_POINTS(X)                                                           \
    X(SDL_SetHintWithPriority)                                                                 \
    X(SDL_GetCurrentVideoDriver)                                                               \
    X(SDL_SetEventFilter)                                                                      \
    X(SDL_SetWindowsMessageHook)                                                               \
    X(SDL_GetWindowFromID)                                                                     \
    X(SDL_GetWindowSize)                                                                       \
    X(SDL_GetWindowSizeInPixels)                                                               \
    X(SDL_GetWindowPosition)                                                                   \
    X(SDL_GetPointDisplayIndex)                                                                \
    X(SDL_GetDisplayDPI)

// SDL2's own functions behind the three above, and those of the list, from the library that the
// facade loaded; those of the list are null where the library lacks any of them.
struct Library {
#define LIFE_DECLARE_ENTRY_POINT(name) decltype(&::name) name = nullptr;
    LIFE_DECLARE_ENTRY_POINT(SDL_Init)
    LIFE_DECLARE_ENTRY_POINT(SDL_CreateWindow)
    LIFE_DECLARE_ENTRY_POINT(SDL_SetWindowMinimumSize)
    LIFE_SCALING_ENTRY_POINTS(LIFE_DECLARE_ENTRY_POINT)
#undef LIFE_DECLARE_ENTRY_POINT
};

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
    int minimumDpi = 0;
};

// Windows' own position of the mouse in the window, in device pixels, from the last mouse message
// that SDL took from the queue; SDL makes its mouse events of these messages, in points.
struct Pointer {
    bool known = false;
    int x = 0;
    int y = 0;
};

Library sdl2;
bool scaling = false; // the filter is in place: SDL sizes the window in points
ProgramWindow programWindow;
Pointer pointer;

// The SDL2 library that the facade loaded: the one that holds its entry points. Its own
// SDL_Init and the rest are taken from it whenever SDL starts.
HMODULE loadedLibrary()
{
    HMODULE library = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(sdl::api().SDL_GetError), &library);
    LIFE_ASSERT(library != nullptr);
    return library;
}

// Resolves SDL2's functions from the loaded library; tells whether it has every one that
// scaling needs.
bool resolve()
{
    const HMODULE library = loadedLibrary();
    Library resolved;
    bool complete = true;
    const auto find = [&](auto& entryPoint, const char* name) {
        void* address = reinterpret_cast<void*>(GetProcAddress(library, name));
        entryPoint = reinterpret_cast<std::remove_reference_t<decltype(entryPoint)>>(address);
        return address != nullptr;
    };
    // The loader hands out the stand-ins only for a library that has these three.
    const bool standsIn = find(resolved.SDL_Init, "SDL_Init") &&
                          find(resolved.SDL_CreateWindow, "SDL_CreateWindow") &&
                          find(resolved.SDL_SetWindowMinimumSize, "SDL_SetWindowMinimumSize");
    LIFE_ASSERT(standsIn);
#define LIFE_RESOLVE_ENTRY_POINT(name) complete = find(resolved.name, #name) && complete;
    LIFE_SCALING_ENTRY_POINTS(LIFE_RESOLVE_ENTRY_POINT)
#undef LIFE_RESOLVE_ENTRY_POINT
    sdl2 = resolved;
    return complete;
}

// SDL reckons a window's points from its device pixels, and back, as Windows' MulDiv does: at
// `dpi` dots per inch a point is dpi / 96 device pixels, rounded to the nearest.
int toPoints(int pixels, int dpi)
{
    return MulDiv(pixels, 96, dpi);
}

int toPixels(int points, int dpi)
{
    return MulDiv(points, dpi, 96);
}

// The fewest whole points that SDL makes at least `pixels` device pixels of at `dpi`.
int fewestPointsFor(int pixels, int dpi)
{
    int points = toPoints(pixels, dpi);
    while (toPixels(points, dpi) < pixels)
        ++points;
    while (points > 1 && toPixels(points - 1, dpi) >= pixels)
        --points;
    return points;
}

// The scale of a screen, in dots per inch: 96 at 100 %, 144 at 150 %. A screen SDL cannot tell
// the scale of counts as unscaled.
int dpiOfDisplay(int display)
{
    float dpi = 0;
    if (display < 0 || sdl2.SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) < 0 || dpi < 1)
        return 96;
    return static_cast<int>(std::lround(dpi));
}

// The scale of the window: that of the screen it is on.
int dpiOf(SDL_Window* window)
{
    return dpiOfDisplay(sdl::api().SDL_GetWindowDisplayIndex(window));
}

// The scale at which SDL sizes the window, which SDL_SetWindowMinimumSize does too: that of the
// screen under its top-left corner.
int sizingDpiOf(SDL_Window* window)
{
    SDL_Point corner{0, 0};
    sdl2.SDL_GetWindowPosition(window, &corner.x, &corner.y);
    return dpiOfDisplay(sdl2.SDL_GetPointDisplayIndex(&corner));
}

SDL_Window* programWindowOf(Uint32 id)
{
    return id == programWindow.id ? sdl2.SDL_GetWindowFromID(id) : nullptr;
}

void setMinimum(SDL_Window* window, int dpi)
{
    programWindow.minimumDpi = dpi;
    sdl2.SDL_SetWindowMinimumSize(window, fewestPointsFor(programWindow.minimumWidth, dpi),
                                  fewestPointsFor(programWindow.minimumHeight, dpi));
}

// Whether SDL, resizing the window to its own size in points, would leave its `pixels` as they
// are, to within a point. Right after a change of scale SDL 2.26 still reckons the window's points
// at the old one, and a window across two screens may have its corner on one of another scale:
// SDL_SetWindowMinimumSize, which resizes the window to its size in points, would then make it
// much smaller or larger.
bool resizedAsItIs(SDL_Window* window, int pixelWidth, int pixelHeight)
{
    int width = 0;
    int height = 0;
    sdl2.SDL_GetWindowSize(window, &width, &height);
    const int dpi = sizingDpiOf(window);
    return std::abs(toPixels(width, dpi) - pixelWidth) * 96 <= dpi &&
           std::abs(toPixels(height, dpi) - pixelHeight) * 96 <= dpi;
}

// After the window has come to a screen of another scale, the smallest size is set again in points
// of the new scale as soon as that leaves the window as it is: at the size change SDL reports
// after the change of scale, or at a later move that brings the window's corner onto that screen.
void keepMinimum(SDL_Window* window, int pixelWidth, int pixelHeight)
{
    if (programWindow.minimumWidth == 0)
        return;
    const int dpi = dpiOf(window);
    if (dpi != programWindow.minimumDpi && resizedAsItIs(window, pixelWidth, pixelHeight))
        setMinimum(window, dpi);
}

// A window event of the program's window with sizes in device pixels. SDL drops a resize that
// leaves the window's size in points as it was (1727 to 1728 device pixels at 120 dpi), but
// exposes the window after every resize: an exposure at a size the program has not learnt yet
// tells it as a size change, which the renderer also follows.
void toDeviceSize(SDL_Window* window, SDL_WindowEvent& event)
{
    int width = 0;
    int height = 0;
    sdl2.SDL_GetWindowSizeInPixels(window, &width, &height);
    if (event.event == SDL_WINDOWEVENT_EXPOSED &&
        (width != programWindow.width || height != programWindow.height))
        event.event = SDL_WINDOWEVENT_SIZE_CHANGED;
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
    if (event.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.event == SDL_WINDOWEVENT_MOVED)
        keepMinimum(window, width, height);
}

// A mouse position in device pixels: Windows' own, from the message SDL made the event of, where
// that message's position is one SDL reckons into the event's points; otherwise (a position SDL
// made itself, after a change of focus or from a touch) the middle of the device pixels of that
// point.
void toDevicePointer(Sint32& x, Sint32& y, int dpi)
{
    if (pointer.known && toPoints(pointer.x, dpi) == x && toPoints(pointer.y, dpi) == y) {
        x = pointer.x;
        y = pointer.y;
    } else {
        x = toPixels(x, dpi);
        y = toPixels(y, dpi);
    }
}

// Every event passes; those of the program's window leave in device pixels.
int SDLCALL toDevicePixels(void*, SDL_Event* event)
{
    switch (event->type) {
    case SDL_MOUSEMOTION:
        if (SDL_Window* window = programWindowOf(event->motion.windowID)) {
            const int dpi = dpiOf(window);
            toDevicePointer(event->motion.x, event->motion.y, dpi);
            event->motion.xrel = toPixels(event->motion.xrel, dpi);
            event->motion.yrel = toPixels(event->motion.yrel, dpi);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (SDL_Window* window = programWindowOf(event->button.windowID))
            toDevicePointer(event->button.x, event->button.y, dpiOf(window));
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

// Notes the position of every mouse message in the client area; those of the wheel hold a
// position on the screen instead.
void SDLCALL notePointer(void*, void*, unsigned int message, Uint64, Sint64 lParam)
{
    if (message < WM_MOUSEFIRST || message > WM_MOUSELAST || message == WM_MOUSEWHEEL ||
        message == WM_MOUSEHWHEEL)
        return;
    pointer = {true, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

} // namespace

int init(Uint32 flags)
{
    const bool scalable = resolve();
    scaling = false;
    programWindow = {};
    pointer = {};
    // Overriding the variables of the same names in the user's environment: with SDL's scaling
    // turned off there, the filter would take SDL's device pixels for points.
    if (scalable) {
        sdl2.SDL_SetHintWithPriority(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2",
                                     SDL_HINT_OVERRIDE);
        sdl2.SDL_SetHintWithPriority(SDL_HINT_WINDOWS_DPI_SCALING, "1", SDL_HINT_OVERRIDE);
    }
    const int result = sdl2.SDL_Init(flags);
    const char* driver = result == 0 && scalable ? sdl2.SDL_GetCurrentVideoDriver() : nullptr;
    if (driver && std::strcmp(driver, "windows") == 0) {
        scaling = true;
        sdl2.SDL_SetEventFilter(toDevicePixels, nullptr);
        sdl2.SDL_SetWindowsMessageHook(notePointer, nullptr);
    }
    return result;
}

SDL_Window* createWindow(const char* title, int x, int y, int w, int h, Uint32 flags)
{
    SDL_Window* window = sdl2.SDL_CreateWindow(title, x, y, w, h, flags);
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
    setMinimum(window, dpiOf(window));
}

} // namespace scaledwindow
