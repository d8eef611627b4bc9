// Tests of the SDL facade against the real SDL2 library, found by the system loader
// as "libSDL2-2.0.so.0" (on Windows, as the program finds it: 3rd\lib\win32\sdl2.dll beside the
// test executable), on SDL's headless dummy video driver: no display is needed.
//
// The facade keeps `_loaded` per thread while the library and its entry points stay with the
// process. Tests that need a thread which has loaded nothing run on a new std::thread; every
// test that initialises SDL shuts it down again, so the tests also pass when the whole
// executable runs in one process, in any order.

#include "sdl.hpp"
#include "sdl_loader.hpp"

#include "fresh_thread.hpp"
#include "headless_sdl.hpp"
#include "loaded_sdl.hpp"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>

#include <random>
#else
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Before any test: SDL runs on its dummy video driver, whatever the environment says.
[[maybe_unused]] const bool headless = setenv("SDL_VIDEODRIVER", "dummy", 1) == 0;

const std::string loadFailureHeader = "Failed to load one or more shared libraries:";

// A window and its renderer on the dummy driver, released in the required order.
class Canvas {
public:
    static constexpr int width = 64;
    static constexpr int height = 48;

    Canvas()
        : window(sdl::createWindow("sdl_test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                   width, height, 0)),
          renderer(sdl::createRenderer(window, -1, SDL_RENDERER_SOFTWARE))
    {
    }
    ~Canvas()
    {
        sdl::release(renderer);
        sdl::release(window);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    SDL_Window* const window;
    SDL_Renderer* const renderer;
};

std::string sdlError()
{
    const char* text = sdl::api().SDL_GetError();
    return text ? text : "";
}

// ---------------------------------------------------------------------------------------------
// What differs between systems

#if defined(_WIN32)
// A library that loads but holds none of SDL's entry points.
const std::string libraryWithoutSdl = "kernel32.dll";
// Where the program looks for SDL2, and the file name it loads there.
const std::string libraryFolder = "3rd\\lib\\win32\\";
const std::string sdlFileName = "sdl2.dll";

fs::path programFolder()
{
    wchar_t name[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, name, MAX_PATH);
    return fs::path(std::wstring(name, length)).parent_path();
}

// A new empty folder. Windows has no mkdtemp: like it, this tries random names until one is
// new. (A folder that holds a library the test loaded outlives the test: Windows does not
// delete the file of a loaded library, and the facade never unloads one.)
fs::path newTempFolder()
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path folder =
            fs::temp_directory_path() / ("life-sdl-test-" + std::to_string(random()));
        if (fs::create_directory(folder))
            return folder;
    }
    throw std::runtime_error("no new temporary folder");
}

// Checks the reason that a library-load failure gives for the library file at `path`, which is
// not there: the system's message for a module not found, in the user's default language.
void expectReasonForMissingFile(const std::string& reason, [[maybe_unused]] const fs::path& path)
{
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
            FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, ERROR_MOD_NOT_FOUND, LANG_USER_DEFAULT, reinterpret_cast<wchar_t*>(&text), 0,
        nullptr);
    ASSERT_NE(0u, length);
    std::wstring message(text, length);
    LocalFree(text);
    // The message ends in a line break, which the reason leaves out; the reason is UTF-8.
    message.erase(message.find_last_not_of(L" \t\r\n") + 1);
    EXPECT_EQ(fs::path(message).string(), reason);
}
#else
// A library that loads but holds none of SDL's entry points: the C math library.
const std::string libraryWithoutSdl = "libm.so.6";
// Where the program looks for SDL2 first, and the file name it loads there.
const std::string libraryFolder = "3rd/lib/linux/";
const std::string sdlFileName = "libSDL2-2.0.so.0";

fs::path programFolder()
{
    return fs::read_symlink("/proc/self/exe").parent_path();
}

// A new empty folder.
fs::path newTempFolder()
{
    std::string pattern = (fs::temp_directory_path() / "life-sdl-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

// Checks the reason that a library-load failure gives for the library file at `path`, which is
// not there: dlerror()'s text names the file and says why.
void expectReasonForMissingFile(const std::string& reason, const fs::path& path)
{
    EXPECT_NE(std::string::npos, reason.find(path.string())) << reason;
    EXPECT_NE(std::string::npos, reason.find("cannot open shared object file")) << reason;
}
#endif

// ---------------------------------------------------------------------------------------------

// Sets SDL's error text of this thread, so that a test can tell whether a call replaced it.
void setSdlError(const char* text)
{
    auto* setError = sdlFunction<int(const char*, ...)>("SDL_SetError");
    ASSERT_NE(setError, nullptr);
    setError("%s", text);
    ASSERT_EQ(sdlError(), text);
}

// Runs `call`, which must raise `Failure`; returns its message, or nothing after reporting
// what happened instead.
template <class Failure, class Call>
std::optional<std::string> messageOf(Call&& call)
{
    try {
        call();
    } catch (const Failure& failed) {
        return std::string(failed.what());
    } catch (...) {
        ADD_FAILURE() << "raised " << failure::typeNameOf(std::current_exception());
        return std::nullopt;
    }
    ADD_FAILURE() << "raised nothing";
    return std::nullopt;
}

// Runs `call`, which must raise SDLException carrying SDL's error text of that moment.
template <class Call>
std::string sdlExceptionText(Call&& call)
{
    try {
        call();
    } catch (const sdl::SDLException& failed) {
        EXPECT_EQ(sdlError(), failed.what()) << "the message is not SDL's error text";
        return failed.what();
    } catch (...) {
        ADD_FAILURE() << "raised " << failure::typeNameOf(std::current_exception());
        return {};
    }
    ADD_FAILURE() << "raised nothing";
    return {};
}

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const auto end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return lines;
        start = end + 1;
    }
}

// The reason given for `candidate` in one line of a library-load failure, after checking that
// the line is "\t" + candidate + " - " + reason.
std::string reasonIn(const std::string& line, const std::string& candidate)
{
    const std::string prefix = "\t" + candidate + " - ";
    EXPECT_EQ(0u, line.rfind(prefix, 0)) << "line: " << line;
    return line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : std::string();
}

// The stand-in library of planted_library.c, built beside the test executable (CMake gives its
// file name; a full path would do as well).
fs::path plantedLibrary()
{
    return programFolder() / LIFE_PLANTED_LIBRARY;
}

