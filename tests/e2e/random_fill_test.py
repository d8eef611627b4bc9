"""The random fill is seeded anew at each start: two runs of the real program that fill the
board with `r` show different boards, each with about half its cells alive and drawn exactly
as the picture model draws it.

Usage: session.sh random_fill_test.py PROGRAM...
"""

import checks
import harness
import picture
from checks import Failure, poll


def check(session, _options):
    numbers = session.numbers
    boards = []
    for run in (1, 2):
        program = session.start()
        window = program.window(numbers.window_title)
        window.keys("r")

        poll(20, "run %d: a board about half alive after r" % run,
             checks.shows_random_board(window, numbers))
        # The run is paused: the board stays as it was filled.
        boards.append(picture.decode(window.grab(), numbers))
        program.expect_quit(window, 30)
    if (boards[0] == boards[1]).all():
        raise Failure("two runs filled the board at random with the same cells")
    print("random fill test passed")


harness.run(check, "random_fill_test.py PROGRAM...")
