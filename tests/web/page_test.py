"""The web page with the program in it, in headless Chromium: the page and the program's start,
the canvas following the browser window, the keys and buttons, the end after q and after a
failure. Each check opens the page afresh, which starts the program anew.

Usage: page_test.py SITE_FOLDER [CHECK...], CHECK naming test methods (say PageTest.test_quit).
"""

import sys
import unittest

import numpy
from selenium.webdriver.common.by import By

import browser

# The view's colour of a live cell, as red, green and blue.
LIVE = (255, 0, 0)
# The smallest drawing area the program allows its window: four pixels per cell of its board.
MINIMUM_SIZE = (768, 432)
# Frames a second, each drawn by one turn of the loop: at most 20 at the first delay, 50 ms;
# above 25 the delay is below 40 ms, so the minus key took it down at least twice; at most 11
# at the longest delay, 101 ms.
RATE_AT_FIRST_DELAY = 21
RATE_AT_SHORTEST_DELAY = 25
RATE_AT_LONGEST_DELAY = 11

SITE = None


def live_pixels(picture):
    return int(numpy.count_nonzero(numpy.all(picture == LIVE, axis=2)))


class PageTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.page = cls.enterClassContext(browser.session(SITE))

    def setUp(self):
        self.page.resize_viewport(*browser.VIEWPORT)

    def stage_size(self):
        return tuple(self.page.script("const s = document.getElementById('stage');"
                                      "return [s.clientWidth, s.clientHeight];"))

    def assert_canvas_fills_stage(self):
        """The canvas fills the stage beside the buttons and the help, in whole pixels and no
        smaller than the minimum, and SDL has made its drawing buffer that size."""
        stage = self.stage_size()
        expected = tuple(max(size, minimum) for size, minimum in zip(stage, MINIMUM_SIZE))
        box = self.page.canvas_box()
        self.assertEqual(box[2:], expected, f"canvas box {box} on a stage of {stage}")
        self.assertEqual(self.page.canvas_size(), expected,
                         "the drawing buffer against the canvas's size on the page")

    def test_page_and_start(self):
        page = self.page
        page.open()
        self.assertEqual(page.state(), "running", page.console())
        self.assertEqual(page.driver.title, "SDL Test", "the program's window title")
        buttons = page.driver.find_elements(By.CSS_SELECTOR, "#bar button")
        self.assertEqual([button.text for button in buttons],
                         ["Run/Pause", "Slower (+)", "Faster (\u2212)", "Clear", "Random"])
        self.assertTrue(all(button.is_enabled() for button in buttons))
        self.assertIn("Slower button", page.driver.find_element(By.ID, "help").text)
        icon = page.script("return fetch(document.querySelector('link[rel=icon]').href)"
                           ".then(r => [r.status, r.headers.get('Content-Type')]);")
        self.assertEqual(icon, [200, "image/png"], "the favicon")
        self.assert_canvas_fills_stage()
        self.assertGreater(self.stage_size()[0], MINIMUM_SIZE[0])
        # The loop draws a frame each turn, and sleeps the first delay, 50 ms, in each.
        rate = page.turn_rate()
        self.assertGreater(rate, 0)
        self.assertLessEqual(rate, RATE_AT_FIRST_DELAY)

    def test_canvas_follows_window(self):
        page = self.page
        page.open()
        for viewport in ((1280, 720), (1900, 1000), (1100, 500), (700, 400), (1000, 900),
                         (1600, 900)):
            with self.subTest(viewport=viewport):
                page.resize_viewport(*viewport)
                page.wait_for_frames(2)
                self.assert_canvas_fills_stage()
        page.resize_viewport(600, 300)
        self.assertEqual(page.canvas_size(), MINIMUM_SIZE, "below the minimum size")
        self.assertEqual(page.state(), "running", page.console())

    def test_minus_key_and_delay_buttons(self):
        """The loop turns at most 20 times a second at the first delay; the minus key (5 times)
        takes it to 1 ms, the Slower button (11 times) to 101 ms, the Faster button (10 times)
        back to 1 ms. Each shows in how often the program draws. The canvas is kept small:
        SwiftShader draws every pixel on the processor, and at the shortest delay the frames of
        a large canvas, not the delay, would set the pace on a busy machine."""
        page = self.page
        page.resize_viewport(800, 480)
        page.open()
        self.assertLessEqual(page.turn_rate(), RATE_AT_FIRST_DELAY)
        page.press("-----")
        self.assertGreaterEqual(page.turn_rate(), RATE_AT_SHORTEST_DELAY, "after - 5 times")
        for _ in range(11):
            page.click_button("Slower (+)")
        self.assertLessEqual(page.turn_rate(3.0), RATE_AT_LONGEST_DELAY, "after Slower 11 times")
        for _ in range(10):
            page.click_button("Faster (\u2212)")
        self.assertGreaterEqual(page.turn_rate(), RATE_AT_SHORTEST_DELAY,
                                "after Faster 10 times")

    def test_board_buttons(self):
        """Random fills the board, Clear empties it, Run/Pause runs and pauses it, as far as
        the number of red pixels and a picture changing or not show."""
        page = self.page
        page.open()
        self.assertEqual(live_pixels(page.canvas_picture()), 0, "the board at start")
        page.click_button("Random")
        page.wait_for_frames(2)
        first = page.canvas_picture()
        # Each live cell is a 5 x 5 square in its 6 x 6 pitch square or larger; about half the
        # cells live.
        self.assertGreater(live_pixels(first), 0.15 * first.shape[0] * first.shape[1])
        page.wait_for_frames(3)
        self.assertTrue(numpy.array_equal(page.canvas_picture(), first), "paused, it stays")
        page.click_button("Run/Pause")
        page.wait_for_frames(3)
        running = page.canvas_picture()
        self.assertFalse(numpy.array_equal(running, first), "running, it changes")
        page.click_button("Run/Pause")
        page.wait_for_frames(2)
        paused = page.canvas_picture()
        page.wait_for_frames(3)
        self.assertTrue(numpy.array_equal(page.canvas_picture(), paused), "paused again")
        page.click_button("Clear")
        page.wait_for_frames(2)
        self.assertEqual(live_pixels(page.canvas_picture()), 0, "after Clear")

    def test_quit(self):
        page = self.page
        page.open()
        page.press("q")
        message = page.wait_for_end()
        self.assertEqual(message,
                         "life has ended (exit status 0). Reload the page to start it again.")
        buttons = page.driver.find_elements(By.CSS_SELECTOR, "#bar button")
        self.assertFalse(any(button.is_enabled() for button in buttons), "buttons after the end")
        page.open()
        self.assertEqual(page.state(), "running", "after a reload")

    def test_failure_report(self):
        """A failure at start-up: SDL offered no video driver it has, as the environment variable
        SDL_VIDEODRIVER can make it on the desktop. The page sets the program's environment
        before it starts."""
        page = self.page
        page.open(before_start="""
            (() => {
              let module;
              Object.defineProperty(window, 'Module', {
                configurable: true,
                get: () => module,
                set: (value) => {
                  module = value;
                  module.preRun = [() => { module.ENV.SDL_VIDEODRIVER = 'nosuchdriver'; }];
                },
              });
            })();""")
        message = page.wait_for_end()
        lines = message.splitlines()
        self.assertEqual(lines[0], "life has failed with exit status 1:", message)
        self.assertEqual(lines[1], "sdl::SDLError", message)
        self.assertRegex(lines[2], r"^  at .*source/sdl\.cpp:\d+$", message)
        self.assertEqual(lines[3], "  nosuchdriver not available", message)
        self.assertNotEqual(page.driver.title, "SDL Test", "a window was made")


if __name__ == "__main__":
    SITE = sys.argv[1]
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[2:]])
