#pragma once
// The one place that loads, starts and stops SDL2, and the door through which the rest of the
// program creates, draws with and releases SDL objects.
//
// SDL2 is loaded when sdlInit first runs, never linked: its headers give the types, and every
// entry point the program calls is resolved by name from one list. Each wrapper asserts that
// SDL is initialised, calls SDL, and turns a failure SDL reports into an SDLException carrying
// SDL's own error text. Windows and renderers are SDL's opaque handles; callers own them and
// give each back to `release` exactly once, a renderer before its window, all before sdlQuit.

#ifndef SDL_MAIN_HANDLED
#define SDL_MAIN_HANDLED // the program has its own entry; loading calls SDL_SetMainReady
#endif
#include <SDL.h>

#include "failure.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace sdl {

// The SDL2 entry points that loading resolves; a library that lacks any of them is refused.
// Besides those the program and its view call, the list holds those behind the facade's
// operations that the program does not call (SDL_RenderDrawLine, SDL_RenderFillRect,
// SDL_GetWindowDisplayIndex, SDL_GetDesktopDisplayMode, SDL_RenderSetIntegerScale,
// SDL_RenderSetLogicalSize); SDL_RenderSetIntegerScale, new in 2.0.5, makes 2.0.5 the oldest
// library accepted. (The tests resolve what only they call themselves.)
#define LIFE_SDL_ENTRY_POINTS(X)                                                               \
    X(SDL_Init)                                                                                \
    X(SDL_Quit)                                                                                \
    X(SDL_WasInit)                                                                             \
    X(SDL_GetError)                                                                            \
    X(SDL_SetMainReady)                                                                        \
    X(SDL_SetHint)                                                                             \
    X(SDL_GetNumVideoDrivers)                                                                  \
    X(SDL_GetVideoDriver)                                                                      \
    X(SDL_CreateWindow)                                                                        \
    X(SDL_DestroyWindow)                                                                       \
    X(SDL_GetWindowID)                                                                         \
    X(SDL_GetWindowDisplayIndex)                                                               \
    X(SDL_GetDesktopDisplayMode)                                                               \
    X(SDL_SetWindowMinimumSize)                                                                \
    X(SDL_CreateRenderer)                                                                      \
    X(SDL_DestroyRenderer)                                                                     \
    X(SDL_GetRendererOutputSize)                                                               \
    X(SDL_SetRenderDrawColor)                                                                  \
    X(SDL_RenderClear)                                                                         \
    X(SDL_RenderDrawLine)                                                                      \
    X(SDL_RenderFillRect)                                                                      \
    X(SDL_RenderFillRects)                                                                     \
    X(SDL_RenderPresent)                                                                       \
    X(SDL_RenderSetIntegerScale)                                                               \
    X(SDL_RenderSetLogicalSize)                                                                \
    X(SDL_PollEvent)                                                                           \
    X(SDL_Delay)                                                                               \
    X(SDL_ShowSimpleMessageBox)

// The resolved entry points, one member per name above, typed from SDL's own declarations.
struct EntryPoints {
#define LIFE_SDL_DECLARE_ENTRY_POINT(name) decltype(&::name) name = nullptr;
    LIFE_SDL_ENTRY_POINTS(LIFE_SDL_DECLARE_ENTRY_POINT)
#undef LIFE_SDL_DECLARE_ENTRY_POINT
};

// The entry points of the loaded library, shared by the whole process. Valid once sdlInit has
// loaded the library; the library is never unloaded. The event loop and the view call SDL
// directly through these where they need no checks.
const EntryPoints& api() noexcept;

