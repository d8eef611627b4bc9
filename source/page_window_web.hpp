#pragma once
// The program's window on the web, the page's canvas, in the screen's device pixels. SDL makes
// the window in its own pixels, without SDL_WINDOW_ALLOW_HIGHDPI, from a canvas that nothing
// sizes on the page, so that SDL leaves the canvas's drawing buffer to the program; the page
// then sizes the canvas's box and gives the window the device pixels that box covers
// (setSize). The mouse and fingers reach the program from the page's pointer events, in those
// device pixels. The web's SDL loader hands out createWindow in place of SDL_CreateWindow;
// README.md ("Play in a browser") says more.

#include <SDL.h>

namespace pagewindow {

// SDL_CreateWindow, which takes the keyboard from the canvas alone (the page's buttons and Tab
// keep theirs); then the mouse and fingers come from the canvas's pointer events instead of
// SDL's own handlers, and the window takes the size the page gives the canvas.
SDL_Window* createWindow(const char* title, int x, int y, int w, int h, Uint32 flags);

// Sets the window's size to `width` × `height` device pixels, the pixels the canvas covers on
// the screen: SDL makes the drawing buffer that size and sends the size-changed event that the
// view follows. Nothing happens before the window is made or after it is gone.
void setSize(int width, int height);

// Whether a finger erases, as the right mouse button does, rather than draws.
void setFingerErases(bool erases);

} // namespace pagewindow
