#include "sdl.hpp"

#include "sdl_loader.hpp"

#include <filesystem>
#include <vector>

namespace sdl {

namespace {

thread_local bool _loaded = false;
EntryPoints _entryPoints;

std::vector<std::string> candidatesIn(std::string_view locations)
{
    std::vector<std::string> candidates;
    for (;;) {
        const auto comma = locations.find(',');
        candidates.push_back(trimmed(locations.substr(0, comma)));
        if (comma == std::string_view::npos)
            return candidates;
        locations.remove_prefix(comma + 1);
    }
}

// Opens `candidate`; on failure returns null and sets `reason`. A relative name with a folder in
// it (by the system's own separators) is taken from the program's folder; a bare name keeps the
// loader's own search.
void* openCandidate(const std::string& candidate, std::string& reason)
{
    // An empty name would make some loaders hand back the running program itself.
    if (candidate.empty()) {
        reason = "no library name";
        return nullptr;
    }
    std::filesystem::path path(candidate);
    if (path.has_parent_path() && !path.is_absolute()) {
        const std::filesystem::path folder = SystemLoader::programFolder(reason);
        if (folder.empty())
            return nullptr;
        path = (folder / path).make_preferred();
    }
    return SystemLoader::open(path, reason);
}

// Asserts that SDL is initialised; every wrapper starts with it.
void requireInitialized()
{
    LIFE_ASSERT(_initialized());
}

// SDL reports the failure of most calls with a negative status.
int throwIfNegative(int status)
{
    if (status < 0)
        throw SDLException();
    return status;
}

// A window id is never 0: SDL_GetWindowID reports a failure with it.
std::uint32_t throwIfZero(std::uint32_t id)
{
    if (id == 0)
        throw SDLException();
    return id;
}

// The one shape of every wrapper: asserts that SDL is initialised, calls `entryPoint` with
// `arguments`, and hands its result to `check`, which raises an SDLException when the result
// reports a failure and otherwise passes it on.
template <class Result, class... Parameters, class... Arguments>
Result checkedCall(Result (*check)(Result), Result (*entryPoint)(Parameters...),
                   Arguments... arguments)
{
    requireInitialized();
    return check(entryPoint(arguments...));
}

// Some SDL releases, 2.26 among them, fall back to a video driver that shows nothing
// ("offscreen") when no display can be reached: the program would then run unseen and out of
// the user's reach.
// Offering SDL every driver but those makes it fail instead, with its own error text. A driver
// the user names in the environment variable of the same name outranks this hint, and
// releases before 2.0.22 ignore it.
void offerVisibleVideoDriversOnly()
{
    std::string drivers;
    const int count = _entryPoints.SDL_GetNumVideoDrivers();
    for (int i = 0; i < count; ++i) {
        const char* name = _entryPoints.SDL_GetVideoDriver(i);
        if (!name)
            continue;
        const std::string_view driver = name;
        if (driver == "offscreen" || driver == "dummy" || driver == "evdev")
            continue;
        if (!drivers.empty())
            drivers += ',';
        drivers += driver;
    }
    if (!drivers.empty())
        _entryPoints.SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

std::string sdlErrorText()
{
    const char* text = _entryPoints.SDL_GetError();
    return text ? text : "";
}

} // namespace

const EntryPoints& api() noexcept
{
    return _entryPoints;
}

SDLError::SDLError(failure::SourceLocation where)
    : failure::Fatal((LIFE_ASSERT(_loaded), sdlErrorText()), where)
{
}

SDLException::SDLException(failure::SourceLocation where)
    : failure::Recoverable((LIFE_ASSERT(_initialized()), sdlErrorText()), where)
{
}

SDLException::SDLException(const std::string& msg, failure::SourceLocation where)
    : failure::Recoverable(msg, where)
{
}

LibraryLoadError::LibraryLoadError(const std::string& message, failure::SourceLocation where)
    : failure::Recoverable(message, where)
{
}

SymbolLoadError::SymbolLoadError(const std::string& message, failure::SourceLocation where)
    : failure::Recoverable(message, where)
{
}

bool _initialized()
{
    LIFE_ASSERT(_loaded);
    return _entryPoints.SDL_WasInit(0) != 0;
}

bool _isLoaded()
{
    return _loaded;
}

void loadLib()
{
    loadLib(libraryLocation);
}

void loadLib(std::string_view locations)
{
    LIFE_ASSERT(!_loaded);
    std::string name;
    void* library = nullptr;
    std::string failures;
    for (const std::string& candidate : candidatesIn(locations)) {
        std::string reason;
        library = openCandidate(candidate, reason);
        if (library) {
            name = candidate;
            break;
        }
        failures += "\n\t" + candidate + " - " + reason;
    }
    if (!library)
        throw LibraryLoadError("Failed to load one or more shared libraries:" + failures);

    EntryPoints resolved;
    const auto resolve = [&](auto& entryPoint, const char* symbol) {
        void* address = SystemLoader::symbol(library, symbol);
        if (!address)
            throw SymbolLoadError("Failed to load symbol " + std::string(symbol) +
                                  " from shared library " + name);
        entryPoint = reinterpret_cast<std::remove_reference_t<decltype(entryPoint)>>(address);
    };
#define LIFE_SDL_RESOLVE_ENTRY_POINT(symbol) resolve(resolved.symbol, #symbol);
    LIFE_SDL_ENTRY_POINTS(LIFE_SDL_RESOLVE_ENTRY_POINT)
#undef LIFE_SDL_RESOLVE_ENTRY_POINT

    _entryPoints = resolved;
    _entryPoints.SDL_SetMainReady();
    _loaded = true;
}

void sdlInit()
{
    if (!_loaded)
        loadLib();
    offerVisibleVideoDriversOnly();
    if (_entryPoints.SDL_Init(SDL_INIT_VIDEO) < 0)
        throw SDLError();
}

void sdlQuit()
{
    requireInitialized();
    _entryPoints.SDL_Quit();
    LIFE_ASSERT(!_initialized());
}

SDL_Window* createWindow(const char* title, int x, int y, int w, int h, std::uint32_t flags)
{
    return checkedCall(throwIfNull, _entryPoints.SDL_CreateWindow, title, x, y, w, h, flags);
}

SDL_Renderer* createRenderer(SDL_Window* window, int index, std::uint32_t flags)
{
    return checkedCall(throwIfNull, _entryPoints.SDL_CreateRenderer, window, index, flags);
}

SDL_Renderer* getOutputSize(SDL_Renderer* renderer, int* w, int* h)
{
    checkedCall(throwIfNegative, _entryPoints.SDL_GetRendererOutputSize, renderer, w, h);
    return renderer;
}

SDL_Renderer* setDrawColor(SDL_Renderer* ptr, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                           std::uint8_t a)
{
    checkedCall(throwIfNegative, _entryPoints.SDL_SetRenderDrawColor, ptr, r, g, b, a);
    return ptr;
}

SDL_Renderer* clear(SDL_Renderer* ptr)
{
    checkedCall(throwIfNegative, _entryPoints.SDL_RenderClear, ptr);
    return ptr;
}

SDL_Renderer* drawLine(SDL_Renderer* ptr, int x1, int y1, int x2, int y2)
{
    checkedCall(throwIfNegative, _entryPoints.SDL_RenderDrawLine, ptr, x1, y1, x2, y2);
    return ptr;
}

SDL_Renderer* fillRect(SDL_Renderer* renderer, const SDL_Rect* rect)
{
    checkedCall(throwIfNegative, _entryPoints.SDL_RenderFillRect, renderer, rect);
    return renderer;
}

SDL_Renderer* fillRects(SDL_Renderer* renderer, const SDL_Rect* rects, int count)
{
    checkedCall(throwIfNegative, _entryPoints.SDL_RenderFillRects, renderer, rects, count);
    return renderer;
}

SDL_Renderer* setIntegerScale(SDL_Renderer* ptr, bool enable)
{
    checkedCall(throwIfNegative, _entryPoints.SDL_RenderSetIntegerScale, ptr,
                enable ? SDL_TRUE : SDL_FALSE);
    return ptr;
}

SDL_Renderer* setLogicalSize(SDL_Renderer* ptr, int w, int h)
{
    checkedCall(throwIfNegative, _entryPoints.SDL_RenderSetLogicalSize, ptr, w, h);
    return ptr;
}

std::uint32_t getID(SDL_Window* window)
{
    return checkedCall(throwIfZero, _entryPoints.SDL_GetWindowID, window);
}

int getDisplayIndex(SDL_Window* window)
{
    return checkedCall(throwIfNegative, _entryPoints.SDL_GetWindowDisplayIndex, window);
}

SDL_DisplayMode getDesktopDisplayMode(int displayIndex)
{
    SDL_DisplayMode mode{};
    checkedCall(throwIfNegative, _entryPoints.SDL_GetDesktopDisplayMode, displayIndex, &mode);
    return mode;
}

void release(SDL_Window* ptr)
{
    if (ptr)
        _entryPoints.SDL_DestroyWindow(ptr);
}

void release(SDL_Renderer* ptr)
{
    if (ptr)
        _entryPoints.SDL_DestroyRenderer(ptr);
}

SDL_Window* throwIfNull(SDL_Window* ptr)
{
    if (!ptr)
        throw SDLException();
    return ptr;
}

SDL_Renderer* throwIfNull(SDL_Renderer* ptr)
{
    if (!ptr)
        throw SDLException();
    return ptr;
}

} // namespace sdl
