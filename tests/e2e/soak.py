"""A long run of the real program in a real window at the smallest delay, under everything the
mouse, the keyboard and the window system can send: random boards refilled again and again
while running, drags across the window and off all its edges, resizes down to a window too
small for a pixel per cell and up past the screen, and bursts of thousands of queued events.
It passes when the program is still there throughout, a glider it was given kept its five
cells for at least 20,000 generations, its resident memory stayed flat after warm-up, and it
still ends with exit status 0 on q.

Counting loop turns: while running, every turn of the loop takes exactly one generation. The
generations between two pictures of the glider are counted by stepping the first board with
the model's own step until it equals the second. A glider comes back to the same board after
four generations times lcm(192, 108) = 1728 cells of its diagonal journey around the wrapped
board, 6,912 generations, so the count needs a bound on the turns between two pictures. A
turn sleeps at least 1 ms: the program makes at most one turn per millisecond that it runs.
While counting, the program is therefore held stopped (SIGSTOP) and let run in slices of a
second, its pictures are taken while it is stopped and read while it runs its next slice, and
the disturbances go on meanwhile from a thread of their own: the program's running time
between two pictures, not the time a loaded machine takes to take them or to send a
disturbance, bounds the count, and it stays far below 6.9 s. Only the time the machine gave
the loop's thread counts (the slices less its run delay in /proc, the time it waited for a
processor): a turn's sleep is time given, so the bound holds, and a machine so busy that the
program draws nothing readable for seconds of wall time does not make the count undecidable.

Resident memory is sampled at one steady point: the window at 384 x 216, two pixels a cell,
the smallest size at which cells can be read, once the program has drawn a frame there, of the
empty board after each round of disturbances and of the glider while counting. It must stay
flat after warm-up. Four things moved it without a leak, and are pinned:
- glibc's malloc puts blocks of 128 KiB or more (the window-sized buffers of Mesa's software
  renderer) into its heap, rather than mapping them, once one such block has been freed, so
  the heap's size came to follow the order in which frames of each size were drawn, which load
  decides; the program runs with that threshold fixed, so those buffers are mapped and
  unmapped with the window's size;
- Mesa keeps one or two buffers of the window's size, as the events before decide: at 384 x
  216 one is 324 KiB, at the first size 3.5 MiB;
- a random board's frames take two MiB or so more of the heap than the glider's, given back
  later: the samples are of the empty board or the glider;
- SDL's and Xlib's event queues keep their entries once allocated, as many as were ever
  waiting at once; the first warm-up round sends its drags and keys while the program is
  stopped, so that the queues hold a whole round's events at once, more than any later burst
  piles up; the program holds more for a while after that round, so the second round's sample
  is the one later samples are compared with.
tests/RELIABILITY.md has the measurements.

Usage: session.sh soak.py PROGRAM...               the soak, with the bound on resident memory
       session.sh soak.py --leak-check PROGRAM...  a shorter soak for a build with
                                                   LeakSanitizer, whose check at exit decides
                                                   the exit status; resident memory is reported
                                                   but not bounded, as the sanitizer's own
                                                   allocator keeps freed memory in quarantine
"""

import math
import re
import subprocess
import threading
import time

import harness
import picture
import xwindow
from checks import Failure, expect_eq, poll

# Resident memory is compared at one steady point (see above): there, no later sample may
# exceed the last one of warm-up by more than this. Without a leak the samples there stay
# within a few hundred KiB of each other. A leak of 320 bytes a turn leaks 6.7 MB of heap over
# the 20,000 turns counted, of which up to 2.5 MB can fill what a random board's frames gave
# back to the heap before, leaving 4 MB to show; leaking a replaced board (20,736 bytes) on
# each of the 1,200 refills and clears of the two later rounds shows 25 MB.
RSS_BOUND_KIB = 2048
# The program's settings for the soak: blocks of 128 KiB and more always mapped by malloc of
# their own (see above), and SDL's count of the most events ever waiting in its queue, written
# to standard error at exit.
SETTINGS = {"GLIBC_TUNABLES": "glibc.malloc.mmap_threshold=131072",
            "SDL_EVENT_QUEUE_STATISTICS": "1"}
