#pragma once
// The program's window on Windows, sized in points and drawn in device pixels. On a screen
// scaled to 125 %, 150 % or 200 % Windows would otherwise stretch the window's picture and blur
// every cell: the program asks for per-monitor DPI awareness and SDL's DPI scaling, so that SDL
// sizes the window in points (96 to the inch), and an event filter hands the program the window's
// sizes and the mouse in device pixels. The Windows SDL loader hands out these functions in place
// of SDL's own. With an SDL2 older than 2.26, which lacks SDL_GetWindowSizeInPixels, or on a video
// driver other than Windows' own, each is SDL's own function alone and the window is as SDL makes
// it.

#include <SDL.h>

namespace scaledwindow {

// SDL_Init, with per-monitor DPI awareness and SDL's DPI scaling asked for before SDL starts, and
// the event filter and a hook on Windows' mouse messages put in place once it has: SDL forgets a
// filter set before it starts.
int init(Uint32 flags);

// SDL_CreateWindow, for a size in points. The window it makes is the one whose events the filter
// turns into device pixels: the program has one.
SDL_Window* createWindow(const char* title, int x, int y, int w, int h, Uint32 flags);

// SDL_SetWindowMinimumSize for a minimum in device pixels, which SDL takes in points: the fewest
// whole points that hold as many device pixels at the window's scale. It is set again when the
// window comes to a screen of another scale.
void setWindowMinimumSize(SDL_Window* window, int minimumWidth, int minimumHeight);

} // namespace scaledwindow
