"""The other keys that change the pace, in a real window on the X server's US keyboard, where +
needs Shift: the key of + and =, read as =, and the keypad's + and - (pace_test.py has + and
-). Each presses a running glider's delay from one end to the other alone: the keypad's - from
the first delay to the shortest, 1 ms; = up to the longest, 101 ms; - back to 1 ms; the
keypad's + up to 101 ms again. The glider's pace at 1 ms is (101 + f) / (1 + f) times its pace
at 101 ms for a frame time of f milliseconds: at least 2.5 for f up to 65 ms. A key that did
nothing would leave the delay where the keys before it had put it: at the same end, or at the
first delay of 50 ms, (101 + f) / (50 + f) times, at most about 2.

Usage: session.sh keys_test.py PROGRAM...
"""

import harness
import picture
from checks import Failure, pace, poll

GLIDER = [(3, 2), (4, 3), (2, 4), (3, 4), (4, 4)]
# Fewest times the glider's pace at 1 ms exceeds its pace at 101 ms.
LEAST_RATIO = 2.5
# Most generations counted between two pictures: fewer than the glider's period on the board.
LIMIT = 5000


def check(session, _options):
    numbers = session.numbers
    program = session.start()
    window = program.window(numbers.window_title)
    harness.drag(window, numbers, 1, GLIDER)
    glider = picture.board_of(numbers, GLIDER)

    def drawn():
        shown = picture.decode(window.grab(), numbers)
        return (shown == glider).all(), "live cells %s" % picture.cells_of(shown)
    poll(10, "the glider to be drawn", drawn)
    window.keys("space")

    def after(keysym, presses, seconds):
        window.keys(*[keysym] * presses)
        rate = pace(window, numbers, seconds, 2, LIMIT)
        print("after %s %d times: %.2f generations a second" % (keysym, presses, rate))
        return rate

    def expect_faster(fast, slow, what):
        if fast < LEAST_RATIO * slow:
            raise Failure(what, "  expected: at 1 ms at least %g times the pace at 101 ms"
                          % LEAST_RATIO, "  actual:   %.2f and %.2f generations a second, "
                          "%.2f times" % (fast, slow, fast / slow if slow else float("inf")))

    shortest = after("KP_Subtract", 5, 2)
    longest = after("equal", 11, 3)
    expect_faster(shortest, longest, "the keypad's - to 1 ms, then = to 101 ms")
    window.keys(*["minus"] * 10)
    expect_faster(shortest, after("KP_Add", 11, 3), "- to 1 ms, then the keypad's + to 101 ms")

    program.expect_quit(window)
    print("keys test passed")


harness.run(check, "keys_test.py PROGRAM...")
