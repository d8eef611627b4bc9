"""The page in WebKitGTK (Debian's libwebkit2gtk-4.1 and its MiniBrowser), driven through Selenium
and WebKitWebDriver, with a window on an X server of its own (Xvfb), where it has WebGL on
Mesa's llvmpipe. The device pixel ratio is GTK's whole scale (GDK_SCALE), which holds for the
browser's life: a page on a screen of another ratio gets a browser started anew. The mouse is
X's own (xdotool), as WebKitWebDriver sends a right button's release as the left one's; the
keys are the driver's, the pictures X's own, in device pixels.

WebKitGTK on Xvfb has no touch screen and no touch events, its driver no browser console (the
page's own console calls are kept instead), and nothing of what the browser reads of the page
(its manifest, its accessibility tree)."""

import contextlib
import math
import os
import subprocess

from selenium import webdriver
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.webkitgtk.service import Service

import browser

MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
WEBKITWEBDRIVER = "/usr/bin/WebKitWebDriver"
# The X screen, large enough for the largest viewport at the largest ratio checked.
SCREEN = (3840, 2400)
# X's numbers for the mouse buttons.
X_BUTTONS = {"left": "1", "middle": "2", "right": "3"}

# Keeps what the page writes to its console, and its uncaught errors, for console(); and the
# mouse events the page gets, so that each of X's is known to have arrived before the next.
RECORDER = """
window.lifeTestConsole = [];
for (const level of ['log', 'info', 'warn', 'error']) {
  const write = console[level];
  console[level] = (...parts) => {
    window.lifeTestConsole.push(level + ': ' + parts.join(' '));
    return write.apply(console, parts);
  };
}
window.addEventListener('error', (event) => window.lifeTestConsole.push('error: ' + event.message));
window.lifeTestMouse = [];
for (const kind of ['mousemove', 'mousedown', 'mouseup']) {
  window.addEventListener(kind, (event) => window.lifeTestMouse.push(
      [event.type, event.clientX, event.clientY]), true);
}
"""


@contextlib.contextmanager
def launch(window_title):
    """WebKitGTK's MiniBrowser with a window on an X server of its own, at a ratio of 1."""
    with browser.x_display(*SCREEN) as display:
        page = WebKitPage(display, window_title)
        try:
            page.resize_viewport(*browser.VIEWPORT)
            yield page
        finally:
            page.stop()


