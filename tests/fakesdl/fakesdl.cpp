// A stand-in for the SDL2 library, built as "libSDL2-2.0.so.0" and placed beside a copy of the
// program where it looks first. It exists only to make SDL calls fail where and when a test
// wants, which the real library cannot be made to do, and to record what the program asked of
// it. Every entry point the program resolves is here and no other, so that every run against it
// also shows that the program asks for no more. Each behaves plausibly: initialisation
// bookkeeping, window and renderer handles with ids, a 1280 × 720 output, and a scripted event
// queue that always ends in SDL_QUIT, so that every run comes to an end by itself.
//
// Environment:
//   FAKESDL_LOG     file that every call is appended to, one line each: the entry point, the
//                   handles it was given, and what it returned ("failed" for an injected
//                   failure). A handle that is not one of ours or used after its release, a
//                   window released before its renderer, and a handle still alive at SDL_Quit
//                   each add a line starting with "misuse:".
//   FAKESDL_FAIL    NAME:N, the Nth call of entry point NAME fails (null handle, negative
//                   result, zero id; SDL_WasInit answers 0), and SDL_GetError then returns
//                   "fakesdl: NAME failed on call N".
//   FAKESDL_EVENTS  comma-separated events, one per loop turn (each poll that hands out an
//                   event is followed by one that reports an empty queue): the keys "space",
//                   "plus", "minus", "c", "r", "q"; "press" and "release" of the left button
//                   at (100, 100), "motion" to (110, 110), "resize" (window 1 to 1920 × 1080),
//                   "reset" (the render device lost and back), "quit", or "idle" for a turn
//                   without an event. SDL_QUIT follows the last.
//
// Built with FAKESDL_WITHOUT_INTEGER_SCALE, it lacks SDL_RenderSetIntegerScale, as a library
// older than 2.0.5 does.
//
// Built for Windows, as the program's sdl2.dll, it also has what the program's scaled window
// (source/scaled_window.cpp, scaled_window_windows.cpp) calls, and plays Windows' own video
// driver ("windows") on two screens: screen 0 at 96 dpi and screen 1 at a scale the events
// give, which Wine cannot change while a program runs. SDL sizes the window in points: it stays
// 1280 x 720 points, in device pixels its scale times that. The program's event filter sees
// every event, and its message hook every mouse message. More events:
//   "scale:N"            the window moves wholly to screen 1, now at N dpi: a size-changed event
//                        in points, as SDL sends after Windows' WM_DPICHANGED
//   "straddle:N"         the same, but the window's top-left corner stays on screen 0
//   "moved"              the window's corner comes onto the screen of its middle: a move event
//   "press@X/Y", "motion@X/Y", "release@X/Y"
//                        the left button at device pixel (X, Y) of the window: the mouse message
//                        to the hook, then the event in points, as SDL reckons them
//   "motion-points@X/Y"  a motion to point (X, Y) that no mouse message stands behind, as SDL
//                        makes after a change of focus
// and the log line of each tells the event as the program then gets it.

#include <SDL.h>

#if defined(_WIN32)
#include <windows.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace {

struct Handle {
    const char* kind; // "window" or "renderer"
    int number;       // from 1, in order of creation
    bool alive;
    Handle* window;   // a renderer's window
};

std::deque<Handle> handles; // a deque keeps every handle's address for the whole run
Uint32 initialised = 0;
std::string errorText;
std::map<std::string, int> calls;
std::size_t scripted = 0;
bool turnHadEvent = false;

void writeLog(const std::string& line)
{
    static std::FILE* const file = [] {
        const char* path = std::getenv("FAKESDL_LOG");
        // Binary, so that every system writes the same line ends.
        return path ? std::fopen(path, "ab") : nullptr;
    }();
    if (!file)
        return;
    std::fputs((line + '\n').c_str(), file);
    std::fflush(file);
}

// Counts a call of `name` and tells whether it is the one FAKESDL_FAIL names.
bool injectedFailure(const char* name)
{
    const int call = ++calls[name];
    const char* request = std::getenv("FAKESDL_FAIL");
    if (!request)
        return false;
    const std::string failing(request);
    const auto colon = failing.find(':');
    if (colon == std::string::npos || failing.substr(0, colon) != name ||
        std::atoi(failing.c_str() + colon + 1) != call)
        return false;
    errorText = "fakesdl: " + std::string(name) + " failed on call " + std::to_string(call);
    return true;
}

