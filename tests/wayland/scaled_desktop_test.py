"""The program on a Wayland desktop scaled to SCALE (sway, sway_session.sh), whose other output
has another scale:
- the window opens at 1280 x 720 points, 1280 x 720 times the scale in device pixels;
- a random board shows exactly as the picture model draws it at the largest whole pitch;
- a left drag through the middle of cells, across and down, sets exactly the cells under it,
  with the grid while the button is held: SDL gives the pointer in whole points, which the
  program takes to the device pixel in their middle;
- resized, the window shows the board at the pitch of its size in device pixels; shrunk as far as
  it goes, it is the fewest whole points that hold 4 device pixels a cell;
- moved to the other output while running, and back, it shows the board in the device pixels of
  that output's scale, and shrinks to the smallest window of that scale;
- q ends it with status 0 and no failure report.

Usage: sway_session.sh scaled_desktop_test.py --scale=SCALE --pointer=VIRTUAL_POINTER PROGRAM...
"""

import fractions

import harness
import picture
from checks import Failure, expect_eq, poll, shows_board, shows_random_board
import sway

FIRST, OTHER = "HEADLESS-1", "HEADLESS-2"


def fewest_points(pixels, scale):
    points = 1
    while sway.to_pixels(points, scale) < pixels:
        points += 1
    return points


def option(options, name):
    found = [o[len(name) + 3:] for o in options if o.startswith("--%s=" % name)]
    if not found:
        raise Failure("no --%s=" % name)
    return found[0]


def typed(window, key, what, check):
    """Types the key until the check passes, three times at most: a keyboard that wtype makes
    while the program is busy drawing can be gone before the program has learnt of it."""
    for attempt in range(1, 4):
        window.keys(key)
        try:
            return poll(10, what, check)
        except Failure:
            if attempt == 3:
                raise
            print("%s: not seen within 10s of key %s %d; typing it again" % (what, key, attempt))
    return None


def drag_path():
    """The cells of a drag, one after another: along row 3, then down column 61."""
    return [(col, 3) for col in range(2, 62)] + [(61, row) for row in range(4, 24)]


def expect_window(window, numbers, scale, board, what):
    """The window's size in device pixels is its size in points times the scale, and it shows
    the board at the pitch of that size."""
    def shown():
        points = window.points()
        size = tuple(sway.to_pixels(p, scale) for p in points)
        shot = window.grab()
        if (shot.shape[1], shot.shape[0]) != size:
            return False, "%d x %d points, a picture of %d x %d device pixels" % (
                points + (shot.shape[1], shot.shape[0]))
        return shows_board(window, numbers, board)()
    poll(30, "%s: the board in device pixels" % what, shown)
    points = window.points()
    size = tuple(sway.to_pixels(p, scale) for p in points)
    print("%s: %d x %d points, %d x %d device pixels, a pitch of %d x %d, the board exact"
          % ((what,) + points + size + picture.pitch(numbers, *size)))


def smallest(window, numbers, scale, board):
    """Shrunk as far as it goes, the window is the fewest whole points that hold the minimum
    pitch, and shows the board."""
    least = (fewest_points(numbers.board_width * numbers.minimum_pitch, scale),
             fewest_points(numbers.board_height * numbers.minimum_pitch, scale))
    window.request_size(1, 1)

    def shrunk():
        return window.points() == least, "%d x %d points" % window.points()
    poll(30, "the smallest window, %d x %d points at a scale of %s" % (least + (scale,)), shrunk)
    expect_eq("the pitch of the smallest window", (numbers.minimum_pitch,) * 2,
              picture.pitch(numbers, *window.size()))
    expect_window(window, numbers, scale, board, "the smallest window at %s" % scale)


def check(session, options):
    numbers = session.numbers
    scale = fractions.Fraction(option(options, "scale"))
    other = fractions.Fraction(1) if scale != 1 else fractions.Fraction(2)
    sway.set_scale(FIRST, scale)
    sway.set_scale(OTHER, other)
    pointer = sway.Pointer(option(options, "pointer"))
    program = session.start()
    try:
        window = sway.Window.find(numbers.window_title, pointer)
        expect_eq("the window's output", FIRST, window.output())
        expect_eq("the window's size in points", (numbers.window_width, numbers.window_height),
                  window.points())
        size = window.size()
        expect_eq("the window's size in device pixels at a scale of %s" % scale,
                  (sway.to_pixels(numbers.window_width, scale),
                   sway.to_pixels(numbers.window_height, scale)), size)

        seen = typed(window, "r", "a random board, pixel for pixel",
                     shows_random_board(window, numbers))
        print("scale %s: %d x %d device pixels, a pitch of %d x %d: %s"
              % ((scale,) + size + picture.pitch(numbers, *size) + (seen,)))

        typed(window, "c", "the board cleared",
              shows_board(window, numbers, picture.board_of(numbers, [])))
        pitch = picture.pitch(numbers, *size)
        cells = drag_path()
        harness.hold(window, numbers, 1, cells[0])
        for cell in cells:
            window.move_to(*picture.cell_centre(pitch, cell))
        poll(30, "the drag's cells with the grid", shows_board(
            window, numbers, picture.board_of(numbers, cells), grid=True))
        window.release(1)
        board = picture.board_of(numbers, cells)
        poll(30, "the drag's cells", shows_board(window, numbers, board))
        print("a drag through the middle of %d cells set exactly those cells" % len(cells))

        window.request_size(1000, 600)
        poll(30, "the window resized to 1000 x 600 points",
             lambda: (window.points() == (1000, 600), "%d x %d" % window.points()))
        expect_window(window, numbers, scale, board, "resized")
        smallest(window, numbers, scale, board)

        # To the output of the other scale and back, at the first size, where the window shows
        # the board once the program has learnt the new scale, and shrinks to the smallest size
        # of that scale. (A window that SDL itself enlarges to a new smallest size as it moves
        # can be shrunk by sway below it after; the first size needs no enlarging.)
        for output, at in ((OTHER, other), (FIRST, scale)):
            window.request_size(numbers.window_width, numbers.window_height)
            poll(30, "the window at its first size in points", lambda: (
                window.points() == (numbers.window_width, numbers.window_height),
                "%d x %d" % window.points()))
            window.move_to_output(output)
            poll(30, "the window on %s" % output,
                 lambda: (window.output() == output, "on %s" % window.output()))
            expect_window(window, numbers, at, board, "moved to %s at %s" % (output, at))
            smallest(window, numbers, at, board)

        typed(window, "q", "the program to end", lambda: (not program.running(), "running"))
        status = program.wait(30)
        if status != 0:
            raise Failure("exit status after q: %d, not 0; standard error:" % status,
                          program.error()[-20000:])
        program.expect_no_report()
    finally:
        pointer.close()
    print("scaled desktop test passed at a scale of %s" % scale)


harness.run(check, "scaled_desktop_test.py --scale=SCALE --pointer=POINTER PROGRAM...")
