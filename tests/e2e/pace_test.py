"""The plus and minus keys change the pace of the run. A glider, which never pauses the run,
crosses the board at delay 1 (minus five times from the first delay of 50) and at delay 101
(then plus eleven times); the generations it makes per second give the ratio of the two paces.
Each turn of the loop sleeps for the delay and draws one frame, so the ratio is
(101 + f) / (1 + f) for a frame time of f milliseconds: about 10 for f = 10, still 3 for
f = 50. The generations between two pictures are counted by stepping the first board with the
model's own step until it equals the second.

Load on the machine must not change the ratio: it would stretch f without bound. So the
program is held stopped (SIGSTOP) while its pictures are taken and let run in slices between
them, and its time is the slices' length less the time its loop's thread waited there for a
processor (the run delay the kernel counts in /proc/PID/schedstat): the time the machine
actually gave it. A frame also waits for Mesa's rendering threads and the X server, whose
waits that leaves in: the program and the X server run at real-time priority while measured
(checks.realtime), as on a machine that gives them a processor when they ask. At most one turn a millisecond of that can fall in a slice, which also bounds
the count between two pictures far below the glider's period on the wrapped board.

Usage: session.sh pace_test.py PROGRAM...
"""

import math
import subprocess
import time

import checks
import harness
import picture
from checks import Failure, expect_eq, poll

GLIDER = [(3, 2), (4, 3), (2, 4), (3, 4), (4, 4)]


def generation_rate(window, numbers, pid, slices, seconds):
    """Generations a second of the time the halted program was given, over `slices` slices of
    about `seconds` each; it is halted again after. Prints what it measured."""
    period = 4 * math.lcm(numbers.board_width, numbers.board_height)
    board = picture.decode(window.grab(), numbers)
    generations = 0
    ran = waited = 0
    for _ in range(slices):
        running = harness.Slice(pid, seconds)
        ran_ms = running.wait()
        ran += ran_ms
        waited += ran_ms - running.given_ms
        later = picture.decode(window.grab(), numbers)
        moved = picture.generations_between(board, later, min(int(ran_ms) + 3, period - 1))
        if moved is None:
            raise Failure("a picture shows no later generation of the glider within what %d ms "
                          "of running can make" % ran_ms,
                          "  live cells before: %s" % picture.cells_of(board),
                          "  live cells now:    %s" % picture.cells_of(later))
        generations += moved
        board = later
    print("  %d generations in %.2f s of running, of which the loop waited %.2f s for a "
          "processor: %.2f a second of running, %.2f a second of the time given"
          % (generations, ran / 1000, waited / 1000, generations * 1000 / ran,
             generations * 1000 / (ran - waited)))
    return generations * 1000 / (ran - waited)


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
    pid = window.process()
    harness.drag(window, numbers, 1, GLIDER)
    glider = picture.board_of(numbers, GLIDER)

    def drawn():
        shown = picture.decode(window.grab(), numbers)
        return (shown == glider).all(), "live cells %s" % picture.cells_of(shown)
    poll(60, "the glider to be drawn", drawn)

    # The keys are typed while the program runs, and it takes them before it is halted.
    try:
        window.keys(*["minus"] * 5, "space")
        time.sleep(0.5)
        harness.halt(pid)
        with checks.realtime([pid] + checks.x_server()) as raised:
            print("the program and the X server at real-time priority: %s"
                  % ("yes" if raised else "no, it cannot be had here"))
            print("at delay 1:")
            fast = generation_rate(window, numbers, pid, 4, 1)
        harness.resume(pid)
        window.keys(*["plus"] * 11)
        time.sleep(0.5)
        harness.halt(pid)
        with checks.realtime([pid] + checks.x_server()):
            print("at delay 101:")
            slow = generation_rate(window, numbers, pid, 3, 2)
    finally:
        harness.resume(pid)
    if slow <= 0:
        raise Failure("the glider did not move at delay 101")
    ratio = fast / slow
    print("generations a second of the time given: %.3f at delay 1, %.3f at delay 101, "
          "ratio %.2f" % (fast, slow, ratio))
    if not 2.5 <= ratio <= 120:
        raise Failure("pace ratio of delay 1 to delay 101", "  expected: between 2.5 and 120",
                      "  actual:   %.2f" % ratio)

    program.expect_quit(window)
    print("pace test passed")


harness.run(check, "pace_test.py PROGRAM...")