// Logs the call and, when it is the one to fail, says so.
bool call(const char* name, const std::string& operands, const std::string& result)
{
    const bool fails = injectedFailure(name);
    std::string line = name;
    if (!operands.empty())
        line += ' ' + operands;
    if (fails)
        line += " failed";
    else if (!result.empty())
        line += " -> " + result;
    writeLog(line);
    return fails;
}

std::string nameOf(const Handle* handle)
{
    return std::string(handle->kind) + '#' + std::to_string(handle->number);
}

// The handle behind a pointer the program passed in, which must be one of ours and alive.
Handle* handleOf(const void* pointer, const char* kind, const char* caller)
{
    for (Handle& handle : handles) {
        if (&handle == pointer && std::strcmp(handle.kind, kind) == 0) {
            if (!handle.alive)
                writeLog(std::string("misuse: ") + caller + " given released " + nameOf(&handle));
            return &handle;
        }
    }
    writeLog(std::string("misuse: ") + caller + " given an unknown " + kind);
    return nullptr;
}

std::string label(const Handle* handle)
{
    return handle ? nameOf(handle) : std::string("unknown");
}

std::string operand(const void* pointer, const char* kind, const char* caller)
{
    return label(handleOf(pointer, kind, caller));
}

Handle* create(const char* kind, Handle* window)
{
    int number = 1;
    for (const Handle& handle : handles)
        number += std::strcmp(handle.kind, kind) == 0;
    handles.push_back({kind, number, true, window});
    return &handles.back();
}

void release(void* pointer, const char* kind, const char* caller)
{
    Handle* handle = handleOf(pointer, kind, caller);
    for (const Handle& other : handles)
        if (handle && other.window == handle && other.alive)
            writeLog("misuse: " + nameOf(handle) + " released before its " + nameOf(&other));
    writeLog(std::string(caller) + ' ' + label(handle));
    if (handle)
        handle->alive = false;
}

#if defined(_WIN32)
const char* const videoDriver = "windows";

struct Screens {
    int dpi[2] = {96, 96};
    int ofWindow = 0; // the screen that holds the window's middle, whose scale is the window's
    int ofCorner = 0; // the screen under the window's top-left corner
};

Screens screens;
constexpr int windowPoints[2] = {1280, 720};
SDL_EventFilter eventFilter = nullptr;
void* eventFilterData = nullptr;
SDL_WindowsMessageHook messageHook = nullptr;
void* messageHookData = nullptr;

// SDL's reckoning between the window's points and its device pixels at its scale.
int toPixels(int points)
{
    return MulDiv(points, screens.dpi[screens.ofWindow], 96);
}

int toPoints(int pixels)
{
    return MulDiv(pixels, 96, screens.dpi[screens.ofWindow]);
}

// The events of a scaled screen, as the header lists them; false for any other name.
bool scaledEvent(const std::string& name, SDL_Event& event)
{
    if (name == "moved") {
        screens.ofCorner = screens.ofWindow;
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = 1;
        event.window.event = SDL_WINDOWEVENT_MOVED;
        return true;
    }
    const auto at = name.find_first_of(":@");
    if (at == std::string::npos)
        return false;
    const std::string kind = name.substr(0, at);
    int x = 0;
    int y = 0;
    if (std::sscanf(name.c_str() + at + 1, "%d/%d", &x, &y) < 1)
        return false;
    if (name[at] == ':' && (kind == "scale" || kind == "straddle")) {
        screens.dpi[1] = x;
        screens.ofWindow = 1;
        screens.ofCorner = kind == "scale" ? 1 : 0;
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = 1;
        event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
        event.window.data1 = windowPoints[0];
        event.window.data2 = windowPoints[1];
        return true;
    }
    const std::map<std::string, std::pair<Uint32, UINT>> mouse{
        {"press", {SDL_MOUSEBUTTONDOWN, WM_LBUTTONDOWN}},
        {"motion", {SDL_MOUSEMOTION, WM_MOUSEMOVE}},
        {"release", {SDL_MOUSEBUTTONUP, WM_LBUTTONUP}},
        {"motion-points", {SDL_MOUSEMOTION, 0}}};
    const auto button = mouse.find(kind);
    if (name[at] != '@' || button == mouse.end())
        return false;
    const auto [type, message] = button->second;
    if (message != 0) {
        if (messageHook)
            messageHook(messageHookData, nullptr, message, 0, MAKELPARAM(x, y));
        x = toPoints(x);
        y = toPoints(y);
    }
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.windowID = 1;
        event.motion.x = x;
        event.motion.y = y;
    } else {
        event.button.windowID = 1;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
    }
    return true;
}

