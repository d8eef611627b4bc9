"""The site around the program, in headless Chromium: what the page says while life.wasm is
still coming, opened from a file, and without JavaScript; the web app manifest and its icons;
the service worker, which lets a second visit play with the server gone and replaces an older
build's files with a newer one's; and the report when the program stops on an error of the
browser's rather than returning. Each check serves the site on a server of its own, whose
address is an origin of its own, so that no check sees another's service worker.

Usage: site_test.py SITE_FOLDER [CHECK...], CHECK naming test methods (say SiteTest.test_offline).
LIFE_NUMBERS names the program's numbers (numbers.json, from the build), and PYTHONPATH holds
../e2e, as for page_test.py.
"""

import contextlib
import io
import json
import os
import pathlib
import re
import shutil
import sys
import tempfile
import threading
import unittest
import urllib.request

from PIL import Image
from selenium.webdriver.common.by import By

import browser
import checks
import picture
from checks import poll

SITE = None
NUMBERS = None

# Makes a call of the program's into the browser throw once the test sets lifeTestBreak, as a
# failing driver's would: the WebGL call that begins each frame, and the clock, which the
# program reads when a button puts a key press into its queue. The error crosses the program
# and stops it in mid-turn.
BREAKABLE = """
for (const context of [window.WebGLRenderingContext, window.WebGL2RenderingContext]) {
  if (!context)
    continue;
  const clear = context.prototype.clear;
  context.prototype.clear = function (mask) {
    if (window.lifeTestBreak === 'WebGL')
      throw new Error('WebGL has failed');
    return clear.call(this, mask);
  };
}
const now = performance.now.bind(performance);
performance.now = () => {
  if (window.lifeTestBreak === 'clock')
    throw new Error('the clock has failed');
  return now();
};
"""


