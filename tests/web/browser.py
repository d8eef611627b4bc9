"""The page in a real browser, for the browser tests: the site served on 127.0.0.1 by a server of
the test's own, opened in headless Chromium driven through Selenium (and, for what WebDriver
cannot do, the Chrome DevTools Protocol), and the user's part: keys, buttons, mouse and finger
drags, the window's size, and the canvas's picture.

Positions on the canvas are its own pixels, (0, 0) at its top-left corner: the page keeps one
canvas pixel to one device pixel of the screen. A browser starts with the device scale factor
of a screen (1, or a phone's 3, ...), which Chromium then lays pages out at exactly as on such a
screen; `emulate_screen` gives it a phone's or a tablet's viewport and touch, and `zoom` zooms
the page as its user does with Ctrl and +, which multiplies the device pixel ratio. (Chromium's
emulation of a device scale factor is no such screen: it lays the page out in page pixels and
scales the picture, and its ResizeObserver counts page pixels as device pixels.) A page is a
window to the shared checks of ../e2e/ (checks.py): its `grab` gives the canvas's picture, in
device pixels, as the picture model (picture.py) takes it.

    with browser.session(site_folder, numbers.window_title) as page:
        page.open()
        page.press("r")
        shot = page.grab()                  # rows of (red, green, blue), numpy uint8
"""

import base64
import contextlib
import functools
import http.server
import io
import os
import shutil
import struct
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By

import picture

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"

# The mouse buttons by name, as the DevTools Protocol names them, with their bits in `buttons`.
MOUSE_BUTTONS = {"left": 1, "right": 2, "middle": 4}

# The viewport a session starts with: the page then has a canvas of 1264 x 852 pixels.
VIEWPORT = (1600, 900)

# Chromium's zoom levels, which Ctrl and + and Ctrl and - step through.
ZOOM_LEVELS = (0.25, 1 / 3, 0.5, 2 / 3, 0.75, 0.8, 0.9, 1, 1.1, 1.25, 1.5, 1.75, 2, 2.5, 3, 4, 5)
# The keys that zoom, as the DevTools Protocol names them: key, code, virtual key code.
ZOOM_KEYS = {"in": ("=", "Equal", 187), "out": ("-", "Minus", 189), "reset": ("0", "Digit0", 48)}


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


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    """Serves files with the types browsers insist on (application/wasm above all), silently."""

    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".html": "text/html", ".png": "image/png",
                      ".webmanifest": "application/manifest+json"}

    def log_message(self, format, *args):
        pass