// The event as the program gets it, for the log: its sizes and positions after the filter.
std::string asGot(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT:
        return " (window " + std::to_string(event.window.windowID) + " event " +
               std::to_string(event.window.event) + ' ' + std::to_string(event.window.data1) +
               'x' + std::to_string(event.window.data2) + ')';
    case SDL_MOUSEMOTION:
        return " (motion to " + std::to_string(event.motion.x) + ',' +
               std::to_string(event.motion.y) + ')';
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return " (button at " + std::to_string(event.button.x) + ',' +
               std::to_string(event.button.y) + ')';
    default:
        return "";
    }
}
#else
const char* const videoDriver = "fakesdl";
#endif

std::vector<std::string> scriptedEvents()
{
    std::vector<std::string> events;
    const char* text = std::getenv("FAKESDL_EVENTS");
    std::string rest = text ? text : "";
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        events.push_back(rest.substr(0, comma));
        rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
    }
    return events;
}

// The event of the next loop turn; false for a turn without one.
bool nextScripted(SDL_Event& event, std::string& name)
{
    static const std::vector<std::string> events = scriptedEvents();
    name = scripted < events.size() ? events[scripted++] : "quit";
    event = SDL_Event{};
    const std::map<std::string, SDL_Keycode> keys{{"space", SDLK_SPACE}, {"plus", SDLK_PLUS},
                                                  {"minus", SDLK_MINUS}, {"c", SDLK_c},
                                                  {"r", SDLK_r},         {"q", SDLK_q}};
    if (const auto key = keys.find(name); key != keys.end()) {
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key->second;
    } else if (name == "press" || name == "release") {
        event.type = name == "press" ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = 100;
        event.button.y = 100;
    } else if (name == "motion") {
        event.type = SDL_MOUSEMOTION;
        event.motion.x = 110;
        event.motion.y = 110;
    } else if (name == "resize") {
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = 1;
        event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
        event.window.data1 = 1920;
        event.window.data2 = 1080;
    } else if (name == "reset") {
        event.type = SDL_RENDER_DEVICE_RESET;
    } else if (name == "quit") {
        event.type = SDL_QUIT;
    } else if (name == "idle") {
        return false;
#if defined(_WIN32)
    } else if (scaledEvent(name, event)) {
#endif
    } else {
        writeLog("misuse: FAKESDL_EVENTS names an unknown event " + name);
        event.type = SDL_QUIT;
    }
    return true;
}

[[gnu::constructor]] void loaded()
{
    writeLog("fakesdl loaded");
}

} // namespace

