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
    pace(window, numbers, seconds, pictures, limit, thread=None)
                                   generations a second, by the model's own step, between
                                   pictures taken `seconds` apart; with the program's loop
                                   thread, a second of the time that thread was given
    waited_ms(thread)              how long a thread (pid, tid) has waited for a processor
    with realtime(pids):           the processes' threads at real-time priority meanwhile
    x_server()                     the X server of the check's session, as ids for realtime
"""

import contextlib
import os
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


def _threads(pids):
    """The ids of every thread of the processes now."""
    found = []
    for pid in pids:
        try:
            found += [int(tid) for tid in os.listdir("/proc/%d/task" % pid)]
        except FileNotFoundError:
            pass
    return found


def _stat(pid):
    """The command name and the parent's id of a process, or None when it has ended."""
    try:
        with open("/proc/%d/stat" % pid, encoding="utf-8", errors="replace") as stat:
            command, _, rest = stat.read().partition(" (")[2].rpartition(") ")
    except OSError:
        return None
    return command, int(rest.split()[1])


def x_server():
    """The ids of the X server that session.sh, this check's parent, started (under timeout):
    the program's frames wait for it."""
    found = []
    for name in os.listdir("/proc"):
        seen = _stat(int(name)) if name.isdigit() else None
        if seen and seen[0] == "Xvfb":
            parent = _stat(seen[1])
            if parent and parent[1] == os.getppid():
                found.append(int(name))
    return found


@contextlib.contextmanager
def realtime(pids):
    """Gives every thread of the processes real-time priority (round robin, the lowest) while
    the block runs, and takes it back after: a floor on the pace promises what the program does
    on a machine that gives it a processor when it asks, and on a busy machine only real-time
    scheduling does. Threads they start meanwhile inherit it. Gives True, or False where the
    priority cannot be had (without CAP_SYS_NICE): the block then runs as it is."""
    raised = []
    try:
        for tid in _threads(pids):
            try:
                os.sched_setscheduler(tid, os.SCHED_RR, os.sched_param(1))
                raised.append(tid)
            except ProcessLookupError:
                pass
            except PermissionError:
                break
        yield bool(raised)
    finally:
        if raised:
            for tid in _threads(pids):
                try:
                    os.sched_setscheduler(tid, os.SCHED_OTHER, os.sched_param(0))
                except (ProcessLookupError, PermissionError):
                    pass


def waited_ms(thread):
    """How long the thread (pid, tid) has waited for a processor while ready to run, in
    milliseconds: the run delay the kernel counts in its schedstat."""
    with open("/proc/%d/task/%d/schedstat" % thread, encoding="ascii") as schedstat:
        return int(schedstat.read().split()[1]) / 1e6


def pace(window, numbers, seconds, pictures, limit=5000, thread=None):
    """Generations a second over `pictures` pictures taken `seconds` apart, as the model's own
    step counts them: each picture's board is stepped until it equals the next's, at most
    `limit` times. The time counted runs from the start of the first picture's grab to the end
    of the last's: the longest that can have passed, so that the rate is not overstated.

    A loaded machine stretches that time by as long as the program's loop waited for a
    processor. Given `thread`, the (pid, tid) of the thread that runs the loop, the time counted
    is only what the machine gave it: the time less the thread's run delay over it, for a
    floor on the pace that load alone cannot break. (Where the thread sleeps the loop's delay,
    no rate beyond what the delay allows can come of it; a browser's thread may wait for other
    work while the program sleeps, so a ceiling is checked on the plain time.)"""
    taken = []  # (when the grab began, when it ended, the board, the loop's wait until then)
    for number in range(pictures):
        if number:
            time.sleep(seconds)
        began = time.monotonic()
        waited = waited_ms(thread) if thread else 0
        board = picture.decode(window.grab(), numbers)
        taken.append((began, time.monotonic(), board, waited))
    total = 0
    for (began, _, board, _), (_, ended, later, _) in zip(taken, taken[1:]):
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
    if not thread:
        return total / elapsed
    # The wait is read before each grab: the last grab's own wait is left in the time given.
    given = elapsed - (taken[-1][3] - taken[0][3]) / 1000
    print("the loop's thread waited %.2f s of it for a processor: %.1f generations a second "
          "of the %.2f s it was given" % (elapsed - given, total / given, given))
    return total / given
