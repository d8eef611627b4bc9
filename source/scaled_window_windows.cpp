// What sizing the window in points takes on Windows (scaled_window.hpp): per-monitor DPI
// awareness and SDL's DPI scaling asked for before SDL starts, the scale of a screen in dots per
// inch, and Windows' own mouse messages, whose device pixels SDL turns into points.

#include "scaled_window.hpp"

#include "failure.hpp"
#include "sdl.hpp"

#include <windows.h>
#include <windowsx.h>

#include <cmath>
#include <cstring>

namespace scaledwindow {

namespace {

// Windows' own position of the mouse in the window, in device pixels, from the last mouse message
// that SDL took from the queue; SDL makes its mouse events of these messages, in points.
struct Pointer {
    bool known = false;
    int x = 0;
    int y = 0;
};

Pointer pointer;

// The SDL2 library that the facade loaded: the one that holds its entry points.
HMODULE loadedLibrary()
{
    HMODULE library = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(sdl::api().SDL_GetError), &library);
    LIFE_ASSERT(library != nullptr);
    return library;
}

// The scale of a screen: dpi / 96, 144 / 96 at 150 %. A screen SDL cannot tell the scale of
// counts as unscaled.
Scale scaleOfDisplay(int display)
{
    float dpi = 0;
    if (display < 0 || library().SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) < 0 || dpi < 1)
        return {96, 96};
    return {static_cast<int>(std::lround(dpi)), 96};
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

void* System::symbol(const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(loadedLibrary(), name));
}

// Overriding the variables of the same names in the user's environment: with SDL's scaling
// turned off there, the filter would take SDL's device pixels for points.
int System::start(Uint32 flags)
{
    pointer = {};
    library().SDL_SetHintWithPriority(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2",
                                      SDL_HINT_OVERRIDE);
    library().SDL_SetHintWithPriority(SDL_HINT_WINDOWS_DPI_SCALING, "1", SDL_HINT_OVERRIDE);
    return library().SDL_Init(flags);
}

bool System::scales(const char* driver)
{
    if (!driver || std::strcmp(driver, "windows") != 0)
        return false;
    library().SDL_SetWindowsMessageHook(notePointer, nullptr);
    return true;
}

Uint32 System::windowFlags(Uint32 flags)
{
    return flags;
}

// The scale of the window: that of the screen it is on.
Scale System::scaleOf(SDL_Window* window)
{
    return scaleOfDisplay(sdl::api().SDL_GetWindowDisplayIndex(window));
}

// SDL sizes the window at the scale of the screen under its top-left corner.
Scale System::sizingScaleOf(SDL_Window* window)
{
    SDL_Point corner{0, 0};
    library().SDL_GetWindowPosition(window, &corner.x, &corner.y);
    return scaleOfDisplay(library().SDL_GetPointDisplayIndex(&corner));
}

// Windows' own position, from the message SDL made the event of, where that message's position
// is one SDL reckons into the event's points; otherwise (a position SDL made itself, after a
// change of focus or from a touch) the middle of the device pixels of that point, as SDL rounds
// device pixels to the nearest point.
void System::toDevicePointer(Sint32& x, Sint32& y, Scale scale)
{
    if (pointer.known && toPoints(pointer.x, scale) == x && toPoints(pointer.y, scale) == y) {
        x = pointer.x;
        y = pointer.y;
    } else {
        x = toPixels(x, scale);
        y = toPixels(y, scale);
    }
}

} // namespace scaledwindow
