/* Asks a top-level window, found by its title, for a client area of WIDTH x HEIGHT device
 * pixels, as a user dragging its border does; Windows holds it to the smallest size the window
 * gives. Under Wine without a window manager a resize asked of the X server does not always
 * reach the program, while this does.
 *
 * Usage: resize_window.exe TITLE WIDTH HEIGHT
 */
#define _WIN32_WINNT 0x0A00
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: resize_window.exe TITLE WIDTH HEIGHT\n");
        return 2;
    }
    /* In device pixels, whatever the screen's scale: Windows scales the sizes that a program
     * unaware of the scale gives and gets. (Wine 8 makes every program aware of each screen's
     * scale from the start, and knows no second version of that awareness.) */
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    if (GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()) !=
        DPI_AWARENESS_PER_MONITOR_AWARE) {
        fprintf(stderr, "the program is not aware of each screen's scale\n");
        return 1;
    }
    HWND window = FindWindowA(NULL, argv[1]);
    if (!window) {
        fprintf(stderr, "no window titled \"%s\"\n", argv[1]);
        return 1;
    }
    RECT outer;
    RECT client;
    if (!GetWindowRect(window, &outer) || !GetClientRect(window, &client)) {
        fprintf(stderr, "the window's size cannot be read: error %lu\n", GetLastError());
        return 1;
    }
    const int width = atoi(argv[2]) + (outer.right - outer.left) - client.right;
    const int height = atoi(argv[3]) + (outer.bottom - outer.top) - client.bottom;
    if (!SetWindowPos(window, NULL, 0, 0, width, height,
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)) {
        fprintf(stderr, "SetWindowPos failed: error %lu\n", GetLastError());
        return 1;
    }
    return 0;
}
