"""The plus and minus keys change the pace of the run. A glider, which never pauses the run,
crosses the board at delay 1 (minus five times from the first delay of 50) and at delay 101
(then plus eleven times); the generations it covers per second give the ratio of the two
paces. Each turn of the loop sleeps for the delay and draws one frame, so the ratio is
(101 + f) / (1 + f) for a frame time of f milliseconds: about 10 for f = 10, still 3 for
f = 50. The generations between two pictures are counted by stepping the first board with the
model's own step until it equals the second.

Usage: session.sh pace_test.py PROGRAM...
"""

import math
import subprocess
import time

import harness
import picture
from checks import Failure, expect_eq, poll

GLIDER = [(3, 2), (4, 3), (2, 4), (3, 4), (4, 4)]


def generation_rate(window, numbers, seconds):
    """Generations a second over at least `seconds`, from pictures taken one after another.
    Between two pictures the glider is stepped forward until it matches: up to its period on
    the wrapped board (it moves one cell across and down every four generations), which it
    cannot cover between two pictures at these paces."""
    period = 4 * math.lcm(numbers.board_width, numbers.board_height)
    board = picture.decode(window.grab(), numbers)
    start = time.monotonic()
    generations = 0
    while time.monotonic() - start < seconds:
        later = picture.decode(window.grab(), numbers)
        moved = picture.generations_between(board, later, period)
        if moved is None:
            raise Failure("a picture shows no later generation of the glider before it",
                          "  live cells: %s" % picture.cells_of(later))
        generations += moved
        board = later
    return generations / (time.monotonic() - start)


def check(session, _options):
    numbers = session.numbers
    # xdotool types a key with Shift when its character is shifted; SDL's key code is the
    # key's unshifted character. Put + unshifted on the key that carries it, as keyboards with
    # a + key do.
    subprocess.run(["xmodmap", "-e", "keysym equal = plus equal"], check=True, timeout=20)
    keymap = subprocess.run(["xmodmap", "-pke"], check=True, stdout=subprocess.PIPE,
                            text=True, timeout=20).stdout
    expect_eq("the keyboard map with + unshifted", True, "= plus equal" in keymap)

    program = session.start()
    window = program.window(numbers.window_title)
    harness.drag(window, numbers, 1, GLIDER)
    glider = picture.board_of(numbers, GLIDER)

    def drawn():
        shown = picture.decode(window.grab(), numbers)
        return (shown == glider).all(), "live cells %s" % picture.cells_of(shown)
    poll(10, "the glider to be drawn", drawn)

    window.keys(*["minus"] * 5, "space")
    fast = generation_rate(window, numbers, 4)
    window.keys(*["plus"] * 11)
    slow = generation_rate(window, numbers, 6)
    if slow <= 0:
        raise Failure("the glider did not move at delay 101")
    ratio = fast / slow
    print("generations per second: %.3f at delay 1, %.3f at delay 101, ratio %.2f"
          % (fast, slow, ratio))
    if not 2.5 <= ratio <= 120:
        raise Failure("pace ratio of delay 1 to delay 101", "  expected: between 2.5 and 120",
                      "  actual:   %.2f" % ratio)

    program.expect_quit(window)
    print("pace test passed")


harness.run(check, "pace_test.py PROGRAM...")
