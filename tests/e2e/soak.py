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
board, 6,912 generations; a turn sleeps at least 1 ms, so at most 1,000 turns fall in a second,
and pictures taken at most 6.5 s apart are unambiguous.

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
import time

import harness
import picture
import xwindow
from checks import Failure, expect_eq, poll

# Resident memory is compared at one steady point, the window at its first size after each
# disturbance: there, after warm-up, no sample may exceed the highest of warm-up by more than
# this. Over 20,000 turns a leak of 320 bytes a turn passes it, and so does leaking a replaced
# board (20,736 bytes) on each of the 1,200 refills and clears of the two later rounds. Without
# a leak, samples at the steady point repeat to within a few KiB once glibc's heap and Mesa's
# buffers have reached their largest, which the two warm-up rounds' window sizes and refills
# bring about; the samples in between (other sizes) are reported only.
RSS_BOUND_KIB = 6144
# The longest the soak may take to count its generations.
COUNT_SECONDS = 300
# The longest time between two pictures of the glider that still tells its move (see above).
LONGEST_GAP_MS = 6500

GLIDER = [(11, 10), (12, 11), (10, 12), (11, 12), (12, 12)]


class Soak:
    def __init__(self, session, leak_check):
        self.numbers = session.numbers
        self.leak_check = leak_check
        self.target_generations = 2000 if leak_check else 20000
        self.warm_up_rounds = 1 if leak_check else 2
        self.rounds_after = 1 if leak_check else 2
        self.program = session.start()
        self.window = self.program.window(self.numbers.window_title)
        self.pid = self.window.process()
        self.minimum_size = (self.numbers.minimum_pitch * self.numbers.board_width,
                             self.numbers.minimum_pitch * self.numbers.board_height)
        self.samples = []  # (label, KiB)
        self.steady_samples = []
        self.generations = 0
        self.board = None
        self.last_ms = 0

    # --- Watching the program -------------------------------------------------------------

    def rss(self, label):
        """Records the program's resident memory now, in KiB."""
        self.program.expect_running()
        with open("/proc/%d/status" % self.pid, encoding="ascii") as status:
            kib = int(re.search(r"^VmRSS:\s+(\d+) kB$", status.read(), re.MULTILINE).group(1))
        self.samples.append((label, kib))

    def steady(self, label):
        """Puts the window back to its first size and records the resident memory there."""
        harness.resize(self.window, self.numbers.window_width, self.numbers.window_height)
        time.sleep(0.3)
        self.rss(label)
        self.steady_samples.append(self.samples[-1])

    # --- Acting on the window -------------------------------------------------------------

    def burst_keys(self, count, *keysyms):
        """COUNT rounds of the keys, in one xdotool call without pauses, so that they reach the
        program's queue together."""
        subprocess.run(["xdotool", "key", "--delay", "0"] + list(keysyms) * count, check=True,
                       timeout=60)

    def burst_motion(self, count, button=None):
        """COUNT pointer moves in one xdotool call, over the window and past each of its edges,
        on screen coordinates; with BUTTON held throughout when given."""
        x0, y0 = self.window.origin()
        width, height = self.window.size()
        screen_width, screen_height = self.window.screen_size()
        moves = []
        if button:
            moves += ["mousemove", "--window", str(self.window.id), "1", "1", "mousedown",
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
        subprocess.run(["xdotool"] + moves, check=True, timeout=120)

    def abuse_round(self, label):
        """A round of everything at once, on a running random board: refills, drags with
        either button across the window and off its edges, bursts of the bound keys, and
        resizes from the smallest window to one larger than the screen, drags included at
        every size."""
        self.window.keys("c", "r", "space")
        self.rss("refilled and running")
        self.burst_motion(1500, 1)
        self.rss("left drag burst, 1,500 moves")
        self.burst_motion(1500, 3)
        self.rss("right drag burst, 1,500 moves")
        # Even counts of space keep the run going; plus past its top and minus back down to 1.
        self.burst_keys(300, "r", "c", "space", "space")
        self.burst_keys(12, "plus")
        self.burst_keys(12, "minus")
        self.rss("key burst, 1,224 presses")
        screen_width, screen_height = self.window.screen_size()
        for width, height in (self.minimum_size, (800, 720), (300, 200), (1, 1),
                              (screen_width, screen_height), (1920, 1080)):
            harness.resize(self.window, width, height)
            self.burst_motion(200, 1)
            time.sleep(0.3)
            self.rss("window %d x %d" % (width, height))
        self.window.keys("r")
        self.steady(label)

    def disturb(self, number):
        """One of the ways of disturbing the program that leave the glider alone, by number.
        Some leave the window at another size, where the glider is then counted."""
        kind = number % 6
        if kind == 0:
            self.burst_motion(2000)
        elif kind == 1:
            self.burst_keys(250, "x", "Escape", "F1", "KP_Multiply")
        elif kind == 2:
            harness.resize(self.window, *self.minimum_size)
        elif kind == 3:
            harness.resize(self.window, 1, 1)
            time.sleep(0.5)
            harness.resize(self.window, 300, 200)
            time.sleep(0.5)
            harness.resize(self.window, self.numbers.window_width, self.numbers.window_height)
        elif kind == 4:
            harness.resize(self.window, 1920, 1080)
        else:
            harness.resize(self.window, 1000, 600)

    # --- The glider -----------------------------------------------------------------------

    def shown_board(self):
        """The board the window shows at its current size; a window too small to read cells
        from counts as a failed grab, which a poll tries again."""
        width, height = self.window.size()
        across, down = picture.pitch(self.numbers, width, height)
        if across < 2 or down < 2:
            raise xwindow.GrabFailed(
                "a window of %d x %d, too small to read cells from" % (width, height))
        return picture.decode(self.window.grab(), self.numbers)

    def count(self):
        """Takes a picture of the glider and adds the generations since the last one."""
        period = 4 * math.lcm(self.numbers.board_width, self.numbers.board_height)
        found = {}

        def glider_seen():
            self.program.expect_running()
            board = self.shown_board()
            found["board"] = board
            found["generations"] = picture.generations_between(self.board, board, period)
            return (found["generations"] is not None,
                    "live cells %s, no later generation of the glider"
                    % picture.cells_of(board)[:10])
        poll(10, "the glider in the window", glider_seen)
        now = time.monotonic_ns() // 1000000
        if now - self.last_ms > LONGEST_GAP_MS:
            raise Failure("pictures of the glider %d ms apart: too far to count"
                          % (now - self.last_ms))
        self.generations += found["generations"]
        self.board = found["board"]
        self.last_ms = now

    # --- The soak -------------------------------------------------------------------------

    def run(self):
        self.rss("start")
        self.window.keys(*["minus"] * 5)
        start = time.monotonic()

        # Warm-up: every disturbance, at every window size the soak uses.
        for number in range(1, self.warm_up_rounds + 1):
            self.abuse_round("warm-up round %d" % number)
        warm_index = len(self.steady_samples)

        # Counted: the glider on an empty, paused board (c pauses a run after one step), then
        # running.
        self.window.keys("c")
        time.sleep(0.5)
        harness.drag(self.window, self.numbers, 1, GLIDER)
        glider = picture.board_of(self.numbers, GLIDER)

        def drawn():
            shown = self.shown_board()
            return (shown == glider).all(), "live cells %s" % picture.cells_of(shown)[:10]
        poll(10, "the glider to be drawn", drawn)
        self.board = glider
        self.window.keys("space")
        self.last_ms = time.monotonic_ns() // 1000000
        count_start = time.monotonic()
        rounds = 0
        while self.generations < self.target_generations:
            if time.monotonic() - count_start >= COUNT_SECONDS:
                raise Failure("only %d generations in %ds; %d wanted"
                              % (self.generations, COUNT_SECONDS, self.target_generations))
            self.disturb(rounds)
            self.count()
            self.steady("counting: %d generations" % self.generations)
            rounds += 1
        counted = time.monotonic() - count_start

        for number in range(1, self.rounds_after + 1):
            self.abuse_round("round %d after counting" % number)
        total = time.monotonic() - start

        self.window.keys("q")
        status = self.program.wait(60)
        if status != 0:
            raise Failure("exit status after q: %d, not 0; the program's standard error:"
                          % status, self.program.error()[-20000:])
        self.program.expect_no_report()

        warm_peak = max(kib for _, kib in self.steady_samples[:warm_index])
        peak_label, peak = max(self.steady_samples[warm_index:], key=lambda sample: sample[1])
        print("soak: %d generations counted (as many loop turns) in %.1fs, %.1fs in all"
              % (self.generations, counted, total))
        print("soak: %d disturbances while counting, %d rounds of refills, drags, key bursts "
              "and resizes" % (rounds, self.warm_up_rounds + self.rounds_after))
        print("soak: resident memory at start %d KiB; at the first size: warm-up peak %d KiB, "
              "later peak %d KiB (%s), end %d KiB; overall peak %d KiB"
              % (self.samples[0][1], warm_peak, peak, peak_label, self.samples[-1][1],
                 max(kib for _, kib in self.samples)))
        print("soak: resident memory samples (KiB): %s"
              % " ".join(str(kib) for _, kib in self.samples))
        if self.leak_check:
            error = self.program.error()
            if "Suppressions used" in error:
                print(error[error.index("Suppressions used"):][:2000])
            print("soak with leak check passed")
            return
        if peak > warm_peak + RSS_BOUND_KIB:
            raise Failure("resident memory after warm-up grew past the bound of %d KiB"
                          % RSS_BOUND_KIB, "  warm-up peak: %d KiB" % warm_peak,
                          "  later peak:   %d KiB (%s)" % (peak, peak_label),
                          "  at the first size: %s"
                          % " ".join(str(kib) for _, kib in self.steady_samples))
        print("soak passed")


def check(session, options):
    unknown = options - {"--leak-check"}
    expect_eq("options the soak does not know", set(), unknown)
    Soak(session, "--leak-check" in options).run()


harness.run(check, "soak.py [--leak-check] PROGRAM...")
