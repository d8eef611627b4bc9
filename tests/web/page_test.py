"""The web page with the program in it, in each browser engine (run.py): the page and the
program's start, its pictures pixel for pixel against the picture model (../e2e/picture.py) with
the program's numbers, the generations it shows counted by the model's own step, the keys and
buttons, mouse and finger drags, the canvas following the browser window and its zoom, the
pace, and the end after q and after a failure. Each check opens the page afresh, which starts
the program anew.

run.py runs them: run.py ENGINE SITE_FOLDER page_test.PageTest.test_quit runs one.
"""

import time
import unittest

import browser
import checks
import layout
import picture
from checks import poll
from script_thread import browser_processes, script_thread

# Generations a second that the page makes at the first delay, at least: a floor with room,
# measured with the browser at real-time priority and counted against the time the machine
# gave the page's thread (checks.realtime, checks.pace).
MINIMUM_RATE = 10
# The delay between loop turns, in milliseconds: the plus and minus keys change it by a step,
# down to the shortest, up to the longest (from the shortest, ten steps up).
DELAY_STEP = 10
SHORTEST_DELAY = 1
LONGEST_DELAY = 101
# A glider: it never pauses the run, and needs 4 × lcm(columns, rows) generations to come
# back to where it was on the wrapped board, far more than any check here counts.
GLIDER = [(3, 2), (4, 3), (2, 4), (3, 4), (4, 4)]
# Most generations counted between two pictures.
LIMIT = 5000
# Zoom levels the page is zoomed to while the program runs, one after another: in and out,
# to ratios at which few page pixels are whole device pixels. Where the board goes at every
# zoom level is the layout's arithmetic, swept in node (layout_test.js), and drags are checked
# at every screen ratio from 1 to 4 by tenths (screen_test.py).
ZOOMS = (1.1, 0.8, 1.75)
# The zoom levels the engines other than Chromium go through: 175 % is where Firefox blended
# the cells' edges of a canvas drawn with the browser's smoothing.
ENGINE_ZOOMS = (1.1, 1.75)

# Set by run.py: the site's folder, the program's numbers, and the engine's page.
SITE = None
NUMBERS = None
PAGE = None