// A new empty folder, removed with all it holds at the end of the scope.
class TempFolder {
public:
    TempFolder() : path(newTempFolder()) {}
    ~TempFolder()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    fs::path path;
};

// The process works in `folder` for the scope.
class WorkingFolder {
public:
    explicit WorkingFolder(const fs::path& folder) : _previous(fs::current_path())
    {
        fs::current_path(folder);
    }
    ~WorkingFolder() { fs::current_path(_previous); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    fs::path _previous;
};

// An environment variable set for the scope, then restored.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const std::string& value) : _name(name)
    {
        if (const char* previous = std::getenv(name))
            _previous = previous;
        setenv(name, value.c_str(), 1);
    }
    ~EnvironmentVariable()
    {
        if (_previous)
            setenv(_name, _previous->c_str(), 1);
        else
            unsetenv(_name);
    }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    const char* _name;
    std::optional<std::string> _previous;
};

// Every facade operation whose precondition is that SDL is initialised, with harmless
// arguments: the assertion comes before SDL sees them.
std::vector<std::pair<std::string, std::function<void()>>> guardedOperations()
{
    static int w = 0;
    static int h = 0;
    static const SDL_Rect rect{0, 0, 1, 1};
    return {
        {"createWindow", [] { sdl::createWindow("x", 0, 0, 8, 8, 0); }},
        {"createRenderer", [] { sdl::createRenderer(nullptr, -1, 0); }},
        {"getOutputSize", [] { sdl::getOutputSize(nullptr, &w, &h); }},
        {"setDrawColor", [] { sdl::setDrawColor(nullptr, 1, 2, 3, 4); }},
        {"clear", [] { sdl::clear(nullptr); }},
        {"drawLine", [] { sdl::drawLine(nullptr, 0, 0, 1, 1); }},
        {"fillRect", [] { sdl::fillRect(nullptr, &rect); }},
        {"fillRects", [] { sdl::fillRects(nullptr, &rect, 1); }},
        {"getID", [] { sdl::getID(nullptr); }},
        {"getDisplayIndex", [] { sdl::getDisplayIndex(nullptr); }},
        {"getDesktopDisplayMode", [] { sdl::getDesktopDisplayMode(0); }},
        {"setIntegerScale", [] { sdl::setIntegerScale(nullptr, true); }},
        {"setLogicalSize", [] { sdl::setLogicalSize(nullptr, 8, 8); }},
        {"sdlQuit", [] { sdl::sdlQuit(); }},
        {"SDLException()", [] { sdl::SDLException made; }},
    };
}

// ---------------------------------------------------------------------------------------------
// Failure kinds

TEST(sdl, failureKindsStayApart)
{
    static_assert(std::is_base_of_v<failure::Fatal, sdl::SDLError>);
    static_assert(!std::is_base_of_v<std::exception, sdl::SDLError>);
    static_assert(std::is_base_of_v<failure::Recoverable, sdl::SDLException>);
    static_assert(std::is_base_of_v<failure::Recoverable, sdl::LibraryLoadError>);
    static_assert(std::is_base_of_v<failure::Recoverable, sdl::SymbolLoadError>);
}

TEST(sdl, exceptionWithTextNeedsNoSdl)
{
    // The text constructor asserts nothing and calls nothing: it works before any load.
    onFreshThread([] {
        ASSERT_FALSE(sdl::_isLoaded());
        const sdl::SDLException made("given text");
        EXPECT_STREQ("given text", made.what());
    });
}

// ---------------------------------------------------------------------------------------------
// Initialisation and shutdown

TEST(sdl, initTwiceLoadsOnceAndInitialisesTwice)
{
    onFreshThread([] {
        ASSERT_FALSE(sdl::_isLoaded());
        sdl::sdlInit();
        EXPECT_TRUE(sdl::_isLoaded());
        EXPECT_TRUE(sdl::_initialized());
        const auto init = sdl::api().SDL_Init;
        // A second load would break loadLib's assertion that nothing is loaded yet.
        EXPECT_NO_THROW(sdl::sdlInit());
        EXPECT_TRUE(sdl::_isLoaded());
        EXPECT_EQ(init, sdl::api().SDL_Init);

        // SDL counts the initialisations of a subsystem: after two SDL_Init(SDL_INIT_VIDEO),
        // one SDL_QuitSubSystem leaves video running. So the second sdlInit did initialise.
        auto* quitSubSystem = sdlFunction<void(Uint32)>("SDL_QuitSubSystem");
        ASSERT_NE(quitSubSystem, nullptr);
        quitSubSystem(SDL_INIT_VIDEO);
        EXPECT_NE(0u, sdl::api().SDL_WasInit(SDL_INIT_VIDEO));

        sdl::sdlQuit();
        EXPECT_FALSE(sdl::_initialized());
    });
}

TEST(sdl, quitLeavesLibraryLoaded)
{
    sdl::sdlInit();
    ASSERT_TRUE(sdl::_initialized());
    sdl::sdlQuit();
    EXPECT_FALSE(sdl::_initialized());
    EXPECT_TRUE(sdl::_isLoaded());
    EXPECT_EQ(0u, sdl::api().SDL_WasInit(0));
}

TEST(sdl, initAfterQuitInitialisesAgainWithoutReloading)
{
    onFreshThread([] {
        sdl::sdlInit();
        {
            const Canvas canvas;
        }
        sdl::sdlQuit();
        ASSERT_TRUE(sdl::_isLoaded());
        ASSERT_FALSE(sdl::_initialized());
        const auto init = sdl::api().SDL_Init;

        // A reload would break loadLib's assertion that nothing is loaded yet.
        sdl::sdlInit();
        const Session quitAtEnd;
        EXPECT_TRUE(sdl::_isLoaded());
        EXPECT_TRUE(sdl::_initialized());
        EXPECT_EQ(init, sdl::api().SDL_Init);

        // The wrapped operations work again.
        const Canvas canvas;
        EXPECT_NE(0u, sdl::getID(canvas.window));
        EXPECT_EQ(canvas.renderer, sdl::clear(sdl::setDrawColor(canvas.renderer, 1, 2, 3, 255)));
    });
}

