"""life.exe on a screen scaled to DPI dots per inch (Wine's LogPixels: 96, 120, 144 and 192 are
100, 125, 150 and 200 %), which session.sh sets in a copy of the Wine prefix before Wine starts:
- the window opens at 1280 x 720 points, in device pixels 1280 x 720 times the scale;
- a random board shows exactly as the picture model draws it at the largest whole pitch;
- at the narrowest width, where pictures are quick to read: resized to two heights one device
  pixel apart that are the same height in points but of different pitches (where the scale has
  such heights: at 120 and 192 dpi), the window shows the board exactly at each, as the program
  learns of a resize that SDL does not report; shrunk as far as it goes, it is the smallest of
  whole points that holds 4 device pixels a cell, and shows the board at that pitch;
- there, a left drag along a row whose pointer stops on the last device pixel of each cell,
  across and down, sets exactly the cells under it: the pointer reaches the program in device
  pixels, not in points scaled back, which land in the next cell at some of these stops on every
  scaled screen. Each stop waits for its cell to show, since Windows hands a program only the
  last of the mouse moves made between its turns;
- q ends it with status 0 and nothing on standard error.
All of it with SDL's DPI awareness and scaling turned off in the environment (the test's), as a
user may have them: the program's own settings outrank them.
The window is resized by resize_window.exe (LIFE_RESIZE_WINDOW) inside Wine: without a window
manager a resize asked of the X server does not always reach the program.

Usage: session.sh --windows --dpi DPI LIFE_EXE SDL2_DLL scaled_screen_test.py --dpi=DPI
(which appends the program)
"""

import os
import subprocess

import harness
import picture
from checks import Failure, expect_eq, poll, shows_board, shows_random_board


