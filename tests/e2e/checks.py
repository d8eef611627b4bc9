"""What the checks that read the program's pictures share, wherever the program runs: in an X
window (harness.py, xwindow.py) or in a browser (../web/browser.py). A *window* here is anything
with a `grab()` that gives its picture now (see picture.py); nothing here knows how.

    Failure(what, *lines)          a failed check: its reason, then lines that show expected
                                   against actual
    expect_eq(what, expected, actual)
    poll(seconds, what, check)     calls check() until it gives (True, seen), for a while
    NotYet                         raised by a look that cannot be taken yet: poll tries again
    shows_board(window, numbers, board, grid=False)
                                   a check for poll: the picture is exactly that board's
    shows_random_board(window, numbers, grid=False)
                                   a check for poll: the picture is exactly the board it shows,
                                   about half of it live
    expect_steady(window, numbers, board, count, apart)
                                   `count` pictures, `apart` seconds apart, all of that board
    pace(window, numbers, seconds, pictures)
                                   generations a second, by the model's own step, between
                                   pictures taken `seconds` apart
"""

import time

import picture


class Failure(Exception):
    """A failed check: its reason, then lines that show expected against actual."""

    def __init__(self, what, *lines):
        super().__init__("\n".join((what,) + lines))


class NotYet(Exception):
    """A look that cannot be taken yet, such as a window that changed size while it was read:
    a poll tries again."""


def expect_eq(what, expected, actual):
    if expected != actual:
        raise Failure(what, "  expected: %r" % (expected,), "  actual:   %r" % (actual,))


def poll(seconds, what, check):
    """Calls `check` until it gives (True, seen), for at most `seconds`; `seen` says what it saw,
    which the failure then shows. A look that raises NotYet counts as not yet."""
    deadline = time.monotonic() + seconds
    seen = ""
    while True:
        try:
            done, seen = check()
        except NotYet as failure:
            done, seen = False, str(failure)
        if done:
            return seen
        if time.monotonic() >= deadline:
            raise Failure("timed out after %gs waiting for %s" % (seconds, what),
                          "  last seen: %s" % seen)
        time.sleep(0.05)


def shows_board(window, numbers, board, grid=False):
    """A check for `poll`: whether the window shows, pixel for pixel, `board` (with the grid
    of a held button for `grid`) at the pitch of the window's size; what differs, and the live
    cells shown where they can be read, when not."""
    def check():
        shot = window.grab()
        height, width = shot.shape[:2]
        wrong = picture.differences(shot, picture.draw(board, numbers, width, height, grid))
        if wrong and min(picture.pitch(numbers, width, height)) >= 2:
            wrong += "; live cells shown: %s" % picture.cells_of(picture.decode(shot, numbers))
        return not wrong, wrong or "as the model draws it"
    return check


def shows_random_board(window, numbers, grid=False, share=(0.4, 0.6)):
    """A check for `poll`: whether the window shows, pixel for pixel, the board it shows (with
    the grid of a held button for `grid`), with between the two shares of its cells live."""
    def check():
        shot = window.grab()
        height, width = shot.shape[:2]
        board = picture.decode(shot, numbers)
        live, total = int(board.sum()), board.size
        wrong = picture.differences(shot, picture.draw(board, numbers, width, height, grid))
        return (share[0] * total < live < share[1] * total and not wrong,
                "%d of %d cells live, %d x %d pixels: %s"
                % (live, total, width, height, wrong or "as the model draws them"))
    return check


def expect_steady(window, numbers, board, count, apart):
    """`count` pictures, taken `apart` seconds apart, all show exactly `board`."""
    for number in range(1, count + 1):
        time.sleep(apart)
        done, seen = shows_board(window, numbers, board)()
        if not done:
            raise Failure("picture %d of %d of a board that should stay as it is"
                          % (number, count), "  " + seen)


def pace(window, numbers, seconds, pictures, limit=5000):
    """Generations a second over `pictures` pictures taken `seconds` apart, as the model's own
    step counts them: each picture's board is stepped until it equals the next's, at most
    `limit` times. The time counted runs from the start of the first picture's grab to the end
    of the last's: the longest that can have passed, so that the rate is not overstated."""
    taken = []  # (when the grab began, when it ended, the board)
    for number in range(pictures):
        if number:
            time.sleep(seconds)
        began = time.monotonic()
        board = picture.decode(window.grab(), numbers)
        taken.append((began, time.monotonic(), board))
    total = 0
    for (began, _, board), (_, ended, later) in zip(taken, taken[1:]):
        generations = picture.generations_between(board, later, limit)
        if generations is None:
            raise Failure("a picture is no later generation of the one before it, within %d"
                          % limit, "  live cells before: %d, after: %d"
                          % (board.sum(), later.sum()))
        print("%d generations in at most %.2f s: %.1f a second"
              % (generations, ended - began, generations / (ended - began)))
        total += generations
    elapsed = taken[-1][1] - taken[0][0]
    print("overall: %d generations in at most %.2f s" % (total, elapsed))
    return total / elapsed
