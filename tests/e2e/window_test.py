"""The program in a real window, driven by mouse and keyboard and checked by its pixels against
the picture model (picture.py): the first window, drawing and erasing cells, the grid while a
button is held, running until the automatic pause, clearing, random filling, the minimum size,
following the window's size, and quitting with the q key.

Usage: session.sh window_test.py PROGRAM...
"""

import checks
import harness
import picture
from checks import expect_eq, poll


def check(session, _options):
    numbers = session.numbers
    program = session.start()
    window = program.window(numbers.window_title)
    expect_eq("the window's first size", (numbers.window_width, numbers.window_height),
              window.size())

    def expect_cells(what, cells, grid=False):
        """The window shows, pixel for pixel, the board with exactly these cells."""
        poll(10, what, checks.shows_board(window, numbers, picture.board_of(numbers, cells), grid))

    def expect_steady(count, cells):
        """COUNT pictures, 0.25 s apart (five turns at the first delay), all show the board."""
        checks.expect_steady(window, numbers, picture.board_of(numbers, cells), count, 0.25)

    # The board starts empty and without a grid.
    expect_cells("the empty board", [])

    # While the left button is held, the grid is drawn; a drag draws a horizontal blinker, a
    # block and one more cell, and releasing ends the grid.
    pitch = picture.pitch(numbers, *window.size())
    harness.hold(window, numbers, 1, (10, 5))
    expect_cells("the grid while the button is held", [], grid=True)
    drawn = [(10, 5), (11, 5), (12, 5), (20, 20), (21, 20), (21, 21), (20, 21), (40, 40)]
    for cell in drawn:
        window.move_to(*picture.cell_centre(pitch, cell))
    window.release(1)
    expect_cells("the drawn cells, without the grid once the button is released", drawn)

    # A right drag erases the lone cell.
    harness.drag(window, numbers, 3, [(40, 40)])
    blinker_and_block = drawn[:-1]
    expect_cells("the cell erased", blinker_and_block)

    # The program started paused: nothing moves until space is pressed.
    expect_steady(3, blinker_and_block)

    # Running: the blinker turns vertical, horizontal, vertical, and the run pauses by itself
    # after that third step, since its changes repeat those of two steps before; the block
    # stays.
    block = [(20, 20), (21, 20), (20, 21), (21, 21)]
    vertical = [(11, 4), (11, 5), (11, 6)] + block
    window.keys("space")
    expect_cells("the blinker vertical", vertical)
    expect_steady(6, vertical)

    # Resumed, it takes one step and pauses again: the history still holds the repeating
    # changes.
    window.keys("space")
    expect_cells("the blinker horizontal", blinker_and_block)
    expect_steady(4, blinker_and_block)

    # c clears the board.
    window.keys("c")
    expect_cells("the board cleared", [])

    # r fills it at random, about one cell in two, and the run stays paused: the picture is
    # that of the board it shows, every live cell a full square inside the board.
    window.keys("r")
    poll(10, "a random board about half alive, drawn exactly",
         checks.shows_random_board(window, numbers))
    filled = picture.cells_of(picture.decode(window.grab(), numbers))
    expect_steady(2, filled)

    # The first frame set the window's minimum size to the minimum pitch.
    expect_eq("the window's minimum size",
              (numbers.minimum_pitch * numbers.board_width,
               numbers.minimum_pitch * numbers.board_height), window.minimum_size())

    # The pitch follows the window's size: at 1920 x 1080 it is 10 (cells of 9 x 9 pixels),
    # at 800 x 720 it is 4 across and 6 down (cells of 3 x 5 pixels).
    window.keys("c")
    expect_cells("the board cleared", [])
    harness.drag(window, numbers, 1, [(10, 5)])
    expect_cells("cell (10, 5) at a pitch of 6", [(10, 5)])
    # At the screen's corner the bigger window lies on the screen whole, where it can be read.
    window.move(0, 0)
    for width, height in ((1920, 1080), (800, 720)):
        harness.resize(window, width, height)
        expect_cells("cell (10, 5) at a pitch of %s in a window of %d x %d"
                     % (picture.pitch(numbers, width, height), width, height), [(10, 5)])

    # q quits normally.
    program.expect_quit(window)
    print("window test passed")


harness.run(check, "window_test.py PROGRAM...")
