"""The page in a real browser, for the browser tests: the site served on 127.0.0.1 by a server of
the test's own, opened in one of three browser engines, and the user's part: keys, buttons,
mouse and finger drags, the window's size and the screen's, and the canvas's picture.

A `Page` is the same to every check whatever the engine; each engine's module gives it a
backend: chromium.py (Selenium and the DevTools Protocol), firefox.py (WebDriver BiDi) and
webkit.py (Selenium and WebKitWebDriver, with X's own mouse). What an engine cannot do, its page
says in `cannot`, by name, with the reason: the check skips.

Positions on the canvas are its own pixels, (0, 0) at its top-left corner: the page keeps one
canvas pixel to one device pixel of the screen. `emulate_screen` puts the page on a screen of a
ratio (1, or a phone's 3, ...), with a phone's or a tablet's viewport and touch, as each engine
can: Chromium started anew on a screen of that scale factor (its emulation of one lays the page
out in page pixels and scales the picture, and its ResizeObserver counts page pixels as device
pixels), Firefox started anew at that scale (layout.css.devPixelsPerPx: BiDi's setViewport
gives the ratio, but then its ResizeObserver counts page pixels as device pixels), WebKitGTK
started anew at GTK's scale. `zoom` zooms the page as its user does, which multiplies the device
pixel ratio. A page is a window to the shared
checks of ../e2e/ (checks.py): its `grab` gives the canvas's picture, in device pixels, as the
picture model (picture.py) takes it.

    with browser.launch("firefox", numbers.window_title) as page, browser.served(site) as at:
        page.site = at
        page.open()
        page.press("r")
        shot = page.grab()                  # rows of (red, green, blue), numpy uint8
"""

import contextlib
import functools
import http.server
import importlib
import io
import os
import struct
import subprocess
import threading
import time
import unittest

import numpy
import Xlib.display
import Xlib.X

# The engines, each with the Debian packages that bring its browser and its driver.
ENGINES = {"chromium": ("chromium", "chromium-driver"),
           "firefox": ("firefox-esr",),
           "webkit": ("libwebkit2gtk-4.1-0", "webkit2gtk-driver")}

# The viewport a session starts with: the page then has a canvas of 1264 x 852 pixels.
VIEWPORT = (1600, 900)

# The longest a script of the checks' may take in the page, such as one waiting for the
# browser's next frame: a browser on a busy machine can take long to draw.
SCRIPT_TIMEOUT = 120

# Chromium's zoom levels, which Ctrl and + and Ctrl and - step through.
ZOOM_LEVELS = (0.25, 1 / 3, 0.5, 2 / 3, 0.75, 0.8, 0.9, 1, 1.1, 1.25, 1.5, 1.75, 2, 2.5, 3, 4, 5)

# Keys without a character of their own, as WebDriver names them.
TAB = "\ue004"
ENTER = "\ue007"
KEYPAD_PLUS = "\ue025"
KEYPAD_MINUS = "\ue027"

# The mouse buttons by name, with their numbers in a mouse event's `button` and their bits in
# its `buttons`.
MOUSE_BUTTONS = {"left": (0, 1), "middle": (1, 4), "right": (2, 2)}

# Counts the frames the page draws: SDL's renderer clears the canvas once for each with WebGL,
# and without it puts each frame's picture on a 2-D canvas; the program draws one frame each
# turn of its loop. Put into the page before its own scripts run.
FRAME_COUNTER = """
window.lifeTestFrames = 0;
for (const context of [window.WebGLRenderingContext, window.WebGL2RenderingContext]) {
  if (!context)
    continue;
  const clear = context.prototype.clear;
  context.prototype.clear = function (mask) {
    window.lifeTestFrames += 1;
    return clear.call(this, mask);
  };
}
const putImageData = CanvasRenderingContext2D.prototype.putImageData;
CanvasRenderingContext2D.prototype.putImageData = function (...rest) {
  window.lifeTestFrames += 1;
  return putImageData.apply(this, rest);
};
"""


