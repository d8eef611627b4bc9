// The page's script: the first part lays the page out for the browser window and the screen's
// device pixels and takes the pointer and the buttons to the program; the second loads the
// program and shows how it ended. The page itself runs no script of its own (its Content
// Security Policy allows none), so the board's numbers come from the canvas's data- attributes,
// which the build writes in. layout.js has the arithmetic.
'use strict';

const canvas = document.getElementById('canvas');
const stage = document.getElementById('stage');
const bar = document.getElementById('bar');
const end = document.getElementById('end');
const loading = document.getElementById('loading');
const buttons = document.querySelectorAll('#bar button');
const erase = document.querySelector('#erase input');

// The board's columns and rows and the fewest device pixels per cell: the program's own.
const board = {columns: Number(canvas.dataset.columns), rows: Number(canvas.dataset.rows),
               minimumPitch: Number(canvas.dataset.minimumPitch)};

// --- Sizing and input --------------------------------------------------------------------

// Whether the program has made its window. Until it has, nothing sizes the canvas on the page:
// SDL makes the window from the canvas's own size, and would otherwise keep resetting its
// drawing buffer to the canvas's size in page pixels whenever the browser window changes.
let windowMade = false;

// Lays the page out with the how-to-play beside the board (`wide`) or below it, and gives the
// space that leaves the board, in page pixels: the width of the board's column and the height
// the buttons leave.
function layOutAndMeasure(wide) {
  document.body.classList.toggle('wide', wide);
  return {width: stage.getBoundingClientRect().width,
          height: window.innerHeight - bar.getBoundingClientRect().height};
}

// The device pixels of the screen that the canvas covers, as the page reckons them from its
// box (layout.js). The browser itself tells how many, where it does (exactPixels below): that
// comes after and counts.
function canvasPixels() {
  return lifeLayout.devicePixels(canvas.getBoundingClientRect(), window.devicePixelRatio);
}

// The program's window is the device pixels that the canvas covers: SDL makes the drawing
// buffer exactly that size, and the view draws the board in it.
function resizeWindow(width, height) {
  if (document.body.dataset.state === 'running')
    Module._lifeSetWindowSize(width, height);
}

// How many device pixels the canvas covers, as the browser paints it, where the browser tells
// (Chromium and Firefox do); false where it does not.
let exactPixels = false;
const paintedPixels = new ResizeObserver((entries) => {
  const size = entries[entries.length - 1].devicePixelContentBoxSize?.[0];
  if (size)
    resizeWindow(size.inlineSize, size.blockSize);
});

// Lays the page out for the browser window and its device pixel ratio (layout.js): the
// how-to-play beside the board or below it, and the canvas's box, the largest board of square
// cells in whole device pixels per cell that fits, or the smallest board, where the page then
// scrolls. Gives the device pixels the canvas covers, [width, height], as the page reckons
// them, once the program has its window.
function fitCanvas() {
  const layout = lifeLayout.pageLayout(window.devicePixelRatio, window.innerWidth,
                                       layOutAndMeasure(true), layOutAndMeasure(false), board);
  document.body.classList.toggle('wide', layout.wide);
  if (!windowMade)
    return null;
  canvas.style.width = layout.width + 'px';
  canvas.style.height = layout.height + 'px';
  const covered = canvasPixels();
  return [covered.right - covered.left, covered.bottom - covered.top];
}

// Lays the page out anew for a browser window of another size or ratio. The program's window
// follows: by what the browser tells where it does, by the page's reckoning elsewhere.
function refit() {
  const covered = fitCanvas();
  if (covered && !exactPixels)
    resizeWindow(...covered);
}
fitCanvas();
window.addEventListener('resize', refit);
// Zooming or moving the browser window to another screen changes the device pixel ratio, which
// need not change the window's size in page pixels: a media query on the ratio tells.
(function followRatio() {
  matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener('change', () => {
    refit();
    followRatio();
  }, {once: true});
})();

// The bits of the left, middle and right buttons in a pointer event's `buttons`, in the order
// of SDL's numbers for them, 1 to 3.
const buttonBits = [1, 4, 2];
// The buttons each pointer that is down holds, by its pointerId, as the program was told them.
const buttonsByPointer = new Map();