def held_back(gate):
    """A handler that sends the first half of life.wasm, then holds the rest back until `gate`
    is set."""
    class Handler(browser.QuietHandler):
        def copyfile(self, source, outputfile):
            if not self.path.endswith("/life.wasm"):
                super().copyfile(source, outputfile)
                return
            data = source.read()
            outputfile.write(data[:len(data) // 2])
            outputfile.flush()
            gate.wait(60)
            outputfile.write(data[len(data) // 2:])
    return Handler


def missing(name):
    """A handler that answers 404 for the file `name`, as a site put up without it would."""
    class Handler(browser.QuietHandler):
        def send_head(self):
            if self.path.endswith("/" + name):
                self.send_error(404, "File not found")
                return None
            return super().send_head()
    return Handler


def logged(log):
    """A handler that adds each request's path and status to the list `log`."""
    class Handler(browser.QuietHandler):
        def log_request(self, code="-", size="-"):
            log.append((self.path, int(code)))
    return Handler


class SiteTest(unittest.TestCase):
    failureException = checks.Failure

    @classmethod
    def setUpClass(cls):
        cls.driver = cls.enterClassContext(browser.chromium())

    @contextlib.contextmanager
    def site(self, folder=None, handler_class=None):
        """A Page on the site in `folder` (the built site unless given), served for the length
        of the block; the origin's service worker and caches are cleared after it."""
        with browser.served(folder or SITE, handler_class) as address:
            page = browser.Page(self.driver, address, NUMBERS.window_title)
            page.resize_viewport(*browser.VIEWPORT)
            try:
                yield page
            finally:
                page.remove_scripts()
                self.driver.get("about:blank")
                origin = address.rsplit("/", 1)[0]
                page.cdp("Storage.clearDataForOrigin", origin=origin, storageTypes="all")

    def element(self, identifier):
        return self.driver.find_element(By.ID, identifier)

    def worker_files(self, page):
        """Waits until the service worker controls the page; gives the names of its caches and
        the files in each, relative to the site's address."""
        page.wait_until(lambda: page.script("return !!navigator.serviceWorker.controller"), 30,
                        "the service worker to take the page")
        return self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            (async () => {
              const kept = {};
              for (const name of await caches.keys()) {
                const requests = await (await caches.open(name)).keys();
                kept[name] = requests.map((request) => request.url.slice(arguments[0].length))
                                     .sort();
              }
              return kept;
            })().then(done);""", page.address.rsplit("/", 1)[0] + "/")

    # --- The checks ------------------------------------------------------------------------

    def test_loading_message(self):
        """While life.wasm comes, the page says "Loading…" with the share of it that has come,
        its buttons greyed; once the program runs the message goes, and the program names the
        tab."""
        gate = threading.Event()
        with self.site(handler_class=held_back(gate)) as page:
            try:
                self.driver.get(page.address)
                loading = self.element("loading")

                def half_loaded():
                    match = re.fullmatch(r"Loading… (\d+) %", loading.text)
                    return bool(match) and int(match[1]) >= 45, loading.text
                print("held back:", poll(20, "half of life.wasm counted", half_loaded))
                self.assertLessEqual(int(loading.text.split()[1]), 55, loading.text)
                self.assertEqual(page.state(), "loading")
                self.assertEqual(loading.get_attribute("role"), "status")
                buttons = self.driver.find_elements(By.CSS_SELECTOR, "#bar button")
                self.assertFalse(any(button.is_enabled() for button in buttons))
            finally:
                gate.set()
            page.wait_until(lambda: page.state() == "running", 60, "the program to start")
            page.wait_until(lambda: self.driver.title == NUMBERS.window_title, 30,
                            "the program's window title")
            self.assertFalse(loading.is_displayed(), "the loading message once running")

    def test_missing_file(self):
        """A site without life.js or life.wasm: the page says which did not come, instead of
        loading for ever."""
        for name, words in (("life.js", "life could not be loaded: life.js did not come."),
                            ("life.wasm", "life could not be loaded: Error: life.wasm: 404")):
            with self.subTest(name), self.site(handler_class=missing(name)) as page:
                page.open()
                self.assertEqual(page.state(), "ended")
                self.assertTrue(page.end_message().startswith(words), page.end_message())
                self.assertFalse(self.element("loading").is_displayed())

    def test_opened_from_a_file(self):
        """Opened from a file, the page says that it must be served, and how, and does not
        start the program."""
        self.driver.get(pathlib.Path(SITE, "index.html").resolve().as_uri())
        page = browser.Page(self.driver, None, NUMBERS.window_title)
        page.wait_until(lambda: page.state() == "ended", 10, "the page's message")
        message = page.end_message()
        for words in ("life has to be served over http",
                      "python3 -m http.server --bind 127.0.0.1", "bash scripts/web.sh"):
            self.assertIn(words, message)
        self.assertFalse(self.element("loading").is_displayed())
        self.assertEqual(page.script("return performance.getEntriesByType('resource')"
                                     ".map((entry) => entry.name)"
                                     ".filter((name) => name.endsWith('life.js'))"), [])
        self.assertEqual(self.driver.title, "life", "the page's own title")

    def test_words_for_everyone(self):
        """Without JavaScript the page says that it needs it; the board has a label for
        assistive technology; the help says how keys are read."""
        with self.site() as page:
            page.cdp("Emulation.setScriptExecutionDisabled", value=True)
            try:
                self.driver.get(page.address)
                note = self.driver.find_element(By.CSS_SELECTOR, "noscript p")
                self.assertTrue(note.is_displayed(), "the noscript message")
                self.assertIn("needs JavaScript", note.text)
            finally:
                page.cdp("Emulation.setScriptExecutionDisabled", value=False)
            page.open()
            self.assertFalse(self.driver.find_element(By.CSS_SELECTOR, "noscript").is_displayed())
            canvas = self.element("canvas")
            node = page.cdp("Accessibility.getPartialAXTree",
                            backendNodeId=page.cdp("DOM.describeNode", objectId=page.cdp(
                                "Runtime.evaluate",
                                expression="document.getElementById('canvas')")
                                ["result"]["objectId"])["node"]["backendNodeId"],
                            fetchRelatives=False)["nodes"][0]
            self.assertEqual(node["name"]["value"], canvas.get_attribute("aria-label"))
            self.assertIn("192 by 108 cells", node["name"]["value"])
            help_text = self.element("help").text
            self.assertIn("Letters are read by your keyboard's layout, punctuation by its "
                          "place on a US keyboard", " ".join(help_text.split()))

    def test_manifest(self):
        """The manifest parses without a complaint from the browser and names icons of 192 and
        512 pixels made from the program's icon; with the service worker the browser finds the
        page installable."""
        with self.site() as page:
            page.open()
            manifest = page.cdp("Page.getAppManifest")
            self.assertEqual(manifest["errors"], [], manifest)
            data = json.loads(manifest["data"])
            self.assertEqual(data["short_name"], "life")
            self.assertIn("life", data["name"])
            self.assertIn(data["display"], ("standalone", "fullscreen"))
            self.assertEqual(data["background_color"], "#000000")
            self.assertEqual(data["theme_color"], "#000000")
            self.assertEqual(page.script("return document.querySelector("
                                         "'meta[name=theme-color]').content"), "#000000")
            base = manifest["url"].rsplit("/", 1)[0] + "/"
            sizes = []
            for icon in data["icons"]:
                with urllib.request.urlopen(base + icon["src"]) as response:
                    self.assertEqual(response.headers["Content-Type"], icon["type"])
                    image = Image.open(io.BytesIO(response.read()))
                self.assertEqual(f"{image.width}x{image.height}", icon["sizes"], icon)
                # The program's icon: its red glider on black.
                self.assertEqual(image.convert("RGB").getpixel(
                    (image.width // 2, image.width * 10 // 48)), (255, 0, 0), icon)
                sizes.append(icon["sizes"])
            self.assertEqual(sorted(sizes), ["192x192", "512x512"])
            self.worker_files(page)
            page.wait_until(
                lambda: page.cdp("Page.getInstallabilityErrors")["installabilityErrors"] == [],
                20, "the page to be installable: "
                + repr(page.cdp("Page.getInstallabilityErrors")))

    def test_offline(self):
        """After a first visit, the page plays with its server gone: the service worker keeps
        every file the page loads, in one cache named after the build. The first visit
        downloads the program once: the worker finds it in the browser's cache."""
        log = []
        with browser.served(SITE, logged(log)) as address:
            page = browser.Page(self.driver, address, NUMBERS.window_title)
            page.open()
            kept = self.worker_files(page)
            self.assertEqual(len(kept), 1, kept)
            [(name, files)] = kept.items()
            self.assertRegex(name, r"^life-\d+\.\d+\.\d+-[0-9a-f]{16} http://127\.0\.0\.1:\d+/$")
            loaded = page.script(
                "return performance.getEntriesByType('resource').map((entry) => entry.name)"
                ".filter((name) => name.startsWith(location.origin) && !name.endsWith('sw.js'))"
                ".map((name) => name.slice(location.origin.length + 1));")
            self.assertLessEqual({"life.js", "life.wasm", "life.png"}, set(loaded))
            self.assertLessEqual(set(loaded) | {"index.html"}, set(files), "files kept")
            self.assertEqual([status for path, status in log if path == "/life.wasm"],
                             [200, 304], "life.wasm asked for by the page, then the worker")
        try:
            with self.assertRaises(OSError, msg="the server is gone"):
                urllib.request.urlopen(address, timeout=5)
            page.open()
            self.assertEqual(page.state(), "running", page.end_message())
            page.press("r")
            poll(10, "a random board, offline", checks.shows_random_board(page, NUMBERS))
        finally:
            page.remove_scripts()
            self.driver.get("about:blank")
            page.cdp("Storage.clearDataForOrigin", origin=address.rsplit("/", 1)[0],
                     storageTypes="all")

    def test_new_build_replaces_old(self):
        """A new build in the old one's place: the visit after it is known plays the new page,
        and the older build's cache is gone."""
        folder = tempfile.mkdtemp(prefix="life-site-")
        try:
            shutil.copytree(SITE, folder, dirs_exist_ok=True)
            with self.site(folder) as page:
                page.open()
                [old] = self.worker_files(page)
                worker = pathlib.Path(folder, "sw.js")
                build = re.search(r"const BUILD = '([^']+)';", worker.read_text())[1]
                worker.write_text(worker.read_text().replace(build, build + "-new"))
                index = pathlib.Path(folder, "index.html")
                index.write_text(index.read_text().replace(
                    "<title>", '<meta name="life-test" content="new">\n<title>'))
                page.open()
                page.wait_until(lambda: list(self.worker_files(page)) == [
                    old.replace(build, build + "-new")], 30, "the new build's cache alone")
                page.open()
                self.assertEqual(page.script(
                    "return document.querySelector('meta[name=life-test]')?.content"), "new")
        finally:
            shutil.rmtree(folder)

    def test_stop_on_an_error(self):
        """An error the program does not catch stops it in mid-turn, whether in a turn of its
        loop (a frame) or in a call from the page (a button): the page shows what it wrote to
        standard error, the error last, and an exit status, as for a failure."""
        cases = (("WebGL", "WebGL has failed", "window.lifeTestBreak = 'WebGL';"),
                 ("clock", "the clock has failed",
                  "window.lifeTestBreak = 'clock';"
                  "document.querySelector('#bar button').click();"
                  "window.lifeTestBreak = null;"))
        for name, error, script in cases:
            with self.subTest(name), self.site() as page:
                page.open(before_start=BREAKABLE)
                page.script("Module.printErr('a line on standard error');" + script)
                message = page.wait_for_end()
                lines = message.splitlines()
                self.assertEqual(lines[0], "life has stopped on an error (exit status 1):",
                                 message)
                self.assertEqual(lines[1], "a line on standard error", message)
                self.assertEqual(lines[-1], f"Error: {error}", message)
                buttons = self.driver.find_elements(By.CSS_SELECTOR, "#bar button")
                self.assertFalse(any(button.is_enabled() for button in buttons))
                self.assertEqual(self.driver.title, NUMBERS.window_title, "the title stays")


if __name__ == "__main__":
    SITE = sys.argv[1]
    NUMBERS = picture.Numbers.load(os.environ["LIFE_NUMBERS"])
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[2:]])
