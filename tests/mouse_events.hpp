#pragma once
// Hand-made mouse events, for the tests that feed the board view (and the program around it)
// without a window system.

#include "sdl.hpp"

#include <cstdint>

namespace mouse_events {

inline SDL_Event press(std::uint8_t button, int x = 0, int y = 0)
{
    SDL_Event ev{};
    ev.type = SDL_MOUSEBUTTONDOWN;
    ev.button.button = button;
    ev.button.state = SDL_PRESSED;
    ev.button.x = x;
    ev.button.y = y;
    return ev;
}

inline SDL_Event release(std::uint8_t button)
{
    SDL_Event ev{};
    ev.type = SDL_MOUSEBUTTONUP;
    ev.button.button = button;
    ev.button.state = SDL_RELEASED;
    return ev;
}

inline SDL_Event motion(int x, int y)
{
    SDL_Event ev{};
    ev.type = SDL_MOUSEMOTION;
    ev.motion.x = x;
    ev.motion.y = y;
    return ev;
}

} // namespace mouse_events