class WebKitPage(browser.Page):
    engine = "webkit"
    CANNOT = {
        "touch": "WebKitGTK takes no touch events from its driver's touch actions (they come as "
                 "mouse events) and Xvfb has no touch screen",
        "touch screen": "WebKitGTK on Xvfb has no touch screen to emulate",
        "point within a page pixel": "WebKitGTK gives the page the mouse in whole page pixels",
        "read the page as the browser does": "the browser's manifest, installability and "
                                             "accessibility tree are read through Chromium's "
                                             "DevTools Protocol alone",
        "turn scripting off": "WebKitWebDriver cannot turn scripting off",
        "change the ratio of an open page": "GTK's scale (GDK_SCALE) holds for the browser's "
                                            "life",
        "zoom": "WebKitWebDriver has no zoom, and the MiniBrowser it drives takes no zoom "
                "keys from X (Ctrl and + change nothing in the page)",
        "revalidate the page's download from the service worker": "the driver's session "
            "keeps no HTTP cache: a second load of the page downloads every file whole again, "
            "without If-Modified-Since, so the service worker's check with the server (cache "
            "'no-cache') cannot be answered 'not changed' and life.wasm comes twice",
        "read the browser's console": "WebKitWebDriver gives no browser console; the page's "
                                      "own console calls are kept instead",
    }

    def __init__(self, display, window_title):
        super().__init__(window_title)
        self.display = display
        self.ratio = None
        self.wanted_ratio = 1
        self.service = self.driver = None
        self.viewport = browser.VIEWPORT
        self._pointer = None
        self._start()

    def _start(self):
        """Starts the browser at the wanted ratio, ending the one before."""
        self.stop()
        self.ratio = self.scale_factor = self.wanted_ratio
        self.service = Service(WEBKITWEBDRIVER, env=dict(os.environ, DISPLAY=self.display,
                                                         GDK_SCALE=str(self.ratio)))
        self.service.start()
        options = webdriver.WebKitGTKOptions()
        options.binary_location = MINIBROWSER
        options.add_argument("--automation")
        self.driver = webdriver.Remote(command_executor=self.service.service_url,
                                       options=options)
        self.driver.set_script_timeout(browser.SCRIPT_TIMEOUT)
        self.version = self.driver.capabilities["browserVersion"]
        self.driver.set_window_position(0, 0)
        self._pointer = None
        self._size_window(*self.viewport)

    def stop(self):
        if self.driver:
            self.driver.quit()
            self.driver = None
        if self.service:
            self.service.stop()
            self.service = None

    def _at_ratio(self):
        if self.ratio != self.wanted_ratio:
            self._start()

    def cannot_emulate(self, ratio, touch):
        if touch:
            return self.cannot("touch screen")
        if ratio != int(ratio):
            return f"GTK's scale (GDK_SCALE) is a whole number, not {ratio}"
        return None

    def page_scripts(self):
        return [RECORDER]

    def script(self, source, *arguments):
        return self.driver.execute_script(source, *arguments)

    def navigate(self, address):
        self._at_ratio()
        self.driver.get(address)

    def console(self):
        return "\n".join(self.script("const kept = window.lifeTestConsole || [];"
                                     "window.lifeTestConsole = [];"
                                     "return kept;"))

    def press(self, keys):
        ActionChains(self.driver).send_keys(keys).perform()

    # The mouse, X's own: the window is at the screen's top-left corner, its viewport below
    # the browser's toolbar, and X counts in device pixels.
    def mouse_down(self, position, button):
        self.mouse_move(position, button)
        self._x("mousedown", ["mousedown", X_BUTTONS[button]])

    def mouse_move(self, position, button):
        top = self.script("return window.outerHeight - window.innerHeight;")
        # The device pixel the point lies in.
        device = (math.floor(position[0] * self.ratio),
                  math.floor((position[1] + top) * self.ratio))
        if device != self._pointer:
            self._pointer = device
            self._x("mousemove", ["mousemove", str(device[0]), str(device[1])])

    def mouse_up(self, position, button):
        self._x("mouseup", ["mouseup", X_BUTTONS[button]])

    def _x(self, kind, command):
        """Runs xdotool's `command`, and waits until the page has the event `kind` it makes."""
        seen = self.script("return window.lifeTestMouse.length;")
        subprocess.run(["xdotool", *command], check=True,
                       env=dict(os.environ, DISPLAY=self.display))
        self.wait_until(lambda: kind in [event[0] for event in self.script(
            "return window.lifeTestMouse.slice(arguments[0]);", seen)], 10,
            f"the page to get {kind} from xdotool {' '.join(command)}")

    def mouse_delivered(self):
        # Each of X's events has reached the page before the next is made (_x).
        pass

    def finger(self, kind, position):
        self.expect_able("touch")

    def screenshot(self, device, ratio, scroll):
        # Read from the X screen, as the user sees it: the driver's screenshots can show a
        # picture of the page from before the browser was started at a new scale. The page's
        # frames so far reach the screen first: on a busy machine it lags behind the program.
        self.next_browser_frame()
        toolbar = self.script("return window.outerHeight - window.innerHeight;")
        left = device[0] - round(scroll[0] * ratio)
        top = device[1] - round(scroll[1] * ratio) + toolbar * ratio
        return browser.x_screen_picture(self.display, left, top, device[2] - device[0],
                                        device[3] - device[1])

    def emulate_screen(self, width, height, ratio, touch):
        reason = self.cannot_emulate(ratio, touch)
        if reason:
            raise browser.Unable(f"webkit cannot show a screen at {ratio}: {reason}")
        self.wanted_ratio = ratio
        self._at_ratio()
        self.resize_viewport(width, height)

    def end_emulation(self):
        # The browser at a ratio of 1 again is started when it is next needed.
        self.wanted_ratio = 1

    def resize_viewport(self, width, height):
        self._at_ratio()
        self.viewport = (width, height)
        self._size_window(width, height)

    def _size_window(self, width, height):
        outer = self.script("return [window.outerWidth - window.innerWidth,"
                            " window.outerHeight - window.innerHeight];")
        self.driver.set_window_size(width + outer[0], height + outer[1])
        self.wait_until(lambda: self.viewport_size() == (width, height), 30,
                        f"a viewport of {width} x {height}")
        self.next_browser_frame()
