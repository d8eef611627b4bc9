#pragma once
// SDL for the tests: its dummy video driver, which needs no display, and the software renderer,
// whose frames can be read back from the window's surface.

#include "sdl.hpp"

#include <cstdlib>
#include <memory>

// SDL initialised on those drivers for the scope, shut down at its end unless the scope shut it
// down itself.
class Session {
public:
    Session()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        sdl::sdlInit();
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session()
    {
        if (sdl::_initialized())
            sdl::sdlQuit();
    }
};

struct WindowRelease {
    void operator()(SDL_Window* window) const { sdl::release(window); }
};
using OwnedWindow = std::unique_ptr<SDL_Window, WindowRelease>;
