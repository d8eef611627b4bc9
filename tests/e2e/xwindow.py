"""The program's window on an X server (DISPLAY), for the end-to-end checks: found by its
title, read back as a picture (see picture.py), typed and clicked into with xdotool, resized,
and asked to close the way a window manager does.

Run as a program, it serves the bash checks (lib.sh):

    xwindow.py number NAME                prints one of the program's numbers, by its name in
                                          picture.Numbers: window_title, board_width, ...
    xwindow.py shows WINDOW [--screen] [--grid] [COL,ROW...]
                                          exit status 0 when the window shows exactly the
                                          board with those cells live, else 1 and what differs
    xwindow.py close WINDOW               asks the window to close (WM_DELETE_WINDOW)

LIFE_NUMBERS names the program's numbers (numbers.json, from the build).
"""

import os
import subprocess
import sys

import numpy
from Xlib import X, Xatom, display, error, protocol

import picture
from checks import NotYet


class GrabFailed(NotYet):
    """The window could not be read, say as it changed size meanwhile: a poll tries again."""


def numbers():
    """The program's numbers, from the file that LIFE_NUMBERS names."""
    return picture.Numbers.load(os.environ["LIFE_NUMBERS"])


def xdotool(*arguments, seconds=20):
    """Runs xdotool with those arguments and gives its output."""
    return subprocess.run(("xdotool",) + tuple(str(a) for a in arguments), check=True,
                          stdout=subprocess.PIPE, text=True, timeout=seconds).stdout


class Window:
    """A top-level window. `from_screen` reads its pixels from the screen rather than from the
    window itself: Wine's Direct3D draws into a child window of its own, which a read of the
    window leaves out."""

    def __init__(self, window_id, from_screen=False):
        self.id = int(window_id)
        self.from_screen = from_screen
        self._display = display.Display()
        self._window = self._display.create_resource_object("window", self.id)

    def size(self):
        """(width, height) in pixels."""
        geometry = self._window.get_geometry()
        return geometry.width, geometry.height

    def origin(self):
        """The screen position (x, y) of the window's top-left pixel."""
        origin = self._display.screen().root.translate_coords(self._window, 0, 0)
        return origin.x, origin.y

    def screen_size(self):
        """(width, height) of the screen the window is on."""
        screen = self._display.screen()
        return screen.width_in_pixels, screen.height_in_pixels

    def grab(self):
        """The window's pixels now, as a picture."""
        try:
            width, height = self.size()
            if self.from_screen:
                x, y = self.origin()
                image = self._display.screen().root.get_image(x, y, width, height, X.ZPixmap,
                                                              0xFFFFFFFF)
            else:
                image = self._window.get_image(0, 0, width, height, X.ZPixmap, 0xFFFFFFFF)
        except error.XError as failure:
            raise GrabFailed("reading window %d failed: %s" % (self.id, failure)) from None
        if image.depth != 24 or len(image.data) != width * height * 4:
            raise GrabFailed("window %d: %d bytes of depth %d for %d x %d pixels"
                             % (self.id, len(image.data), image.depth, width, height))
        # Blue, green, red and a spare byte per pixel, as a 24-bit X server keeps them.
        pixels = numpy.frombuffer(image.data, numpy.uint8).reshape(height, width, 4)
        return numpy.ascontiguousarray(pixels[:, :, 2::-1])

    def title(self):
        """The window's title (_NET_WM_NAME, else WM_NAME)."""
        name = self._window.get_full_property(self._display.intern_atom("_NET_WM_NAME"),
                                              self._display.intern_atom("UTF8_STRING"))
        if name is not None:
            return name.value.decode("utf-8")
        return self._window.get_wm_name()

    def minimum_size(self):
        """The smallest size the window asks to be given, (width, height), or None."""
        hints = self._window.get_wm_normal_hints()
        if hints is None or not hints.flags & 16:  # PMinSize
            return None
        return hints.min_width, hints.min_height

    def process(self):
        """The id of the process that shows the window (_NET_WM_PID)."""
        atom = self._display.intern_atom("_NET_WM_PID")
        value = self._window.get_full_property(atom, Xatom.CARDINAL)
        return int(value.value[0])

    def close(self):
        """Asks the window to close as a window manager does when its close button is clicked:
        the WM_DELETE_WINDOW request of the ICCCM, not a destruction. Wine turns it into
        WM_CLOSE."""
        request = protocol.event.ClientMessage(
            window=self._window,
            client_type=self._display.intern_atom("WM_PROTOCOLS"),
            data=(32, [self._display.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0,
                       0]),
        )
        self._window.send_event(request, event_mask=X.NoEventMask)
        self._display.sync()

    # Input, through xdotool as a user's would come.

    def focus(self):
        xdotool("windowfocus", "--sync", self.id)

    def keys(self, *keysyms):
        """Types the keys, one after another, into the focused window."""
        xdotool("key", "--delay", 40, *keysyms, seconds=20 + len(keysyms))

    def move_to(self, x, y):
        """Moves the pointer to pixel (x, y) of the window."""
        xdotool("mousemove", "--window", self.id, x, y)

    def press(self, button, x, y):
        """Presses the button (1 left, 3 right) at pixel (x, y)."""
        self.move_to(x, y)
        xdotool("mousedown", button)

    def release(self, button):
        xdotool("mouseup", button)

    def request_size(self, width, height):
        """Asks for a new size; the X server gives it a moment later (harness.resize waits)."""
        xdotool("windowsize", self.id, width, height)

    def move(self, x, y):
        xdotool("windowmove", "--sync", self.id, x, y)


def find(title):
    """The id of a visible window of that title, or None. xdotool matches titles without
    regard to case: the title found is to be checked."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                           timeout=20).stdout.split()
    return int(found[0]) if found else None


def _shows(arguments):
    window = Window(arguments[0], from_screen="--screen" in arguments)
    grid = "--grid" in arguments
    cells = [tuple(int(n) for n in cell.split(",")) for cell in arguments[1:]
             if not cell.startswith("--")]
    program = numbers()
    try:
        shot = window.grab()
    except GrabFailed as failure:
        print(failure)
        return 1
    height, width = shot.shape[:2]
    expected = picture.draw(picture.board_of(program, cells), program, width, height, grid)
    wrong = picture.differences(shot, expected)
    print(wrong or "as expected")
    return 1 if wrong else 0


def main(arguments):
    if arguments[:1] == ["number"] and len(arguments) == 2:
        print(getattr(numbers(), arguments[1]))
        return 0
    if arguments[:1] == ["shows"] and len(arguments) > 1:
        return _shows(arguments[1:])
    if arguments[:1] == ["close"] and len(arguments) == 2:
        Window(arguments[1]).close()
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
