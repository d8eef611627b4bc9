#include "sdl_loader.hpp"

#include "page_window_web.hpp"
#include "sdl.hpp"

#include <cstring>

// On the web SDL2 is linked into the page: Emscripten cannot build it as a side module that the
// page would load when the program starts, as its video driver uses EM_ASM, which side modules
// refuse. This loader hands out that linked-in library under the name `libraryLocation` gives
// it, and resolves from it the entry points the program lists, which the linker has already
// bound; the facade above loads it as it loads a library anywhere else. One of them is the
// page's own (page_window_web.hpp), which makes the program's window the canvas in the screen's
// device pixels: SDL_CreateWindow.

namespace sdl {

namespace {

struct LinkedEntryPoint {
    const char* name;
    void* address;
};

#define LIFE_SDL_LINKED_ENTRY_POINT(name) {#name, reinterpret_cast<void*>(&::name)},
const LinkedEntryPoint linkedEntryPoints[] = {
    {"SDL_CreateWindow", reinterpret_cast<void*>(&pagewindow::createWindow)},
    LIFE_SDL_ENTRY_POINTS(LIFE_SDL_LINKED_ENTRY_POINT)};
#undef LIFE_SDL_LINKED_ENTRY_POINT

// The handle of the linked-in library.
void* linkedLibrary()
{
    return const_cast<LinkedEntryPoint*>(linkedEntryPoints);
}

} // namespace

void* SystemLoader::open(const std::filesystem::path& path, std::string& reason)
{
    if (path.native() == libraryLocation)
        return linkedLibrary();
    reason = "only the SDL2 linked into the page can be loaded";
    return nullptr;
}

void* SystemLoader::symbol(void* library, const char* name)
{
    if (library != linkedLibrary())
        return nullptr;
    for (const LinkedEntryPoint& entry : linkedEntryPoints)
        if (std::strcmp(entry.name, name) == 0)
            return entry.address;
    return nullptr;
}

std::filesystem::path SystemLoader::programFolder(std::string& reason)
{
    reason = "a page has no folder of its own";
    return {};
}

} // namespace sdl
