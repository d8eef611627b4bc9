"""The page in Debian's Firefox ESR, driven through WebDriver BiDi, the protocol Firefox speaks
itself (no geckodriver): a small client over one WebSocket here. Firefox has a window on an X
server of its own (Xvfb), where it has WebGL 2 on Mesa's llvmpipe; headless, it has no WebGL
here. A screen of another ratio is a browser started anew with that scale
(layout.css.devPixelsPerPx); the viewport comes from BiDi's setViewport, the zoom from X's keys
(xdotool), the mouse, a finger and the keys from its input actions, the pictures from its
screenshots, in device pixels.

BiDi as Firefox has it gives no touch screen (its pages always see a fine pointer), and nothing
of what the browser reads of the page (its manifest, its accessibility tree)."""

import base64
import contextlib
import io
import json
import math
import os
import re
import shutil
import subprocess
import tempfile
import threading

import websocket

import browser
import picture

FIREFOX = "/usr/bin/firefox-esr"
# The X screen, large enough for the largest viewport at the largest ratio checked.
SCREEN = (3840, 2400)
# The profile's preferences: scrollbars over the page rather than beside it, as on a phone and
# in Chromium's checks, and nothing fetched from the network at start.
PREFERENCES = """
user_pref("remote.active-protocols", 1);
user_pref("focusmanager.testmode", true);
user_pref("widget.gtk.overlay-scrollbars.enabled", true);
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("app.normandy.enabled", false);
user_pref("messaging-system.rsexperimentloader.enabled", false);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("toolkit.zoomManager.zoomValues", "%s");
""" % ",".join(str(level) for level in browser.ZOOM_LEVELS)
BUTTONS = {name: number for name, (number, _) in browser.MOUSE_BUTTONS.items()}


class ScriptError(Exception):
    """An error that a script of the check's threw in the page."""


