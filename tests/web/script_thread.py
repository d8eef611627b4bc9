"""The browser that the checks started, for the floors on the page's pace, whichever engine:
its processes, this process's descendants (the driver, the browser and its helpers), which
checks.realtime runs at real-time priority while a floor is measured; and the thread among
them that runs the page's scripts, and so the program's loop, the one that gains the most
processor time while the page spins in a script for a moment, whose waits for a processor
checks.pace leaves out of the time.
"""

import os

SPIN_MS = 300


def browser_processes():
    """The ids of every process descended from this one: the driver and the browser."""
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
    for pid in browser_processes():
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