// The pointer's moves and buttons go to the program from the canvas's pointer events, which
// carry fractions of a page pixel, in the drawing buffer's pixels: each move (each the browser
// merged into one event too) and each change of the buttons, for the primary pointer of each
// kind (a mouse, a finger, a pen). A pointer that goes down keeps sending to the canvas until
// it goes up, wherever it goes, as SDL keeps the mouse on the desktop; a pointer the browser
// cancels (a system gesture took the finger) lets go of its buttons.
function followPointer(event) {
  if (!event.isPrimary)
    return;
  const finger = event.pointerType === 'touch' ? 1 : 0;
  if (event.type === 'pointerdown')
    canvas.setPointerCapture(event.pointerId);
  if (event.type !== 'pointercancel') {
    const ratio = window.devicePixelRatio;
    const shown = canvasPixels();
    // The browser sends one move a frame, holding the places between in it: a finger on a
    // screen that reads it faster than its frames passes cells between them.
    const coalesced = event.type === 'pointermove' && event.getCoalescedEvents
        ? event.getCoalescedEvents() : [];
    for (const at of coalesced.length > 0 ? coalesced : [event]) {
      Module._lifePointerMoved(
          lifeLayout.bufferPixel(at.clientX, shown.left, shown.right, ratio, canvas.width),
          lifeLayout.bufferPixel(at.clientY, shown.top, shown.bottom, ratio, canvas.height),
          finger);
    }
  }
  const before = buttonsByPointer.get(event.pointerId) || 0;
  const now = event.type === 'pointercancel' ? 0 : event.buttons;
  buttonBits.forEach((bit, index) => {
    if ((before ^ now) & bit)
      Module._lifePointerButton(index + 1, now & bit ? 1 : 0, finger);
  });
  if (now)
    buttonsByPointer.set(event.pointerId, now);
  else
    buttonsByPointer.delete(event.pointerId);
}

// The program's pointer, once it has its window: SDL's own handlers, which it has taken away,
// read the pointer in whole page pixels, up to most of a cell off on a screen of 3 device
// pixels to a page pixel.
function followPointers() {
  for (const type of ['pointerdown', 'pointermove', 'pointerup', 'pointercancel'])
    canvas.addEventListener(type, followPointer);
  // A press on the board starts no selection of the page's text.
  canvas.addEventListener('mousedown', (event) => event.preventDefault());
}

// The program takes the keyboard from the canvas alone: it has the focus when the program
// starts, after a click or a touch on it, and after a button is clicked or touched. Tab is the
// page's, to move between the buttons; SDL would keep it from the browser.
canvas.addEventListener('pointerdown', () => canvas.focus({preventScroll: true}));
window.addEventListener('keydown', (event) => {
  if (event.key === 'Tab')
    event.stopPropagation();
}, true);
// Space is the program's key; it does not scroll the page.
canvas.addEventListener('keydown', (event) => {
  if (event.key === ' ')
    event.preventDefault();
});
// A right-button drag erases; the browser's menu would get in its way.
canvas.addEventListener('contextmenu', (event) => event.preventDefault());

// When the browser takes the WebGL context away, it gives it back only to a page that asks
// for it; once it is back, the program makes its renderer anew.
canvas.addEventListener('webglcontextlost', (event) => event.preventDefault());
canvas.addEventListener('webglcontextrestored', () => Module._lifeResetRenderer());

for (const button of buttons) {
  button.addEventListener('click', (event) => {
    Module._lifePressKey(button.dataset.key.charCodeAt(0));
    // Pressed from the keyboard (no pointer, no clicks counted), the focus stays for Tab.
    if (event.detail > 0)
      canvas.focus({preventScroll: true});
  });
}
erase.addEventListener('change', () => {
  Module._lifeSetFingerErases(erase.checked ? 1 : 0);
  erase.parentElement.classList.toggle('on', erase.checked);
});

// --- Loading and the end -----------------------------------------------------------------

// What the program writes to standard error: its report, when it fails.
const standardError = [];

function showEnd(heading, details) {
  document.body.dataset.state = 'ended';
  paintedPixels.disconnect();
  loading.hidden = true;
  for (const button of buttons)
    button.disabled = true;
  erase.disabled = true;
  end.replaceChildren(heading);
  if (details) {
    const pre = document.createElement('pre');
    pre.textContent = details;
    end.append(pre);
  }
  end.hidden = false;
}

function programEnded(status) {
  if (status === 0) {
    showEnd('life has ended (exit status 0). Reload the page to start it again.');
  } else {
    showEnd(`life has failed with exit status ${status}:`,
            standardError.join('\n').trim());
  }
}

// An abort or a trap stops the program where it is, without an exit status of its own:
// emscripten counts it as status 1. The page shows what the program wrote before it, and the
// abort's or the trap's own words last. Only the first such stop counts: one trap can reach
// the page both as an abort and as the error it throws.
function programStopped(what) {
  if (document.body.dataset.state === 'ended')
    return;
  showEnd('life has stopped on an error (exit status 1):',
          [...standardError, String(what)].join('\n').trim());
}

