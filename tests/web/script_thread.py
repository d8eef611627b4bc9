"""The thread that runs the page's scripts, and so the program's loop, in the browser that the
checks started: among the threads of this process's descendants (the driver, the browser and
its helpers, whichever engine), the one that gains the most processor time while the page
spins in a script for a moment. checks.pace counts a loaded machine's pace against the time
that thread was given.
"""

import os

SPIN_MS = 300


def _descendants():
    """The ids of every process descended from this one."""
    children = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name, encoding="ascii", errors="replace") as stat:
                parent = int(stat.read().rpartition(")")[2].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(parent, []).append(int(name))
    found, todo = [], [os.getpid()]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def _cpu_ns():
    """Processor time so far of every thread of this process's descendants, by (pid, tid)."""
    times = {}
    for pid in _descendants():
        try:
            tasks = os.listdir("/proc/%d/task" % pid)
        except OSError:
            continue
        for tid in tasks:
            try:
                with open("/proc/%d/task/%s/schedstat" % (pid, tid), encoding="ascii") as stat:
                    times[(pid, int(tid))] = int(stat.read().split()[0])
            except OSError:
                pass
    return times


def script_thread(page):
    """The (pid, tid) of the thread that runs the page's scripts."""
    before = _cpu_ns()
    page.script("const end = performance.now() + %d; while (performance.now() < end) {}"
                % SPIN_MS)
    after = _cpu_ns()
    return max(after, key=lambda thread: after[thread] - before.get(thread, after[thread]))