class PageTest(unittest.TestCase):
    # The shared checks' failures count as failed checks.
    failureException = checks.Failure

    @classmethod
    def setUpClass(cls):
        cls.page = PAGE

    def serve(self):
        """Serves the site anew for each check: an origin of its own, with no service worker
        yet to serve the page from what an earlier check opened."""
        self.page.site = self.enterContext(browser.served(SITE))

    def setUp(self):
        browser.expect_to_run(self)
        self.serve()
        self.page.resize_viewport(*browser.VIEWPORT)

    # --- Helpers ---------------------------------------------------------------------------

    def minimum_size(self):
        """The smallest board: the smallest pitch for every cell."""
        return (NUMBERS.minimum_pitch * NUMBERS.board_width,
                NUMBERS.minimum_pitch * NUMBERS.board_height)

    def expect_smallest_board(self, what):
        """The canvas is the smallest board, and at most a device pixel more either way."""
        self.assertEqual(self.pitch(), (NUMBERS.minimum_pitch,) * 2, what)

    def stage_size(self):
        return tuple(self.page.script("const s = document.getElementById('stage');"
                                      "return [s.clientWidth, s.clientHeight];"))

    def pitch(self):
        return picture.pitch(NUMBERS, *self.page.canvas_size())

    def bar_height(self):
        return self.page.script("return document.getElementById('bar').offsetHeight;")

    def assert_canvas_is_largest_board(self):
        """The canvas is the largest board of square cells that fits the stage beside the
        buttons and the help, no smaller than the minimum, and SDL has made its drawing buffer
        that size (layout.py)."""
        layout.expect_largest_board(self.page, NUMBERS, f"at {self.page.viewport_size()}")

    def expect_board(self, what, board, grid=False):
        """The canvas shows, pixel for pixel, `board` (with the grid for `grid`)."""
        poll(10, what, checks.shows_board(self.page, NUMBERS, board, grid))

    def expect_random_board(self, what):
        """The canvas shows a board about half alive, pixel for pixel; gives it."""
        print(f"{what}: {poll(10, what, checks.shows_random_board(self.page, NUMBERS))}")
        return picture.decode(self.page.grab(), NUMBERS)

    def expect_generations_on(self, what, board):
        """A picture, exactly as the model draws it, of a board at least one generation after
        `board` by the model's step; gives that board."""
        found = {}

        def later():
            shot = self.page.grab()
            shown = picture.decode(shot, NUMBERS)
            wrong = picture.differences(shot, picture.draw(shown, NUMBERS, shot.shape[1],
                                                           shot.shape[0]))
            if wrong:
                return False, wrong
            found["generations"] = picture.generations_between(board, shown, LIMIT)
            found["board"] = shown
            if found["generations"] is None:
                raise checks.Failure(f"{what}: a picture shows no later generation of the board, "
                                     f"within {LIMIT}")
            return found["generations"] >= 1, f"{found['generations']} generations on"
        poll(10, what, later)
        print(f"{what}: {found['generations']} generations on")
        return found["board"]

    def expect_paused(self, what):
        """The board stops: once the frames under way are drawn, pictures over a second all
        show the same board, exactly as the model draws it. Gives the board."""
        self.page.wait_for_frames(2)
        board = picture.decode(self.page.grab(), NUMBERS)
        checks.expect_steady(self.page, NUMBERS, board, 4, 0.25)
        print(f"{what}: the board stays")
        return board

    def rate(self, what, seconds=1.5, pictures=3, given=False):
        """Generations a second of the running board, by the model's step (checks.pace); with
        `given`, for a floor that load alone cannot break: the browser at real-time priority
        meanwhile, and a second of the time the page's thread was given."""
        time.sleep(0.5)
        if not given:
            rate = checks.pace(self.page, NUMBERS, seconds, pictures, LIMIT)
        else:
            thread = script_thread(self.page)
            with checks.realtime(browser_processes()) as raised:
                print(f"the browser at real-time priority: {'yes' if raised else 'no'}")
                rate = checks.pace(self.page, NUMBERS, seconds, pictures, LIMIT, thread)
        print(f"{what}: {rate:.1f} generations a second")
        return rate

    # --- The checks ------------------------------------------------------------------------

    def test_page_and_start(self):
        """The page with its buttons and help, the program's window title, the canvas filling
        the stage, the empty board at the start, and a turn of the loop no more often than the
        first delay allows."""
        page = self.page
        page.open()
        self.assertEqual(page.state(), "running", page.console())
        self.assertEqual(page.title(), NUMBERS.window_title, "the program's window title")
        self.assertEqual(page.texts("#bar button"),
                         ["Run/Pause", "Slower (+)", "Faster (\u2212)", "Clear", "Random"])
        self.assertTrue(all(page.enabled("#bar button")))
        help_text = " ".join(page.text("#help").split())
        for keys in ("= (the key of +), keypad +, Slower (+)", "-, keypad -, Faster (\u2212)"):
            self.assertIn(keys, help_text, "the help's keys")
        icon = page.script("return fetch(document.querySelector('link[rel=icon]').href)"
                           ".then(r => [r.status, r.headers.get('Content-Type')]);")
        self.assertEqual(icon, [200, "image/png"], "the favicon")
        self.assert_canvas_is_largest_board()
        self.assertGreater(self.stage_size()[0], self.minimum_size()[0])
        # The empty board.
        self.expect_board("the empty board at start", picture.board_of(NUMBERS, []))
        # The loop draws a frame each turn, and sleeps the first delay in each.
        rate = page.turn_rate()
        self.assertGreater(rate, 0)
        self.assertLessEqual(rate, 1000 / NUMBERS.first_delay + 1, "frames a second")

    @browser.alike_in_every_engine(
        "r, Random and Clear are the program's own: this engine's pictures of random boards, "
        "its keys and its buttons are checked by test_keyboard, test_desktop_and_zoom and "
        "test_context_lost_and_restored")
    def test_random_and_clear(self):
        """r, then the Random button, fill the board at random, each anew, drawn exactly; the
        board stays as it is while paused; the Clear button empties it. The cells are square
        and the canvas is the board and at most one device pixel more either way."""
        page = self.page
        page.open()
        width, height = page.canvas_size()
        across, down = self.pitch()
        self.assertEqual(across, down, "the pitch at the session's viewport")
        self.assertLessEqual((width - across * NUMBERS.board_width,
                              height - down * NUMBERS.board_height), (1, 1), "the canvas's size")
        page.press("r")
        first = self.expect_random_board("after r")
        self.expect_paused("paused after r")
        page.click_button("Random")
        # The button's key press is taken in the next turn, whose frame shows the new board.
        page.wait_for_frames(2)
        second = self.expect_random_board("after the Random button")
        self.assertFalse((first == second).all(), "the Random button filled the board anew")
        self.expect_paused("paused after Random")
        page.click_button("Clear")
        self.expect_board("the board after the Clear button", picture.board_of(NUMBERS, []))

    @browser.alike_in_every_engine(
        "the generations are the program's own step: Space running and pausing the board in "
        "this engine is checked by test_keyboard, and its buttons by the checks that click "
        "them")
    def test_run_and_pause(self):
        """Space, then the Run/Pause button, run the board: a later picture is a later
        generation of it by the model's step; pressed again, each pauses it."""
        page = self.page
        page.open()
        page.press("r")
        board = self.expect_random_board("after r")
        for name, press in (("space", lambda: page.press(" ")),
                            ("Run/Pause", lambda: page.click_button("Run/Pause"))):
            press()
            running = self.expect_generations_on(f"running after {name}", board)
            press()
            board = self.expect_paused(f"paused after {name}")
            self.assertIsNotNone(picture.generations_between(running, board, LIMIT),
                                 f"paused after {name}: no later generation of the running board")

    def test_mouse_drags(self):
        """A left drag draws exactly the cells it moves over, the grid showing while the button
        is held; a right drag erases them the same way, out to the last column and row."""
        page = self.page
        page.open()
        pitch = self.pitch()
        last_col, last_row = NUMBERS.board_width - 1, NUMBERS.board_height - 1
        drawn = [(0, 0), (1, 0), (2, 1), (40, 30), (41, 30), (last_col, 5), (7, last_row),
                 (last_col, last_row)]
        erased = [(1, 0), (41, 30), (last_col, last_row)]
        centres = {cell: picture.cell_centre(pitch, cell) for cell in drawn}

        # A press one pixel off a cell's middle changes no cell.
        x, y = centres[drawn[0]]
        page.hold((x - 1, y - 1))
        self.expect_board("the grid while the left button is held",
                          picture.board_of(NUMBERS, []), grid=True)
        page.move_through([centres[cell] for cell in drawn])
        self.expect_board("the cells drawn, the button still held",
                          picture.board_of(NUMBERS, drawn), grid=True)
        page.release()
        self.expect_board("the cells drawn, without the grid once the button is up",
                          picture.board_of(NUMBERS, drawn))

        x, y = centres[erased[0]]
        page.hold((x - 1, y - 1), "right")
        self.expect_board("the grid while the right button is held",
                          picture.board_of(NUMBERS, drawn), grid=True)
        page.move_through([centres[cell] for cell in erased])
        page.release()
        kept = [cell for cell in drawn if cell not in erased]
        self.expect_board("the cells left after a right drag", picture.board_of(NUMBERS, kept))

    def test_pointer_paths(self):
        """A mouse drag released off the canvas, over the page and, where the engine can, off
        the browser window, ends there: the grid goes, and the mouse moved over the board after
        it draws nothing. (Drags through the first and last device pixels of cells are
        screen_test's, at every ratio.)"""
        page = self.page
        page.open()
        pitch = self.pitch()[0]
        drawn = []
        box = page.canvas_box()
        places = [("over the page beside the canvas", (box[0] + box[2] + 5, box[1] + 20))]
        if not page.cannot("leave the viewport"):
            width, height = page.viewport_size()
            places.append(("off the browser window", (width + 40, height + 40)))
        for row, (where, position) in enumerate(places, 70):
            page.hold(picture.cell_centre((pitch, pitch), (9, row)))
            page.move_through([picture.cell_centre((pitch, pitch), (10, row))])
            page.release_at(position)
            drawn.append((10, row))
            self.expect_board(f"a drag released {where}: no grid", picture.board_of(NUMBERS, drawn))
            page.hover([picture.cell_centre((pitch, pitch), (col, row)) for col in (12, 13)])
            self.expect_board(f"the mouse over the board after a drag released {where}",
                              picture.board_of(NUMBERS, drawn))

    @browser.needs("touch")
    def test_touch_paths(self):
        """A touch that the browser cancels (the system took it for a gesture) ends the stroke:
        the grid goes. A second finger while the first draws neither draws nor ends the first
        one's stroke."""
        page = self.page
        page.open()
        pitch = self.pitch()
        page.touch_down(picture.cell_centre(pitch, (30, 20)))
        page.touch_move_through([picture.cell_centre(pitch, (31, 20))])
        page.touch_cancel()
        self.expect_board("a cancelled touch: no grid", picture.board_of(NUMBERS, [(31, 20)]))
        page.touch_up()

        page.touch_down(picture.cell_centre(pitch, (30, 30)))
        page.touch_move_through([picture.cell_centre(pitch, (31, 30))])
        page.second_finger([picture.cell_centre(pitch, cell) for cell in ((40, 30), (41, 30))])
        page.touch_move_through([picture.cell_centre(pitch, (32, 30))])
        self.expect_board("a second finger while the first draws",
                          picture.board_of(NUMBERS, [(31, 20), (31, 30), (32, 30)]), grid=True)
        page.touch_up()

    @browser.needs("change the ratio of an open page")
    def test_ratio_change(self):
        """The browser window moved to a screen of another device pixel ratio, in the same size
        in page pixels: the page lays the board out anew for the new ratio."""
        page = self.page
        page.open()
        try:
            for ratio in (1.25, 2):
                page.change_ratio(ratio)
                poll(10, f"the board laid out anew at a ratio of {ratio}",
                     lambda: layout.laid_out_for_ratio(page, NUMBERS))
        finally:
            page.change_ratio(None)

    @browser.needs("touch")
    def test_touch_drag(self):
        """A finger draws as the left button does: it goes down in the middle of a cell, which
        going down does not draw, and moves through the middles of others."""
        page = self.page
        page.open()
        pitch = self.pitch()
        cells = [(5, 5), (6, 5), (7, 6), (100, 50), (NUMBERS.board_width - 1, 20)]
        page.touch_drag([picture.cell_centre(pitch, cell) for cell in [(4, 5)] + cells])
        self.expect_board("the cells a finger drew", picture.board_of(NUMBERS, cells))

    def test_canvas_follows_window(self):
        """The canvas is the largest board that fits as the browser window changes, and the
        same board is drawn exactly at each new size, at its own pitch; below the minimum the
        canvas keeps the minimum size, where the page scrolls."""
        page = self.page
        page.open()
        page.press("r")
        board = self.expect_random_board("after r")
        for viewport in ((1280, 720), (1900, 1000), (1100, 500), (1000, 900), (1600, 900)):
            with self.subTest(viewport=viewport):
                page.resize_viewport(*viewport)
                page.wait_for_canvas()
                self.assert_canvas_is_largest_board()
                self.expect_board(f"the board at a pitch of {self.pitch()} on a canvas of "
                                  f"{page.canvas_size()}", board)
        # Below the minimum: the canvas is larger than the space the buttons leave, yet fits
        # the viewport, where the page scrolls to it.
        page.resize_viewport(1100, 460)
        page.wait_for_canvas()
        self.assertLess(page.viewport_size()[1] - self.bar_height(), self.minimum_size()[1])
        self.expect_smallest_board("below the minimum size")
        self.expect_board("the board at the smallest pitch", board)
        # And in the narrow layout, where the canvas is larger than the viewport.
        for viewport in ((700, 400), (600, 300)):
            page.resize_viewport(*viewport)
            page.wait_for_canvas()
            self.expect_smallest_board(f"below the minimum size, at a viewport of {viewport}")
        self.assertEqual(page.state(), "running", page.console())

    @browser.needs("zoom")
    def test_zoom_while_playing(self):
        """Zoomed in and out while the program runs, the page keeps the same board, exactly, as
        the largest that fits in whole device pixels per cell, wholly in view; at each zoom a
        mouse drag sets exactly the cells it goes through."""
        page = self.page
        page.open()
        page.press("r")
        board = self.expect_random_board("after r")
        try:
            for row, zoom in enumerate(ZOOMS, 40):
                with self.subTest(zoom=zoom):
                    if zoom not in ENGINE_ZOOMS:
                        page.expect_sweeping(
                            f"at {round(zoom * 100)} %: the layout at each ratio is the page's "
                            f"own arithmetic, checked in node over every zoom and screen "
                            f"(layout_test.js); this engine zooms to "
                            f"{', '.join(f'{round(z * 100)} %' for z in ENGINE_ZOOMS)}")
                    page.zoom(zoom)
                    page.wait_for_canvas()
                    what = f"at {round(zoom * 100)} %, a ratio of {page.device_pixel_ratio()}"
                    self.assert_canvas_is_largest_board()
                    self.expect_board(f"{what}, the same board", board)
                    cells = [(col, row) for col in range(30, 51)]
                    pitch = self.pitch()
                    page.drag([picture.cell_centre(pitch, cell) for cell in [(29, row)] + cells])
                    board = board | picture.board_of(NUMBERS, cells)
                    self.expect_board(f"{what}, a drag along row {row} at a pitch of {pitch}",
                                      board)
                    print(f"{what}: a pitch of {pitch[0]}, canvas {page.canvas_size()}")
        finally:
            page.zoom(1)

    @browser.alike_in_every_engine(
        "the delays are the program's own, and the keys and buttons reach it in this engine "
        "as test_keyboard and test_context_lost_and_restored show")
    def test_minus_key_and_delay_buttons(self):
        """The delay keys and buttons change the pace of a running glider, in generations a
        second by the model's step: at the first delay at most one a delay; the minus key (5
        times) takes it to the shortest delay, the Slower button (11 times) to the longest, the
        Faster button (10 times) back to the shortest; then = (11 times, the key of + on a US
        keyboard) to the longest, the keypad's - (10 times) to the shortest and the keypad's +
        (11 times) to the longest. Each shows as a pace that the delay a step nearer the first
        could not give: the faster ones measured as the floors of test_pace are, the slower ones
        against the plain time. The canvas is kept small: SwiftShader draws every pixel on the
        processor, and at the shortest delay the frames of a large canvas, not the delay, would
        set the pace on a busy machine."""
        page = self.page
        page.resize_viewport(800, 480)
        page.open()
        pitch = self.pitch()
        x, y = picture.cell_centre(pitch, GLIDER[0])
        page.drag([(x - 1, y - 1)] + [picture.cell_centre(pitch, cell) for cell in GLIDER])
        self.expect_board("the glider drawn", picture.board_of(NUMBERS, GLIDER))
        page.press(" ")

        first = NUMBERS.first_delay
        self.assertLessEqual(self.rate(f"at the first delay, {first} ms"), 1000 / first + 1)
        # Faster than a delay of a step below the first allows.
        fast = 1000 / (first - DELAY_STEP)
        page.press("-----")
        self.assertGreater(self.rate("after - 5 times", given=True), fast, "after - 5 times")
        for _ in range(11):
            page.click_button("Slower (+)")
        self.assertLess(self.rate("after Slower 11 times", 3, 2),
                        1000 / (LONGEST_DELAY - DELAY_STEP), "after Slower 11 times")
        for _ in range(10):
            page.click_button("Faster (\u2212)")
        self.assertGreater(self.rate("after Faster 10 times", given=True), fast,
                           "after Faster 10 times")
        for keys, name, slower in (("=" * 11, "= 11 times", True),
                                   (browser.KEYPAD_MINUS * 10, "keypad - 10 times", False),
                                   (browser.KEYPAD_PLUS * 11, "keypad + 11 times", True)):
            page.press(keys)
            if slower:
                self.assertLess(self.rate(f"after {name}", 3, 2),
                                1000 / (LONGEST_DELAY - DELAY_STEP), f"after {name}")
            else:
                self.assertGreater(self.rate(f"after {name}", given=True), fast, f"after {name}")

    @browser.alike_in_every_engine(
        "the loop's pace is the program's delay, kept by the same timer (setTimeout) in "
        "every engine; measured where the frames are cheapest, not this engine's software "
        "drawing on a shared machine")
    def test_pace(self):
        """A random board running at the first delay makes at least MINIMUM_RATE generations a
        second of the time the page's thread was given, the browser at real-time priority
        meanwhile, on the session's full-size canvas; at the shortest delay (the minus key 5
        times) it runs faster still. Both are printed: they are the page's pace."""
        page = self.page
        page.open()
        page.press("r")
        self.expect_random_board("after r")
        page.press(" ")
        first = self.rate(f"at the first delay, {NUMBERS.first_delay} ms", 3, 3, given=True)
        self.assertGreaterEqual(first, MINIMUM_RATE, "generations a second at the first delay")
        page.press("-----")
        shortest = self.rate(f"at the shortest delay, {SHORTEST_DELAY} ms", 3, 3, given=True)
        self.assertGreater(shortest, first, "generations a second at the shortest delay")

    def test_quit(self):
        page = self.page
        page.open()
        page.press("q")
        message = page.wait_for_end()
        self.assertEqual(message,
                         "life has ended (exit status 0). Reload the page to start it again.")
        self.assertFalse(any(page.enabled("#bar button")), "buttons after the end")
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
        self.assertRegex(lines[2], r"^  at source/sdl\.cpp:\d+$", message)
        self.assertEqual(lines[3], "  nosuchdriver not available", message)
        self.assertNotEqual(page.title(), NUMBERS.window_title, "a window was made")

