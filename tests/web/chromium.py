"""The page in Debian's Chromium, headless, with WebGL on SwiftShader, driven through Selenium
and chromium-driver and, for what WebDriver cannot do, the Chrome DevTools Protocol: the
mouse and fingers as input events, device emulation (touch screens, mobile browsers), the zoom
keys, screenshots in device pixels, and what the browser reads of the page (its manifest, its
accessibility tree). A screen of another ratio is a browser started anew on a screen of that
scale factor: Chromium's emulation of a device scale factor lays the page out in page pixels
and scales the picture, and its ResizeObserver counts page pixels as device pixels."""

import base64
import contextlib
import io
import os
import shutil
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains

import browser
import picture

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
# The mouse buttons as the DevTools Protocol names them.
CDP_BUTTONS = {"left": "left", "middle": "middle", "right": "right"}
# The keys that zoom, as the DevTools Protocol names them: key, code, virtual key code.
ZOOM_KEYS = {"in": ("=", "Equal", 187), "out": ("-", "Minus", 189), "reset": ("0", "Digit0", 48)}
# The browser's window while a screen is emulated, in page pixels: small, as SwiftShader draws
# all of it, at the scale factor, for every frame; the emulated viewport is the page's.
EMULATING_WINDOW = (400, 300)


@contextlib.contextmanager
def launch(window_title):
    """Headless Chromium with WebGL on SwiftShader, on a screen of a ratio of 1."""
    page = ChromiumPage(window_title)
    try:
        page.resize_viewport(*browser.VIEWPORT)
        yield page
    finally:
        page.stop()