TEST(sdl, initFailureRaisesSdlErrorWithSdlsText)
{
    if (!sdl::_isLoaded())
        sdl::loadLib();
    ASSERT_FALSE(sdl::_initialized());
    {
        const EnvironmentVariable driver("SDL_VIDEODRIVER", "life-no-such-video-driver");
        try {
            sdl::sdlInit();
            ADD_FAILURE() << "sdlInit succeeded with an unknown video driver";
        } catch (const sdl::SDLError& failed) {
            const std::string now = sdlError();
            EXPECT_EQ(now, failed.what());
            // SDL 2.26 says "life-no-such-video-driver not available".
            EXPECT_TRUE(contains(failed.what(), "life-no-such-video-driver")) << failed.what();
            EXPECT_TRUE(contains(failed.what(), "not available")) << failed.what();
        }
        // The failed SDL_Init left nothing initialised; the library stays loaded.
        EXPECT_TRUE(sdl::_isLoaded());
        EXPECT_FALSE(sdl::_initialized());
    }
    // With a driver that exists, the same thread initialises normally.
    const Session session;
    EXPECT_TRUE(sdl::_initialized());
}

// ---------------------------------------------------------------------------------------------
// Operations on windows and renderers

TEST(sdl, drawingOperationsReturnTheRendererTheyWereGiven)
{
    const Session session;
    const Canvas canvas;
    int w = 0;
    int h = 0;
    const SDL_Rect rect{1, 2, 3, 4};
    const std::vector<std::pair<std::string, std::function<SDL_Renderer*(SDL_Renderer*)>>>
        operations = {
            {"getOutputSize", [&](SDL_Renderer* r) { return sdl::getOutputSize(r, &w, &h); }},
            {"setDrawColor", [](SDL_Renderer* r) { return sdl::setDrawColor(r, 9, 8, 7, 6); }},
            {"clear", [](SDL_Renderer* r) { return sdl::clear(r); }},
            {"drawLine", [](SDL_Renderer* r) { return sdl::drawLine(r, 0, 0, 10, 5); }},
            {"fillRect", [&](SDL_Renderer* r) { return sdl::fillRect(r, &rect); }},
            {"fillRects", [&](SDL_Renderer* r) { return sdl::fillRects(r, &rect, 1); }},
            {"setIntegerScale on",
             [](SDL_Renderer* r) { return sdl::setIntegerScale(r, true); }},
            {"setIntegerScale off",
             [](SDL_Renderer* r) { return sdl::setIntegerScale(r, false); }},
            {"setLogicalSize", [](SDL_Renderer* r) { return sdl::setLogicalSize(r, 32, 24); }},
        };
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        EXPECT_EQ(canvas.renderer, operation(canvas.renderer));
    }
    // The same operations on a handle SDL rejects raise SDLException with SDL's own text.
    for (const auto& entry : operations) {
        SCOPED_TRACE(entry.first);
        setSdlError("primed");
        const std::string text = sdlExceptionText([&] { entry.second(nullptr); });
        EXPECT_NE("primed", text);
        EXPECT_TRUE(contains(text, "renderer")) << text;
    }
}

TEST(sdl, drawingReachesTheRendererWithArgumentsInOrder)
{
    const Session session;
    const Canvas canvas;
    SDL_Renderer* const renderer = canvas.renderer;
    const auto pixels = [&] {
        std::vector<std::uint32_t> read(Canvas::width * Canvas::height);
        EXPECT_EQ(0, testApi().SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                                     read.data(), Canvas::width * 4));
        return read;
    };
    struct Pixel {
        int x, y;
        std::uint32_t argb;
    };
    // Every pixel named in `expected`, against the output as it stands now.
    const auto expectPixels = [&](const std::vector<Pixel>& expected) {
        const std::vector<std::uint32_t> read = pixels();
        for (const Pixel& p : expected)
            EXPECT_EQ(p.argb, read[std::size_t(p.y * Canvas::width + p.x)])
                << "at (" << p.x << ", " << p.y << ")";
    };

    sdl::clear(sdl::setDrawColor(renderer, 0x10, 0x20, 0x30, 0xff));
    const SDL_Rect rect{5, 6, 3, 2}; // x 5..7, y 6..7
    sdl::fillRect(sdl::setDrawColor(renderer, 0xc8, 0x64, 0x32, 0xff), &rect);
    sdl::drawLine(sdl::setDrawColor(renderer, 0x01, 0x02, 0x03, 0xff), 0, 15, 9, 15);
    const SDL_Rect rects[] = {{20, 1, 2, 3}, {30, 10, 1, 1}}; // x 20..21, y 1..3; (30, 10)
    sdl::fillRects(sdl::setDrawColor(renderer, 0x44, 0x55, 0x66, 0xff), rects, 2);
    constexpr std::uint32_t cleared = 0xff102030u;
    constexpr std::uint32_t filled = 0xffc86432u;
    constexpr std::uint32_t line = 0xff010203u;
    constexpr std::uint32_t batch = 0xff445566u;
    expectPixels({{0, 0, cleared}, {5, 6, filled}, {7, 7, filled}, {8, 7, cleared},
                  {5, 8, cleared}, {0, 15, line}, {9, 15, line}, {10, 15, cleared},
                  {0, 16, cleared}, {20, 1, batch}, {21, 3, batch}, {22, 3, cleared},
                  {21, 4, cleared}, {19, 1, cleared}, {30, 10, batch}, {31, 10, cleared},
                  {30, 11, cleared}});

    // Once something is drawn, the output size is the window's size in pixels.
    int w = -1;
    int h = -1;
    sdl::getOutputSize(renderer, &w, &h);
    EXPECT_EQ(Canvas::width, w);
    EXPECT_EQ(Canvas::height, h);

    // A logical size of 18 × 20 on 64 × 48: SDL keeps the aspect ratio with bars at the sides.
    // With integer scale a logical pixel is 2 × 2 physical ones and the picture starts at
    // (14, 4); without, it is 2.4 wide and high and starts at (10, 0). (Width and height
    // swapped would start it at (12, 6) and (5, 0).) The logical size goes back to 0 × 0, none,
    // for reading, so that the read covers the whole output.
    const SDL_Rect one{0, 0, 1, 1};
    constexpr std::uint32_t white = 0xffffffffu;
    constexpr std::uint32_t black = 0xff000000u;
    struct Scaling {
        bool integerScale;
        std::vector<Pixel> expected;
    };
    const Scaling scalings[] = {
        {true, {{14, 4, white}, {15, 5, white}, {16, 6, black}, {13, 4, black}, {14, 3, black}}},
        {false, {{10, 0, white}, {11, 1, white}, {9, 0, black}, {13, 3, black}, {14, 4, black}}},
    };
    for (const Scaling& scaling : scalings) {
        SCOPED_TRACE(testing::Message() << "integer scale " << scaling.integerScale);
        sdl::clear(sdl::setDrawColor(renderer, 0, 0, 0, 0xff));
        sdl::setIntegerScale(sdl::setLogicalSize(renderer, 18, 20), scaling.integerScale);
        sdl::fillRect(sdl::setDrawColor(renderer, 0xff, 0xff, 0xff, 0xff), &one);
        sdl::setLogicalSize(renderer, 0, 0);
        expectPixels(scaling.expected);
    }
}

