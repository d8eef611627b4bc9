"""The program's window on a sway desktop (sway_session.sh), as the checks see it: what
../e2e/xwindow.py is for an X window. A `Window` has the same means as an X one (size, grab,
keys, press, move_to, release, request_size), so that the shared checks (checks.py) and the
drags of harness.py serve here too; sizes and positions are in the window's device pixels.
Sway tells a window's place and size in points, and each output's scale; the picture is grim's,
at the scale of the output the window is on, and the pointer a virtual one (virtual_pointer.c)
aimed at the middle of a device pixel.

    outputs()                     {name: (scale, x, y, width, height)}, the place and size in
                                  points, the scale as a Fraction
    set_scale(name, scale)        sets an output's scale and lays the outputs side by side
    Pointer(command)              the virtual pointer, one device while it lives
    Window.find(title, pointer)   the window of that title, once sway shows it
"""

import fractions
import io
import json
import subprocess
import time

import numpy
from PIL import Image

from checks import Failure, NotYet, poll

# Linux's codes of the buttons that X numbers 1, 2 and 3.
BUTTONS = {1: 0x110, 2: 0x112, 3: 0x111}


def swaymsg(*arguments):
    """sway's answer to a message, as JSON."""
    done = subprocess.run(["swaymsg", "-r"] + list(arguments), capture_output=True, text=True,
                          timeout=30, check=False)
    if done.returncode != 0:
        raise Failure("swaymsg %s failed: %s" % (" ".join(arguments), done.stdout + done.stderr))
    return json.loads(done.stdout)


def outputs():
    return {output["name"]: (fractions.Fraction(str(output["scale"])), output["rect"]["x"],
                             output["rect"]["y"], output["rect"]["width"],
                             output["rect"]["height"])
            for output in swaymsg("-t", "get_outputs")}


def set_scale(name, scale):
    """Sets the output's scale (a Fraction), and lays the outputs out side by side again, in
    the order of their names, as the new scale changes the first's width in points."""
    swaymsg("output", name, "scale", str(float(scale)))
    x = 0
    for other, (_, _, _, width, _) in sorted(outputs().items()):
        swaymsg("output", other, "position", str(x), "0")
        x += width


def to_pixels(points, scale):
    """Points in device pixels, the nearest, halves up: SDL's and sway's rounding."""
    return int(points * scale + fractions.Fraction(1, 2))


class Pointer:
    """A virtual pointer device of sway's, one for as long as it lives, so that a button held
    stays held between moves. Every command returns once sway has taken it."""

    def __init__(self, command):
        """The outputs are laid out as they will stay."""
        self._desktop = None
        self._process = subprocess.Popen([command], stdin=subprocess.PIPE,
                                         stdout=subprocess.PIPE, text=True)
        self._answer()

    def _answer(self):
        if self._process.stdout.readline().strip() != "ok":
            raise Failure("the virtual pointer failed (status %s)" % self._process.wait(10))

    def _send(self, command):
        self._process.stdin.write(command + "\n")
        self._process.stdin.flush()
        self._answer()

    def move(self, x, y):
        """To the point (x, y) of the desktop, in points, Fractions: the pointer's position is
        a fraction of the width and height of all outputs together, which are taken once."""
        width, height = self._desktop_size()
        across = x / width
        down = y / height
        extent = across.denominator * down.denominator
        self._send("move %d %d %d %d" % (int(across * extent), int(down * extent), extent, extent))

    def _desktop_size(self):
        if self._desktop is None:
            box = outputs().values()
            self._desktop = (max(x + width for _, x, _, width, _ in box),
                             max(y + height for _, _, y, _, height in box))
        return self._desktop

    def park(self):
        """Out of every picture: on the bottom right corner of the desktop."""
        width, height = self._desktop_size()
        self.move(fractions.Fraction(width - 1), fractions.Fraction(height - 1))

    def press(self, button):
        self._send("press %d" % BUTTONS[button])

    def release(self, button):
        self._send("release %d" % BUTTONS[button])

    def close(self):
        self._process.stdin.close()
        self._process.wait(10)


