"""Shared harness of the end-to-end checks written in Python, the counterpart of lib.sh for
checks that are programs (pictures, arithmetic) rather than glue: the program under test,
started through the one launcher (launch.sh) and stopped on every way out, held stopped and let
run in measured slices where a check bounds its turns by its running time (`halt`, `run_for`),
and the mouse on its X window. What does not depend on X (failures that say what they expected, bounded waits,
the pictures against the model, the pace) is in checks.py.

A check is a function given a `Session` (the program's numbers, picture.Numbers, from the file
that LIFE_NUMBERS names, and the means to start the program) and the check's options; `run`
calls it, and turns a failed check into "FAIL: ..." on standard error and exit status 1. The X
server (DISPLAY), and Wine where the program is a Windows one, are started by session.sh
before.
"""

import os
import queue
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time

import numpy

import picture
import xwindow
from checks import Failure, expect_eq, poll, waited_ms

LAUNCHER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "launch.sh")
# Milliseconds that a thread on a processor may still run after SIGSTOP was sent to it, until
# the interrupt that brings it the signal: microseconds, with room.
STOP_MARGIN_MS = 5


class Program:
    """The program, started in the background with standard error to a file and Mesa's
    software OpenGL (and any other settings given), bounded to 14 minutes: a soak on a busy
    machine, within its 15 and the X server's."""

    def __init__(self, command, scratch, settings=None):
        self.error_file = os.path.join(scratch, "program-%d.err" % time.monotonic_ns())
        open(self.error_file, "w", encoding="utf-8").close()
        environment = dict(os.environ, LIBGL_ALWAYS_SOFTWARE="1", **(settings or {}))
        self._process = subprocess.Popen(
            ["bash", LAUNCHER, self.error_file, "timeout", "-k", "5", "840"] + list(command),
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, env=environment)

    def error(self):
        with open(self.error_file, encoding="utf-8", errors="replace") as file:
            return file.read()

    def running(self):
        return self._process.poll() is None

    def expect_running(self):
        if not self.running():
            raise Failure("the program ended early (exit status %d); its standard error:"
                          % self._process.returncode, self.error())

    def window(self, title, from_screen=False, seconds=60):
        """Waits for its window of that title to be shown, and gives it the keyboard."""
        def shown():
            self.expect_running()
            found = xwindow.find(title)
            return found is not None, "no window \"%s\"" % title
        poll(seconds, "the program's window \"%s\" to be shown" % title, shown)
        window = xwindow.Window(xwindow.find(title), from_screen)
        expect_eq("the window's title", title, window.title())
        window.focus()
        return window

    def wait(self, seconds):
        """Waits for it to end and gives its exit status."""
        try:
            return self._process.wait(seconds)
        except subprocess.TimeoutExpired:
            raise Failure("timed out after %gs waiting for the program to end" % seconds) \
                from None

    def expect_quit(self, window, seconds=20):
        """q ends it with exit status 0 and no failure report on standard error."""
        window.keys("q")
        status = self.wait(seconds)
        if status != 0:
            raise Failure("exit status after q: %d, not 0; standard error:" % status,
                          self.error()[-20000:])
        self.expect_no_report()

    def expect_no_report(self):
        if re.search(r"^  at .+:[0-9]+$", self.error(), re.MULTILINE):
            raise Failure("the program reported a failure:", self.error())

    def stop(self):
        """Asks it to end, and ends it after 5 seconds."""
        if self.running():
            self._process.terminate()
            try:
                self._process.wait(5)
            except subprocess.TimeoutExpired:
                self._process.kill()
                self._process.wait()


def hold(window, numbers, button, cell):
    """Presses the button one pixel off the cell's middle (a press writes no cell) and keeps it
    held, at the pitch of the window's size. It returns once a frame shows the grid: the
    program has then drawn the board since the press, and the view edits only a board it has
    drawn. A press made while a slow start-up still readies the window can go unseen; it is
    then made again, a few times at most."""
    x, y = picture.cell_centre(picture.pitch(numbers, *window.size()), cell)

    def grid_shown():
        count = int(numpy.all(window.grab() == numbers.grid, axis=2).sum())
        return count > 0, "%d grid pixels" % count

    for attempt in range(1, 5):
        window.press(button, x - 1, y - 1)
        try:
            poll(10, "the grid while a button is held", grid_shown)
            return
        except Failure:
            if attempt == 4:
                raise
            print("no grid within 10s of press %d; pressing again" % attempt, file=sys.stderr)
            window.release(button)


def drag(window, numbers, button, cells):
    """Holds the button by the first cell (`hold`), moves through the middle of every cell and
    releases, at the pitch of the window's size."""
    hold(window, numbers, button, cells[0])
    pitch = picture.pitch(numbers, *window.size())
    for cell in cells:
        window.move_to(*picture.cell_centre(pitch, cell))
    window.release(button)


def resize(window, width, height):
    """Asks for a new window size and waits until the X server has given it."""
    window.request_size(width, height)

    def given():
        size = window.size()
        return size == (width, height), "%d x %d" % size
    poll(60, "the window to become %d x %d" % (width, height), given)


