"""The page on the screens people open it on, in headless Chromium with device emulation:
phones, a tablet, laptops with high-density displays and desktop monitors, each at its own
device pixel ratio, with touch and a mobile browser where it has them. Every picture is read in
device pixels against the picture model (../e2e/picture.py) with the program's numbers: the
board in whole device pixels per cell, square, wholly in view and in the way of nothing; a
finger that draws and erases; the buttons for fingers; the WebGL context lost and given back;
the mouse at several ratios; the program without WebGL; the keyboard with Tab; the pace on a
phone. One browser serves all
the screens; each check opens the page afresh on the screen it needs.

Usage: screen_test.py SITE_FOLDER [CHECK...], CHECK naming test methods (say
ScreenTest.test_screens). LIFE_NUMBERS names the program's numbers (numbers.json), and
PYTHONPATH holds ../e2e.
"""

import os
import sys
import time
import unittest

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import browser
import checks
import layout
import picture
from checks import poll
from script_thread import browser_processes, script_thread

# The screens: name, viewport width and height in page pixels, device pixels per page pixel,
# and whether it is a touch screen with a mobile browser.
SCREENS = [
    ("phone", 390, 844, 3, True),
    ("phone turned sideways", 844, 390, 3, True),
    ("small phone", 360, 800, 3, True),
    ("phone at 2.625", 412, 915, 2.625, True),
    ("tablet", 820, 1180, 2, True),
    ("laptop", 1440, 900, 2, False),
    ("laptop at 1.5", 1280, 720, 1.5, False),
    ("full HD monitor", 1920, 1080, 1, False),
    ("1366 x 768", 1366, 768, 1, False),
    ("1280 x 800", 1280, 800, 1, False),
    ("1100 x 700", 1100, 700, 1, False),
    ("1024 x 768", 1024, 768, 1, False),
]
PHONE = SCREENS[0]
# A desktop screen for the checks that need no particular one.
DESKTOP = ("desktop", 1280, 800, 1, False)
# The least size of a button for a finger, in page pixels.
FINGER = 44
# Generations a second that the page makes at the first delay on a phone, at least.
MINIMUM_RATE = 10
# Most generations counted between two pictures.
LIMIT = 5000
# Makes the browser refuse WebGL to the page, as one with WebGL off or blocked does.
NO_WEBGL = """
(() => {
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
    return /webgl/.test(kind) ? null : getContext.call(this, kind, ...rest);
  };
})();
"""
# The page's WebGL context and its WEBGL_lose_context extension, kept by the page for the check.
LOSE_CONTEXT = """
const canvas = document.getElementById('canvas');
const gl = canvas.getContext('webgl') || canvas.getContext('webgl2');
window.lifeTestLoseContext = gl.getExtension('WEBGL_lose_context');
window.lifeTestContext = gl;
"""

SITE = None
NUMBERS = None