// The download of life.wasm, in hundredths where its size is known: where the server
// compresses it, the size it gives is not that of the bytes the page counts.
function showProgress(loaded, total) {
  loading.textContent = total > 0 ? `Loading… ${Math.min(99, Math.floor(100 * loaded / total))} %`
                                  : 'Loading…';
}

// life.wasm, fetched by the page rather than by life.js, so that the page can count its
// bytes as they come; it is compiled as it comes in, as life.js would.
function instantiateProgram(imports, receiveInstance) {
  fetch('life.wasm', {credentials: 'same-origin'})
    .then((response) => {
      if (!response.ok)
        throw new Error(`life.wasm: ${response.status} ${response.statusText}`);
      const total = response.headers.has('Content-Encoding')
          ? 0 : Number(response.headers.get('Content-Length'));
      let loaded = 0;
      const counted = response.body.pipeThrough(new TransformStream({
        transform(chunk, controller) {
          loaded += chunk.byteLength;
          showProgress(loaded, total);
          controller.enqueue(chunk);
        },
      }));
      return WebAssembly.instantiateStreaming(
          new Response(counted, {headers: {'Content-Type': 'application/wasm'}}), imports);
    })
    .then((result) => receiveInstance(result.instance, result.module),
          (error) => showEnd('life could not be loaded: ' + error));
  return {};
}

// life.js finds the page's settings for the program in this global.
var Module = {
  canvas: canvas,
  print: (text) => console.log(text),
  printErr: (text) => {
    standardError.push(text);
    console.error(text);
  },
  onAbort: (what) => programStopped(`Aborted(${what})`),
  instantiateWasm: instantiateProgram,
  // Called by the program once it has made its window: the pointer goes to it, the canvas
  // takes its size on the page, and the program the device pixels it covers, at once as the
  // page reckons them and then as the browser tells.
  windowMade: () => {
    windowMade = true;
    followPointers();
    try {
      paintedPixels.observe(canvas, {box: 'device-pixel-content-box'});
      exactPixels = true;
    } catch (error) {
      // An engine without that box (WebKit) refuses to observe it.
    }
    return fitCanvas();
  },
  // main is called here rather than by life.js, so that its exit status reaches the page:
  // under Asyncify main returns long after the call that started it.
  onRuntimeInitialized: () => {
    document.body.dataset.state = 'running';
    loading.hidden = true;
    // The service worker keeps the site's files for a visit without a network. Installed once
    // the program is loaded, it finds them in the browser's cache instead of taking the
    // network from the program's download.
    if ('serviceWorker' in navigator)
      navigator.serviceWorker.register('sw.js').catch(
          (error) => console.error('life: no service worker: ' + error));
    for (const button of buttons)
      button.disabled = false;
    // A browser may give a reloaded page its switches as they were; the program starts drawing.
    erase.checked = false;
    erase.parentElement.classList.remove('on');
    erase.disabled = false;
    canvas.focus({preventScroll: true});
    // A trap before main's first sleep is thrown by the call itself: the promise takes it.
    new Promise((resolve) => resolve(Module.ccall('main', 'number', [], [], {async: true})))
        .then(programEnded, programStopped);
  },
};

// A trap, or an error thrown by the browser under the program, in a turn of the program that
// the browser started (a timer, a frame) rather than the call to main, reaches the page as an
// error that nobody caught. Errors of the page's own leave the program be.
window.addEventListener('error', (event) => {
  const fromProgram = event.error instanceof WebAssembly.RuntimeError
      || /\/life\.js:/.test(event.error?.stack ?? '');
  if (fromProgram && document.body.dataset.state === 'running')
    programStopped(event.error);
});

// Opened from a file, the browser would refuse life.wasm: the page says how to serve it
// instead of loading the program.
if (location.protocol === 'file:') {
  showEnd('life has to be served over http: a browser does not run it from a file. Serve '
          + 'this folder with any web server, for example with Python:',
          'python3 -m http.server --bind 127.0.0.1 --directory FOLDER 8000\n\n'
          + 'and open http://127.0.0.1:8000/ (FOLDER is the one that holds this page). From '
          + "life's source, bash scripts/web.sh builds the page and serves it so.");
} else {
  const script = document.createElement('script');
  script.src = 'life.js';
  script.onerror = () => showEnd('life could not be loaded: life.js did not come.');
  document.body.append(script);
}