TEST(sdl, windowAndDisplayQueries)
{
    const Session session;
    const Canvas canvas;
    const std::uint32_t id = sdl::getID(canvas.window);
    EXPECT_NE(0u, id);
    EXPECT_EQ(sdl::api().SDL_GetWindowID(canvas.window), id);
    EXPECT_EQ(0, sdl::getDisplayIndex(canvas.window));
    // The dummy driver's one display has an all-zero desktop mode; asking succeeds.
    EXPECT_NO_THROW(sdl::getDesktopDisplayMode(0));
    // createRenderer hands back the renderer SDL made for the window.
    EXPECT_EQ(canvas.renderer, testApi().SDL_GetRenderer(canvas.window));
    EXPECT_EQ(canvas.window, sdl::throwIfNull(canvas.window));
    EXPECT_EQ(canvas.renderer, sdl::throwIfNull(canvas.renderer));
}

TEST(sdl, failedCallsRaiseSdlExceptionWithSdlsText)
{
    const Session session;
    const Canvas canvas; // its window has a renderer already
    // Handles that are not null but that SDL rejects: SDL checks a magic word at their start.
    alignas(std::max_align_t) static std::array<unsigned char, 1024> bogus{};
    auto* const bogusWindow = reinterpret_cast<SDL_Window*>(bogus.data());
    auto* const bogusRenderer = reinterpret_cast<SDL_Renderer*>(bogus.data());

    struct Case {
        std::string name;
        std::function<void()> call;
        std::string part; // of SDL 2.26's text
    };
    const std::vector<Case> cases = {
        {"getID of a null window", [] { sdl::getID(nullptr); }, "Invalid window"},
        {"getID of a bogus window", [&] { sdl::getID(bogusWindow); }, "Invalid window"},
        {"getDisplayIndex of a null window", [] { sdl::getDisplayIndex(nullptr); },
         "Invalid window"},
        {"getDesktopDisplayMode(99)", [] { sdl::getDesktopDisplayMode(99); },
         "displayIndex must be in the range"},
        {"getDesktopDisplayMode(-1)", [] { sdl::getDesktopDisplayMode(-1); },
         "displayIndex must be in the range"},
        {"clear with a bogus renderer", [&] { sdl::clear(bogusRenderer); }, "renderer"},
        {"fillRects with a bogus renderer",
         [&] {
             const SDL_Rect rect{0, 0, 1, 1};
             sdl::fillRects(bogusRenderer, &rect, 1);
         },
         "renderer"},
        {"fillRects without rectangles", [&] { sdl::fillRects(canvas.renderer, nullptr, 1); },
         "rects"},
        {"createWindow asking for OpenGL on the dummy driver",
         [] { sdl::createWindow("x", 0, 0, 8, 8, SDL_WINDOW_OPENGL); }, "OpenGL"},
        {"createRenderer on a null window", [] { sdl::createRenderer(nullptr, -1, 0); },
         "window"},
        {"createRenderer on a window that has one",
         [&] { sdl::createRenderer(canvas.window, -1, SDL_RENDERER_SOFTWARE); },
         "Renderer already associated with window"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setSdlError("primed");
        const std::string text = sdlExceptionText(c.call);
        EXPECT_NE("primed", text);
        EXPECT_TRUE(contains(text, c.part)) << text;
    }
}

TEST(sdl, throwIfNullRaisesWithCurrentTextAndPassesHandlesThrough)
{
    const Session session;
    setSdlError("the text of the moment");
    EXPECT_EQ("the text of the moment",
              sdlExceptionText([] { sdl::throwIfNull(static_cast<SDL_Window*>(nullptr)); }));
    EXPECT_EQ("the text of the moment",
              sdlExceptionText([] { sdl::throwIfNull(static_cast<SDL_Renderer*>(nullptr)); }));
}

TEST(sdl, releaseOfNullMakesNoCallAndRaisesNothing)
{
    {
        const Session session;
        // SDL_DestroyWindow(NULL) and SDL_DestroyRenderer(NULL) would replace SDL's error text.
        setSdlError("untouched");
        EXPECT_NO_THROW(sdl::release(static_cast<SDL_Window*>(nullptr)));
        EXPECT_NO_THROW(sdl::release(static_cast<SDL_Renderer*>(nullptr)));
        EXPECT_EQ("untouched", sdlError());
    }
    // release asserts nothing: after sdlQuit, and before anything is loaded, it is just as quiet.
    EXPECT_NO_THROW(sdl::release(static_cast<SDL_Window*>(nullptr)));
    EXPECT_NO_THROW(sdl::release(static_cast<SDL_Renderer*>(nullptr)));
    onFreshThread([] {
        ASSERT_FALSE(sdl::_isLoaded());
        EXPECT_NO_THROW(sdl::release(static_cast<SDL_Window*>(nullptr)));
        EXPECT_NO_THROW(sdl::release(static_cast<SDL_Renderer*>(nullptr)));
    });
}

TEST(sdl, releaseDestroysTheHandle)
{
    const Session session;
    SDL_Window* window =
        sdl::createWindow("x", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 8, 8, 0);
    SDL_Renderer* renderer = sdl::createRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_EQ(renderer, testApi().SDL_GetRenderer(window));
    sdl::release(renderer);
    // The window no longer has a renderer, and takes a new one.
    EXPECT_EQ(nullptr, testApi().SDL_GetRenderer(window));
    renderer = sdl::createRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    sdl::release(renderer);
    sdl::release(window);
}

// ---------------------------------------------------------------------------------------------
// Assertions

TEST(sdl, operationsAssertBeforeAnyLoad)
{
    onFreshThread([] {
        ASSERT_FALSE(sdl::_isLoaded());
        EXPECT_EQ("assertion failed: _loaded",
                  messageOf<failure::AssertionFailure>([] { (void)sdl::_initialized(); }));
        EXPECT_EQ("assertion failed: _loaded",
                  messageOf<failure::AssertionFailure>([] { sdl::SDLError made; }));
        for (const auto& [name, operation] : guardedOperations()) {
            SCOPED_TRACE(name);
            EXPECT_EQ("assertion failed: _loaded",
                      messageOf<failure::AssertionFailure>(operation));
        }
        EXPECT_FALSE(sdl::_isLoaded());
    });
}

// With the library loaded but SDL not initialised, every guarded operation fails its
// assertion before it calls SDL: SDL's error text stays as it was.
void expectEveryOperationAssertsInitialised()
{
    for (const auto& [name, operation] : guardedOperations()) {
        SCOPED_TRACE(name);
        setSdlError("primed");
        EXPECT_EQ("assertion failed: _initialized()",
                  messageOf<failure::AssertionFailure>(operation));
        EXPECT_EQ("primed", sdlError());
        EXPECT_FALSE(sdl::_initialized());
    }
}

TEST(sdl, operationsAssertWhenLoadedButNotInitialised)
{
    onFreshThread([] {
        sdl::loadLib();
        ASSERT_FALSE(sdl::_initialized());
        expectEveryOperationAssertsInitialised();
        // SDLError needs only the library: it is made right after SDL_Init failed.
        EXPECT_NO_THROW(sdl::SDLError());
    });
}

TEST(sdl, operationsAssertAfterQuit)
{
    sdl::sdlInit();
    sdl::sdlQuit();
    expectEveryOperationAssertsInitialised();
    EXPECT_FALSE(sdl::_initialized());
}

TEST(sdl, loadLibAssertsWhenAlreadyLoaded)
{
    {
        const Session session;
        EXPECT_EQ("assertion failed: !_loaded",
                  messageOf<failure::AssertionFailure>([] { sdl::loadLib(); }));
        EXPECT_EQ("assertion failed: !_loaded",
                  messageOf<failure::AssertionFailure>([] { sdl::loadLib(libraryWithoutSdl); }));
        EXPECT_TRUE(sdl::_initialized());
    }
    onFreshThread([] {
        sdl::loadLib();
        EXPECT_EQ("assertion failed: !_loaded",
                  messageOf<failure::AssertionFailure>([] { sdl::loadLib(); }));
        EXPECT_TRUE(sdl::_isLoaded());
    });
}

// ---------------------------------------------------------------------------------------------
// Loading

// A location list that loads nothing: the failure names every candidate, trimmed and in
// order, each with its reason. An empty name is never handed to the loader: some loaders
// answer it with the running program itself, which would then be searched for SDL's entry
// points.
TEST(sdl, locationListThatLoadsNothingNamesEveryCandidateWithItsReason)
{
    const std::string absent = "/nonexistent/life-sdl-test/libabsent.so.0";
    const std::string first = "/nonexistent/life-sdl-test/libfirst.so";
    const std::string searched = "libabsent-life-sdl-test.so.0"; // searched for by the system
    struct Case {
        const char* what;
        std::string locations;
        std::vector<std::string> candidates; // as the failure names them
    };
    const Case cases[] = {
        {"an absent file", absent, {absent}},
        {"two absent ones, in order and trimmed",
         " \t" + first + "  ,\n\t " + searched + " \r\n",
         {first, searched}},
        {"only white space", "  ", {""}},
        {"an absent file and an empty name", absent + ", ", {absent, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        onFreshThread([&] {
            const auto message =
                messageOf<sdl::LibraryLoadError>([&] { sdl::loadLib(c.locations); });
            ASSERT_TRUE(message);
            const auto lines = linesOf(*message);
            ASSERT_EQ(c.candidates.size() + 1, lines.size()) << *message;
            EXPECT_EQ(loadFailureHeader, lines[0]);
            for (std::size_t i = 0; i < c.candidates.size(); ++i) {
                const std::string reason = reasonIn(lines[i + 1], c.candidates[i]);
                if (c.candidates[i].empty())
                    EXPECT_EQ("no library name", reason);
                else
                    expectReasonForMissingFile(reason, c.candidates[i]);
            }
            EXPECT_FALSE(sdl::_isLoaded());
        });
    }
}

TEST(sdl, failedLoadLeavesTheThreadFreeToLoad)
{
    onFreshThread([] {
        EXPECT_THROW(sdl::loadLib("/nonexistent/life-sdl-test/libabsent.so"),
                     sdl::LibraryLoadError);
        EXPECT_THROW(sdl::loadLib(libraryWithoutSdl), sdl::SymbolLoadError);
        EXPECT_FALSE(sdl::_isLoaded());
        sdl::loadLib();
        EXPECT_TRUE(sdl::_isLoaded());
    });
}

TEST(sdl, libraryWithoutTheEntryPointsRaisesSymbolLoadError)
{
    const auto before = sdl::api().SDL_Init;
    onFreshThread([] {
        // The library loads, but SDL_Init, the first entry point sought, is not in it.
        EXPECT_EQ("Failed to load symbol SDL_Init from shared library " + libraryWithoutSdl,
                  messageOf<sdl::SymbolLoadError>([] { sdl::loadLib(libraryWithoutSdl); }));
        EXPECT_FALSE(sdl::_isLoaded());
        // The name in the message is the trimmed candidate.
        EXPECT_EQ("Failed to load symbol SDL_Init from shared library " + libraryWithoutSdl,
                  messageOf<sdl::SymbolLoadError>(
                      [] { sdl::loadLib("  " + libraryWithoutSdl + "\t"); }));
        EXPECT_FALSE(sdl::_isLoaded());
    });
    // The process's entry points are untouched by the failed load.
    EXPECT_EQ(before, sdl::api().SDL_Init);
}

#if !defined(_WIN32)
// The stand-in SDL2 without SDL_RenderSetIntegerScale, like a library older than 2.0.5: every
// entry point before that one in the list resolves.
TEST(sdl, failedLoadOfALaterEntryPointLeavesTheEntryPointsUntouched)
{
    onFreshThread([] { sdl::loadLib(); });
    const sdl::EntryPoints before = sdl::api();
    ASSERT_NE(nullptr, before.SDL_Init);
    const std::string old = LIFE_LIBRARY_WITHOUT_INTEGER_SCALE;
    onFreshThread([&] {
        EXPECT_EQ("Failed to load symbol SDL_RenderSetIntegerScale from shared library " + old,
                  messageOf<sdl::SymbolLoadError>([&] { sdl::loadLib(old); }));
        EXPECT_FALSE(sdl::_isLoaded());
    });
#define LIFE_EXPECT_UNTOUCHED(name) EXPECT_EQ(before.name, sdl::api().name) << #name;
    LIFE_SDL_ENTRY_POINTS(LIFE_EXPECT_UNTOUCHED)
#undef LIFE_EXPECT_UNTOUCHED
}

// A library file's loadable segments as its program headers give them.
struct LoadableSegment {
    std::size_t header; // where its program header starts in the file
    std::uint64_t offset;
    std::uint64_t size;
    std::uint64_t end() const { return offset + size; }
};

std::vector<LoadableSegment> loadableSegmentsOf(const std::vector<char>& file)
{
    ElfW(Ehdr) header;
    std::memcpy(&header, file.data(), sizeof header);
    std::vector<LoadableSegment> segments;
    for (std::size_t i = 0; i < header.e_phnum; ++i) {
        const std::size_t at = header.e_phoff + i * header.e_phentsize;
        ElfW(Phdr) segment;
        std::memcpy(&segment, file.data() + at, sizeof segment);
        if (segment.p_type == PT_LOAD)
            segments.push_back({at, segment.p_offset, segment.p_filesz});
    }
    return segments;
}

std::vector<char> contentsOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& file, const std::vector<char>& contents)
{
    std::ofstream(file, std::ios::binary).write(contents.data(), std::streamsize(contents.size()));
}

// The system's loader maps every loadable segment of a library file, also one that lies past
// the end of a file cut short, and the process dies of a bus error when it reads it; a segment
// whose end lies past 2^64 crashes it too. Such a file is a failed candidate with a reason a
// user understands, and the next candidate is tried. Every other file is the loader's to judge:
// it loads a copy that ends where its last loadable segment does, and refuses what is no library
// of this system with its own reason.
TEST(sdl, libraryFileCutShortIsAFailedCandidateAndTheLoaderJudgesTheRest)
{
    onFreshThread([] { sdl::loadLib(); });
    const std::string real = fs::canonical(loadedSdlFile()).string();
    const auto init = sdl::api().SDL_Init;
    const TempFolder folder;
    const std::string absent = (folder.path / "absent" / sdlFileName).string();

    const std::vector<char> library = contentsOf(real);
    const std::vector<LoadableSegment> segments = loadableSegmentsOf(library);
    ASSERT_FALSE(segments.empty());
    const LoadableSegment last = *std::max_element(
        segments.begin(), segments.end(),
        [](const LoadableSegment& a, const LoadableSegment& b) { return a.end() < b.end(); });
    // The copy that ends with the last segment leaves something out: the section headers.
    ASSERT_LT(last.end(), library.size());

    const auto cutShort = [](std::uint64_t size, const std::string& reach) {
        return "the file is truncated: it holds " + std::to_string(size) +
               " bytes, but its contents reach " + reach;
    };
    // The first loadable segment, in the headers' order, that a copy of `length` bytes cuts.
    const auto firstCutAt = [&](std::uint64_t length) {
        for (const LoadableSegment& segment : segments)
            if (segment.end() > length)
                return segment.end();
        return std::uint64_t{0};
    };

    enum class Outcome { cutShort, loaderReason, loads };
    struct Case {
        std::string what;
        std::vector<char> contents;
        Outcome outcome;
        std::string reason; // for a file cut short
    };
    std::vector<Case> cases;
    const auto cutAt = [&](std::uint64_t length) {
        return std::vector<char>(library.begin(), library.begin() + std::ptrdiff_t(length));
    };
    const auto changed = [&](std::size_t at, auto value) {
        std::vector<char> contents = library;
        std::memcpy(contents.data() + at, &value, sizeof value);
        return contents;
    };
    for (const std::uint64_t length : {4096u, 100000u, 1000000u})
        cases.push_back({"cut at " + std::to_string(length), cutAt(length), Outcome::cutShort,
                         cutShort(length, "to byte " + std::to_string(firstCutAt(length)))});
    // The program headers themselves, which the loader reads before any segment.
    ElfW(Ehdr) header;
    std::memcpy(&header, library.data(), sizeof header);
    const std::uint64_t headersEnd =
        header.e_phoff + std::uint64_t(header.e_phnum) * sizeof(ElfW(Phdr));
    // Halfway through the second program header.
    const std::uint64_t insideHeaders = header.e_phoff + sizeof(ElfW(Phdr)) * 3 / 2;
    ASSERT_LT(insideHeaders, headersEnd);
    cases.push_back({"cut inside the program headers", cutAt(insideHeaders), Outcome::cutShort,
                     cutShort(insideHeaders, "to byte " + std::to_string(headersEnd))});
    const std::uint64_t insideLast = last.offset + last.size / 2;
    cases.push_back({"cut inside the last loadable segment", cutAt(insideLast),
                     Outcome::cutShort,
                     cutShort(insideLast, "to byte " + std::to_string(last.end()))});
    // The last segment's size such that its end wraps round to byte 16.
    cases.push_back({"a segment whose end wraps past 2^64",
                     changed(last.header + offsetof(ElfW(Phdr), p_filesz),
                             ElfW(Xword)(16 - last.offset)),
                     Outcome::cutShort,
                     cutShort(library.size(),
                              "past byte " +
                                  std::to_string(std::numeric_limits<std::uint64_t>::max()))});
    cases.push_back({"ending where the last loadable segment ends", cutAt(last.end()),
                     Outcome::loads, ""});
    cases.push_back({"no program headers", changed(offsetof(ElfW(Ehdr), e_phnum), ElfW(Half)(0)),
                     Outcome::loaderReason, ""});
    cases.push_back({"program headers of another size",
                     changed(offsetof(ElfW(Ehdr), e_phentsize), ElfW(Half)(32)),
                     Outcome::loaderReason, ""});
    cases.push_back({"the other ELF class",
                     changed(EI_CLASS, static_cast<unsigned char>(
                                           library[EI_CLASS] == ELFCLASS64 ? ELFCLASS32
                                                                           : ELFCLASS64)),
                     Outcome::loaderReason, ""});
    cases.push_back({"the other byte order",
                     changed(EI_DATA, static_cast<unsigned char>(
                                          library[EI_DATA] == ELFDATA2LSB ? ELFDATA2MSB
                                                                          : ELFDATA2LSB)),
                     Outcome::loaderReason, ""});
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "This is a text file, not a library.\n";
    cases.push_back({"a text file", std::vector<char>(text.begin(), text.end()),
                     Outcome::loaderReason, ""});

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const std::string file =
            (folder.path / ("libSDL2-" + std::to_string(i) + ".so.0")).string();
        writeFile(file, c.contents);
        if (c.outcome == Outcome::loads) {
            // Loaded beside the real library, not in its place: the process keeps the real
            // library's entry points.
            std::string reason;
            void* copy = sdl::SystemLoader::open(file, reason);
            ASSERT_NE(nullptr, copy) << reason;
            EXPECT_NE(nullptr, sdl::SystemLoader::symbol(copy, "SDL_Init"));
            dlclose(copy);
            continue;
        }
        std::string expected = c.reason;
        if (c.outcome == Outcome::loaderReason) {
            ASSERT_EQ(nullptr, dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL));
            expected = dlerror();
        }
        onFreshThread([&] {
            const auto message =
                messageOf<sdl::LibraryLoadError>([&] { sdl::loadLib(file + ", " + absent); });
            ASSERT_TRUE(message);
            const auto lines = linesOf(*message);
            ASSERT_EQ(3u, lines.size()) << *message;
            EXPECT_EQ(expected, reasonIn(lines[1], file));
            expectReasonForMissingFile(reasonIn(lines[2], absent), absent);
            EXPECT_FALSE(sdl::_isLoaded());
        });
        onFreshThread([&] {
            EXPECT_NO_THROW(sdl::loadLib(file + ", " + real));
            EXPECT_TRUE(sdl::_isLoaded());
        });
        EXPECT_EQ(init, sdl::api().SDL_Init);
    }
}
#endif

