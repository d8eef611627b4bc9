"""The page in Debian's Chromium, headless, with WebGL on SwiftShader, driven through Selenium
and chromium-driver and, for what WebDriver cannot do, the Chrome DevTools Protocol: the
mouse and fingers as input events, device emulation (any ratio, touch screens, mobile
browsers), screenshots in device pixels, and what the browser reads of the page (its manifest,
its accessibility tree)."""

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


@contextlib.contextmanager
def launch(window_title):
    """Headless Chromium with WebGL on SwiftShader, in a profile of its own, through Selenium."""
    profile = tempfile.mkdtemp(prefix="life-chromium-")
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for argument in ("--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--no-first-run", "--disable-dev-shm-usage",
                     "--force-device-scale-factor=1", "--force-color-profile=srgb",
                     "--hide-scrollbars", f"--user-data-dir={profile}",
                     f"--window-size={browser.VIEWPORT[0]},{browser.VIEWPORT[1]}"):
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    # The browser's console, for the report of a failed check.
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
    driver.set_script_timeout(browser.SCRIPT_TIMEOUT)
    try:
        page = ChromiumPage(driver, window_title)
        page.resize_viewport(*browser.VIEWPORT)
        yield page
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


class ChromiumPage(browser.Page):
    engine = "chromium"

    def __init__(self, driver, window_title):
        super().__init__(window_title)
        self.driver = driver
        self.version = driver.capabilities["browserVersion"]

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
        self._mouse("mouseMoved", position, CDP_BUTTONS[button],
                    browser.MOUSE_BUTTONS[button][1])

    def mouse_up(self, position, button):
        self._mouse("mouseReleased", position, CDP_BUTTONS[button], 0, clickCount=1)

    def _mouse(self, kind, position, button, buttons, **extra):
        self.cdp("Input.dispatchMouseEvent", type=kind, x=position[0], y=position[1],
                 button=button, buttons=buttons, **extra)

    def finger(self, kind, position):
        if kind == "down":
            self.cdp("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        if kind == "up":
            self.cdp("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
            return
        self.cdp("Input.dispatchTouchEvent", type="touchStart" if kind == "down" else "touchMove",
                 touchPoints=[{"x": position[0], "y": position[1], "id": 0}])

    def screenshot(self, device, ratio, scroll):
        # The clip is in the page's coordinates, the scrolled part included.
        shot = self.cdp("Page.captureScreenshot", format="png", fromSurface=True,
                        clip={"x": device[0] / ratio, "y": device[1] / ratio,
                              "width": (device[2] - device[0]) / ratio,
                              "height": (device[3] - device[1]) / ratio, "scale": 1})
        return picture.read_png(io.BytesIO(base64.b64decode(shot["data"])))

    def emulate_screen(self, width, height, ratio, touch):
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
        outer = self.script("return [window.outerWidth - window.innerWidth,"
                            " window.outerHeight - window.innerHeight];")
        self.driver.set_window_size(width + outer[0], height + outer[1])
        self.wait_until(lambda: self.viewport_size() == (width, height), 30,
                        f"a viewport of {width} x {height}")
        self.next_browser_frame()
