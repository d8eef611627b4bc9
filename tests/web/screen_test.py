"""The page on the screens people open it on, in each browser engine (run.py) with the screens
it can show: phones, a tablet, laptops with high-density displays and desktop monitors, each on
a screen of its own device pixel ratio (browser.py says how each engine gives one), with touch
and a mobile browser where it has them, and zoomed as users zoom. Every picture is read in
device pixels against the picture model (../e2e/picture.py) with the program's numbers: the
board in whole device pixels per cell, square, wholly in view and in the way of nothing, the
same board as the screen turns and the zoom changes; mouse drags that set exactly the cells
under the pointer at every ratio; a finger that draws and erases, slowly at the smallest pitch
too; the buttons for fingers; the Erase switch off after a reload; the WebGL context lost and
given back, with the mouse, a finger and the keys after it and no word of WebGL in the console;
the program without WebGL; the keyboard with Tab; the pace on a phone. Each class is one screen
ratio; each check opens the page afresh on the screen it needs. Chromium shows them all; the
other engines a sample (ENGINE_RATIOS), as where the page puts the board is the page's own
arithmetic (layout.js), checked in node over every ratio, zoom and screen (layout_test.js).

run.py runs them: run.py ENGINE SITE_FOLDER screen_test.AtRatio3.test_phones runs one.
"""

import math
import time
import unittest

import browser
import checks
import layout
import picture
from checks import poll
from script_thread import browser_processes, script_thread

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
# From now on the page gets no WebGL for a canvas of its own, as where the program cannot keep
# the old renderer's context lost: what it then draws and deletes warns, but nothing more.
NO_SPARE_CONTEXT = """
const getContext = HTMLCanvasElement.prototype.getContext;
HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
  return this.id !== 'canvas' && /webgl/.test(kind) ? null : getContext.call(this, kind, ...rest);
};
"""
# Checks the Erase switch as the page loads, as a browser does that gives a reloaded page its
# switches as they were (Firefox).
ERASE_RESTORED = """
document.addEventListener('DOMContentLoaded', () => {
  document.querySelector('#erase input').checked = true;
});
"""

# The screen ratios whose checks the engines other than Chromium run: whole (1 and 2) and a
# fraction, where an engine can put the canvas off the device pixels.
ENGINE_RATIOS = (1, 1.5, 2)

# Set by run.py: the site's folder, the program's numbers, and the engine's page.
SITE = None
NUMBERS = None
PAGE = None


class Screen:
    """A screen: its name, its viewport in page pixels, and whether it is a touch screen with a
    mobile browser."""

    def __init__(self, name, width, height, touch=False):
        self.name, self.width, self.height, self.touch = name, width, height, touch