#if defined(_WIN32)
// The program sizes its window in points and turns SDL's points into device pixels only on
// Windows' own video driver, where SDL scales: on another, such as the tests' dummy driver,
// its window's events and the mouse reach it as SDL made them.
TEST(sdl, eventsOfTheWindowPassUnchangedOnAnotherVideoDriver)
{
    const Session session;
    const OwnedWindow window(sdl::createWindow("sdl_test", SDL_WINDOWPOS_UNDEFINED,
                                               SDL_WINDOWPOS_UNDEFINED, 640, 360, 0));
    const Uint32 id = sdl::getID(window.get());
    SDL_Event resized{};
    resized.type = SDL_WINDOWEVENT;
    resized.window.windowID = id;
    resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    resized.window.data1 = 1923;
    resized.window.data2 = 1081;
    SDL_Event moved{};
    moved.type = SDL_MOUSEMOTION;
    moved.motion.windowID = id;
    moved.motion.x = 287;
    moved.motion.y = 155;
    // The events of the window's making first.
    SDL_Event got{};
    while (sdl::api().SDL_PollEvent(&got) == 1) {
    }
    for (SDL_Event event : {resized, moved})
        ASSERT_EQ(1, testApi().SDL_PushEvent(&event));

    ASSERT_EQ(1, sdl::api().SDL_PollEvent(&got));
    ASSERT_EQ(Uint32(SDL_WINDOWEVENT), got.type);
    EXPECT_EQ(1923, got.window.data1);
    EXPECT_EQ(1081, got.window.data2);
    ASSERT_EQ(1, sdl::api().SDL_PollEvent(&got));
    ASSERT_EQ(Uint32(SDL_MOUSEMOTION), got.type);
    EXPECT_EQ(287, got.motion.x);
    EXPECT_EQ(155, got.motion.y);
}