@contextlib.contextmanager
def served(folder, handler_class=None):
    """Serves `folder` on 127.0.0.1 at a free port; yields the address of its index.
    `handler_class`, a subclass of QuietHandler, serves it in a way of the test's own."""
    handler = functools.partial(handler_class or QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield f"http://127.0.0.1:{server.server_port}/index.html"
    finally:
        server.shutdown()
        server.server_close()
        thread.join()


@contextlib.contextmanager
def chromium(scale_factor=1, window=VIEWPORT):
    """Headless Chromium with WebGL on SwiftShader, in a profile of its own, through Selenium, on
    a screen of `scale_factor` device pixels to each page pixel at 100 %, in a window of
    `window` page pixels: SwiftShader draws all its device pixels, on the processor."""
    profile = tempfile.mkdtemp(prefix="life-chromium-")
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for argument in ("--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--no-first-run", "--disable-dev-shm-usage",
                     f"--force-device-scale-factor={scale_factor}", "--force-color-profile=srgb",
                     "--hide-scrollbars", f"--user-data-dir={profile}",
                     f"--window-size={window[0]},{window[1]}"):
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    # The browser's console, for the report of a failed check.
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
    # A script that waits for the browser's frames (next_browser_frame) may wait long on a
    # loaded machine, where SwiftShader draws every frame on a busy processor, and a busy
    # machine can keep the page's thread from a script while the page loads and compiles the
    # program: 30 s by default.
    driver.set_script_timeout(120)
    try:
        yield driver
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


@contextlib.contextmanager
def session(site, window_title, scale_factor=1, window=None):
    """A Page on the site in the folder `site`, served and opened in a browser of its own on a
    screen of `scale_factor` (see chromium), whose program names its window `window_title`:
    with a viewport of VIEWPORT, or in a window of `window` page pixels where given, whose
    viewport the checks then set by emulate_screen (a window is whole device pixels, which at
    some scale factors cannot make every size)."""
    with served(site) as address, chromium(scale_factor, window or VIEWPORT) as driver:
        page = Page(driver, address, window_title, scale_factor)
        if not window:
            page.resize_viewport(*VIEWPORT)
        yield page


class Page:
    """The page of one session: opening it (which starts the program), and the user's part."""

    def __init__(self, driver, address, window_title, scale_factor=1):
        self.driver = driver
        self.address = address
        self.window_title = window_title
        self.scale_factor = scale_factor
        self._scripts = []
        self._held = None

    # --- Opening and waiting ----------------------------------------------------------------

    def open(self, before_start=None, timeout=60):
        """Loads the page afresh, which starts the program, and waits until its window exists
        and it has drawn two frames. `before_start`, a script, runs in the page before any of
        the page's own."""
        self.remove_scripts()
        self._scripts = [self.cdp("Page.addScriptToEvaluateOnNewDocument",
                                  source=script)["identifier"]
                         for script in (FRAME_COUNTER, before_start) if script]
        self.driver.get(self.address)
        self.wait_until(lambda: self.state() != "loading", timeout, "the program to start")
        if self.state() == "running":
            # SDL names the page after the program's window once it has made it.
            self.wait_until(lambda: self.driver.title == self.window_title
                            or self.state() != "running", timeout, "the program's window")
        if self.state() == "running":
            self.wait_for_frames(2, timeout)

    def remove_scripts(self):
        """Takes the scripts that open() put into the page out of the browser, which would
        otherwise run them in every page it opens after."""
        for identifier in self._scripts:
            self.cdp("Page.removeScriptToEvaluateOnNewDocument", identifier=identifier)
        self._scripts = []

    def state(self):
        """The page's state: "loading", "running" (the program is), or "ended"."""
        return self.script("return document.body.dataset.state")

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
                raise TimeoutError(f"waited {timeout} s for {what}; page state "
                                   f"{self.state()!r}; console:\n{self.console()}")
            time.sleep(0.05)

    def end_message(self):
        """What the page says once the program has ended, or None while it has not."""
        if self.state() != "ended":
            return None
        return self.driver.find_element(By.ID, "end").text

    def wait_for_end(self, timeout=30):
        """Waits until the program has ended; returns what the page says about it."""
        self.wait_until(lambda: self.state() == "ended", timeout, "the program to end")
        return self.end_message()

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
        ResizeObserver's devicePixelContentBoxSize): (width, height)."""
        return tuple(self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const observer = new ResizeObserver((entries) => {
              const size = entries[0].devicePixelContentBoxSize[0];
              observer.disconnect();
              done([size.inlineSize, size.blockSize]);
            });
            observer.observe(document.getElementById('canvas'),
                             {box: 'device-pixel-content-box'});"""))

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
        left, top, width, height = self.script("""
            const canvas = document.getElementById('canvas');
            let box = canvas.getBoundingClientRect();
            if (box.left < 0 || box.top < 0 || box.right > window.innerWidth ||
                box.bottom > window.innerHeight) {
              canvas.scrollIntoView({block: 'nearest', inline: 'nearest'});
              box = canvas.getBoundingClientRect();
            }
            return [box.left + window.scrollX, box.top + window.scrollY, box.width,
                    box.height];""")
        viewport = self.viewport_size()
        if width > viewport[0] or height > viewport[1]:
            raise ValueError(f"a canvas of {width} x {height} cannot be seen whole in a viewport "
                             f"of {viewport[0]} x {viewport[1]}")
        # The picture comes in device pixels, which a picture of the page's pixels would blur:
        # the clip's edges are put on the device pixels nearest the canvas's, or the browser
        # would resample the screen to fit a clip that starts or ends within a device pixel.
        # The clip is in the page's coordinates, the scrolled part included, in the screen's
        # pixels at 100 % (device pixels over its scale factor) whatever the zoom.
        ratio = self.device_pixel_ratio()
        device = [round(value * ratio) for value in (left, top, left + width, top + height)]
        shot = self.cdp("Page.captureScreenshot", format="png", fromSurface=True,
                        clip={"x": device[0] / self.scale_factor,
                              "y": device[1] / self.scale_factor,
                              "width": (device[2] - device[0]) / self.scale_factor,
                              "height": (device[3] - device[1]) / self.scale_factor,
                              "scale": 1})
        taken = picture.read_png(io.BytesIO(base64.b64decode(shot["data"])))
        expected = (device[3] - device[1], device[2] - device[0])
        if taken.shape[:2] != expected:
            raise ValueError(f"a screenshot of {taken.shape[1]} x {taken.shape[0]} pixels of a "
                             f"canvas of {width} x {height} page pixels at a device pixel ratio "
                             f"of {ratio}: not in device pixels")
        return taken

    # --- Input -----------------------------------------------------------------------------

    def press(self, keys):
        """Types `keys` on the keyboard, one key press for each character."""
        ActionChains(self.driver).send_keys(keys).perform()

    def click_button(self, label):
        """Clicks the button above the board whose label is `label`, such as "Slower (+)"."""
        for button in self.driver.find_elements(By.CSS_SELECTOR, "#bar button"):
            if button.text == label:
                button.click()
                return
        raise LookupError(f"no button labelled {label!r}")

    def drag(self, points, button="left"):
        """Presses the mouse `button` ("left", "right" or "middle") at the first of `points`
        (canvas pixels), moves it through the others, and releases it at the last."""
        self.hold(points[0], button)
        self.move_through(points[1:])
        self.release()

    def hold(self, point, button="left"):
        """Presses the mouse `button` at `point` and keeps it held; release() lets it go."""
        self._held = (self._on_page(point), button)
        self._press(*self._held)

    def move_through(self, points):
        """Moves the held mouse button through `points` (canvas pixels). Each move is delivered
        before the next is made: the browser would merge moves made within one of its frames
        into one."""
        _, button = self._held
        for point in points:
            self._held = (self._on_page(point), button)
            self._mouse("mouseMoved", self._held[0], button, MOUSE_BUTTONS[button])
            self.next_browser_frame()

    def release(self):
        """Lets the held mouse button go where it is."""
        position, button = self._held
        self._mouse("mouseReleased", position, button, 0, clickCount=1)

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
        """Puts a finger on `point` (canvas pixels) and keeps it there; touch_up lifts it."""
        self.cdp("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=1)
        self._touch("touchStart", self._on_page(point))
        self.next_browser_frame()

    def touch_move_through(self, points):
        """Moves the finger that is down through `points`, each delivered before the next."""
        for point in points:
            self._touch("touchMove", self._on_page(point))
            self.next_browser_frame()

    def touch_up(self):
        self.cdp("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
        self.next_browser_frame()

    def tap(self, element):
        """Touches the middle of a page's `element` (a WebElement) with a finger and lifts it."""
        box = self.script("const r = arguments[0].getBoundingClientRect();"
                          "return [r.left + r.width / 2, r.top + r.height / 2];", element)
        self._touch("touchStart", box)
        self.cdp("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
        self.next_browser_frame()

    def emulate_screen(self, width, height, touch):
        """Makes the page's viewport `width` × `height` page pixels on the browser's screen, a
        phone's or tablet's (a touch screen, a mobile browser) for `touch`; reload the page for
        it to start so. end_emulation goes back to the desktop."""
        # A scale factor of 0 keeps the screen's own.
        self.cdp("Emulation.setDeviceMetricsOverride", width=width, height=height,
                 deviceScaleFactor=0, mobile=touch)
        self.cdp("Emulation.setTouchEmulationEnabled", enabled=touch, maxTouchPoints=5)
        # A mobile browser lays out a document that does not say its viewport's width, such as
        # the blank one before the page, 980 pixels wide.
        self.wait_until(lambda: self.viewport_size() == (width, height)
                        or not self.script("return document.querySelector("
                                           "'meta[name=viewport]');"), 30,
                        f"a viewport of {width} x {height}")
        self.next_browser_frame()

    def end_emulation(self):
        self.cdp("Emulation.clearDeviceMetricsOverride")
        self.cdp("Emulation.setTouchEmulationEnabled", enabled=False)

    def zoom(self, level):
        """Zooms the page to `level` (one of ZOOM_LEVELS, 1 for 100 %) as its user does, with
        Ctrl and 0, then Ctrl and + or Ctrl and - once for each level on the way, and waits
        until the page has the ratio of that zoom. The keys go to the page, not the board:
        the program takes = and - whatever Ctrl does. Chromium keeps a zoom for the site's
        origin, in every page of it, until it is zoomed back to 1."""
        focused = self.script("const had = document.activeElement;"
                              "had.blur(); return had.id;")
        steps = ZOOM_LEVELS.index(level) - ZOOM_LEVELS.index(1)
        for name in ["reset"] + ["in" if steps > 0 else "out"] * abs(steps):
            key, code, virtual = ZOOM_KEYS[name]
            for kind in ("rawKeyDown", "keyUp"):
                self.cdp("Input.dispatchKeyEvent", type=kind, modifiers=2, key=key, code=code,
                         windowsVirtualKeyCode=virtual, nativeVirtualKeyCode=virtual)
        ratio = single(self.scale_factor * level)
        self.wait_until(lambda: abs(self.device_pixel_ratio() - ratio) < 1e-6, 30,
                        f"a device pixel ratio of {ratio} at a zoom of {level}")
        if focused == "canvas":
            self.script("document.getElementById('canvas').focus({preventScroll: true});")
        self.next_browser_frame()

    def resize_viewport(self, width, height):
        """Resizes the browser window so that the page gets `width` × `height` pixels, and
        waits until the page has taken the new size."""
        outer = self.script("return [window.outerWidth - window.innerWidth,"
                            " window.outerHeight - window.innerHeight];")
        self.driver.set_window_size(width + outer[0], height + outer[1])
        self.wait_until(lambda: self.viewport_size() == (width, height), 30,
                        f"a viewport of {width} x {height}")
        self.next_browser_frame()

    def next_browser_frame(self):
        """Waits until the browser has drawn a frame, and with it delivered the input so far."""
        self.driver.execute_async_script(
            "const done = arguments[0];"
            "requestAnimationFrame(() => requestAnimationFrame(() => done()));")

    # --- Plumbing --------------------------------------------------------------------------

    def cdp(self, command, **parameters):
        return self.driver.execute_cdp_cmd(command, parameters)

    def script(self, source, *arguments):
        return self.driver.execute_script(source, *arguments)

    def console(self):
        """The browser's console since it was last read, one message a line."""
        return "\n".join(entry["message"] for entry in self.driver.get_log("browser"))

    def _on_page(self, point):
        """The middle of a pixel of the canvas, (x, y), in the viewport's page pixels: the
        browser shows the canvas from the device pixel nearest its box's corner."""
        left, top, ratio = self.script(
            "const r = document.getElementById('canvas').getBoundingClientRect();"
            "return [r.left, r.top, window.devicePixelRatio];")
        return ((round(left * ratio) + point[0] + 0.5) / ratio,
                (round(top * ratio) + point[1] + 0.5) / ratio)

    def _press(self, position, button):
        self._mouse("mouseMoved", position, "none", 0)
        self._mouse("mousePressed", position, button, MOUSE_BUTTONS[button], clickCount=1)

    def _mouse(self, kind, position, button, buttons, **extra):
        self.cdp("Input.dispatchMouseEvent", type=kind, x=position[0], y=position[1],
                 button=button, buttons=buttons, **extra)

    def _touch(self, kind, position):
        self.cdp("Input.dispatchTouchEvent", type=kind,
                 touchPoints=[{"x": position[0], "y": position[1], "id": 0}])