// Where the library is looked for: a comma-separated list of candidates, tried in order. A
// relative candidate with a directory in it is taken relative to the folder of the running
// program, never the current working directory, so that starting the program from a folder
// someone else controls cannot make it load a library planted there.
#if defined(_WIN32)
inline constexpr std::string_view libraryLocation = "3rd\\lib\\win32\\sdl2";
#elif defined(__EMSCRIPTEN__)
// On the web SDL2 is linked into the page (sdl_loader_web.cpp), under this name.
inline constexpr std::string_view libraryLocation = "SDL2";
#else
inline constexpr std::string_view libraryLocation =
    "3rd/lib/linux/libSDL2-2.0.so.0, libSDL2-2.0.so.0";
#endif

// SDL could not be initialised: the fatal kind, with SDL's error text. Needs the library loaded.
class SDLError : public failure::Fatal {
public:
    explicit SDLError(failure::SourceLocation where = failure::SourceLocation::current());
};

// An SDL call reported failure: the recoverable kind.
class SDLException : public failure::Recoverable {
public:
    // SDL's error text at this moment; SDL must be initialised.
    explicit SDLException(failure::SourceLocation where = failure::SourceLocation::current());
    explicit SDLException(const std::string& msg,
                          failure::SourceLocation where = failure::SourceLocation::current());
};

// No candidate library could be loaded. The message names every candidate with the reason it
// failed: "Failed to load one or more shared libraries:\n\t<name> - <reason>…". The reason is
// the system's, or what was found before the system was asked: a library file cut short, or a
// program folder that cannot be found.
class LibraryLoadError : public failure::Recoverable {
public:
    explicit LibraryLoadError(const std::string& message,
                              failure::SourceLocation where = failure::SourceLocation::current());
};

// The library lacks an entry point: "Failed to load symbol <name> from shared library <lib>".
class SymbolLoadError : public failure::Recoverable {
public:
    explicit SymbolLoadError(const std::string& message,
                             failure::SourceLocation where = failure::SourceLocation::current());
};

// Loads the library on this thread's first call, then initialises SDL's video subsystem.
void sdlInit();
// Shuts SDL down; the library stays loaded.
void sdlQuit();

SDL_Window* createWindow(const char* title, int x, int y, int w, int h, std::uint32_t flags);
SDL_Renderer* createRenderer(SDL_Window* window, int index, std::uint32_t flags);

// The operations on a renderer return the renderer they were given, so calls chain.
SDL_Renderer* getOutputSize(SDL_Renderer* renderer, int* w, int* h);
SDL_Renderer* setDrawColor(SDL_Renderer* ptr, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                           std::uint8_t a);
SDL_Renderer* clear(SDL_Renderer* ptr);
SDL_Renderer* drawLine(SDL_Renderer* ptr, int x1, int y1, int x2, int y2);
SDL_Renderer* fillRect(SDL_Renderer* renderer, const SDL_Rect* rect);
// Fills the `count` rectangles at `rects` in one call, which a renderer that draws through a
// graphics API sends as one batch rather than one draw call each.
SDL_Renderer* fillRects(SDL_Renderer* renderer, const SDL_Rect* rects, int count);
SDL_Renderer* setIntegerScale(SDL_Renderer* ptr, bool enable);
SDL_Renderer* setLogicalSize(SDL_Renderer* ptr, int w, int h);

std::uint32_t getID(SDL_Window* window);
int getDisplayIndex(SDL_Window* window);
SDL_DisplayMode getDesktopDisplayMode(int displayIndex);

// Destroy a handle; a null handle is accepted and ignored, so clean-up paths can call these.
void release(SDL_Window* ptr);
void release(SDL_Renderer* ptr);

SDL_Window* throwIfNull(SDL_Window* ptr);
SDL_Renderer* throwIfNull(SDL_Renderer* ptr);

// Whether any SDL subsystem is initialised; asserts that the library is loaded.
bool _initialized();
// Whether this thread has loaded the library.
bool _isLoaded();

// Loads the library from `libraryLocation`; asserts that this thread has not loaded it yet.
void loadLib();
// The same from another candidate list; the program always uses `libraryLocation`.
void loadLib(std::string_view locations);

} // namespace sdl
