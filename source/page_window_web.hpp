#pragma once
// The program's window on the web, which is the page's canvas: what makes one pixel of the
// program one pixel of the screen, and a finger that can erase.
//
// Where the browser gives WebGL, the window is made with SDL_WINDOW_ALLOW_HIGHDPI, the one
// window flag that differs on the web, so that SDL gives the canvas a drawing buffer of its
// size on the page times the screen's device pixel ratio. SDL still tells sizes and pointer
// positions in the page's (CSS) pixels; an event filter turns them into device pixels, the
// pixels the program draws in, so that the program sees one size throughout. Without WebGL,
// SDL draws with its software renderer into a buffer of the page's pixels, whatever the flags:
// there the program's pixels are the page's. The web's SDL loader hands out `init`,
// `createWindow` and `setWindowMinimumSize` in place of SDL's own.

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