def single(value):
    """`value` in single precision, as browsers give the device pixel ratio."""
    return struct.unpack("f", struct.pack("f", value))[0]


# One move of the finger that is down (window.lifeTestPointer) to the last of the page's points
# `arguments[0]`, holding a move to each of them, as the browser merges the moves of a frame.
MERGED_MOVES = """
const canvas = document.getElementById('canvas');
const move = ([x, y], coalescedEvents = []) => new PointerEvent('pointermove', {
  pointerId: window.lifeTestPointer, pointerType: 'touch', isPrimary: true, buttons: 1,
  clientX: x, clientY: y, bubbles: true, cancelable: true, coalescedEvents});
const points = arguments[0];
canvas.dispatchEvent(move(points[points.length - 1], points.map((point) => move(point))));
"""


class Unable(Exception):
    """What an engine cannot do here, and why: a check that needs it is skipped by its name."""


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    """Serves files with the types browsers insist on (application/wasm above all), silently,
    and the page with the check's scripts put first in it (`Site.scripts`), to run before any of
    the page's own: every engine runs them so, whatever its driver can do."""

    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".html": "text/html", ".png": "image/png",
                      ".webmanifest": "application/manifest+json"}
    site = None

    def send_head(self):
        if not self.path.split("?")[0].endswith("/index.html"):
            return super().send_head()
        try:
            with open(self.translate_path(self.path), "rb") as file:
                text = file.read()
        except OSError:
            self.send_error(404, "File not found")
            return None
        scripts = "".join(f"<script>{script}</script>" for script in self.site.scripts)
        text = text.replace(b"<head>", b"<head>" + scripts.encode(), 1)
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(text)))
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        return io.BytesIO(text)

    def log_message(self, format, *args):
        pass


class Site:
    """A site served: its page's address, and the scripts put first in the page."""

    def __init__(self, address):
        self.address = address
        self.scripts = []

    @property
    def origin(self):
        return self.address.rsplit("/", 1)[0]


# The ports served on so far: each site gets one of its own, and with it an origin whose
# service worker and caches no earlier site left behind.
PORTS = set()


@contextlib.contextmanager
def served(folder, handler_class=None):
    """Serves `folder` on 127.0.0.1 at a free port not served on before; yields the Site.
    `handler_class`, a subclass of QuietHandler, serves it in a way of the test's own."""
    handler_type = type("Handler", (handler_class or QuietHandler,), {})
    while True:
        server = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(handler_type, directory=folder))
        if server.server_port not in PORTS:
            break
        server.server_close()
    PORTS.add(server.server_port)
    handler_type.site = Site(f"http://127.0.0.1:{server.server_port}/index.html")
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield handler_type.site
    finally:
        server.shutdown()
        server.server_close()
        thread.join()


def launch(engine, window_title):
    """A context giving a Page in a browser of `engine` ("chromium", "firefox" or "webkit"),
    started for it and ended after, whose program names its window `window_title`."""
    return importlib.import_module(engine).launch(window_title)


def versions(engine):
    """The Debian packages of `engine`'s browser and driver, with their versions."""
    packages = ENGINES[engine]
    listed = subprocess.run(["dpkg-query", "-W", "-f", "${Package} ${Version}\n", *packages],
                            capture_output=True, text=True, check=True).stdout
    return ", ".join(listed.split("\n")[:len(packages)])


@contextlib.contextmanager
def x_display(width, height):
    """An X server of its own (Xvfb) for a browser with a window, on a display it chose itself;
    yields the display's name, such as ":3"."""
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0",
                               f"{width}x{height}x24", "-nolisten", "tcp", "-noreset"],
                              pass_fds=[write], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    os.close(write)
    try:
        with os.fdopen(read) as chosen:
            number = chosen.readline().strip()
        if not number:
            raise RuntimeError(f"Xvfb did not start (status {server.wait()})")
        yield f":{number}"
    finally:
        server.terminate()
        server.wait()


