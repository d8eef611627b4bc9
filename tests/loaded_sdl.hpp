#pragma once
// SDL2 functions that only the tests call, taken from the library that the facade loaded. The
// program's own list of entry points holds just what the program calls, so that a library
// without these still runs it.

#include "sdl.hpp"

#include <stdexcept>
#include <string>

// Where the process found the SDL2 library that the facade loaded; empty before any load.
std::string loadedSdlFile();

// The address of the SDL2 function `name` in the library that the facade loaded, or null.
void* loadedSdlAddress(const char* name);

// An SDL2 function from the library that the facade loaded, or null when it lacks `name`.
template <class Function>
Function* sdlFunction(const char* name)
{
    return reinterpret_cast<Function*>(loadedSdlAddress(name));
}

// The same, for a function the test cannot do without.
template <class Function>
Function* requiredSdlFunction(const char* name)
{
    Function* function = sdlFunction<Function>(name);
    if (!function)
        throw std::runtime_error(std::string("the loaded SDL2 library lacks ") + name);
    return function;
}

// The calls the tests make outside the facade, named after SDL's own.
struct TestEntryPoints {
    decltype(&::SDL_GetRenderer) SDL_GetRenderer =
        requiredSdlFunction<decltype(::SDL_GetRenderer)>("SDL_GetRenderer");
    decltype(&::SDL_RenderReadPixels) SDL_RenderReadPixels =
        requiredSdlFunction<decltype(::SDL_RenderReadPixels)>("SDL_RenderReadPixels");
    decltype(&::SDL_GetWindowMinimumSize) SDL_GetWindowMinimumSize =
        requiredSdlFunction<decltype(::SDL_GetWindowMinimumSize)>("SDL_GetWindowMinimumSize");
    decltype(&::SDL_PushEvent) SDL_PushEvent =
        requiredSdlFunction<decltype(::SDL_PushEvent)>("SDL_PushEvent");
    decltype(&::SDL_RenderSetScale) SDL_RenderSetScale =
        requiredSdlFunction<decltype(::SDL_RenderSetScale)>("SDL_RenderSetScale");
};

// Those entry points, resolved now from the loaded library; it must be loaded.
inline TestEntryPoints testApi()
{
    return {};
}