// A system message whose only inserts are %1 is given whole, with the file's path in their
// place; one with other inserts keeps them as written, as does every message without a file.
TEST(sdl, systemMessageHasTheFileInPlaceOfItsOnlyInsert)
{
    const fs::path file = "C:\\some folder\\3rd\\lib\\win32\\sdl2";
    // "%1 is not a valid Win32 application.", or Wine's "Bad EXE format for %1."
    const std::string badFormat = sdl::systemMessage(ERROR_BAD_EXE_FORMAT);
    ASSERT_NE(std::string::npos, badFormat.find("%1")) << badFormat;
    const std::string named = sdl::systemMessage(ERROR_BAD_EXE_FORMAT, file);
    EXPECT_EQ(std::string::npos, named.find("%1")) << named;
    EXPECT_NE(std::string::npos, named.find(file.string())) << named;
    // Message 0x%1 of a file %2: what fills %2 is not the file, so both inserts stay.
    const std::string twoInserts = sdl::systemMessage(ERROR_MR_MID_NOT_FOUND);
    ASSERT_NE(std::string::npos, twoInserts.find("%2")) << twoInserts;
    EXPECT_EQ(twoInserts, sdl::systemMessage(ERROR_MR_MID_NOT_FOUND, file));
    const std::string noInsert = sdl::systemMessage(ERROR_MOD_NOT_FOUND);
    EXPECT_FALSE(noInsert.empty());
    EXPECT_EQ(noInsert, sdl::systemMessage(ERROR_MOD_NOT_FOUND, file));
    EXPECT_EQ("system error 536875572", sdl::systemMessage(0x20001234, file));
}

