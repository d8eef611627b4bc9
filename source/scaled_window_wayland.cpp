// What sizing the window in points takes on Linux (scaled_window.hpp): in a Wayland session SDL's
// Wayland driver, tried before X11, with the high-density flag that gives the window a drawing
// buffer in device pixels. X11 sizes windows in device pixels already, and SDL 2.26 does not
// scale them: there the window is as SDL makes it.

#include "scaled_window.hpp"

#include "failure.hpp"
#include "sdl.hpp"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace scaledwindow {

namespace {

// The list of video drivers that the facade offers SDL, `drivers`, with Wayland moved to the
// front, or without it; empty where the list has no Wayland.
std::string withWayland(std::string_view drivers, bool first)
{
    std::string list = first ? "wayland" : "";
    bool found = false;
    while (!drivers.empty()) {
        const auto comma = drivers.find(',');
        const std::string_view driver = drivers.substr(0, comma);
        if (driver == "wayland") {
            found = true;
        } else if (!driver.empty()) {
            if (!list.empty())
                list.append(",");
            list.append(driver);
        }
        drivers.remove_prefix(comma == std::string_view::npos ? drivers.size() : comma + 1);
    }
    return found ? list : std::string();
}

// A handle on the loaded library for as long as it lives, which adds no reference that stays.
class LoadedLibrary {
public:
    LoadedLibrary()
    {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(sdl::api().SDL_GetError), &info) != 0 &&
            info.dli_fname)
            _handle = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
        LIFE_ASSERT(_handle != nullptr);
    }
    ~LoadedLibrary() { dlclose(_handle); }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    void* symbol(const char* name) const { return dlsym(_handle, name); }

private:
    void* _handle = nullptr;
};

} // namespace

void* System::symbol(const char* name)
{
    return LoadedLibrary().symbol(name);
}

// Wayland comes first only in a session that says it is one, and only where the user names no
// driver: SDL 2.26 crashes starting its Wayland driver on a compositor without an input seat,
// which a desktop session always has. Should the Wayland driver fail to start all the same, SDL
// starts again on the others. An SDL2 that runs on SDL3 (sdl2-compat) would otherwise size the
// window in device pixels on a scaled desktop, half its size at 200 %: the program overrides the
// hint that asks for it, as the filter would take those pixels for points.
int System::start(Uint32 flags)
{
    const Library& sdl2 = library();
    sdl2.SDL_SetHintWithPriority("SDL_VIDEO_WAYLAND_SCALE_TO_DISPLAY", "0", SDL_HINT_OVERRIDE);
    const char* session = std::getenv("XDG_SESSION_TYPE");
    const char* offered = sdl2.SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool prefer = session && std::strcmp(session, "wayland") == 0 &&
                        !std::getenv("SDL_VIDEODRIVER") && offered &&
                        !withWayland(offered, true).empty();
    if (!prefer)
        return sdl2.SDL_Init(flags);
    const std::string others = withWayland(offered, false);
    sdl2.SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, withWayland(offered, true).c_str(),
                                 SDL_HINT_NORMAL);
    const int result = sdl2.SDL_Init(flags);
    if (result == 0 || others.empty())
        return result;
    sdl2.SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, others.c_str(), SDL_HINT_NORMAL);
    return sdl2.SDL_Init(flags);
}

bool System::scales(const char* driver)
{
    return driver && std::strcmp(driver, "wayland") == 0;
}

Uint32 System::windowFlags(Uint32 flags)
{
    return flags | SDL_WINDOW_ALLOW_HIGHDPI;
}

// SDL_GetDisplayDPI fails on Wayland: the scale is that of the window's sizes.
Scale System::scaleOf(SDL_Window* window)
{
    int pointWidth = 0;
    int pointHeight = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
    library().SDL_GetWindowSize(window, &pointWidth, &pointHeight);
    library().SDL_GetWindowSizeInPixels(window, &pixelWidth, &pixelHeight);
    return scaleOfSizes(pointWidth, pointHeight, pixelWidth, pixelHeight);
}

Scale System::sizingScaleOf(SDL_Window* window)
{
    return scaleOf(window);
}

// SDL's Wayland driver rounds the pointer's position down to whole points.
void System::toDevicePointer(Sint32& x, Sint32& y, Scale scale)
{
    x = middlePixel(x, scale);
    y = middlePixel(y, scale);
}

} // namespace scaledwindow
