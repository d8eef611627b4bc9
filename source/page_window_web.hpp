#pragma once
// The program's window on the web, the page's canvas, in device pixels: the window is made
// with SDL_WINDOW_ALLOW_HIGHDPI where WebGL draws it (SDL's software fallback draws in page
// pixels whatever the flags), and an event filter turns SDL's page-pixel sizes and positions into
// device pixels. The web's SDL loader hands out these functions in place of SDL's own.

#include <SDL.h>

namespace pagewindow {

// SDL_Init, which then takes the keyboard from the canvas alone (the page's buttons and Tab keep
// theirs) and puts the event filter in place: SDL forgets a filter set before it starts.
int init(Uint32 flags);

// SDL_CreateWindow, with SDL_WINDOW_ALLOW_HIGHDPI added where the browser gives WebGL.
SDL_Window* createWindow(const char* title, int x, int y, int w, int h, Uint32 flags);

// SDL_SetWindowMinimumSize for a minimum in the program's pixels, which SDL takes in the page's:
// the fewest whole page pixels that hold as many of the program's.
void setWindowMinimumSize(SDL_Window* window, int minimumWidth, int minimumHeight);

// The program's pixels in one pixel of the page: the device pixel ratio where the browser gives
// WebGL, else 1.
double pixelRatio();

// Whether a finger erases, as the right mouse button does, rather than draws.
void setFingerErases(bool erases);

} // namespace pagewindow