// Windows' loader refuses a library file cut short itself. Its message has the file's path in
// place of its insert, so that the reason reads whole.
TEST(sdl, libraryFileCutShortIsRefusedWithAReasonThatNamesTheFile)
{
    if (!sdl::_isLoaded())
        sdl::loadLib();
    const TempFolder folder;
    const fs::path cut = folder.path / "sdl2-cut.dll";
    fs::copy_file(loadedSdlFile(), cut);
    fs::resize_file(cut, 4096);
    onFreshThread([&] {
        const auto message =
            messageOf<sdl::LibraryLoadError>([&] { sdl::loadLib(cut.string()); });
        ASSERT_TRUE(message);
        const auto lines = linesOf(*message);
        ASSERT_EQ(2u, lines.size()) << *message;
        const std::string reason = reasonIn(lines[1], cut.string());
        EXPECT_NE(std::string::npos, reason.find(cut.string())) << reason;
        EXPECT_EQ(std::string::npos, reason.find("%1")) << reason;
        EXPECT_FALSE(sdl::_isLoaded());
    });
}
#endif

TEST(sdl, libraryPlantedUnderTheWorkingFolderIsNotLoaded)
{
    const TempFolder folder;
    const fs::path marker = folder.path / "planted-library-was-loaded";
    const EnvironmentVariable markerVariable("LIFE_PLANTED_MARKER", marker.string());
    // The program's own candidate, unless the test executable's folder holds a library under
    // that name (someone put SDL there); any name shows that the working folder is not searched.
    const std::string fileName =
        fs::exists(programFolder() / (libraryFolder + sdlFileName))
            ? "libSDL2-planted-" + std::to_string(getpid()) + ".so.0"
            : sdlFileName;
    const std::string candidate = libraryFolder + fileName;
    fs::create_directories(folder.path / libraryFolder);
    const fs::path planted = folder.path / candidate;
    fs::copy_file(plantedLibrary(), planted);
    const WorkingFolder inPlantedFolder(folder.path);
    ASSERT_TRUE(fs::exists(candidate));

    onFreshThread([&] {
        const auto message = messageOf<sdl::LibraryLoadError>([&] { sdl::loadLib(candidate); });
        ASSERT_TRUE(message);
        const auto lines = linesOf(*message);
        ASSERT_EQ(2u, lines.size()) << *message;
        EXPECT_EQ(loadFailureHeader, lines[0]);
        // The candidate as written, and the reason about the file in the program's folder.
        const std::string reason = reasonIn(lines[1], candidate);
        expectReasonForMissingFile(reason, programFolder() / candidate);
        EXPECT_FALSE(sdl::_isLoaded());
    });
    EXPECT_FALSE(fs::exists(marker)) << "the planted library was loaded";

    // The program's own location list loads the real library, not the planted one.
    const auto init = sdl::api().SDL_Init;
    onFreshThread([] {
        sdl::loadLib();
        EXPECT_TRUE(sdl::_isLoaded());
    });
    EXPECT_FALSE(fs::exists(marker)) << "the planted library was loaded";
    if (init) {
        EXPECT_EQ(init, sdl::api().SDL_Init);
    }

    // Control: loaded on purpose, the planted library leaves its marker (and lacks SDL_Init).
    onFreshThread([&] {
        EXPECT_EQ("Failed to load symbol SDL_Init from shared library " + planted.string(),
                  messageOf<sdl::SymbolLoadError>([&] { sdl::loadLib(planted.string()); }));
    });
    EXPECT_TRUE(fs::exists(marker)) << "the marker does not work, so the test proves nothing";
}