def halt(pid):
    """Stops the process (SIGSTOP) and returns once every thread of it has stopped: it then
    draws nothing and takes no turn until `Slice` or `resume` continues it. Gives the time
    (time.monotonic) just after the signal was sent: a thread of the process that is on a
    processor then stops at once, and one that waits for a processor, or sleeps, stops before
    it runs again, so that the process runs no more after it, however long a loaded machine
    takes to show every thread stopped."""
    return _halt(pid)[0]


def _halt(pid):
    """halt, giving also the loop thread's run delay (waited_ms) read just after the signal:
    the kernel adds a wait to it when the wait ends, so a wait still going on then, which may
    last until the thread takes the signal, is left out."""
    os.kill(pid, signal.SIGSTOP)
    sent = time.monotonic()
    try:
        waited = waited_ms((pid, pid))
    except FileNotFoundError:
        waited = None

    def halted():
        states = []
        if not os.path.isdir("/proc/%d/task" % pid):
            raise Failure("process %d has ended" % pid)
        for task in os.listdir("/proc/%d/task" % pid):
            try:
                with open("/proc/%d/task/%s/stat" % (pid, task), encoding="ascii",
                          errors="replace") as stat:
                    states.append(stat.read().rpartition(")")[2].split()[0])
            except FileNotFoundError:
                pass
        # Stopped, or ended: either way it runs no more.
        return all(state in "TtZX" for state in states), "thread states %s" % "".join(states)
    poll(60, "process %d to stop" % pid, halted)
    return sent, waited


def resume(pid):
    os.kill(pid, signal.SIGCONT)


class Slice:
    """The halted process let run for about `seconds`, or until `cut`: a thread that sleeps
    until then halts it again on time, however busy the caller is meanwhile. `wait` gives the
    milliseconds it can have run: from just before it was continued to just after it was
    stopped (`halt`), and a few more for a thread on a processor to take the signal. A turn of
    the program's loop sleeps at least 1 ms, so that many turns at most fall in it, and one
    more that began before. `given_ms`, once it has ended, is that time less the time the
    loop's thread (the first) waited for a processor in it: at most one turn a millisecond of
    it, too."""

    _pending = None  # the slices for the halting thread, started with the first

    def __init__(self, pid, seconds):
        self._pid = pid
        self._lock = threading.Lock()
        self._done = threading.Event()
        self._failure = None
        self.ms = self.given_ms = None
        self._waited = waited_ms((pid, pid))
        self._began = time.monotonic()
        self._deadline = self._began + seconds
        resume(pid)
        if Slice._pending is None:
            Slice._pending = queue.Queue()
            threading.Thread(target=Slice._halt_on_time, daemon=True).start()
        Slice._pending.put(self)

    @staticmethod
    def _halt_on_time():
        # One thread for every slice: a loaded machine wakes a sleeping thread sooner than it
        # gets a new one going.
        while True:
            piece = Slice._pending.get()
            piece._done.wait(max(0, piece._deadline - time.monotonic()))
            piece.cut()

    def cut(self):
        """Halts the process now, if it is not halted already."""
        with self._lock:
            if self._done.is_set():
                return
            try:
                stopped, waited = _halt(self._pid)
            except Failure as failure:
                self._failure = failure
                stopped, waited = time.monotonic(), None
            self.ms = (stopped - self._began) * 1000 + STOP_MARGIN_MS
            self.given_ms = self.ms - ((waited or self._waited) - self._waited)
            self._done.set()

    def wait(self):
        self._done.wait()
        if self._failure:
            raise self._failure
        return self.ms


def run_for(pid, seconds):
    """Lets the halted process run for about `seconds` and halts it again (`Slice`); gives the
    milliseconds it can have run."""
    return Slice(pid, seconds).wait()


class Session:
    """What a check works with: the program's numbers, a scratch folder, and the programs it
    starts, each stopped when the check ends."""

    def __init__(self, numbers, command, scratch):
        self.numbers = numbers
        self.command = command
        self.scratch = scratch
        self._programs = []

    def start(self, settings=None):
        """Starts the program, with `settings` (a dict) added to its environment."""
        program = Program(self.command, self.scratch, settings)
        self._programs.append(program)
        return program

    def stop_all(self):
        for program in reversed(self._programs):
            program.stop()


def run(check, usage):
    """Runs `check(session, options)` on the command line check.py [--OPTION...] PROGRAM...:
    the options are the check's own, as a set; the rest is the command that starts the
    program."""
    arguments = sys.argv[1:]
    options = set()
    while arguments and arguments[0].startswith("--"):
        options.add(arguments.pop(0))
    if not arguments:
        sys.exit("usage: %s" % usage)
    numbers = picture.Numbers.load(os.environ["LIFE_NUMBERS"])
    with tempfile.TemporaryDirectory(prefix="life-e2e.") as scratch:
        session = Session(numbers, arguments, scratch)
        try:
            check(session, options)
        except Failure as failure:
            print("FAIL: %s" % failure, file=sys.stderr)
            sys.exit(1)
        finally:
            session.stop_all()