def mul_div(number, numerator, denominator):
    """Windows' MulDiv, by which SDL turns points into device pixels and back: the quotient
    rounded to the nearest, halves away from zero."""
    product = number * numerator
    quotient = (abs(product) + denominator // 2) // denominator
    return quotient if product >= 0 else -quotient


def to_pixels(points, dpi):
    return mul_div(points, dpi, 96)


def to_points(pixels, dpi):
    return mul_div(pixels, 96, dpi)


def smallest(pixels, dpi):
    """The device pixels of the fewest whole points that hold at least `pixels`."""
    points = 1
    while to_pixels(points, dpi) < pixels:
        points += 1
    return to_pixels(points, dpi)


def wine(*arguments):
    """Runs a Windows program in the check's prefix; its output goes to files, as Wine's
    services may keep it open."""
    with open(os.devnull, "wb") as sink:
        subprocess.run(["wine"] + [str(a) for a in arguments], stdin=subprocess.DEVNULL,
                       stdout=sink, stderr=sink, check=True, timeout=120)


def resize_inside_wine(window, numbers, width, height, expected):
    """Asks for a client area of width x height device pixels and waits for the window to have
    the `expected` size."""
    wine(os.environ["LIFE_RESIZE_WINDOW"], numbers.window_title, width, height)

    def given():
        return window.size() == expected, "%d x %d" % window.size()
    poll(60, "the window to become %d x %d" % expected, given)


def last_pixels(pitch, cells):
    """Where the pointer stops for each (col, row): the last device pixel of the cell across
    and down."""
    across, down = pitch
    return [(across * col + across - 1, down * row + down - 1) for col, row in cells]


def cell_under(pitch, point):
    return point[0] // pitch[0], point[1] // pitch[1]


def drag_along_a_row(window, numbers, dpi):
    """A left drag along a row, stopping on the last device pixel of each cell, sets exactly
    those cells. Each stop waits for its cell to show: Windows hands a program only the last of
    the mouse moves made between its turns."""
    pitch = picture.pitch(numbers, *window.size())
    cells = [(col, 16) for col in range(20, 25)]
    stops = last_pixels(pitch, cells)
    # Points scaled back to device pixels, rounded as SDL rounds, land in the next cell at some
    # of these stops on every scaled screen: the check sees a program that does so.
    scaled_back = [(to_pixels(to_points(x, dpi), dpi), to_pixels(to_points(y, dpi), dpi))
                   for x, y in stops]
    if dpi != 96 and all(cell_under(pitch, stop) == cell_under(pitch, back)
                         for stop, back in zip(stops, scaled_back)):
        raise Failure("no stop of the drag tells device pixels from points at %d dpi" % dpi)
    harness.hold(window, numbers, 1, cells[0])
    for number, (cell, (x, y)) in enumerate(zip(cells, stops), 1):
        window.move_to(x, y)
        poll(60, "cell %s under the pointer at (%d, %d), with the grid" % (cell, x, y),
             shows_board(window, numbers, picture.board_of(numbers, cells[:number]), grid=True))
    window.release(1)
    poll(60, "the row drawn, without the grid",
         shows_board(window, numbers, picture.board_of(numbers, cells)))
    print("a drag stopping on the cells' last device pixels set exactly the %d cells under the "
          "pointer" % len(cells))


def pitch_step_in_points(dpi, cells, start, stop):
    """A size in device pixels, from `start` up to `stop`, whose next pixel makes the pitch one
    pixel larger but the size in points no larger, or None. At 96 dpi each pixel is a point, and
    at 144 every size that makes the pitch larger is a point larger too."""
    return next((size for size in range(start, stop)
                 if (size + 1) % cells == 0 and to_points(size, dpi) == to_points(size + 1, dpi)),
                None)


def check(session, options):
    numbers = session.numbers
    dpi = next((int(option[len("--dpi="):]) for option in options
                if option.startswith("--dpi=")), None)
    if dpi is None:
        raise Failure("the screen's scale is not given: --dpi=DPI")
    program = session.start()
    window = program.window(numbers.window_title, from_screen=True)
    size = (to_pixels(numbers.window_width, dpi), to_pixels(numbers.window_height, dpi))
    expect_eq("the window's size in device pixels at %d dpi" % dpi, size, window.size())
    print("%d dpi: the window is %d x %d device pixels" % ((dpi,) + size))

    # A click in the strip right of the board edits nothing and gives the window the keyboard.
    across, _ = picture.pitch(numbers, *size)
    window.press(1, (across * numbers.board_width + size[0]) // 2, 100)
    window.release(1)
    window.keys("r")
    seen = poll(60, "a random board, pixel for pixel", shows_random_board(window, numbers))
    print("random board at a pitch of %d x %d: %s"
          % (picture.pitch(numbers, *size) + (seen,)))

    # Then at the narrowest width, where pictures are quick to read: a resize one device pixel
    # taller that leaves the window's size in points as it is, which SDL does not report, to a
    # larger pitch, and the smallest window. The board is read at the first of these sizes.
    least = (smallest(numbers.board_width * numbers.minimum_pitch, dpi),
             smallest(numbers.board_height * numbers.minimum_pitch, dpi))
    height = pitch_step_in_points(dpi, numbers.board_height, 500, 1000)
    sizes = ([(least[0], height), (least[0], height + 1)] if height is not None else []) + [least]
    board = None
    for shrunk in sizes:
        # Asked for 1 x 1, Windows holds the window to its smallest size.
        resize_inside_wine(window, numbers, *((1, 1) if shrunk == least else shrunk), shrunk)
        what = "the board at %d x %d, pixel for pixel" % shrunk
        if board is None:
            poll(60, what, shows_random_board(window, numbers))
            board = picture.decode(window.grab(), numbers)
        else:
            poll(60, what, shows_board(window, numbers, board))
    if height is not None:
        print("the board shows exactly at %d x %d and %d x %d, the same size in points"
              % (sizes[0] + sizes[1]))
    else:
        print("no larger pitch at the same size in points at %d dpi" % dpi)
    expect_eq("the pitch of the smallest window", (numbers.minimum_pitch,) * 2,
              picture.pitch(numbers, *least))
    print("the smallest window is %d x %d device pixels, and shows the board" % least)

    # The drag, where pictures are small and quick to read.
    window.keys("c")
    drag_along_a_row(window, numbers, dpi)

    program.expect_quit(window, 60)
    expect_eq("standard error", "", program.error())
    print("scaled screen test passed at %d dpi" % dpi)


harness.run(check, "scaled_screen_test.py --dpi=DPI PROGRAM...")
