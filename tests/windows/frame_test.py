"""The Windows program's frames under Wine, on SDL's default renderer there (Direct3D 9, which
Wine draws with OpenGL), read back from the screen and checked against the picture model
(../e2e/picture.py):
- pixel for pixel: a random board (the r key, about half the cells live) and the same board
  with the grid of a held button;
- the pace: the random board running at the first delay advances at least 10 generations a
  second. Two pictures taken seconds apart are decoded into boards, and the first is stepped
  forward with the model's own step until it equals the second; the generations counted are
  divided by the longest time that can have passed between them. Load on the machine alone
  must not pull the pace below the floor: the program, Wine's server and the X server run at
  real-time priority meanwhile (checks.realtime), and the time the program's loop thread (its
  main thread, which shows the window) still waited for a processor is left out (checks.pace).

Usage: session.sh --windows LIFE_EXE SDL2_DLL frame_test.py (which appends the program)
"""

import os
import time

import checks
import harness
import picture
from checks import Failure, expect_eq, poll

MINIMUM_RATE = 10


def wine_and_x():
    """The ids of the processes that make the program's frames: every process of this Wine
    prefix (the program, Wine's server and services), and the X server of the session."""
    prefix = ("WINEPREFIX=%s" % os.environ["WINEPREFIX"]).encode()
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/environ" % name, "rb") as environ:
                if prefix in environ.read().split(b"\0"):
                    found.append(int(name))
        except OSError:
            continue
    return found + checks.x_server()


def check(session, _options):
    numbers = session.numbers
    program = session.start()
    window = program.window(numbers.window_title, from_screen=True)
    expect_eq("the window's size", (numbers.window_width, numbers.window_height),
              window.size())

    # A click in the strip right of the board edits nothing and gives the window the keyboard.
    across, _ = picture.pitch(numbers, *window.size())
    strip = (across * numbers.board_width + numbers.window_width) // 2, 100
    window.press(1, *strip)
    window.release(1)
    window.keys("r")
    random_board = checks.shows_random_board(window, numbers)
    print("random board: " + poll(60, "a random board, pixel for pixel as the model draws it",
                                  random_board))

    # A button held in the strip: the grid shows, and no cell changes.
    window.press(1, *strip)
    print("random board with the grid: " + poll(
        60, "the random board with the grid, pixel for pixel",
        checks.shows_random_board(window, numbers, grid=True)))
    window.release(1)
    poll(60, "the random board without the grid again", random_board)

    # Running at the first delay: three intervals of 4 s.
    window.keys("space")
    time.sleep(1)
    pid = window.process()
    with checks.realtime(wine_and_x()) as raised:
        print("the program, Wine and the X server at real-time priority: %s"
              % ("yes" if raised else "no, it cannot be had here"))
        rate = checks.pace(window, numbers, 4, 4, thread=(pid, pid))
    if rate < MINIMUM_RATE:
        raise Failure("generations a second on the default renderer at the first delay of %d ms"
                      % numbers.first_delay, "  expected: at least %d" % MINIMUM_RATE,
                      "  actual:   %.2f" % rate)

    window.keys("q")
    expect_eq("exit status after q", 0, program.wait(120))
    expect_eq("standard error", "", program.error())
    print("frame test passed: pixel-exact frames and %.2f generations a second" % rate)


harness.run(check, "frame_test.py PROGRAM...")