extern "C" {

int SDL_Init(Uint32 flags)
{
    if (call("SDL_Init", std::to_string(flags), "0"))
        return -1;
    initialised |= flags;
    return 0;
}

void SDL_Quit(void)
{
    call("SDL_Quit", "", "");
    for (const Handle& handle : handles)
        if (handle.alive)
            writeLog("misuse: " + nameOf(&handle) + " alive at SDL_Quit");
    initialised = 0;
}

Uint32 SDL_WasInit(Uint32 flags)
{
    const Uint32 answer = flags == 0 ? initialised : initialised & flags;
    if (call("SDL_WasInit", std::to_string(flags), std::to_string(answer)))
        return 0;
    return answer;
}

const char* SDL_GetError(void)
{
    call("SDL_GetError", "", '"' + errorText + '"');
    return errorText.c_str();
}

void SDL_SetMainReady(void)
{
    call("SDL_SetMainReady", "", "");
}

SDL_bool SDL_SetHint(const char* name, const char* value)
{
    if (call("SDL_SetHint", std::string(name) + '=' + value, "1"))
        return SDL_FALSE;
    return SDL_TRUE;
}

int SDL_GetNumVideoDrivers(void)
{
    if (call("SDL_GetNumVideoDrivers", "", "1"))
        return -1;
    return 1;
}

const char* SDL_GetVideoDriver(int index)
{
    if (call("SDL_GetVideoDriver", std::to_string(index), videoDriver) || index != 0)
        return nullptr;
    return videoDriver;
}

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags)
{
    const std::string operands = '"' + std::string(title) + "\" " + std::to_string(x) + ',' +
                                 std::to_string(y) + ' ' + std::to_string(w) + 'x' +
                                 std::to_string(h) + " flags=" + std::to_string(flags);
    if (injectedFailure("SDL_CreateWindow")) {
        writeLog("SDL_CreateWindow " + operands + " failed");
        return nullptr;
    }
    Handle* window = create("window", nullptr);
    writeLog("SDL_CreateWindow " + operands + " -> " + nameOf(window));
    return reinterpret_cast<SDL_Window*>(window);
}

void SDL_DestroyWindow(SDL_Window* window)
{
    release(window, "window", "SDL_DestroyWindow");
}

Uint32 SDL_GetWindowID(SDL_Window* window)
{
    const Handle* handle = handleOf(window, "window", "SDL_GetWindowID");
    const Uint32 id = handle ? Uint32(handle->number) : 0;
    if (call("SDL_GetWindowID", label(handle), std::to_string(id)))
        return 0;
    return id;
}

int SDL_GetWindowDisplayIndex(SDL_Window* window)
{
#if defined(_WIN32)
    const int display = screens.ofWindow;
#else
    const int display = 0;
#endif
    if (call("SDL_GetWindowDisplayIndex", operand(window, "window", "SDL_GetWindowDisplayIndex"),
             std::to_string(display)))
        return -1;
    return display;
}

int SDL_GetDesktopDisplayMode(int displayIndex, SDL_DisplayMode* mode)
{
    if (call("SDL_GetDesktopDisplayMode", std::to_string(displayIndex), "1280x720"))
        return -1;
    *mode = SDL_DisplayMode{SDL_PIXELFORMAT_RGB888, 1280, 720, 60, nullptr};
    return 0;
}

void SDL_SetWindowMinimumSize(SDL_Window* window, int min_w, int min_h)
{
    call("SDL_SetWindowMinimumSize",
         operand(window, "window", "SDL_SetWindowMinimumSize") + ' ' + std::to_string(min_w) +
             'x' + std::to_string(min_h),
         "");
}

SDL_Renderer* SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags)
{
    Handle* owner = handleOf(window, "window", "SDL_CreateRenderer");
    const std::string operands =
        label(owner) + ' ' + std::to_string(index) + " flags=" + std::to_string(flags);
    if (injectedFailure("SDL_CreateRenderer")) {
        writeLog("SDL_CreateRenderer " + operands + " failed");
        return nullptr;
    }
    Handle* renderer = create("renderer", owner);
    writeLog("SDL_CreateRenderer " + operands + " -> " + nameOf(renderer));
    return reinterpret_cast<SDL_Renderer*>(renderer);
}

void SDL_DestroyRenderer(SDL_Renderer* renderer)
{
    release(renderer, "renderer", "SDL_DestroyRenderer");
}

int SDL_GetRendererOutputSize(SDL_Renderer* renderer, int* w, int* h)
{
    if (call("SDL_GetRendererOutputSize",
             operand(renderer, "renderer", "SDL_GetRendererOutputSize"), "1280x720"))
        return -1;
    if (w)
        *w = 1280;
    if (h)
        *h = 720;
    return 0;
}

int SDL_SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a)
{
    if (call("SDL_SetRenderDrawColor",
             operand(renderer, "renderer", "SDL_SetRenderDrawColor") + ' ' + std::to_string(r) +
                 ',' + std::to_string(g) + ',' + std::to_string(b) + ',' + std::to_string(a),
             "0"))
        return -1;
    return 0;
}