class ScreenChecks:
    """What every screen ratio's checks share, for a test case of each ratio: a browser on a
    screen of `scale_factor`, the helpers and a check of the mouse. `desktop` is a desktop
    browser's window at that ratio, `zooms` the zoom levels the mouse is checked at there."""

    # The shared checks' failures count as failed checks.
    failureException = checks.Failure
    scale_factor = 1
    desktop = Screen("desktop", 1280, 800)
    zooms = ()

    @classmethod
    def setUpClass(cls):
        cls.page = PAGE

    def setUp(self):
        """Serves the site anew for each check, on an origin of its own; skips the check where
        the engine cannot show a screen of this ratio, or leaves the ratio to Chromium."""
        reason = self.page.cannot_emulate(self.scale_factor, False)
        if reason:
            self.skipTest(f"{self.page.engine} cannot show a screen at {self.scale_factor}: "
                          f"{reason}")
        if self.scale_factor not in ENGINE_RATIOS:
            self.page.expect_sweeping(
                f"a screen at {self.scale_factor}: where the page puts the board and the "
                f"pointer is the page's and the program's own arithmetic, checked in node over "
                f"every ratio, zoom and screen (layout_test.js); this engine shows screens at "
                f"{', '.join(str(ratio) for ratio in ENGINE_RATIOS)}")
        self.page.site = self.enterContext(browser.served(SITE))

    def tearDown(self):
        self.page.end_emulation()

    # --- Helpers ---------------------------------------------------------------------------

    def expect_showable(self, screen):
        """Skips the check (or the subtest) where the engine cannot show `screen`."""
        reason = self.page.cannot_emulate(self.scale_factor, screen.touch)
        if reason:
            self.skipTest(f"{self.page.engine} cannot show the {screen.name} screen: {reason}")

    def expect_able(self, ability, what):
        """Skips the check (or the subtest) where the engine cannot do `ability`."""
        reason = self.page.cannot(ability)
        if reason:
            self.skipTest(f"{what}: {self.page.engine} cannot {ability}: {reason}")

    def open_on(self, screen, before_start=None):
        """Opens the page afresh on `screen`; skips the check (or the subtest) where the
        engine cannot show it."""
        self.expect_showable(screen)
        # Away from the page first: a mobile browser widens the viewport of a page wider than
        # the screen, as the last screen's page can be on this one.
        self.page.navigate("about:blank")
        self.page.emulate_screen(screen.width, screen.height, self.scale_factor, screen.touch)
        self.page.open(before_start)
        self.assertEqual(self.page.state(), "running", self.page.console())
        self.assertEqual((self.page.viewport_size(), self.page.device_pixel_ratio()),
                         ((screen.width, screen.height), browser.single(self.scale_factor)),
                         "the screen")

    def turn_to(self, screen):
        """Gives the open page the viewport of `screen`, as turning a phone or resizing the
        browser window does, and waits until the program has followed."""
        self.expect_showable(screen)
        self.page.emulate_screen(screen.width, screen.height, self.scale_factor, screen.touch)
        self.page.wait_for_canvas()

    def pitch(self):
        return picture.pitch(NUMBERS, *self.page.canvas_size())

    def expect_board(self, what, board, grid=False):
        poll(10, what, checks.shows_board(self.page, NUMBERS, board, grid))

    def expect_later_generation(self, board):
        """Waits for the running page to show a later generation of `board`."""
        def later():
            shown = picture.decode(self.page.grab(), NUMBERS)
            generations = picture.generations_between(board, shown, LIMIT)
            return generations not in (None, 0), f"{generations} generations on"
        poll(10, "a later generation after Space", later)

    def expect_random_board(self, what):
        """The canvas shows, pixel for pixel, a board about half alive; gives it."""
        print(f"{what}: {poll(10, what, checks.shows_random_board(self.page, NUMBERS))}")
        return picture.decode(self.page.grab(), NUMBERS)

    def expect_largest_board(self, what):
        facts = layout.expect_largest_board(self.page, NUMBERS, what)
        print(f"{what}: a pitch of {self.pitch()[0]} device pixels, canvas "
              f"{facts['buffer'][0]} x {facts['buffer'][1]} at a ratio of {facts['ratio']}")

    def drag_row(self, row, board, what):
        """A mouse drag along `row` over columns 20 to 40, through the middles of cells, pressed
        in the cell before them: exactly those cells become alive on `board`. Gives the board
        after."""
        cells = [(col, row) for col in range(20, 41)]
        pitch = self.pitch()
        self.page.drag([picture.cell_centre(pitch, cell) for cell in [(19, row)] + cells])
        after = board | picture.board_of(NUMBERS, cells)
        self.expect_board(f"{what}, a drag along row {row} at a pitch of {pitch}", after)
        return after

    def focused(self):
        """What has the keyboard's focus: the canvas's id, or a button's or control's text."""
        return self.page.script("""
            const element = document.activeElement;
            return element.id === 'canvas' ? 'canvas'
                 : (element.closest('label') || element).textContent.trim();""")

    def scroll(self):
        return tuple(self.page.script("return [window.scrollX, window.scrollY,"
                                      " window.visualViewport.scale];"))

    # --- The check every ratio has ---------------------------------------------------------

    def test_edge_drags(self):
        """In a window of 900 x 600 page pixels (smaller from a ratio of 2.2 on, about 2000 x
        1320 device pixels, as SwiftShader draws every one of them), made so by a resize of
        the browser window, a mouse drag along rows through the middles of cells 20 to 30, then through their first
        device pixels and then through their last (across and down; in an engine that takes
        the mouse to whole page pixels, at 1 alone): exactly those cells become alive. A position is floored to its device pixel, never rounded to the next; the
        drawing buffer stays the device pixels the canvas covers after the resize."""
        width = min(900, math.ceil(2000 / self.scale_factor))
        height = min(600, math.ceil(1320 / self.scale_factor))
        self.open_on(Screen(f"a window at {self.scale_factor}", width, height + 40))
        self.turn_to(Screen(f"a window at {self.scale_factor}", width, height))
        pitch = self.pitch()[0]
        cells, points = [], [picture.cell_centre((pitch, pitch), (19, 50))]
        rows = [(50, pitch // 2)]
        # Where the engine takes the mouse to whole page pixels, those are device pixels at 1.
        if self.scale_factor == 1 or not self.page.cannot("point within a page pixel"):
            rows += [(52, 0), (54, pitch - 1)]
        # From the end of one row to the start of the next the mouse jumps, crossing no cell.
        for row, offset in rows:
            stroke = [(col, row) for col in range(20, 31)]
            points += [(col * pitch + offset, r * pitch + offset) for col, r in stroke]
            cells += stroke
        self.page.drag(points)
        self.expect_board(f"a drag through the middles, first and last device pixels of cells "
                          f"at a pitch of {pitch}", picture.board_of(NUMBERS, cells))


class DesktopChecks(ScreenChecks):
    """The checks of a desktop browser's window at a ratio, and zoomed there."""

    def test_desktop_and_zoom(self):
        """In a desktop browser's window at this ratio, and zoomed to each of `zooms` while the
        program runs: the largest board, the same board exactly, and a mouse drag that sets
        exactly the cells it goes through: the pointer reaches the program in device pixels."""
        page = self.page
        self.open_on(self.desktop)
        page.press("r")
        board = self.expect_random_board(f"{self.desktop.name}, a random board")
        self.expect_largest_board(f"{self.desktop.name} at 100 %")
        board = self.drag_row(50, board, "at 100 %")
        zoomed = False
        try:
            for row, zoom in enumerate(self.zooms, 60):
                with self.subTest(zoom=zoom):
                    self.expect_able("zoom", f"at {round(zoom * 100)} %")
                    if zoom != self.zooms[0]:
                        page.expect_sweeping(
                            f"at {round(zoom * 100)} %: the layout at each ratio is the "
                            f"page's own arithmetic, checked in node over every zoom and screen "
                            f"(layout_test.js); this engine zooms to the first, "
                            f"{round(self.zooms[0] * 100)} %")
                    zoomed = True
                    page.zoom(zoom)
                    page.wait_for_canvas()
                    what = f"{self.desktop.name} at {round(zoom * 100)} %"
                    self.expect_largest_board(what)
                    self.expect_board(f"{what}, the same board", board)
                    board = self.drag_row(row, board, what)
        finally:
            if zoomed:
                page.zoom(1)


class AtRatio3(DesktopChecks, unittest.TestCase):
    """Phones with a device pixel ratio of 3."""

    scale_factor = 3
    desktop = Screen("a desktop browser at 3", 500, 400)
    zooms = (1.1,)
    phone = Screen("phone", 390, 844, True)
    phones = (phone, Screen("phone turned sideways", 844, 390, True),
              Screen("small phone", 360, 800, True),
              Screen("folding phone", 280, 653, True))

    def test_phones(self):
        """A random board drawn exactly, as the largest board of square cells that fits, on
        each phone as the page turns from one to the next; on the folding phone, at the
        smallest pitch, a slow finger sets every cell it crosses. Below the smallest window the
        canvas stays at it, and the page scrolls."""
        page = self.page
        self.open_on(self.phone)
        page.press("r")
        board = self.expect_random_board("a random board on the phone")
        for screen in self.phones:
            with self.subTest(screen=screen.name):
                self.turn_to(screen)
                self.expect_largest_board(screen.name)
                self.expect_board(f"{screen.name}, the same board", board)
        self.assertEqual(self.pitch(), (NUMBERS.minimum_pitch,) * 2, "the folding phone's pitch")
        board = self.slow_finger_strokes()
        # In a desktop browser's window: a mobile browser would zoom out to the wider page.
        self.turn_to(Screen("a small desktop window", 300, 250))
        self.assertEqual(self.pitch(), (NUMBERS.minimum_pitch,) * 2, "below the smallest window")
        self.expect_board("below the smallest window, the same board", board)
        self.assertGreater(page.script("return document.documentElement.scrollHeight;"), 250,
                           "the page scrolls to the board")
        self.assertEqual(page.state(), "running", page.console())

    def slow_finger_strokes(self):
        """Fingers that move two device pixels at a time, less than a cell, across and aslant
        at two angles, and across faster than the browser's frames (its moves merged into one
        event), set every cell under a point they pass after going down. Gives the board the
        last one leaves."""
        page = self.page
        pitch = self.pitch()[0]
        for name, start, step, merged in (("across", (2, 30), (2, 0), False),
                                          ("aslant", (101, 3), (2, 0.74), False),
                                          ("steeply", (301, 5), (0.58, 2), False),
                                          ("within a frame", (2, 50), (2, 0.3), True)):
            page.press("c")
            path = [(start[0] + i * step[0], start[1] + i * step[1]) for i in range(40)]
            # The device pixels the finger passes, and the cells they lie in: all but where it
            # goes down, which draws nothing.
            pixels = [(int(px), int(py)) for px, py in path]
            page.touch_drag(pixels, merged)
            crossed = {(px // pitch, py // pitch) for px, py in pixels[1:]}
            board = picture.board_of(NUMBERS, sorted(crossed))
            self.expect_board(f"a slow finger {name} at a pitch of {pitch}", board)
        return board

    def test_finger_on_phone(self):
        """On a phone: buttons at least 44 page pixels either way, all on the screen; a finger
        draws down to the far right column and the bottom row, the grid showing while it is
        down, and neither scrolls nor zooms the page; with Erase on, which shows that it is, a
        finger erases; switched off, it draws again. Reloaded with Erase on, as a browser that
        keeps a page's switches gives it, the page starts with it off, and a finger draws."""
        page = self.page
        self.open_on(self.phone)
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
            self.assertTrue(left >= 0 and left + width <= self.phone.width,
                            f"the {name} button's place")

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

        off_colour = page.style("#erase", "background-color")
        page.tap("#erase")
        self.assertTrue(page.script("return document.querySelector('#erase input').checked;"),
                        "Erase after a tap")
        self.assertNotEqual(page.style("#erase", "background-color"), off_colour,
                            "Erase shows that it is on")
        erased = [(101, 50), (last_col, last_row), (0, last_row)]
        page.touch_drag([picture.cell_centre(pitch, cell) for cell in [(99, 50)] + erased])
        kept = [cell for cell in drawn if cell not in erased]
        self.expect_board("the cells left after a finger with Erase on",
                          picture.board_of(NUMBERS, kept))
        page.tap("#erase")
        self.assertEqual(page.style("#erase", "background-color"), off_colour,
                         "Erase shows that it is off")
        page.touch_drag([picture.cell_centre(pitch, cell) for cell in ((4, 5), (5, 5))])
        self.expect_board("a finger draws again with Erase off",
                          picture.board_of(NUMBERS, kept + [(5, 5)]))
        self.assertEqual(self.scroll(), (0, 0, 1), "a finger on the board scrolled or zoomed")

        # The page reloaded from the server, as the site's service worker would give it with
        # the scripts of the first load.
        page.forget_site()
        page.open(before_start=ERASE_RESTORED)
        self.assertEqual((page.script("return document.querySelector('#erase input').checked;"),
                          page.style("#erase", "background-color")),
                         (False, off_colour), "Erase after a reload")
        page.touch_drag([picture.cell_centre(pitch, cell) for cell in ((4, 5), (5, 5))])
        self.expect_board("a finger draws after a reload", picture.board_of(NUMBERS, [(5, 5)]))

    def test_pace_on_phone(self):
        """A random board running at the first delay on a phone at a ratio of 3 makes at least
        MINIMUM_RATE generations a second of the time the page's thread was given, the browser
        at real-time priority meanwhile (as page_test's floors); printed, as the page's pace
        there."""
        page = self.page
        self.open_on(self.phone)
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


class AtRatio2625(DesktopChecks, unittest.TestCase):
    """A phone with a device pixel ratio of 2.625, at which few page pixels are whole device
    pixels."""

    scale_factor = 2.625
    desktop = Screen("a desktop browser at 2.625", 600, 450)
    zooms = (1.1,)

    def test_phone(self):
        """The largest board of square cells, drawn exactly."""
        screen = Screen("phone at 2.625", 412, 915, True)
        self.open_on(screen)
        self.page.press("r")
        self.expect_random_board(f"{screen.name}, a random board")
        self.expect_largest_board(screen.name)


class AtRatio2(DesktopChecks, unittest.TestCase):
    """A tablet and a laptop with a device pixel ratio of 2."""

    scale_factor = 2
    # A small window: SwiftShader draws every device pixel of the page on the processor.
    desktop = Screen("laptop, small window", 900, 600)
    zooms = (0.8, 1.1)

    def test_tablet(self):
        """The largest board of square cells, drawn exactly, upright and turned."""
        page = self.page
        self.open_on(Screen("tablet", 820, 1180, True))
        page.press("r")
        board = self.expect_random_board("the tablet, a random board")
        for screen in (Screen("tablet", 820, 1180, True),
                       Screen("tablet turned sideways", 1180, 820, True)):
            self.turn_to(screen)
            self.expect_largest_board(screen.name)
            self.expect_board(f"{screen.name}, the same board", board)

    def lose_and_restore_context(self):
        """The browser takes the canvas's WebGL context away, the program draws a couple of
        frames without it, and the browser gives it back."""
        page = self.page
        page.script(LOSE_CONTEXT)
        page.script("window.lifeTestLoseContext.loseContext();")
        page.wait_until(lambda: page.script("return window.lifeTestContext.isContextLost();"),
                        10, "the context to be lost")
        page.wait_for_frames(2)
        page.script("window.lifeTestLoseContext.restoreContext();")
        page.wait_until(lambda: not page.script("return window.lifeTestContext.isContextLost();"),
                        10, "the context to come back")
        page.wait_for_frames(2)

    def test_context_lost_and_restored(self):
        """The browser takes the WebGL context away and gives it back: the same board is drawn
        again, exactly; a mouse drag, a finger and the keys c, r and Space act on the board as
        before, and so do the buttons; the browser says nothing of WebGL in its console. Where
        the program cannot keep the old renderer's context lost, a second loss leaves the keys
        and the mouse working all the same."""
        page = self.page
        self.open_on(Screen("laptop, small window", 900, 600))
        page.press("r")
        board = self.expect_random_board("a random board")
        page.console()
        self.lose_and_restore_context()
        self.expect_board("the board once the context is back", board)

        board = self.drag_row(50, board, "after the context came back")
        pitch = self.pitch()
        stroke = [(col, 60) for col in range(30, 41)]
        with self.subTest(part="a finger after the restore"):
            self.expect_able("touch", "a finger after the context came back")
            page.touch_drag([picture.cell_centre(pitch, cell) for cell in [(29, 60)] + stroke])
            board = board | picture.board_of(NUMBERS, stroke)
            self.expect_board("after the context came back, a finger along row 60", board)
        page.press("c")
        self.expect_board("c after the context came back", picture.board_of(NUMBERS, []))
        page.press("r")
        board = self.expect_random_board("r after the context came back")
        page.press(" ")
        self.expect_later_generation(board)
        page.press(" ")
        page.click_button("Random")
        page.wait_for_frames(2)
        again = self.expect_random_board("after the Random button")
        self.assertFalse((again == board).all(), "the Random button filled the board anew")
        page.click_button("Clear")
        self.expect_board("after the Clear button", picture.board_of(NUMBERS, []))
        console = page.console()
        self.assertEqual(page.state(), "running", console)
        with self.subTest(part="the browser's console after the restore"):
            self.expect_able("read the browser's console", "no word of WebGL")
            words = [line for line in console.splitlines() if "WebGL" in line]
            self.assertEqual(words, [], "the console once the context came back")

        page.script(NO_SPARE_CONTEXT)
        self.lose_and_restore_context()
        self.expect_board("the empty board once the context is back again",
                          picture.board_of(NUMBERS, []))
        self.drag_row(70, picture.board_of(NUMBERS, []), "after the context came back again")
        page.press("c")
        self.expect_board("c after the context came back again", picture.board_of(NUMBERS, []))

    def test_without_webgl(self):
        """Where the browser gives no WebGL, SDL draws on a 2-D canvas: in device pixels, so
        the board is as exact as with WebGL, at 2 and zoomed to a ratio of 2.2."""
        page = self.page
        self.open_on(self.desktop, NO_WEBGL)
        self.assertIsNone(page.script("return document.getElementById('canvas')"
                                      ".getContext('webgl');"), "WebGL refused")
        page.press("r")
        board = self.expect_random_board("a random board without WebGL")
        self.expect_largest_board("without WebGL")
        with self.subTest(zoom=1.1):
            self.expect_able("zoom", "without WebGL at 110 %")
            try:
                page.zoom(1.1)
                page.wait_for_canvas()
                self.expect_largest_board("without WebGL at 110 %")
                self.expect_board("without WebGL at 110 %, the same board", board)
            finally:
                page.zoom(1)


class AtRatio15(DesktopChecks, unittest.TestCase):
    """A laptop with a device pixel ratio of 1.5."""

    scale_factor = 1.5
    desktop = Screen("laptop at 1.5", 1280, 720)
    zooms = (0.8, 1.1)


class AtRatio1(DesktopChecks, unittest.TestCase):
    """Desktop monitors with a device pixel ratio of 1, and the keyboard."""

    scale_factor = 1
    desktop = Screen("full HD monitor", 1920, 1080)
    monitors = (Screen("1366 x 768", 1366, 768), Screen("1920 x 1080", 1920, 1080),
                Screen("1280 x 800", 1280, 800), Screen("1100 x 700", 1100, 700),
                Screen("1024 x 768", 1024, 768))

    def test_monitors(self):
        """On each monitor, the largest board of square cells that fits beside or below the
        buttons, wholly in view, with the same board drawn exactly; the how-to-play beside the
        board only where it costs the board no pitch."""
        page = self.page
        self.open_on(self.monitors[0])
        page.press("r")
        board = self.expect_random_board("a random board")
        for screen in self.monitors:
            with self.subTest(screen=screen.name):
                self.turn_to(screen)
                self.expect_largest_board(screen.name)
                layout.expect_board_first(self.page, NUMBERS, screen.name)
                self.expect_board(f"{screen.name}, the same board", board)

    def test_without_webgl(self):
        """Where the browser gives no WebGL, SDL draws on a 2-D canvas, exactly."""
        page = self.page
        self.open_on(Screen("desktop", 1280, 800), NO_WEBGL)
        page.press("r")
        self.expect_random_board("a random board without WebGL")
        self.expect_largest_board("without WebGL")

    def test_keyboard(self):
        """The canvas has the focus at the start; Tab goes through the buttons, which Enter
        presses; after a click on the board every key works; Space scrolls nothing, on a page
        that scrolls to the how-to-play below the board."""
        page = self.page
        screen = self.monitors[-1]
        self.open_on(screen)
        self.assertGreater(page.script("return document.documentElement.scrollHeight;"),
                           screen.height, "a page that scrolls")
        self.assertEqual(self.focused(), "canvas", "the focus at the start")
        names = []
        for _ in range(5):
            page.press(browser.TAB)
            names.append(self.focused())
        self.assertEqual(names, ["Run/Pause", "Slower (+)", "Faster (\u2212)", "Clear",
                                 "Random"], "Tab through the page")
        first = None
        with self.subTest(part="Enter on a button"):
            self.expect_able("press a button from the keyboard", "Enter on the Random button")
            page.press(browser.ENTER)
            first = self.expect_random_board("Enter on the Random button")
            self.assertEqual(self.focused(), "Random", "the focus after Enter on a button")

        pitch = self.pitch()
        page.drag([picture.cell_centre(pitch, (3, 3))])
        self.assertEqual(self.focused(), "canvas", "the focus after a click on the board")
        page.press("c")
        self.expect_board("c after a click on the board", picture.board_of(NUMBERS, []))
        page.press("r")
        board = self.expect_random_board("r after a click on the board")
        if first is not None:
            self.assertFalse((board == first).all(), "r filled the board anew")
        page.press(" ")
        self.expect_later_generation(board)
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



# The screen ratios the mouse is dragged at beyond those above: every tenth from 1 to 4, each
# in a browser started anew at that scale factor (a DevTools emulation of the ratio would not
# take the pointer through the scaled screen's own path). The check is short: a drag of each
# kind, with nothing else on the page.
for _tenths in range(10, 41):
    _ratio = _tenths / 10
    if _ratio not in (1, 1.5, 2, 3):
        _name = f"AtRatio{_tenths // 10}_{_tenths % 10}"
        globals()[_name] = type(_name, (ScreenChecks, unittest.TestCase), {
            "__doc__": f"A screen with a device pixel ratio of {_ratio}.",
            "scale_factor": _ratio})