class Window:
    def __init__(self, title, pointer):
        self._title = title
        self._pointer = pointer
        self._aim = None

    @staticmethod
    def find(title, pointer, seconds=60):
        window = Window(title, pointer)

        def shown():
            found = window._node()
            return found is not None and found[5], str(found or "no window")
        poll(seconds, "sway to show the window \"%s\", with the keyboard" % title, shown)
        return window

    def _node(self):
        """(output, x, y, width, height, focused) of the window, in points, or None."""
        def walk(node, output):
            if node["type"] == "output":
                output = node["name"]
            if node.get("name") == self._title and node["type"] in ("con", "floating_con"):
                rect = node["rect"]
                return (output, rect["x"], rect["y"], rect["width"], rect["height"],
                        node["focused"])
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                found = walk(child, output)
                if found:
                    return found
            return None
        return walk(swaymsg("-t", "get_tree"), None)

    def _placed(self):
        found = self._node()
        if found is None:
            raise Failure("the window \"%s\" is gone" % self._title)
        return found

    def output(self):
        return self._placed()[0]

    def scale(self):
        return outputs()[self.output()][0]

    def points(self):
        """The window's size in points."""
        return self._placed()[3:5]

    def size(self):
        """The window's size in device pixels, as sway shows it."""
        output, _, _, width, height, _ = self._placed()
        scale = outputs()[output][0]
        return to_pixels(width, scale), to_pixels(height, scale)

    def grab(self):
        """The window's picture in device pixels, without the pointer: grim's, at the scale of
        the window's output."""
        self._pointer.park()
        output, x, y, width, height, _ = self._placed()
        scale = outputs()[output][0]
        shot = subprocess.run(["grim", "-t", "ppm", "-s", str(float(scale)), "-g",
                               "%d,%d %dx%d" % (x, y, width, height), "-"],
                              capture_output=True, timeout=30, check=False)
        if shot.returncode != 0:
            raise NotYet("grim failed: %s" % shot.stderr.decode(errors="replace"))
        with Image.open(io.BytesIO(shot.stdout)) as image:
            return numpy.array(image.convert("RGB"))

    def keys(self, *keys):
        """Types the keys, named as X names them: each call of wtype makes a keyboard, which
        the program must learn of before a key of it counts, so it waits half a second before
        typing."""
        for key in keys:
            subprocess.run(["wtype", "-s", "500"] + (["-k", key] if len(key) > 1 else [key]),
                           check=True, timeout=30)
            time.sleep(0.1)

    def move_to(self, x, y):
        """The pointer to the middle of device pixel (x, y) of the window: of the window where
        it was when the button went down, while one is held."""
        left, top, scale = self._aim or self._aim_now()
        half = fractions.Fraction(1, 2)
        self._pointer.move(left + (x + half) / scale, top + (y + half) / scale)

    def _aim_now(self):
        output, left, top, _, _, _ = self._placed()
        return left, top, outputs()[output][0]

    def press(self, button, x, y):
        self._aim = self._aim_now()
        self.move_to(x, y)
        self._pointer.press(button)

    def release(self, button):
        self._pointer.release(button)
        self._aim = None

    def request_size(self, width, height):
        """Asks for a size in points, at the output's top left corner: sway keeps a window's
        middle where it was, and one that reached onto the other output would take the larger
        scale of the two."""
        criteria = "[title=\"^%s$\"]" % self._title
        swaymsg(criteria, "resize", "set", "width", "%d px" % width, "height", "%d px" % height)
        swaymsg(criteria, "move", "position", "0", "0")

    def move_to_output(self, name):
        """To the top left corner of the output, with the keyboard."""
        criteria = "[title=\"^%s$\"]" % self._title
        swaymsg(criteria, "move", "container", "to", "output", name)
        swaymsg(criteria, "move", "position", "0", "0")
        swaymsg(criteria, "focus")