int SDL_RenderClear(SDL_Renderer* renderer)
{
    if (call("SDL_RenderClear", operand(renderer, "renderer", "SDL_RenderClear"), "0"))
        return -1;
    return 0;
}

int SDL_RenderDrawLine(SDL_Renderer* renderer, int x1, int y1, int x2, int y2)
{
    if (call("SDL_RenderDrawLine",
             operand(renderer, "renderer", "SDL_RenderDrawLine") + ' ' + std::to_string(x1) +
                 ',' + std::to_string(y1) + ' ' + std::to_string(x2) + ',' + std::to_string(y2),
             "0"))
        return -1;
    return 0;
}

int SDL_RenderFillRect(SDL_Renderer* renderer, const SDL_Rect* rect)
{
    const std::string area = rect ? std::to_string(rect->w) + 'x' + std::to_string(rect->h) +
                                        '+' + std::to_string(rect->x) + '+' +
                                        std::to_string(rect->y)
                                  : std::string("all");
    if (call("SDL_RenderFillRect",
             operand(renderer, "renderer", "SDL_RenderFillRect") + ' ' + area, "0"))
        return -1;
    return 0;
}

// Logged with the number of rectangles and the first and last of them.
int SDL_RenderFillRects(SDL_Renderer* renderer, const SDL_Rect* rects, int count)
{
    const auto area = [](const SDL_Rect& rect) {
        return std::to_string(rect.w) + 'x' + std::to_string(rect.h) + '+' +
               std::to_string(rect.x) + '+' + std::to_string(rect.y);
    };
    std::string operands = operand(renderer, "renderer", "SDL_RenderFillRects") + ' ' +
                           std::to_string(count) + " rects";
    if (rects && count > 0)
        operands += ' ' + area(rects[0]) + " .. " + area(rects[count - 1]);
    if (call("SDL_RenderFillRects", operands, "0"))
        return -1;
    return 0;
}

void SDL_RenderPresent(SDL_Renderer* renderer)
{
    call("SDL_RenderPresent", operand(renderer, "renderer", "SDL_RenderPresent"), "");
}

#if !defined(FAKESDL_WITHOUT_INTEGER_SCALE)
int SDL_RenderSetIntegerScale(SDL_Renderer* renderer, SDL_bool enable)
{
    if (call("SDL_RenderSetIntegerScale",
             operand(renderer, "renderer", "SDL_RenderSetIntegerScale") + ' ' +
                 std::to_string(int(enable)),
             "0"))
        return -1;
    return 0;
}
#endif

int SDL_RenderSetLogicalSize(SDL_Renderer* renderer, int w, int h)
{
    if (call("SDL_RenderSetLogicalSize",
             operand(renderer, "renderer", "SDL_RenderSetLogicalSize") + ' ' +
                 std::to_string(w) + 'x' + std::to_string(h),
             "0"))
        return -1;
    return 0;
}

int SDL_PollEvent(SDL_Event* event)
{
    // One event per loop turn: a poll that handed one out is followed by an empty queue.
    if (turnHadEvent || !event) {
        turnHadEvent = false;
        writeLog("SDL_PollEvent -> none");
        return 0;
    }
    std::string name;
    turnHadEvent = nextScripted(*event, name);
#if defined(_WIN32)
    // The program's filter sees each event and may change it, or drop it as SDL then does.
    if (turnHadEvent && eventFilter) {
        turnHadEvent = eventFilter(eventFilterData, event) != 0;
        writeLog("SDL_PollEvent -> " + name + (turnHadEvent ? asGot(*event) : " (dropped)"));
        return turnHadEvent ? 1 : 0;
    }
#endif
    writeLog("SDL_PollEvent -> " + (turnHadEvent ? name : std::string("none")));
    return turnHadEvent ? 1 : 0;
}

void SDL_Delay(Uint32 ms)
{
    call("SDL_Delay", std::to_string(ms), "");
}