class ScreenTest(unittest.TestCase):
    # The shared checks' failures count as failed checks.
    failureException = checks.Failure

    @classmethod
    def setUpClass(cls):
        cls.page = cls.enterClassContext(browser.session(SITE, NUMBERS.window_title))

    def tearDown(self):
        self.page.end_emulation()

    # --- Helpers ---------------------------------------------------------------------------

    def open_on(self, screen, before_start=None):
        """Opens the page afresh on `screen`, a row of SCREENS."""
        _, width, height, ratio, touch = screen
        # Away from the page first: a mobile browser widens the viewport of a page wider than
        # the screen, as the last screen's page can be on this one.
        self.page.driver.get("about:blank")
        self.page.emulate_screen(width, height, ratio, touch)
        self.page.open(before_start)
        self.assertEqual(self.page.state(), "running", self.page.console())
        self.assertEqual((self.page.viewport_size(), self.page.device_pixel_ratio()),
                         ((width, height), ratio), "the screen")

    def pitch(self):
        return picture.pitch(NUMBERS, *self.page.canvas_size())

    def expect_board(self, what, board, grid=False):
        poll(10, what, checks.shows_board(self.page, NUMBERS, board, grid))

    def expect_random_board(self, what):
        """The canvas shows, pixel for pixel, a board about half alive; gives it."""
        print(f"{what}: {poll(10, what, checks.shows_random_board(self.page, NUMBERS))}")
        return picture.decode(self.page.grab(), NUMBERS)

    def focused(self):
        """What has the keyboard's focus: the canvas's id, or a button's or control's text."""
        return self.page.script("""
            const element = document.activeElement;
            return element.id === 'canvas' ? 'canvas'
                 : (element.closest('label') || element).textContent.trim();""")

    def scroll(self):
        return tuple(self.page.script("return [window.scrollX, window.scrollY,"
                                      " window.visualViewport.scale];"))

    # --- The checks ------------------------------------------------------------------------

    def test_screens(self):
        """On each screen, a random board drawn exactly, in device pixels: the largest board of
        square cells that fits beside or below the buttons, wholly in view, on a page no wider
        than the screen, with nothing of the page under or over the canvas."""
        for screen in SCREENS:
            with self.subTest(screen=screen[0]):
                self.open_on(screen)
                self.page.press("r")
                self.expect_random_board(f"{screen[0]}, a random board")
                facts = layout.expect_largest_board(self.page, NUMBERS, screen[0])
                print(f"{screen[0]}: a pitch of {self.pitch()[0]} device pixels, canvas "
                      f"{facts['buffer'][0]} x {facts['buffer'][1]}")

    def test_mouse_at_ratios(self):
        """At each ratio a mouse drag along row 50 over columns 20 to 60, through the middles of
        cells, draws exactly those 41 cells: the pointer reaches the program in device pixels."""
        page = self.page
        row = [(col, 50) for col in range(20, 61)]
        for screen in (("at 1.5", 1000, 600, 1.5, False), ("at 2", 700, 500, 2, False),
                       ("at 2.625", 600, 450, 2.625, False), ("at 3", 500, 400, 3, False)):
            with self.subTest(screen=screen[0]):
                self.open_on(screen)
                pitch = self.pitch()
                # The press itself draws nothing, so it is made in the cell before the row.
                page.drag([picture.cell_centre(pitch, cell) for cell in [(19, 50)] + row])
                self.expect_board(f"{screen[0]}, a drag at a pitch of {pitch}",
                                  picture.board_of(NUMBERS, row))

    def test_turning_and_resizing(self):
        """Turning the phone and resizing the window re-scale the same board by the same rule;
        below the smallest window the canvas stays at it, and the page scrolls."""
        page = self.page
        self.open_on(PHONE)
        page.press("r")
        board = self.expect_random_board("a random board on the phone")
        for width, height, ratio in ((844, 390, 3), (390, 844, 3), (700, 500, 2)):
            with self.subTest(viewport=(width, height, ratio)):
                page.emulate_screen(width, height, ratio, True)
                page.wait_for_frames(2)
                layout.expect_largest_board(page, NUMBERS, f"{width} x {height} at {ratio}")
                self.expect_board(f"the board at a pitch of {self.pitch()}", board)
        # In a desktop browser's window: a mobile browser would zoom out to the wider page.
        page.emulate_screen(300, 250, 2, False)
        page.wait_for_frames(2)
        smallest = (NUMBERS.minimum_pitch * NUMBERS.board_width,
                    NUMBERS.minimum_pitch * NUMBERS.board_height)
        self.assertEqual(page.canvas_size(), smallest, "below the smallest window")
        self.assertGreater(page.script("return document.documentElement.scrollWidth;"), 300,
                           "the page scrolls to the board")
        self.assertEqual(page.state(), "running", page.console())

    def test_finger_on_phone(self):
        """On a phone: buttons at least 44 page pixels either way, all on the screen; a finger
        draws down to the far right column and the bottom row, the grid showing while it is
        down, and neither scrolls nor zooms the page; with Erase on, which shows that it is, a
        finger erases; switched off, it draws again."""
        page = self.page
        self.open_on(PHONE)
        controls = page.script("""
            return [...document.querySelectorAll('#bar button, #erase')].map((element) => {
              const r = element.getBoundingClientRect();
              return [element.textContent.trim(), r.left, r.top, r.width, r.height];
            });""")
        self.assertEqual([control[0] for control in controls],
                         ["Run/Pause", "Slower (+)", "Faster (\u2212)", "Clear", "Random",
                          "Erase"])
        for name, left, _, width, height in controls:
            self.assertGreaterEqual(min(width, height), FINGER, f"the {name} button's size")
            self.assertTrue(left >= 0 and left + width <= PHONE[1], f"the {name} button's place")

        last_col, last_row = NUMBERS.board_width - 1, NUMBERS.board_height - 1
        pitch = self.pitch()
        drawn = [(100, 50), (101, 50), (last_col, 0), (last_col, 60), (last_col, last_row),
                 (0, last_row), (90, last_row)]
        # A finger going down draws nothing yet: it goes down in a cell left empty.
        page.touch_down(picture.cell_centre(pitch, (99, 50)))
        self.expect_board("the grid while a finger is down", picture.board_of(NUMBERS, []),
                          grid=True)
        page.touch_move_through([picture.cell_centre(pitch, cell) for cell in drawn])
        page.touch_up()
        self.expect_board("the cells a finger drew", picture.board_of(NUMBERS, drawn))
        self.assertEqual(self.scroll(), (0, 0, 1), "a finger on the board scrolled or zoomed")

        erase = page.driver.find_element(By.ID, "erase")
        off_colour = erase.value_of_css_property("background-color")
        page.tap(erase)
        self.assertTrue(page.script("return document.querySelector('#erase input').checked;"),
                        "Erase after a tap")
        self.assertNotEqual(erase.value_of_css_property("background-color"), off_colour,
                            "Erase shows that it is on")
        erased = [(101, 50), (last_col, last_row), (0, last_row)]
        page.touch_drag([picture.cell_centre(pitch, cell) for cell in [(99, 50)] + erased])
        kept = [cell for cell in drawn if cell not in erased]
        self.expect_board("the cells left after a finger with Erase on",
                          picture.board_of(NUMBERS, kept))
        page.tap(erase)
        self.assertEqual(erase.value_of_css_property("background-color"), off_colour,
                         "Erase shows that it is off")
        page.touch_drag([picture.cell_centre(pitch, cell) for cell in ((4, 5), (5, 5))])
        self.expect_board("a finger draws again with Erase off",
                          picture.board_of(NUMBERS, kept + [(5, 5)]))
        self.assertEqual(self.scroll(), (0, 0, 1), "a finger on the board scrolled or zoomed")

    def test_context_lost_and_restored(self):
        """The browser takes the WebGL context away and gives it back: the same board is drawn
        again, exactly, and the program still answers its buttons."""
        page = self.page
        self.open_on(("laptop, small window", 900, 600, 2, False))
        page.press("r")
        board = self.expect_random_board("a random board")
        page.script(LOSE_CONTEXT)
        page.script("window.lifeTestLoseContext.loseContext();")
        page.wait_until(lambda: page.script("return window.lifeTestContext.isContextLost();"),
                        10, "the context to be lost")
        page.wait_for_frames(2)
        page.script("window.lifeTestLoseContext.restoreContext();")
        page.wait_until(lambda: not page.script("return window.lifeTestContext.isContextLost();"),
                        10, "the context to come back")
        page.wait_for_frames(2)
        self.expect_board("the board once the context is back", board)
        page.click_button("Random")
        again = self.expect_random_board("after the Random button")
        self.assertFalse((again == board).all(), "the Random button filled the board anew")
        page.click_button("Clear")
        self.expect_board("after the Clear button", picture.board_of(NUMBERS, []))
        self.assertEqual(page.state(), "running", page.console())

    def test_without_webgl(self):
        """Where the browser gives no WebGL, SDL draws on a 2-D canvas in page pixels: the page
        still plays, exactly at a ratio of 1, and over the whole canvas at a ratio of 2."""
        page = self.page
        self.open_on(DESKTOP, NO_WEBGL)
        self.assertEqual(page.script("return Module._lifePixelRatio();"), 1)
        page.press("r")
        self.expect_random_board("a random board without WebGL")
        layout.expect_largest_board(page, NUMBERS, "without WebGL")

        self.open_on(("laptop", 1440, 900, 2, False), NO_WEBGL)
        self.assertEqual(page.script("return Module._lifePixelRatio();"), 1)
        box = page.canvas_box()
        self.assertEqual(page.canvas_size(), box[2:], "a drawing buffer of page pixels")
        page.press("r")

        def quarters_live():
            shot = page.grab()
            height, width = shot.shape[:2]
            live = (shot[:, :, 0] > 128) & (shot[:, :, 1] < 128)
            shares = [live[y:y + height // 2, x:x + width // 2].mean()
                      for y in (0, height // 2) for x in (0, width // 2)]
            return min(shares) > 0.2, f"shares of live pixels by quarter: {shares}"
        poll(10, "live cells over the whole canvas at a ratio of 2", quarters_live)

    def test_keyboard(self):
        """The canvas has the focus at the start; Tab goes through the buttons, which Enter
        presses; after a click on the board every key works; Space scrolls nothing, on a page
        that scrolls to the how-to-play below the board."""
        page = self.page
        self.open_on(SCREENS[-1])
        self.assertGreater(page.script("return document.documentElement.scrollHeight;"),
                           SCREENS[-1][2], "a page that scrolls")
        self.assertEqual(self.focused(), "canvas", "the focus at the start")
        names = []
        for _ in range(5):
            page.press(Keys.TAB)
            names.append(self.focused())
        self.assertEqual(names, ["Run/Pause", "Slower (+)", "Faster (\u2212)", "Clear",
                                 "Random"], "Tab through the page")
        page.press(Keys.ENTER)
        first = self.expect_random_board("Enter on the Random button")
        self.assertEqual(self.focused(), "Random", "the focus after Enter on a button")

        pitch = self.pitch()
        page.drag([picture.cell_centre(pitch, (3, 3))])
        self.assertEqual(self.focused(), "canvas", "the focus after a click on the board")
        page.press("c")
        self.expect_board("c after a click on the board", picture.board_of(NUMBERS, []))
        page.press("r")
        board = self.expect_random_board("r after a click on the board")
        self.assertFalse((board == first).all(), "r filled the board anew")
        page.press(" ")

        def later():
            shown = picture.decode(page.grab(), NUMBERS)
            generations = picture.generations_between(board, shown, LIMIT)
            return generations not in (None, 0), f"{generations} generations on"
        poll(10, "a later generation after Space", later)
        page.press(" ")
        page.wait_for_frames(2)
        paused = picture.decode(page.grab(), NUMBERS)
        checks.expect_steady(page, NUMBERS, paused, 3, 0.25)
        page.click_button("Clear")
        self.assertEqual(self.focused(), "canvas", "the focus after a click on a button")
        self.expect_board("after the Clear button", picture.board_of(NUMBERS, []))
        self.assertEqual(self.scroll()[:2], (0, 0), "the page scrolled")
        page.press("q")
        self.assertEqual(page.wait_for_end(),
                         "life has ended (exit status 0). Reload the page to start it again.")

    def test_pace_on_phone(self):
        """A random board running at the first delay on a phone at a ratio of 3 makes at least
        MINIMUM_RATE generations a second of the time the page's thread was given, the browser
        at real-time priority meanwhile (as page_test's floors); printed, as the page's pace
        there."""
        page = self.page
        self.open_on(PHONE)
        page.press("r")
        self.expect_random_board("a random board on the phone")
        page.press(" ")
        time.sleep(0.5)
        thread = script_thread(page)
        with checks.realtime(browser_processes()):
            rate = checks.pace(page, NUMBERS, 3, 3, LIMIT, thread)
        print(f"on a phone at a ratio of 3, canvas {page.canvas_size()}: {rate:.1f} generations "
              f"a second at the first delay")
        self.assertGreaterEqual(rate, MINIMUM_RATE, "generations a second at the first delay")


if __name__ == "__main__":
    SITE = sys.argv[1]
    NUMBERS = picture.Numbers.load(os.environ["LIFE_NUMBERS"])
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[2:]])