class ChromiumPage(browser.Page):
    engine = "chromium"

    def __init__(self, window_title):
        super().__init__(window_title)
        self.driver = self.profile = None
        # Whether the finger that was down has been cancelled rather than lifted.
        self.touch_cancelled = False
        self._start(1, browser.VIEWPORT)

    def _start(self, scale_factor, window):
        """Starts the browser, in a profile of its own, through Selenium, on a screen of
        `scale_factor` device pixels to each page pixel at 100 %, in a window of `window` page
        pixels; ends the one before."""
        self.stop()
        self.scale_factor = scale_factor
        self.profile = tempfile.mkdtemp(prefix="life-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for argument in ("--headless=new", "--use-angle=swiftshader",
                         "--enable-unsafe-swiftshader", "--disable-background-networking",
                         "--disable-component-update", "--disable-sync", "--no-first-run",
                         "--disable-dev-shm-usage", f"--force-device-scale-factor={scale_factor}",
                         "--force-color-profile=srgb", "--hide-scrollbars",
                         f"--user-data-dir={self.profile}",
                         f"--window-size={window[0]},{window[1]}"):
            options.add_argument(argument)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        # The browser's console, for the report of a failed check.
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        self.driver.set_script_timeout(browser.SCRIPT_TIMEOUT)
        self.version = self.driver.capabilities["browserVersion"]

    def stop(self):
        if self.driver:
            self.driver.quit()
            self.driver = None
        if self.profile:
            shutil.rmtree(self.profile, ignore_errors=True)
            self.profile = None

    def script(self, source, *arguments):
        return self.driver.execute_script(source, *arguments)

    def navigate(self, address):
        self.driver.get(address)

    def console(self):
        return "\n".join(entry["message"] for entry in self.driver.get_log("browser"))

    def cdp(self, command, **parameters):
        return self.driver.execute_cdp_cmd(command, parameters)

    def press(self, keys):
        ActionChains(self.driver).send_keys(keys).perform()

    def mouse_down(self, position, button):
        self._mouse("mouseMoved", position, "none", 0)
        self._mouse("mousePressed", position, CDP_BUTTONS[button],
                    browser.MOUSE_BUTTONS[button][1], clickCount=1)

    def mouse_move(self, position, button):
        if button is None:
            self._mouse("mouseMoved", position, "none", 0)
        else:
            self._mouse("mouseMoved", position, CDP_BUTTONS[button],
                        browser.MOUSE_BUTTONS[button][1])

    def mouse_up(self, position, button):
        self._mouse("mouseReleased", position, CDP_BUTTONS[button], 0, clickCount=1)

    def _mouse(self, kind, position, button, buttons, **extra):
        self.cdp("Input.dispatchMouseEvent", type=kind, x=position[0], y=position[1],
                 button=button, buttons=buttons, **extra)

    def touch_cancel(self):
        # The browser's own cancel; the finger is then gone, and touch_up has none to lift.
        self.cdp("Input.dispatchTouchEvent", type="touchCancel", touchPoints=[])
        self.touch_cancelled = True
        self.next_browser_frame()

    def finger(self, kind, position):
        if kind == "down":
            self.cdp("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        if kind == "up":
            if not self.touch_cancelled:
                self.cdp("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
            self.touch_cancelled = False
            return
        self.cdp("Input.dispatchTouchEvent", type="touchStart" if kind == "down" else "touchMove",
                 touchPoints=[{"x": position[0], "y": position[1], "id": 0}])

    def screenshot(self, device, ratio, scroll):
        # The clip is in the page's coordinates, the scrolled part included, in the screen's
        # pixels at 100 % (device pixels over its scale factor) whatever the zoom.
        shot = self.cdp("Page.captureScreenshot", format="png", fromSurface=True,
                        clip={"x": device[0] / self.scale_factor,
                              "y": device[1] / self.scale_factor,
                              "width": (device[2] - device[0]) / self.scale_factor,
                              "height": (device[3] - device[1]) / self.scale_factor,
                              "scale": 1})
        return picture.read_png(io.BytesIO(base64.b64decode(shot["data"])))

    def emulate_screen(self, width, height, ratio, touch):
        if ratio != self.scale_factor:
            self._start(ratio, EMULATING_WINDOW)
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

    def change_ratio(self, ratio):
        # From the screen's own ratio: from one emulated ratio straight to another, Chromium
        # tells the page's media queries of the first change alone.
        width, height = self.viewport_size()
        self.cdp("Emulation.clearDeviceMetricsOverride")
        self.next_browser_frame()
        if ratio is not None:
            self.cdp("Emulation.setDeviceMetricsOverride", width=width, height=height,
                     deviceScaleFactor=ratio, mobile=False)
            self.next_browser_frame()

    def end_emulation(self):
        self.cdp("Emulation.clearDeviceMetricsOverride")
        self.cdp("Emulation.setTouchEmulationEnabled", enabled=False)

    def zoom(self, level):
        """As its user does: Ctrl and 0, then Ctrl and + or Ctrl and - once for each level on
        the way. The keys go to the page, not the board: the program takes = and - whatever
        Ctrl does. Chromium keeps a zoom for the site's origin, in every page of it, until it
        is zoomed back to 1."""
        focused = self.script("const had = document.activeElement;"
                              "had.blur(); return had.id;")
        steps = browser.ZOOM_LEVELS.index(level) - browser.ZOOM_LEVELS.index(1)
        for name in ["reset"] + ["in" if steps > 0 else "out"] * abs(steps):
            key, code, virtual = ZOOM_KEYS[name]
            for kind in ("rawKeyDown", "keyUp"):
                self.cdp("Input.dispatchKeyEvent", type=kind, modifiers=2, key=key, code=code,
                         windowsVirtualKeyCode=virtual, nativeVirtualKeyCode=virtual)
        ratio = browser.single(self.scale_factor * level)
        self.wait_until(lambda: abs(self.device_pixel_ratio() - ratio) < 1e-6, 30,
                        f"a device pixel ratio of {ratio} at a zoom of {level}")
        if focused == "canvas":
            self.script("document.getElementById('canvas').focus({preventScroll: true});")
        self.next_browser_frame()

    def resize_viewport(self, width, height):
        # A desktop window at a ratio of 1, as the page's checks start with.
        if self.scale_factor != 1:
            self._start(1, (width, height))
        outer = self.script("return [window.outerWidth - window.innerWidth,"
                            " window.outerHeight - window.innerHeight];")
        self.driver.set_window_size(width + outer[0], height + outer[1])
        self.wait_until(lambda: self.viewport_size() == (width, height), 30,
                        f"a viewport of {width} x {height}")
        self.next_browser_frame()
