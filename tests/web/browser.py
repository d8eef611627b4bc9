"""The page in a real browser, for the browser tests: the site served on 127.0.0.1 by a server of
the test's own, opened in headless Chromium driven through Selenium (and, for what WebDriver
cannot do, the Chrome DevTools Protocol), and the user's part: keys, buttons, mouse and finger
drags, the window's size, and the canvas's picture.

Positions on the canvas are its own pixels, (0, 0) at its top-left corner: the page keeps one
canvas pixel to one device pixel of the screen, which `emulate_screen` makes a phone's, a
tablet's or a high-density display's. A page is a window to the shared checks of ../e2e/
(checks.py): its `grab` gives the canvas's picture, in device pixels, as the picture model
(picture.py) takes it.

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
def chromium():
    """Headless Chromium with WebGL on SwiftShader, in a profile of its own, through Selenium."""
    profile = tempfile.mkdtemp(prefix="life-chromium-")
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for argument in ("--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--no-first-run", "--disable-dev-shm-usage",
                     "--force-device-scale-factor=1", "--force-color-profile=srgb",
                     "--hide-scrollbars", f"--user-data-dir={profile}",
                     f"--window-size={VIEWPORT[0]},{VIEWPORT[1]}"):
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    # The browser's console, for the report of a failed check.
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
    # A busy machine can keep the page's thread from a script for longer than WebDriver's 30 s,
    # while the page loads and compiles the program.
    driver.set_script_timeout(120)
    try:
        yield driver
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


@contextlib.contextmanager
def session(site, window_title):
    """A Page on the site in the folder `site`, served and opened in a browser of its own, whose
    program names its window `window_title`."""
    with served(site) as address, chromium() as driver:
        page = Page(driver, address, window_title)
        page.resize_viewport(*VIEWPORT)
        yield page


class Page:
    """The page of one session: opening it (which starts the program), and the user's part."""

    def __init__(self, driver, address, window_title):
        self.driver = driver
        self.address = address
        self.window_title = window_title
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
        # The clip is in the page's coordinates, the scrolled part included, and the picture
        # comes in device pixels, which a picture of the page's pixels would blur: the clip's
        # edges are put on the device pixels nearest the canvas's, or the browser would
        # resample the screen to fit a clip that starts or ends within a device pixel.
        ratio = self.device_pixel_ratio()
        device = [round(value * ratio) for value in (left, top, left + width, top + height)]
        shot = self.cdp("Page.captureScreenshot", format="png", fromSurface=True,
                        clip={"x": device[0] / ratio, "y": device[1] / ratio,
                              "width": (device[2] - device[0]) / ratio,
                              "height": (device[3] - device[1]) / ratio, "scale": 1})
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

    def touch_drag(self, points):
        """Puts a finger on the first of `points` (canvas pixels), moves it through the others,
        each delivered before the next, and lifts it at the last. SDL takes a finger's place as
        a fraction of the canvas's size and back, in single precision, which can land a pixel
        short of where the finger is: aim at the middles of cells, not at their edges."""
        self.touch_down(points[0])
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

    def emulate_screen(self, width, height, ratio, touch):
        """Makes the page's viewport `width` × `height` page pixels on a screen of `ratio`
        device pixels to each, a phone's or tablet's (a touch screen, a mobile browser) for
        `touch`; reload the page for it to start so. end_emulation goes back to the desktop."""
        self.cdp("Emulation.setDeviceMetricsOverride", width=width, height=height,
                 deviceScaleFactor=ratio, mobile=touch)
        self.cdp("Emulation.setTouchEmulationEnabled", enabled=touch, maxTouchPoints=5)
        # A mobile browser lays out a document that does not say its viewport's width, such as
        # the blank one before the page, 980 pixels wide.
        self.wait_until(lambda: self.device_pixel_ratio() == ratio
                        and (self.viewport_size() == (width, height)
                             or not self.script("return document.querySelector("
                                                "'meta[name=viewport]');")), 30,
                        f"a viewport of {width} x {height} at a ratio of {ratio}")
        self.next_browser_frame()

    def end_emulation(self):
        self.cdp("Emulation.clearDeviceMetricsOverride")
        self.cdp("Emulation.setTouchEmulationEnabled", enabled=False)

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
        """A point on the canvas, in its pixels, in the viewport's page pixels."""
        left, top, ratio = self.script(
            "const r = document.getElementById('canvas').getBoundingClientRect();"
            "return [r.left, r.top, window.devicePixelRatio];")
        return left + point[0] / ratio, top + point[1] / ratio

    def _press(self, position, button):
        self._mouse("mouseMoved", position, "none", 0)
        self._mouse("mousePressed", position, button, MOUSE_BUTTONS[button], clickCount=1)

    def _mouse(self, kind, position, button, buttons, **extra):
        self.cdp("Input.dispatchMouseEvent", type=kind, x=position[0], y=position[1],
                 button=button, buttons=buttons, **extra)

    def _touch(self, kind, position):
        self.cdp("Input.dispatchTouchEvent", type=kind,
                 touchPoints=[{"x": position[0], "y": position[1], "id": 0}])