# The longest the soak may take to count its generations: a bound against a hang, with room for
# a machine busy enough to give the program a tenth of a core.
COUNT_SECONDS = 600
# The program runs this long between pictures of the glider, or only while the last picture is
# read when it shows no frame that can be read yet (the window is too small, or a resize is on
# its way to the program).
SLICE_SECONDS = 1
# The longest the program may run between two pictures of the glider that still tell its move
# (see above): at most one turn a millisecond, and a period of 6,912.
LONGEST_RUN_MS = 6500

GLIDER = [(11, 10), (12, 11), (10, 12), (11, 12), (12, 12)]


class Soak:
    def __init__(self, session, leak_check):
        self.numbers = session.numbers
        self.leak_check = leak_check
        self.target_generations = 2000 if leak_check else 20000
        self.warm_up_rounds = 1 if leak_check else 2
        self.rounds_after = 1 if leak_check else 2
        self.program = session.start(SETTINGS)
        self.window = self.program.window(self.numbers.window_title)
        # The disturbances while counting run on a thread of their own, with an X connection
        # of their own.
        self.hand = xwindow.Window(self.window.id)
        self.pid = self.window.process()
        self.minimum_size = (self.numbers.minimum_pitch * self.numbers.board_width,
                             self.numbers.minimum_pitch * self.numbers.board_height)
        self.first_size = (self.numbers.window_width, self.numbers.window_height)
        self.steady_size = (2 * self.numbers.board_width, 2 * self.numbers.board_height)
        self.period = 4 * math.lcm(self.numbers.board_width, self.numbers.board_height)
        self.samples = []  # (label, KiB)
        self.steady_samples = []
        self.generations = 0
        self.pictures = 0
        self.longest_run_ms = 0
        self.running_ms = 0
        # The program's running time since the last picture of the glider that was counted.
        self.unseen_ms = 0
        self.board = None

    # --- Watching the program -------------------------------------------------------------

    def rss(self, label):
        """Records the program's resident memory now, in KiB."""
        self.program.expect_running()
        with open("/proc/%d/status" % self.pid, encoding="ascii") as status:
            kib = int(re.search(r"^VmRSS:\s+(\d+) kB$", status.read(), re.MULTILINE).group(1))
        self.samples.append((label, kib))

    def grab(self):
        """The window's picture now, or None while it cannot be read (say, as it changes
        size)."""
        try:
            return self.window.grab()
        except xwindow.GrabFailed:
            return None

    def read(self, shot, grids=(False,)):
        """The board a picture shows, or None unless it is a frame the program drew at the
        window's present size, pixel for pixel, with the grid or without as `grids` allows:
        not while the window is too small to read cells from, nor while a frame of the size
        before a resize still shows."""
        if shot is None:
            return None
        height, width = shot.shape[:2]
        if min(picture.pitch(self.numbers, width, height)) < 2:
            return None
        board = picture.decode(shot, self.numbers)
        if all(picture.differences(shot, picture.draw(board, self.numbers, width, height, grid))
               for grid in grids):
            return None
        return board

    def steady(self, label):
        """Puts the running program's window at the steady size and records the resident memory
        once a frame of the empty board shows there. The empty board looks the same at every
        size, so the board is first filled at random, until a frame of it shows: one that the
        program drew at this size, as no frame of another size reads as a board here, pixel for
        pixel, unless it is empty. Then it is cleared (the run pauses). SDL 2.26 on X11 can
        miss the release that ends a fast drag leaving the window, so the frames may show the
        grid."""
        harness.resize(self.window, *self.steady_size)
        for key, empty in (("r", False), ("c", True)):
            self.window.keys(key)

            def shown():
                board = self.read(self.grab(), (False, True))
                return (board is not None and board.any() != empty,
                        "no frame of %s board at the steady size yet"
                        % ("the empty" if empty else "a filled"))
            poll(60, "a frame of %s board at the steady size" % ("the empty" if empty else
                                                                 "a filled"), shown)
        self.rss(label)
        self.steady_samples.append(self.samples[-1])

    # --- Acting on the window -------------------------------------------------------------

    @staticmethod
    def burst_keys(count, *keysyms):
        """COUNT rounds of the keys, in one xdotool call without pauses, so that they reach the
        program's queue together."""
        subprocess.run(["xdotool", "key", "--delay", "0"] + list(keysyms) * count, check=True,
                       timeout=120 + count)

    @staticmethod
    def burst_motion(window, count, button=None):
        """COUNT pointer moves in one xdotool call, over the window and past each of its edges,
        on screen coordinates; with BUTTON held throughout when given."""
        x0, y0 = window.origin()
        width, height = window.size()
        screen_width, screen_height = window.screen_size()
        moves = []
        if button:
            moves += ["mousemove", "--window", str(window.id), "1", "1", "mousedown",
                      str(button)]
        for i in range(count):
            # A walk that sweeps the window diagonally and, every eighth move, leaves it past
            # one of its edges or the screen's corners.
            kind = i % 8
            if kind == 3:
                x, y = x0 - 40 - i % 100, y0 + i * 7 % (height + 1)
            elif kind == 5:
                x, y = x0 + width + 30, y0 + height + 30
            elif kind == 7:
                x = 0 if i % 2 else screen_width - 1
                y = 0 if i % 3 else screen_height - 1
            else:
                x, y = x0 + i * 13 % (width + 1), y0 + i * 11 % (height + 1)
            moves += ["mousemove", str(x), str(y)]
        if button:
            moves += ["mouseup", str(button)]
        subprocess.run(["xdotool"] + moves, check=True, timeout=120 + count // 10)

    def abuse_round(self, label, piled_up=False):
        """A round of everything at once, on a running random board: refills, drags with
        either button across the window and off its edges, bursts of the bound keys, and
        resizes from the smallest window to one larger than the screen, drags included at
        every size. PILED_UP sends the drags and keys while the program is stopped, so that
        all of them wait in its queues at once."""
        self.window.keys("c", "r", "space")
        self.rss("refilled and running")
        if piled_up:
            harness.halt(self.pid)
        self.burst_motion(self.window, 1500, 1)
        self.rss("left drag burst, 1,500 moves")
        self.burst_motion(self.window, 1500, 3)
        self.rss("right drag burst, 1,500 moves")
        # Even counts of space keep the run going; plus past its top and minus back down to 1.
        self.burst_keys(300, "r", "c", "space", "space")
        self.burst_keys(12, "plus")
        self.burst_keys(12, "minus")
        if piled_up:
            harness.resume(self.pid)
        self.rss("key burst, 1,224 presses")
        screen_width, screen_height = self.window.screen_size()
        for width, height in (self.minimum_size, (800, 720), (300, 200), (1, 1),
                              (screen_width, screen_height), (1920, 1080)):
            harness.resize(self.window, width, height)
            self.burst_motion(self.window, 200, 1)
            time.sleep(0.3)
            self.rss("window %d x %d" % (width, height))
        self.steady(label)

    def disturb(self, number):
        """One of the ways of disturbing the program that leave the glider alone, by number,
        through the disturbing thread's own connection. Some leave the window at another size,
        where the glider is then counted."""
        kind = number % 6
        if kind == 0:
            self.burst_motion(self.hand, 2000)
        elif kind == 1:
            self.burst_keys(250, "x", "Escape", "F1", "KP_Multiply")
        elif kind == 2:
            harness.resize(self.hand, *self.minimum_size)
        elif kind == 3:
            harness.resize(self.hand, 1, 1)
            time.sleep(0.5)
            harness.resize(self.hand, 300, 200)
            time.sleep(0.5)
            harness.resize(self.hand, *self.first_size)
        elif kind == 4:
            harness.resize(self.hand, 1920, 1080)
        else:
            harness.resize(self.hand, 1000, 600)

    # --- The glider -----------------------------------------------------------------------

    def count_through(self, what, action):
        """Runs `action` on a thread of its own while the glider runs, and counts the glider's
        generations in pictures taken while the program is stopped between slices of its
        running time, until a picture taken after the action ended has been counted. Each
        picture is read while the program runs its next slice; one that cannot be read ends
        that slice early, to try again soon. Leaves the program stopped."""
        failures = []

        def act():
            try:
                action()
            except Exception as failure:  # pylint: disable=broad-except
                failures.append(failure)
        thread = threading.Thread(target=act, name=what)
        thread.start()
        taken = counted = False
        shot = shot_ended = None
        try:
            while True:
                ended = not thread.is_alive()
                running = harness.Slice(self.pid, SLICE_SECONDS)
                try:
                    if taken:
                        counted = self.count_shot(what, shot)
                        if shot_ended or not counted:
                            running.cut()
                finally:
                    running.wait()
                    slice_ms = running.given_ms
                self.running_ms += slice_ms
                self.unseen_ms += slice_ms
                self.program.expect_running()
                if counted and shot_ended:
                    break
                if self.unseen_ms > LONGEST_RUN_MS:
                    raise Failure("%s: the program was given %d ms without a picture of the "
                                  "glider that can be read; beyond %d ms its move cannot be told"
                                  % (what, self.unseen_ms, LONGEST_RUN_MS))
                shot, shot_ended, taken = self.grab(), ended, True
        finally:
            thread.join()
        if failures:
            raise failures[0]

    def count_shot(self, what, shot):
        """Counts the generations from the last picture of the glider to this one, taken
        `self.unseen_ms` of running later, while the program runs on; False if the picture
        cannot be read."""
        board = self.read(shot)
        # The window shows only the background before the program has drawn there after a
        # resize: no picture of the glider, which is never without cells.
        if board is None or not board.any():
            return False
        # At most one turn a millisecond of running, one begun before, and a frame on its way
        # to the X server at either end.
        limit = min(int(self.unseen_ms) + 3, self.period - 1)
        generations = picture.generations_between(self.board, board, limit)
        if generations is None:
            raise Failure("%s: a picture shows no later generation of the glider within %d, "
                          "the most that %d ms of running can make"
                          % (what, limit, self.unseen_ms),
                          "  live cells before: %s" % picture.cells_of(self.board)[:10],
                          "  live cells now:    %s" % picture.cells_of(board)[:10])
        self.generations += generations
        self.pictures += 1
        self.longest_run_ms = max(self.longest_run_ms, self.unseen_ms)
        self.board = board
        # The running time since this picture is the slice under way.
        self.unseen_ms = 0
        return True

    def count(self):
        """The glider, drawn on an empty board and left running while the disturbances come,
        counted until it has made the generations wanted; each disturbance is followed by the
        window's steady size, where the resident memory is sampled. The glider is drawn at
        the window's first size."""
        harness.resize(self.window, *self.first_size)
        self.window.keys("c")
        # A click of either button where the board is not (pressed and released in place, it
        # edits nothing) ends any press whose release SDL missed (see steady), which would
        # otherwise keep the drag below from starting, or make it erase.
        width, height = self.window.size()
        for button in (1, 3):
            self.window.press(button, width - 1, height - 1)
            self.window.release(button)
        time.sleep(0.5)
        harness.drag(self.window, self.numbers, 1, GLIDER)
        glider = picture.board_of(self.numbers, GLIDER)

        def drawn():
            shown = self.read(self.grab())
            return (shown is not None and (shown == glider).all(),
                    "live cells %s" % (None if shown is None else picture.cells_of(shown)[:10]))
        poll(60, "the glider to be drawn", drawn)
        self.board = glider
        # c paused the run after one step; space, sent while the program is stopped, runs it.
        harness.halt(self.pid)
        self.window.keys("space")
        start = time.monotonic()
        rounds = 0
        try:
            while self.generations < self.target_generations:
                if time.monotonic() - start >= COUNT_SECONDS:
                    raise Failure("only %d generations in %ds; %d wanted"
                                  % (self.generations, COUNT_SECONDS, self.target_generations))
                number = rounds
                self.count_through("disturbance %d" % number, lambda: self.disturb(number))
                self.count_through("at the steady size",
                                   lambda: harness.resize(self.hand, *self.steady_size))
                self.rss("counting: %d generations" % self.generations)
                self.steady_samples.append(self.samples[-1])
                rounds += 1
        finally:
            harness.resume(self.pid)
        return rounds, time.monotonic() - start

    # --- The soak -------------------------------------------------------------------------

    def run(self):
        self.rss("start")
        self.window.keys(*["minus"] * 5)
        start = time.monotonic()

        # Warm-up: every disturbance, at every window size the soak uses; the first round's
        # drags and keys wait in the program's queues all at once.
        for number in range(1, self.warm_up_rounds + 1):
            self.abuse_round("warm-up round %d" % number, piled_up=number == 1)
        warm_index = len(self.steady_samples)

        rounds, counted = self.count()

        for number in range(1, self.rounds_after + 1):
            self.abuse_round("round %d after counting" % number)
        total = time.monotonic() - start

        self.window.keys("q")
        status = self.program.wait(60)
        if status != 0:
            raise Failure("exit status after q: %d, not 0; the program's standard error:"
                          % status, self.program.error()[-20000:])
        self.program.expect_no_report()

        # The last warm-up round's sample: the round that fills the queues holds more for a
        # while after.
        warm_kib = self.steady_samples[warm_index - 1][1]
        peak_label, peak = max(self.steady_samples[warm_index:], key=lambda sample: sample[1])
        queued = re.search(r"Maximum events in-flight: (\d+)", self.program.error())
        print("soak: %d generations counted (as many loop turns) in %.1fs, of which the "
              "program was given %.1fs (%.0f turns a second); %.1fs in all"
              % (self.generations, counted, self.running_ms / 1000,
                 self.generations * 1000 / self.running_ms, total))
        print("soak: %d disturbances while counting, %d pictures of the glider, the program "
              "given at most %d ms between two; %d rounds of refills, drags, key bursts and "
              "resizes" % (rounds, self.pictures, self.longest_run_ms,
                           self.warm_up_rounds + self.rounds_after))
        print("soak: at most %s events waiting at once in SDL's queue"
              % (queued.group(1) if queued else "(not reported)"))
        print("soak: resident memory at start %d KiB; at the steady size: after warm-up %d KiB, "
              "later peak %d KiB (%s), end %d KiB; overall peak %d KiB"
              % (self.samples[0][1], warm_kib, peak, peak_label, self.samples[-1][1],
                 max(kib for _, kib in self.samples)))
        print("soak: resident memory at the steady size (KiB): %s"
              % " ".join(str(kib) for _, kib in self.steady_samples))
        print("soak: resident memory samples (KiB): %s"
              % " ".join(str(kib) for _, kib in self.samples))
        if self.leak_check:
            error = self.program.error()
            if "Suppressions used" in error:
                print(error[error.index("Suppressions used"):][:2000])
            print("soak with leak check passed")
            return
        if peak > warm_kib + RSS_BOUND_KIB:
            raise Failure("resident memory after warm-up grew past the bound of %d KiB"
                          % RSS_BOUND_KIB, "  after warm-up: %d KiB" % warm_kib,
                          "  later peak:   %d KiB (%s)" % (peak, peak_label),
                          "  at the steady size: %s"
                          % " ".join(str(kib) for _, kib in self.steady_samples))
        print("soak passed")


def check(session, options):
    unknown = options - {"--leak-check"}
    expect_eq("options the soak does not know", set(), unknown)
    Soak(session, "--leak-check" in options).run()


harness.run(check, "soak.py [--leak-check] PROGRAM...")
