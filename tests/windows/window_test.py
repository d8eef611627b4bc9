"""life.exe with SDL2.dll on an X server: its window shows at its first size, a drag draws a
cell that the window's pixels then show, exactly as the picture model (../e2e/picture.py)
draws it, and nothing else, and q ends it with status 0 and nothing on standard error.

Usage: session.sh --windows LIFE_EXE SDL2_DLL window_test.py (which appends the program)
"""

import harness
import picture
from checks import expect_eq, poll


def check(session, _options):
    numbers = session.numbers
    program = session.start()
    window = program.window(numbers.window_title, from_screen=True)
    size = (numbers.window_width, numbers.window_height)
    expect_eq("window size", size, window.size())
    print("window \"%s\" shows, %d x %d" % ((numbers.window_title,) + size))

    # A drag within cell (21, 10) draws it; every other pixel shows the background once the
    # button is up and the grid gone. Under Wine a frame takes a while.
    harness.drag(window, numbers, 1, [(21, 10)])
    expected = picture.draw(picture.board_of(numbers, [(21, 10)]), numbers, *size)

    def one_cell():
        wrong = picture.differences(window.grab(), expected)
        return not wrong, wrong
    poll(30, "cell (21, 10) alone, pixel for pixel", one_cell)
    print("the drawn cell shows, and nothing else")

    window.keys("q")
    expect_eq("exit status after q", 0, program.wait(120))
    expect_eq("standard error", "", program.error())
    print("window test passed")


harness.run(check, "window_test.py PROGRAM...")