TEST(sdl, relativeCandidateIsFoundInTheProgramsFolder)
{
    // The real library's file, as the system loader found it.
    if (!sdl::_isLoaded())
        sdl::loadLib();
    const std::string real = loadedSdlFile();
    ASSERT_FALSE(real.empty());
    const auto init = sdl::api().SDL_Init;

    // A name of this process's own, so that test processes running side by side do not meet,
    // and new at each repetition: the loader serves a name it once loaded from memory, even
    // after the file is gone.
    static int repetition = 0;
    const std::string candidate = libraryFolder + "libSDL2-life-test-" +
                                  std::to_string(getpid()) + "-" +
                                  std::to_string(++repetition) + ".so.0";
    const fs::path folder = programFolder();
    const fs::path placed = folder / candidate;

    // Work elsewhere, so that only the program's folder can explain what is found.
    const TempFolder elsewhere;
    const WorkingFolder inElsewhere(elsewhere.path);

    onFreshThread([&] {
        const auto message = messageOf<sdl::LibraryLoadError>([&] { sdl::loadLib(candidate); });
        ASSERT_TRUE(message);
        const auto lines = linesOf(*message);
        ASSERT_EQ(2u, lines.size()) << *message;
        expectReasonForMissingFile(reasonIn(lines[1], candidate), placed);
    });

    {
        // What the test puts in the program's folder, removed however the test ends.
        struct Placed {
            std::vector<fs::path> files;
            std::vector<fs::path> folders; // made by the test, innermost first
            ~Placed()
            {
                std::error_code ignored;
                for (const fs::path& file : files)
                    fs::remove(file, ignored);
                for (const fs::path& made : folders)
                    fs::remove(made, ignored); // only while empty
            }
        } placedHere;
        for (fs::path part = placed.parent_path(); !fs::exists(part); part = part.parent_path())
            placedHere.folders.push_back(part);
        fs::create_directories(placed.parent_path());

        // A library without SDL's entry points, for the name that the symbol-load failure
        // reports: the candidate as written.
        const std::string withoutEntryPoints = libraryFolder + "libplanted-life-test-" +
                                               std::to_string(getpid()) + "-" +
                                               std::to_string(repetition) + ".so";
        placedHere.files.push_back(folder / withoutEntryPoints);
        // On Windows a copy stays behind from an earlier process of the same id: the file of a
        // loaded library cannot be deleted while its process runs.
        fs::remove(folder / withoutEntryPoints);
        fs::copy_file(plantedLibrary(), folder / withoutEntryPoints);

        onFreshThread([&] {
            EXPECT_EQ("Failed to load symbol SDL_Init from shared library " + withoutEntryPoints,
                      messageOf<sdl::SymbolLoadError>([&] { sdl::loadLib(withoutEntryPoints); }));
            EXPECT_FALSE(sdl::_isLoaded());
        });
#if !defined(_WIN32)
        // The real library, by a link: the same file, so no second copy of SDL is loaded.
        // (Windows may take a link to a loaded library for another module: a second SDL.)
        placedHere.files.push_back(placed);
        fs::create_symlink(fs::canonical(real), placed);
        onFreshThread([&] {
            EXPECT_NO_THROW(sdl::loadLib(candidate));
            EXPECT_TRUE(sdl::_isLoaded());
        });
#endif
    }
    EXPECT_EQ(init, sdl::api().SDL_Init);
    EXPECT_FALSE(fs::exists(placed));
}

} // namespace