class Bidi:
    """A WebDriver BiDi session: commands and their answers, in turn; the events that come
    between them are kept in `events`."""

    def __init__(self, address):
        # Firefox refuses a connection that names an origin, as a web page's would.
        self.socket = websocket.create_connection(address + "/session", suppress_origin=True,
                                                  timeout=300)
        self.events = []
        self.last = 0

    def __call__(self, method, **parameters):
        self.last += 1
        self.socket.send(json.dumps({"id": self.last, "method": method, "params": parameters}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") != self.last:
                self.events.append(message)
            elif message["type"] == "error":
                raise RuntimeError(f"{method}: {message['error']}: {message['message']}")
            else:
                return message["result"]

    def close(self):
        self.socket.close()


@contextlib.contextmanager
def launch(window_title):
    """Firefox ESR with a window on an X server of its own, on a screen of a ratio of 1."""
    with browser.x_display(*SCREEN) as display:
        page = FirefoxPage(display, window_title)
        try:
            page.resize_viewport(*browser.VIEWPORT)
            yield page
        finally:
            page.stop()


class FirefoxPage(browser.Page):
    engine = "firefox"
    CANNOT = {
        "touch screen": "WebDriver BiDi in Firefox ESR has no touch emulation: the page always "
                        "sees a fine pointer, so its layout for fingers does not show",
        "read the page as the browser does": "the browser's manifest, installability and "
                                             "accessibility tree are read through Chromium's "
                                             "DevTools Protocol alone",
        "leave the viewport": "WebDriver BiDi's pointer moves within the viewport alone",
        "point within a page pixel": "Firefox gives the page the mouse in whole page pixels (its "
                                     "fractional pointer coordinates are off by default), and "
                                     "BiDi moves the pointer to whole page pixels",
        "turn scripting off": "WebDriver BiDi in Firefox ESR has no emulation.setScriptingEnabled",
        "press a button from the keyboard": "Enter and Space from BiDi's key actions (and from "
                                            "X's keyboard on Xvfb) reach a focused button but "
                                            "do not click it, on any page",
    }

    def __init__(self, display, window_title):
        super().__init__(window_title)
        self.display = display
        self.process = self.bidi = self.profile = None
        self.viewport = browser.VIEWPORT
        self._start(1)

    def _start(self, scale_factor):
        """Starts the browser, in a profile of its own, on a screen of `scale_factor` device
        pixels to each page pixel at 100 % (layout.css.devPixelsPerPx: BiDi's setViewport can
        give the page a ratio, but then its ResizeObserver counts page pixels as device
        pixels); ends the one before."""
        self.stop()
        self.scale_factor = scale_factor
        self.profile = tempfile.mkdtemp(prefix="life-firefox-")
        with open(os.path.join(self.profile, "user.js"), "w", encoding="utf-8") as file:
            file.write(PREFERENCES)
            file.write(f'user_pref("layout.css.devPixelsPerPx", "{scale_factor}");\n')
        self.process = subprocess.Popen(
            [FIREFOX, "--profile", self.profile, "--no-remote", "--new-instance",
             "--remote-debugging-port=0", "about:blank"],
            env=dict(os.environ, DISPLAY=self.display, MOZ_CRASHREPORTER_DISABLE="1"),
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
            text=True)
        address = None
        for line in self.process.stderr:
            found = re.search(r"WebDriver BiDi listening on (ws://\S+)", line)
            if found:
                address = found[1]
                break
        if address is None:
            raise RuntimeError(f"Firefox ended before it listened (status {self.process.wait()})")
        # Its messages go on coming; they are no check's.
        threading.Thread(target=self.process.stderr.read, daemon=True).start()
        self.bidi = Bidi(address)
        self.version = self.bidi("session.new", capabilities={})["capabilities"]["browserVersion"]
        self.bidi("session.subscribe", events=["log.entryAdded"])
        self.context = self.bidi("browsingContext.getTree")["contexts"][0]["context"]
        self.bidi("browsingContext.activate", context=self.context)
        self.window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                                      str(self.process.pid)], capture_output=True, text=True,
                                     check=True, env=self._x_environment()).stdout.split()[-1]
        self._viewport(*self.viewport)

    def stop(self):
        if self.bidi:
            with contextlib.suppress(Exception):
                self.bidi("browser.close")
            self.bidi.close()
            self.bidi = None
        if self.process:
            try:
                self.process.wait(30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
            self.process = None
        if self.profile:
            shutil.rmtree(self.profile, ignore_errors=True)
            self.profile = None

    def _x_environment(self):
        return dict(os.environ, DISPLAY=self.display)

    def cannot_emulate(self, ratio, touch):
        return self.cannot("touch screen") if touch else None

    def script(self, source, *arguments):
        # Values cross as JSON, which is all the checks exchange with the page.
        result = self.bidi(
            "script.callFunction", target={"context": self.context}, awaitPromise=True,
            functionDeclaration="async (given) => JSON.stringify(await (async function () {"
                                + source + "\n}).apply(null, JSON.parse(given))) ?? 'null'",
            arguments=[{"type": "string", "value": json.dumps(arguments)}])
        if result["type"] == "exception":
            raise ScriptError(result["exceptionDetails"]["text"])
        return json.loads(result["result"]["value"])

    def navigate(self, address):
        self.bidi("browsingContext.navigate", context=self.context, url=address, wait="complete")

    def console(self):
        self.bidi("session.status")
        lines = [f"{event['params']['level']}: {event['params']['text']}"
                 for event in self.bidi.events if event.get("method") == "log.entryAdded"]
        self.bidi.events.clear()
        return "\n".join(lines)

    def press(self, keys):
        actions = []
        for key in keys:
            actions += [{"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}]
        self._act({"type": "key", "id": "keyboard", "actions": actions})

    def mouse_down(self, position, button):
        self._pointer("mouse", [self._move(position),
                                {"type": "pointerDown", "button": BUTTONS[button]}])

    def mouse_move(self, position, button):
        self._pointer("mouse", [self._move(position)])

    def mouse_up(self, position, button):
        self._pointer("mouse", [{"type": "pointerUp", "button": BUTTONS[button]}])

    def finger(self, kind, position):
        actions = {"down": lambda: [self._move(position), {"type": "pointerDown", "button": 0}],
                   "move": lambda: [self._move(position)],
                   "up": lambda: [{"type": "pointerUp", "button": 0}]}[kind]()
        self._pointer("touch", actions)

    @staticmethod
    def _move(position):
        return {"type": "pointerMove", "x": position[0], "y": position[1], "origin": "viewport"}

    def _pointer(self, kind, actions):
        self._act({"type": "pointer", "id": kind, "parameters": {"pointerType": kind},
                   "actions": actions})

    def _act(self, source):
        self.bidi("input.performActions", context=self.context, actions=[source])

    def screenshot(self, device, ratio, scroll):
        if ratio != self.scale_factor:
            # Zoomed, BiDi's screenshots draw the page anew at the screen's scale, not in the
            # device pixels it shows: the picture is read from the X screen, once the page's
            # frames so far have reached it.
            self.next_browser_frame()
            x, y = self.script("return [mozInnerScreenX * devicePixelRatio,"
                               " mozInnerScreenY * devicePixelRatio];")
            return browser.x_screen_picture(
                self.display, round(x) + device[0] - round(scroll[0] * ratio),
                round(y) + device[1] - round(scroll[1] * ratio), device[2] - device[0],
                device[3] - device[1])
        shot = self.bidi("browsingContext.captureScreenshot", context=self.context,
                         origin="document",
                         clip={"type": "box", "x": device[0] / ratio, "y": device[1] / ratio,
                               "width": (device[2] - device[0]) / ratio,
                               "height": (device[3] - device[1]) / ratio})
        return picture.read_png(io.BytesIO(base64.b64decode(shot["data"])))

    def emulate_screen(self, width, height, ratio, touch):
        if touch:
            raise browser.Unable(f"firefox cannot emulate a touch screen: "
                                 f"{self.cannot('touch screen')}")
        if ratio != self.scale_factor:
            self._start(ratio)
        self._viewport(width, height)

    def end_emulation(self):
        # The browser at a ratio of 1 again is started when the viewport is next set.
        pass

    def resize_viewport(self, width, height):
        self.viewport = (width, height)
        if self.scale_factor != 1:
            self._start(1)
        self._viewport(width, height)

    def _viewport(self, width, height):
        # The window holds the viewport whole, for the pictures read from the X screen.
        toolbar = self.script("return mozInnerScreenY * devicePixelRatio;")
        subprocess.run(["xdotool", "windowsize", self.window,
                        str(math.ceil(width * self.scale_factor)),
                        str(math.ceil(height * self.scale_factor + toolbar))],
                       check=True, env=self._x_environment())
        self.bidi("browsingContext.setViewport", context=self.context,
                  viewport={"width": width, "height": height})
        self.wait_until(lambda: self.viewport_size() == (width, height), 30,
                        f"a viewport of {width} x {height}")
        self.next_browser_frame()

    def change_ratio(self, ratio):
        self.bidi("browsingContext.setViewport", context=self.context, devicePixelRatio=ratio)
        self.next_browser_frame()

    def zoom(self, level):
        # With X's keys, as BiDi's key actions reach the page alone, not the browser: Ctrl and 0,
        # then Ctrl and + or Ctrl and - once for each level on the way, through the levels of
        # ZOOM_LEVELS (toolkit.zoomManager.zoomValues). The page has no focus meanwhile: the
        # program takes = and - whatever Ctrl does.
        focused = self.script("const had = document.activeElement;"
                              "had.blur(); return had.id;")
        steps = browser.ZOOM_LEVELS.index(level) - browser.ZOOM_LEVELS.index(1)
        keys = ["ctrl+0"] + ["ctrl+equal" if steps > 0 else "ctrl+minus"] * abs(steps)
        subprocess.run(["xdotool", "key", "--window", self.window, *keys], check=True,
                       env=self._x_environment())
        # Firefox puts the ratio on its grid of sixtieths of a page pixel.
        wanted = self.scale_factor * level
        self.wait_until(lambda: abs(self.device_pixel_ratio() - wanted) < 0.05, 30,
                        f"a device pixel ratio near {wanted} at a zoom of {level}")
        if focused == "canvas":
            self.script("document.getElementById('canvas').focus({preventScroll: true});")
        self.next_browser_frame()