int SDL_ShowSimpleMessageBox(Uint32 flags, const char* title, const char* message,
                             SDL_Window* window)
{
    const std::string owner =
        window ? operand(window, "window", "SDL_ShowSimpleMessageBox") : std::string("none");
    if (call("SDL_ShowSimpleMessageBox",
             "flags=" + std::to_string(flags) + " owner=" + owner + " title=" + title, "0"))
        return -1;
    // The text goes to the log line by line, so that a test can read what the user would see.
    std::string text = message;
    while (!text.empty()) {
        const auto end = text.find('\n');
        writeLog("| " + text.substr(0, end));
        text = end == std::string::npos ? "" : text.substr(end + 1);
    }
    return 0;
}

#if defined(_WIN32)
SDL_bool SDL_SetHintWithPriority(const char* name, const char* value, SDL_HintPriority priority)
{
    if (call("SDL_SetHintWithPriority",
             std::string(name) + '=' + value + " priority=" + std::to_string(priority), "1"))
        return SDL_FALSE;
    return SDL_TRUE;
}

const char* SDL_GetCurrentVideoDriver(void)
{
    const bool video = (initialised & SDL_INIT_VIDEO) != 0;
    if (call("SDL_GetCurrentVideoDriver", "", video ? videoDriver : "none") || !video)
        return nullptr;
    return videoDriver;
}

void SDL_SetEventFilter(SDL_EventFilter filter, void* userdata)
{
    call("SDL_SetEventFilter", filter ? "a filter" : "none", "");
    eventFilter = filter;
    eventFilterData = userdata;
}

void SDL_SetWindowsMessageHook(SDL_WindowsMessageHook callback, void* userdata)
{
    call("SDL_SetWindowsMessageHook", callback ? "a hook" : "none", "");
    messageHook = callback;
    messageHookData = userdata;
}

SDL_Window* SDL_GetWindowFromID(Uint32 id)
{
    Handle* found = nullptr;
    for (Handle& handle : handles)
        if (std::strcmp(handle.kind, "window") == 0 && Uint32(handle.number) == id && handle.alive)
            found = &handle;
    if (call("SDL_GetWindowFromID", std::to_string(id), found ? nameOf(found) : "none"))
        return nullptr;
    return reinterpret_cast<SDL_Window*>(found);
}

void SDL_GetWindowSize(SDL_Window* window, int* w, int* h)
{
    call("SDL_GetWindowSize", operand(window, "window", "SDL_GetWindowSize"),
         std::to_string(windowPoints[0]) + 'x' + std::to_string(windowPoints[1]));
    if (w)
        *w = windowPoints[0];
    if (h)
        *h = windowPoints[1];
}

void SDL_GetWindowSizeInPixels(SDL_Window* window, int* w, int* h)
{
    const int width = toPixels(windowPoints[0]);
    const int height = toPixels(windowPoints[1]);
    call("SDL_GetWindowSizeInPixels", operand(window, "window", "SDL_GetWindowSizeInPixels"),
         std::to_string(width) + 'x' + std::to_string(height));
    if (w)
        *w = width;
    if (h)
        *h = height;
}

void SDL_GetWindowPosition(SDL_Window* window, int* x, int* y)
{
    call("SDL_GetWindowPosition", operand(window, "window", "SDL_GetWindowPosition"), "0,0");
    if (x)
        *x = 0;
    if (y)
        *y = 0;
}

// Whatever the point, the screen under the window's corner.
int SDL_GetPointDisplayIndex(const SDL_Point* point)
{
    const std::string at =
        point ? std::to_string(point->x) + ',' + std::to_string(point->y) : std::string("null");
    if (call("SDL_GetPointDisplayIndex", at, std::to_string(screens.ofCorner)))
        return -1;
    return screens.ofCorner;
}

int SDL_GetDisplayDPI(int displayIndex, float* ddpi, float* hdpi, float* vdpi)
{
    const bool known = displayIndex == 0 || displayIndex == 1;
    const float dpi = known ? float(screens.dpi[displayIndex]) : 0.0f;
    if (call("SDL_GetDisplayDPI", std::to_string(displayIndex),
             known ? std::to_string(screens.dpi[displayIndex]) : "no such screen") ||
        !known) {
        if (!known)
            errorText = "fakesdl: no screen " + std::to_string(displayIndex);
        return -1;
    }
    for (float* out : {ddpi, hdpi, vdpi})
        if (out)
            *out = dpi;
    return 0;
}
#endif

} // extern "C"