def x_screen_picture(display, left, top, width, height):
    """The picture of a box of the X screen of `display`, in its pixels, as a numpy array of
    rows of (red, green, blue) bytes."""
    screen = Xlib.display.Display(display)
    try:
        image = screen.screen().root.get_image(left, top, width, height, Xlib.X.ZPixmap,
                                               0xFFFFFFFF)
    finally:
        screen.close()
    # Blue, green, red and a spare byte per pixel, as a 24-bit X server keeps them.
    pixels = numpy.frombuffer(image.data, numpy.uint8).reshape(height, width, 4)
    return numpy.ascontiguousarray(pixels[:, :, 2::-1])


def needs(*abilities):
    """Marks a check that needs the engine to be able to do each of `abilities` (names as
    `Page.cannot` takes them): where it cannot, the check is skipped with the reason."""
    def mark(check):
        @functools.wraps(check)
        def checked(self, *arguments, **options):
            for ability in abilities:
                reason = self.page.cannot(ability)
                if reason:
                    raise unittest.SkipTest(f"{self.page.engine} cannot {ability}: {reason}")
            return check(self, *arguments, **options)
        return checked
    return mark


# The engine that runs the checks whose outcome is the page's or the program's own arithmetic,
# alike in every engine: the others skip them, by name, with the reason.
SWEEPING_ENGINE = "chromium"


def alike_in_every_engine(reason):
    """Marks a check whose outcome no engine changes, `reason` saying why: it runs in
    SWEEPING_ENGINE, and the other engines skip it with the reason, before its set-up
    (`expect_to_run`)."""
    def mark(check):
        check.alike_in_every_engine = reason
        return check
    return mark


def expect_to_run(test):
    """Skips the check of `test`, a TestCase with a `page`, where this engine leaves it to
    SWEEPING_ENGINE (`alike_in_every_engine`): its set-up calls this first, as setting up can
    take a browser started anew."""
    reason = getattr(getattr(test, test._testMethodName), "alike_in_every_engine", None)
    if reason:
        test.page.expect_sweeping(reason)


