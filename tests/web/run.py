"""Runs the page's browser checks (page_test.py, screen_test.py, site_test.py) in one engine,
in one browser for them all, which takes seconds to start: each check opens the page afresh.
It first prints the engine's Debian packages and the browser's own version, then each check;
a check the engine cannot do is skipped with the reason.

Usage: run.py ENGINE SITE_FOLDER [CHECK...], ENGINE one of chromium, firefox and webkit, CHECK
naming checks (say page_test.PageTest.test_quit, or screen_test.AtRatio1). LIFE_NUMBERS
names the program's numbers (numbers.json, from the build), and PYTHONPATH holds ../e2e, whose
checks.py and picture.py the checks use as the desktop checks do.
"""

import os
import sys
import time
import unittest

import browser
import page_test
import picture
import screen_test
import site_test

MODULES = (page_test, screen_test, site_test)


class TimedResult(unittest.TextTestResult):
    """Says how long each check took, after its verdict: what each engine adds to a run."""

    def startTest(self, test):
        self.started = time.monotonic()
        super().startTest(test)

    def stopTest(self, test):
        super().stopTest(test)
        self.stream.writeln(f"  ({time.monotonic() - self.started:.1f} s)")


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in browser.ENGINES:
        sys.exit(f"usage: {sys.argv[0]} {{{','.join(browser.ENGINES)}}} SITE_FOLDER [CHECK...]")
    engine, site, names = sys.argv[1], sys.argv[2], sys.argv[3:]
    numbers = picture.Numbers.load(os.environ["LIFE_NUMBERS"])
    print(f"{engine}: {browser.versions(engine)}", flush=True)
    with browser.launch(engine, numbers.window_title) as page:
        print(f"{engine}: the browser says version {page.version}", flush=True)
        for module in MODULES:
            module.SITE, module.NUMBERS, module.PAGE = site, numbers, page
        loader = unittest.defaultTestLoader
        suite = (loader.loadTestsFromNames(names) if names else
                 unittest.TestSuite(loader.loadTestsFromModule(module) for module in MODULES))
        result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout,
                                         resultclass=TimedResult).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
