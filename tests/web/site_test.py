"""The site around the program, in each browser engine (run.py): what the page says while
life.wasm is still coming, opened from a file, and without JavaScript; the web app manifest and
its icons; the service worker, which lets a second visit play with the server gone and replaces
an older build's files with a newer one's; and the report when the program stops on an error of
the browser's rather than returning. Each check serves the site on a server of its own, whose
address is an origin of its own, so that no check sees another's service worker. run.py runs
them.
"""

import contextlib
import io
import json
import pathlib
import re
import shutil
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

# Keeps the directives of what the page's Content Security Policy refuses, from before the
# policy is read: this script comes first in the page.
VIOLATIONS = """
window.lifeTestViolations = [];
document.addEventListener('securitypolicyviolation',
                          (event) => window.lifeTestViolations.push(event.violatedDirective));
"""

# Set by run.py: the site's folder, the program's numbers, and the engine's page.
SITE = None
NUMBERS = None
PAGE = None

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
        cls.page = PAGE

    def setUp(self):
        self.page.resize_viewport(*browser.VIEWPORT)

    @contextlib.contextmanager
    def site(self, folder=None, handler_class=None):
        """The page on the site in `folder` (the built site unless given), served for the
        length of the block; the origin's service worker and caches are forgotten after it."""
        with browser.served(folder or SITE, handler_class) as self.page.site:
            try:
                yield self.page
            finally:
                self.forget()

    def forget(self):
        """Forgets the service worker and caches of the site whose page is open, if any, and
        leaves it."""
        if self.page.script("return location.protocol") == "http:":
            self.page.forget_site()
        self.page.navigate("about:blank")

    def worker_files(self, page):
        """Waits until the service worker controls the page; gives the names of its caches and
        the files in each, relative to the site's address."""
        page.wait_until(lambda: page.script("return !!navigator.serviceWorker.controller"), 30,
                        "the service worker to take the page")
        return page.script("""
            const base = arguments[0];
            return (async () => {
              const kept = {};
              for (const name of await caches.keys()) {
                const requests = await (await caches.open(name)).keys();
                kept[name] = requests.map((request) => request.url.slice(base.length)).sort();
              }
              return kept;
            })();""", page.site.origin + "/")

    # --- The checks ------------------------------------------------------------------------

    def test_content_security_policy(self):
        """The page starts, draws and takes the mouse under its own Content Security Policy
        with nothing refused; the policy refuses a script put into the page, and a string
        given to setTimeout to evaluate, each reported as a violation of script-src."""
        with self.site() as page:
            page.open(before_start=VIOLATIONS)
            self.assertEqual(page.state(), "running", page.console())
            pitch = picture.pitch(NUMBERS, *page.canvas_size())
            page.drag([picture.cell_centre(pitch, cell) for cell in ((3, 3), (4, 3))])
            poll(10, "the cell a drag drew",
                 checks.shows_board(page, NUMBERS, picture.board_of(NUMBERS, [(4, 3)])))
            self.assertEqual(page.script("return window.lifeTestViolations;"), [],
                             "what the policy refused the page")
            page.script("""
                const script = document.createElement('script');
                script.textContent = 'window.lifeTestInline = true;';
                document.body.append(script);
                setTimeout('window.lifeTestEvaluated = true;', 0);""")
            page.next_browser_frame()
            self.assertEqual(page.script("return [window.lifeTestInline === undefined,"
                                         " window.lifeTestEvaluated === undefined];"),
                             [True, True], "an inline script and a string evaluated ran")
            refused = page.script("return window.lifeTestViolations;")
            self.assertEqual(len(refused), 2, refused)
            self.assertTrue(all(directive.startswith("script-src") for directive in refused),
                            refused)

    def test_loading_message(self):
        """While life.wasm comes, the page says "Loading…" with the share of it that has come,
        its buttons greyed; once the program runs the message goes, and the program names the
        tab."""
        gate = threading.Event()
        with self.site(handler_class=held_back(gate)) as page:
            try:
                page.navigate(page.address)

                def half_loaded():
                    text = page.text("#loading")
                    match = re.fullmatch(r"Loading… (\d+) %", text)
                    return bool(match) and int(match[1]) >= 45, text
                print("held back:", poll(20, "half of life.wasm counted", half_loaded))
                text = page.text("#loading")
                self.assertLessEqual(int(text.split()[1]), 55, text)
                self.assertEqual(page.state(), "loading")
                self.assertEqual(page.script("return document.getElementById('loading')"
                                             ".getAttribute('role');"), "status")
                self.assertFalse(any(page.enabled("#bar button")))
            finally:
                gate.set()
            page.wait_until(lambda: page.state() == "running", 60, "the program to start")
            page.wait_until(lambda: page.title() == NUMBERS.window_title, 30,
                            "the program's window title")
            self.assertFalse(page.shown("#loading"), "the loading message once running")

    def test_missing_file(self):
        """A site without life.js or life.wasm: the page says which did not come, instead of
        loading for ever."""
        for name, words in (("life.js", "life could not be loaded: life.js did not come."),
                            ("life.wasm", "life could not be loaded: Error: life.wasm: 404")):
            with self.subTest(name), self.site(handler_class=missing(name)) as page:
                page.open()
                self.assertEqual(page.state(), "ended")
                self.assertTrue(page.end_message().startswith(words), page.end_message())
                self.assertFalse(page.shown("#loading"))

    def test_opened_from_a_file(self):
        """Opened from a file, the page says that it must be served, and how, and does not
        start the program."""
        page = self.page
        page.navigate(pathlib.Path(SITE, "index.html").resolve().as_uri())
        page.wait_until(lambda: page.state() == "ended", 10, "the page's message")
        message = page.end_message()
        for words in ("life has to be served over http",
                      "python3 -m http.server --bind 127.0.0.1", "bash scripts/web.sh"):
            self.assertIn(words, message)
        self.assertFalse(page.shown("#loading"))
        self.assertEqual(page.script("return performance.getEntriesByType('resource')"
                                     ".map((entry) => entry.name)"
                                     ".filter((name) => name.endsWith('life.js'))"), [])
        self.assertEqual(page.title(), "life", "the page's own title")
        page.navigate("about:blank")

    @browser.needs("turn scripting off", "read the page as the browser does")
    def test_words_for_everyone(self):
        """Without JavaScript the page says that it needs it; the board has a label for
        assistive technology; the help says how keys are read."""
        with self.site() as page:
            page.cdp("Emulation.setScriptExecutionDisabled", value=True)
            try:
                page.navigate(page.address)
                self.assertTrue(page.driver.find_element(By.CSS_SELECTOR, "noscript p")
                                .is_displayed(), "the noscript message")
                self.assertIn("needs JavaScript", page.driver.find_element(
                    By.CSS_SELECTOR, "noscript p").text)
            finally:
                page.cdp("Emulation.setScriptExecutionDisabled", value=False)
            page.open()
            self.assertFalse(page.shown("noscript"))
            node = page.cdp("Accessibility.getPartialAXTree",
                            backendNodeId=page.cdp("DOM.describeNode", objectId=page.cdp(
                                "Runtime.evaluate",
                                expression="document.getElementById('canvas')")
                                ["result"]["objectId"])["node"]["backendNodeId"],
                            fetchRelatives=False)["nodes"][0]
            self.assertEqual(node["name"]["value"], page.script(
                "return document.getElementById('canvas').getAttribute('aria-label');"))
            self.assertIn("192 by 108 cells", node["name"]["value"])
            help_text = page.text("#help")
            self.assertIn("Letters are read by your keyboard's layout, punctuation by its "
                          "place on a US keyboard", " ".join(help_text.split()))

    @browser.needs("read the page as the browser does")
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

    @browser.needs("revalidate the page's download from the service worker")
    def test_one_download(self):
        """The first visit downloads the program once: the service worker, keeping it, finds it
        in the browser's cache, as the server says it has not changed."""
        log = []
        with browser.served(SITE, logged(log)) as self.page.site:
            try:
                self.page.open()
                self.worker_files(self.page)
            finally:
                self.forget()
        self.assertEqual([status for path, status in log if path == "/life.wasm"],
                         [200, 304], "life.wasm asked for by the page, then the worker")

    def test_offline(self):
        """After a first visit, the page plays with its server gone: the service worker keeps
        every file the page loads, in one cache named after the build."""
        page = self.page
        with browser.served(SITE) as page.site:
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
        try:
            with self.assertRaises(OSError, msg="the server is gone"):
                urllib.request.urlopen(page.address, timeout=5)
            page.open()
            self.assertEqual(page.state(), "running", page.end_message())
            page.press("r")
            poll(10, "a random board, offline", checks.shows_random_board(page, NUMBERS))
        finally:
            self.forget()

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

                def new_cache_alone():
                    caches = list(self.worker_files(page))
                    return caches == [old.replace(build, build + "-new")], f"caches {caches}"
                poll(30, "the new build's cache alone", new_cache_alone)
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
                self.assertFalse(any(page.enabled("#bar button")))
                self.assertEqual(page.title(), NUMBERS.window_title, "the title stays")