class Page:
    """The page of one browser, whatever its engine: opening it (which starts the program), and
    the user's part. `site` is the Site it opens. An engine's page gives the methods marked as
    its own below."""

    engine = None
    # What the engine cannot do here: ability → reason.
    CANNOT = {}

    def __init__(self, window_title):
        self.window_title = window_title
        # The device pixel ratio of the page's screen at a zoom of 100 %.
        self.scale_factor = 1
        self.site = None
        self.opened = 0
        self._held = None

    def cannot(self, ability):
        """Why the engine cannot do `ability` here, or None where it can."""
        return self.CANNOT.get(ability)

    def cannot_emulate(self, ratio, touch):
        """Why the engine cannot show the page on a screen of `ratio`, a touch screen for
        `touch`, or None where it can."""
        return None

    def expect_sweeping(self, reason):
        """Skips the check under way, with `reason`, unless this is SWEEPING_ENGINE's page."""
        if self.engine != SWEEPING_ENGINE:
            raise unittest.SkipTest(f"{self.engine} leaves it to {SWEEPING_ENGINE}: {reason}")

    def expect_able(self, ability):
        reason = self.cannot(ability)
        if reason:
            raise Unable(f"{self.engine} cannot {ability}: {reason}")

    # --- Opening and waiting ----------------------------------------------------------------

    @property
    def address(self):
        return self.site.address

    def open(self, before_start=None, timeout=60):
        """Loads the page afresh, which starts the program, and waits until its window exists
        and it has drawn two frames. `before_start`, a script, runs in the page before any of
        the page's own."""
        self.opened += 1
        self.site.scripts = [f"window.lifeTestOpened = {self.opened};", FRAME_COUNTER,
                             *self.page_scripts(), *([before_start] if before_start else [])]
        self.navigate(self.address)
        self.wait_until(lambda: self.state() != "loading", timeout, "the program to start")
        # The site's service worker serves the page as it kept it, with the scripts of an
        # earlier open: `before_start` would not run.
        if before_start and self.script("return window.lifeTestOpened") != self.opened:
            raise RuntimeError("the page came from the service worker's cache, without the "
                               "script to run before the program: serve the site anew")
        if self.state() == "running":
            # SDL names the page after the program's window once it has made it.
            self.wait_until(lambda: self.title() == self.window_title
                            or self.state() != "running", timeout, "the program's window")
        if self.state() == "running":
            self.wait_for_frames(2, timeout)

    def page_scripts(self):
        """Scripts of the engine's own to run first in every page it opens."""
        return []

    def state(self):
        """The page's state: "loading", "running" (the program is), or "ended"."""
        return self.script("return document.body ? document.body.dataset.state : 'loading'")

    def title(self):
        return self.script("return document.title")

    def frames(self):
        """How many frames the program has drawn since the page was opened."""
        return self.script("return window.lifeTestFrames")

    def wait_for_frames(self, count, timeout=30):
        """Waits until the program has drawn `count` more frames."""
        target = self.frames() + count
        self.wait_until(lambda: self.frames() >= target, timeout, f"{count} frames")

    def turn_rate(self, seconds=2.0):
        """Frames drawn a second over about `seconds`: the turns of the program's loop."""
        start_frames, start = self.frames(), time.monotonic()
        time.sleep(seconds)
        end_frames, end = self.frames(), time.monotonic()
        return (end_frames - start_frames) / (end - start)

    def wait_until(self, condition, timeout, what):
        deadline = time.monotonic() + timeout
        while not condition():
            if time.monotonic() > deadline:
                raise TimeoutError(f"waited {timeout} s for {what} in {self.engine}; page state "
                                   f"{self.state()!r}; console:\n{self.console()}")
            time.sleep(0.05)

    def end_message(self):
        """What the page says once the program has ended, or None while it has not."""
        if self.state() != "ended":
            return None
        return self.text("#end")

    def wait_for_end(self, timeout=30):
        """Waits until the program has ended; returns what the page says about it."""
        self.wait_until(lambda: self.state() == "ended", timeout, "the program to end")
        return self.end_message()

    def forget_site(self):
        """Unregisters the site's service worker and deletes its caches, from its page, so that
        no later check finds them."""
        self.script("""
            return Promise.all([
              navigator.serviceWorker.getRegistrations().then(
                  (found) => Promise.all(found.map((registration) => registration.unregister()))),
              caches.keys().then((names) => Promise.all(names.map((name) => caches.delete(name)))),
            ]).then(() => null);""")

    # --- The page's elements -------------------------------------------------------------------

    def text(self, selector):
        """The text that the first element matching `selector` shows, as the user reads it."""
        return self.script("return document.querySelector(arguments[0]).innerText.trim();",
                           selector)

    def texts(self, selector):
        """The texts of all elements matching `selector`."""
        return self.script("return [...document.querySelectorAll(arguments[0])]"
                           ".map((element) => element.innerText.trim());", selector)

    def enabled(self, selector):
        """Whether each element matching `selector` is enabled."""
        return self.script("return [...document.querySelectorAll(arguments[0])]"
                           ".map((element) => !element.disabled);", selector)

    def shown(self, selector):
        """Whether the first element matching `selector` is shown on the page."""
        return self.script("const element = document.querySelector(arguments[0]);"
                           "return element.checkVisibility() && element.getClientRects().length"
                           " > 0;", selector)

    def style(self, selector, name):
        """A CSS property of the first element matching `selector`, as computed."""
        return self.script("return getComputedStyle(document.querySelector(arguments[0]))"
                           ".getPropertyValue(arguments[1]);", selector, name)

    def centre_of(self, selector):
        """The middle of the first element matching `selector`, in the viewport's pixels."""
        return tuple(self.script("const r = document.querySelector(arguments[0])"
                                 ".getBoundingClientRect();"
                                 "return [r.left + r.width / 2, r.top + r.height / 2];",
                                 selector))

    # --- The canvas ------------------------------------------------------------------------

    def canvas_box(self):
        """The canvas's place in the viewport and its size on the page, in whole pixels:
        (left, top, width, height)."""
        box = self.script("const r = document.getElementById('canvas').getBoundingClientRect();"
                          "return [r.left, r.top, r.width, r.height];")
        return tuple(round(value) for value in box)

    def canvas_size(self):
        """The size of the canvas's drawing buffer, which SDL sets: (width, height)."""
        return tuple(self.script("const c = document.getElementById('canvas');"
                                 "return [c.width, c.height];"))

    def viewport_size(self):
        return tuple(self.script("return [window.innerWidth, window.innerHeight];"))

    def device_pixel_ratio(self):
        return self.script("return window.devicePixelRatio;")

    def covered_pixels(self):
        """The device pixels the canvas covers on the screen, as the browser counts them (its
        ResizeObserver's devicePixelContentBoxSize), or, in an engine that does not count them
        (WebKit), as the browser puts the box's edges on the device pixels nearest them:
        (width, height)."""
        return tuple(self.script("""
            const canvas = document.getElementById('canvas');
            return new Promise((done) => {
              const observer = new ResizeObserver((entries) => {
                observer.disconnect();
                const size = entries[0].devicePixelContentBoxSize?.[0];
                const box = canvas.getBoundingClientRect();
                const ratio = window.devicePixelRatio;
                done(size ? [size.inlineSize, size.blockSize]
                          : [Math.round(box.right * ratio) - Math.round(box.left * ratio),
                             Math.round(box.bottom * ratio) - Math.round(box.top * ratio)]);
              });
              try {
                observer.observe(canvas, {box: 'device-pixel-content-box'});
              } catch (error) {
                observer.observe(canvas);
              }
            });"""))

    def wait_for_canvas(self, timeout=30):
        """Waits until the program's drawing buffer is the device pixels the canvas covers, as
        the page makes it after every change of the window's size or ratio, and the program
        has drawn two frames since."""
        self.wait_until(lambda: self.canvas_size() == self.covered_pixels(), timeout,
                        "the drawing buffer to cover the canvas")
        self.wait_for_frames(2, timeout)

    def grab(self):
        """The canvas as the page shows it, as a numpy array of rows of (red, green, blue)
        bytes. Where the canvas lies partly outside the viewport, the page is scrolled to show
        it whole first; a viewport smaller than the canvas cannot."""
        left, top, width, height, scroll_x, scroll_y = self.script("""
            const canvas = document.getElementById('canvas');
            let box = canvas.getBoundingClientRect();
            if (box.left < 0 || box.top < 0 || box.right > window.innerWidth ||
                box.bottom > window.innerHeight) {
              canvas.scrollIntoView({block: 'nearest', inline: 'nearest'});
              box = canvas.getBoundingClientRect();
            }
            return [box.left + window.scrollX, box.top + window.scrollY, box.width,
                    box.height, window.scrollX, window.scrollY];""")
        viewport = self.viewport_size()
        if width > viewport[0] or height > viewport[1]:
            raise ValueError(f"a canvas of {width} x {height} cannot be seen whole in a viewport "
                             f"of {viewport[0]} x {viewport[1]}")
        # The picture comes in device pixels, which a picture of the page's pixels would blur:
        # the clip's edges are put on the device pixels nearest the canvas's, or the browser
        # would resample the screen to fit a clip that starts or ends within a device pixel.
        ratio = self.device_pixel_ratio()
        device = tuple(round(value * ratio) for value in (left, top, left + width, top + height))
        taken = self.screenshot(device, ratio, (scroll_x, scroll_y))
        expected = (device[3] - device[1], device[2] - device[0])
        if taken.shape[:2] != expected:
            raise ValueError(f"a screenshot of {taken.shape[1]} x {taken.shape[0]} pixels of a "
                             f"canvas of {width} x {height} page pixels at a device pixel ratio "
                             f"of {ratio}: not in device pixels")
        return taken

    # --- Input -----------------------------------------------------------------------------

    def click_button(self, label):
        """Clicks the button above the board whose label is `label`, such as "Slower (+)"."""
        labels = self.texts("#bar button")
        if label not in labels:
            raise LookupError(f"no button labelled {label!r} among {labels}")
        self.click(f"#bar button:nth-of-type({labels.index(label) + 1})")

    def click(self, selector):
        """Clicks the middle of the first element matching `selector` with the left button."""
        position = self.centre_of(selector)
        self.mouse_down(position, "left")
        self.mouse_up(position, "left")
        self.mouse_delivered()

    def drag(self, points, button="left"):
        """Presses the mouse `button` ("left", "right" or "middle") at the first of `points`
        (canvas pixels), moves it through the others, and releases it at the last."""
        self.hold(points[0], button)
        self.move_through(points[1:])
        self.release()

    def hold(self, point, button="left"):
        """Presses the mouse `button` at `point` and keeps it held; release() lets it go."""
        self._held = (self._on_page(point), button)
        self.mouse_down(*self._held)
        self.mouse_delivered()

    def move_through(self, points):
        """Moves the held mouse button through `points` (canvas pixels). Each move is delivered
        before the next is made: the browser would merge moves made within one of its frames
        into one."""
        _, button = self._held
        for point in points:
            self._held = (self._on_page(point), button)
            self.mouse_move(*self._held)
            self.mouse_delivered()

    def release(self):
        """Lets the held mouse button go where it is."""
        self.mouse_up(*self._held)
        self.mouse_delivered()

    def release_at(self, position):
        """Moves the held mouse button to `position`, in the viewport's page pixels (off the
        canvas, or off the viewport where the engine can: `leave the viewport`), and lets it go
        there."""
        _, button = self._held
        self._held = (position, button)
        self.mouse_move(position, button)
        self.mouse_delivered()
        self.release()

    def hover(self, points):
        """Moves the mouse through `points` (canvas pixels) with no button held."""
        for point in points:
            self.mouse_move(self._on_page(point), None)
            self.mouse_delivered()

    def touch_drag(self, points, merged=False):
        """Puts a finger on the first of `points` (canvas pixels), moves it through the others,
        each delivered before the next, and lifts it at the last. With `merged`, the moves come
        in one pointer event that holds them all, as a browser merges the moves that a screen
        reads within one of its frames."""
        if merged:
            self.script("document.getElementById('canvas').addEventListener('pointerdown',"
                        " (event) => { window.lifeTestPointer = event.pointerId; },"
                        " {once: true});")
        self.touch_down(points[0])
        if merged:
            self.script(MERGED_MOVES, [self._on_page(point) for point in points[1:]])
            # The finger itself then moves there too, so that it is lifted there.
            self.touch_move_through(points[-1:])
        else:
            self.touch_move_through(points[1:])
        self.touch_up()

    def touch_down(self, point):
        """Puts a finger on `point` (canvas pixels) and keeps it there; touch_up lifts it, or
        touch_cancel takes it away."""
        self.script("document.getElementById('canvas').addEventListener('pointerdown',"
                    " (event) => { window.lifeTestPointer = event.pointerId; }, {once: true});")
        self.finger("down", self._on_page(point))
        self.next_browser_frame()

    def touch_cancel(self):
        """The browser cancels the finger that is down, as it does when the system takes the
        touch for a gesture of its own or a call comes in: the canvas gets pointercancel for it
        and nothing more from it. Here dispatched on the canvas, as the browser would send it,
        where the engine's driver cannot cancel a touch; touch_up then lifts the driver's
        finger, which sends the page an up of a pointer that holds no button any more."""
        self.script("document.getElementById('canvas').dispatchEvent(new PointerEvent("
                    "'pointercancel', {pointerId: window.lifeTestPointer, pointerType: 'touch',"
                    " isPrimary: true, bubbles: true}));")
        self.next_browser_frame()

    def second_finger(self, points):
        """A second finger, while the first is down: down on the first of `points` (canvas
        pixels), moved through the others and lifted at the last, as the browser sends its
        pointer events to the canvas (not the primary pointer, a pointerId of its own)."""
        self.script("""
            const canvas = document.getElementById('canvas');
            const send = (type, [x, y], buttons) => canvas.dispatchEvent(new PointerEvent(type, {
              pointerId: window.lifeTestPointer + 100, pointerType: 'touch', isPrimary: false,
              buttons, clientX: x, clientY: y, bubbles: true, cancelable: true}));
            const points = arguments[0];
            send('pointerdown', points[0], 1);
            for (const point of points.slice(1))
              send('pointermove', point, 1);
            send('pointerup', points[points.length - 1], 0);""",
                    [self._on_page(point) for point in points])
        self.next_browser_frame()

    def touch_move_through(self, points):
        """Moves the finger that is down through `points`, each delivered before the next."""
        for point in points:
            self.finger("move", self._on_page(point))
            self.next_browser_frame()

    def touch_up(self):
        self.finger("up", None)
        self.next_browser_frame()

    def tap(self, selector):
        """Touches the middle of the first element matching `selector` with a finger and lifts
        it."""
        self.finger("down", self.centre_of(selector))
        self.finger("up", None)
        self.next_browser_frame()

    def next_browser_frame(self):
        """Waits until the browser has drawn a frame, and with it delivered the input so far."""
        self.script("return new Promise((done) => "
                    "requestAnimationFrame(() => requestAnimationFrame(() => done(null))));")

    def mouse_delivered(self):
        """Waits until the page has had the mouse's events so far, each as its own: the next
        browser frame, as a browser merges the moves it gets within one frame."""
        self.next_browser_frame()

    def _on_page(self, point):
        """The middle of a pixel of the canvas, (x, y), in the viewport's page pixels: the
        browser shows the canvas from the device pixel nearest its box's corner. Where the
        engine takes the pointer to whole page pixels alone (`point within a page pixel`), the
        pixel's top-left corner, which is one at a ratio of 1."""
        left, top, ratio = self.script(
            "const r = document.getElementById('canvas').getBoundingClientRect();"
            "return [r.left, r.top, window.devicePixelRatio];")
        within = 0 if self.cannot("point within a page pixel") else 0.5
        return ((round(left * ratio) + point[0] + within) / ratio,
                (round(top * ratio) + point[1] + within) / ratio)

    # --- The engine's own ------------------------------------------------------------------
    # script(source, *arguments): runs `source`, the body of a function, with `arguments`
    #   (numbers, strings, lists); gives what it returns, a promise's value once settled.
    # navigate(address): loads `address` and waits for it.
    # console(): the browser's console since it was last read, one message a line.
    # press(keys): types `keys`, one key press for each character (TAB and ENTER included).
    # mouse_down/mouse_move/mouse_up(position, button): the mouse at `position`, in the
    #   viewport's page pixels (fractions too); a move with `button` None holds none.
    # finger(kind, position): a finger going "down", "move" or "up".
    # screenshot(device, ratio, scroll): the picture of the box `device` (left, top, right,
    #   bottom), in the document's device pixels, with the page scrolled by `scroll`.
    # emulate_screen(width, height, ratio, touch): the page's viewport `width` × `height` page
    #   pixels on a screen of `ratio` device pixels to each (scale_factor), a phone's or
    #   tablet's (a touch screen, a mobile browser) for `touch`; reload the page for it to
    #   start so, unless only the viewport changes, as when a phone turns.
    # end_emulation(): back to the desktop.
    # zoom(level): the page zoomed to `level` (one of ZOOM_LEVELS, 1 for 100 %), with the
    #   device pixel ratio scale_factor × level; waits until the page has it.
    # change_ratio(ratio): the screen's device pixel ratio `ratio` with the viewport's size in
    #   page pixels as it is, as a window moved to a screen of another ratio; None for the
    #   screen's own again.
    # resize_viewport(width, height): the browser window resized so that the page gets
    #   `width` × `height` pixels; waits until the page has taken the new size.
