// The page's layout (packaging/web/layout.js) over every screen and zoom a user can reach: each
// of Chromium's zoom levels from 25 % to 500 % on screens of each common device pixel ratio, as
// the single-precision ratio the browser reports, from a folding phone 280 page pixels wide to
// a 4K monitor, with the buttons in one row or wrapped; then spaces of any size at random. For
// each: a pitch of whole device pixels, no smaller than the smallest; a box whose device pixels,
// wherever the browser puts its edges, hold the board and at most one pixel more, so that the
// program draws that pitch in it; the largest such pitch that fits; the how-to-play beside the
// board only where the board fits there; and where nothing fits, the smallest board.
//
// Usage: node layout_test.js LAYOUT_JS [BOARD_JSON], BOARD_JSON being the program's numbers
// (numbers.json); without it, a board of 192 x 108 cells of 4 device pixels at least.
'use strict';

const fs = require('fs');
const layout = require(require('path').resolve(process.argv[2]));

const numbers = process.argv[3] ? JSON.parse(fs.readFileSync(process.argv[3], 'utf8')) : null;
const board = numbers
  ? {columns: numbers.board.width, rows: numbers.board.height, minimumPitch: numbers.minimumPitch}
  : {columns: 192, rows: 108, minimumPitch: 4};

// Chromium's zoom levels, and the device pixel ratios of common screens.
const zooms = [0.25, 1 / 3, 0.5, 2 / 3, 0.75, 0.8, 0.9, 1, 1.1, 1.25, 1.5, 1.75, 2, 2.5, 3, 4, 5];
const screenRatios = [1, 1.25, 1.5, 1.75, 2, 2.25, 2.625, 3, 3.5];
// Screens in page pixels at 100 %: a folding phone's cover, phones upright and turned, a
// tablet, laptops and monitors up to 4K.
const screens = [[280, 653], [653, 280], [360, 800], [390, 844], [844, 390], [412, 915],
                 [820, 1180], [1024, 768], [1280, 720], [1366, 768], [1440, 900],
                 [1920, 1080], [2560, 1440], [3840, 2160]];
// The page's parts around the board, in page pixels: the how-to-play's column beside the board
// with its border, and the buttons' row, or rows where they wrap.
const helpColumn = 337;
const barHeights = [48, 56, 92, 112];

// What the page's box has beyond the board, in device pixels, and the widest browser window,
// in page pixels, that has the how-to-play below the board whatever fits: the page's own rule,
// written out here so that a changed rule fails.
const slack = 0.5;
const narrowest = 1024;

// The device pixels a box `length` page pixels long covers at `ratio` when its start lies
// `offset` of a device pixel past a whole one: the browser keeps lengths to 1/64 of a device
// pixel and puts both edges on the nearest device pixel.
function covered(length, ratio, offset) {
  const kept = Math.floor(length * ratio * 64) / 64;
  return Math.round(offset + kept) - Math.round(offset);
}

const failures = [];
let cases = 0;

function fail(what, expected, actual, where) {
  failures.push(`${what}\n  expected: ${expected}\n  actual:   ${actual}\n  at: ${where}`);
}

// Checks one layout of the page at `ratio` in a browser window `viewport` page pixels wide,
// with the spaces `wide` and `narrow` left for the board.
function check(ratio, viewportWidth, wide, narrow, where) {
  cases += 1;
  const got = layout.pageLayout(ratio, viewportWidth, wide, narrow, board);
  const say = `${where}; ratio ${ratio}, window ${viewportWidth} wide, spaces ${
    JSON.stringify({wide, narrow})}: ${JSON.stringify(got)}`;
  const {pitch, width, height} = got;
  if (!Number.isInteger(pitch) || pitch < board.minimumPitch) {
    fail('a pitch of whole device pixels, at least the smallest', `>= ${board.minimumPitch}`,
         pitch, say);
    return;
  }
  if (!(width > 0 && height > 0 && Number.isFinite(width) && Number.isFinite(height))) {
    fail('a box of some size', 'positive page pixels', `${width} x ${height}`, say);
    return;
  }
  // Wherever the box starts, its device pixels are the board and at most one more, so that
  // the view draws the board at exactly this pitch in them.
  for (const offset of [0, 0.25, 0.5, 0.75, 0.999]) {
    for (const [length, cells, name] of [[width, board.columns, 'across'],
                                         [height, board.rows, 'down']]) {
      const pixels = covered(length, ratio, offset);
      if (pixels < cells * pitch || pixels > cells * pitch + 1)
        fail(`device pixels ${name} with the box ${offset} of a pixel past a whole one`,
             `${cells * pitch} or one more`, pixels, say);
      if (Math.floor(pixels / cells) !== pitch)
        fail(`the view's pitch ${name}`, pitch, Math.floor(pixels / cells), say);
    }
  }
  const space = got.wide ? wide : narrow;
  const fitsAt = (p, s) => board.columns * p + slack <= s.width * ratio + 1e-9
      && board.rows * p + slack <= s.height * ratio + 1e-9;
  // The largest pitch that fits a space, at least the smallest.
  const largest = (s) => {
    let p = board.minimumPitch;
    while (fitsAt(p + 1, s))
      ++p;
    return p;
  };
  // The board first: the how-to-play beside it only where it costs the board no pitch.
  const wideFits = viewportWidth > narrowest && fitsAt(board.minimumPitch, wide)
      && largest(wide) >= largest(narrow);
  if (got.wide !== wideFits)
    fail('the how-to-play beside the board exactly where the board has there the pitch it has '
         + 'with the how-to-play below it', wideFits, got.wide, say);
  if (pitch < largest(narrow) && fitsAt(board.minimumPitch, narrow))
    fail('no pitch lost to the how-to-play', largest(narrow), pitch, say);
  if (fitsAt(board.minimumPitch, space)) {
    if (!got.fits || width > space.width + 1e-9 || height > space.height + 1e-9)
      fail('a box within its space', `at most ${space.width} x ${space.height}`,
           `${width} x ${height} (fits: ${got.fits})`, say);
    if (fitsAt(pitch + 1, space))
      fail('the largest pitch that fits', `more than ${pitch}`, pitch, say);
  } else if (got.fits || pitch !== board.minimumPitch) {
    fail('the smallest board where none fits', board.minimumPitch, `${pitch} (fits: ${got.fits})`,
         say);
  }
}

// Every zoom level on every screen ratio and screen, the buttons in a row or wrapped.
for (const screenRatio of screenRatios) {
  for (const zoom of zooms) {
    const ratio = Math.fround(screenRatio * zoom);
    for (const [screenWidth, screenHeight] of screens) {
      // The window in page pixels, as the browser rounds it.
      const width = Math.floor(screenWidth / zoom);
      const height = Math.floor(screenHeight / zoom);
      for (const bar of barHeights) {
        check(ratio, width, {width: width - helpColumn, height: height - bar},
              {width: width, height: height - bar},
              `a screen of ${screenWidth} x ${screenHeight} at ${screenRatio}, zoomed to ${
                Math.round(zoom * 100)} %, buttons ${bar} high`);
      }
    }
  }
}

// Spaces of any size and fraction at any ratio from the smallest zoom on the lowest screen to
// the largest on the highest, from a fixed seed.
let seed = 12345;
function random() {
  seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
  return seed / 2 ** 32;
}
for (let i = 0; i < 20000; ++i) {
  const ratio = Math.fround(0.25 + random() * 17.25);
  const viewport = random() * 6000;
  const wide = {width: random() * 6000, height: random() * 4000};
  const narrow = {width: random() * 6000, height: random() * 4000};
  check(ratio, viewport, wide, narrow, `random case ${i}`);
}

// Spaces that are no length at all, as a page not laid out yet can measure, leave no room:
// the smallest board.
for (const nothing of [0, -5, NaN, Infinity]) {
  const got = layout.pageLayout(1, 1600, {width: nothing, height: nothing},
                                {width: nothing, height: nothing}, board);
  cases += 1;
  if (got.pitch !== board.minimumPitch || got.fits || got.wide
      || got.width !== (board.columns * board.minimumPitch + slack))
    fail(`the smallest board in a space of ${nothing}`, board.minimumPitch, JSON.stringify(got),
         '');
}
for (const ratio of [0, -1, NaN, Infinity]) {
  const got = layout.pageLayout(ratio, 1600, {width: 1200, height: 800},
                                {width: 1600, height: 800}, board);
  const expected = layout.pageLayout(1, 1600, {width: 1200, height: 800},
                                     {width: 1600, height: 800}, board);
  cases += 1;
  if (JSON.stringify(got) !== JSON.stringify(expected))
    fail(`a ratio of ${ratio} counts as 1`, JSON.stringify(expected), JSON.stringify(got), '');
}

// The pointer over every cell of a row and a column, at every screen ratio from 1 to 4 by
// tenths and at every ratio of the zoom sweep above, with the canvas where the buttons put it
// and at fractions of a device pixel past a whole one: a point anywhere in a cell's first,
// middle or last device pixel is on that pixel of the drawing buffer, never a neighbour. The
// browser keeps a box's edges to 1/64 of a device pixel, paints it from the device pixel edge
// nearest each, makes the drawing buffer the pixels painted, and gives the page its box and
// the pointer in page pixels in single precision.
function checkPointer(ratio, top, where) {
  const {pitch, width, height} = layout.pageLayout(ratio, 1000, {width: 0, height: 0},
                                                   {width: 1000, height: 700}, board);
  const edges = (start, length) => {
    const first = Math.floor(start * ratio * 64) / 64;
    return [first, first + Math.floor(length * ratio * 64) / 64];
  };
  const [left, right] = edges(0, width);
  const [upper, lower] = edges(top, height);
  const rect = {left: Math.fround(left / ratio), right: Math.fround(right / ratio),
                top: Math.fround(upper / ratio), bottom: Math.fround(lower / ratio)};
  const shown = layout.devicePixels(rect, ratio);
  const painted = [Math.round(left), Math.round(right), Math.round(upper), Math.round(lower)];
  const buffer = [painted[1] - painted[0], painted[3] - painted[2]];
  for (const [axis, cells, start, end, first, size] of
       [['x', board.columns, shown.left, shown.right, painted[0], buffer[0]],
        ['y', board.rows, shown.top, shown.bottom, painted[2], buffer[1]]]) {
    for (let cell = 0; cell < cells; ++cell) {
      for (const pixel of [cell * pitch, cell * pitch + (pitch >> 1), cell * pitch + pitch - 1]) {
        for (const fraction of [0.02, 0.5, 0.98]) {
          cases += 1;
          const client = Math.fround((first + pixel + fraction) / ratio);
          const got = layout.bufferPixel(client, start, end, ratio, size);
          if (got !== pixel) {
            fail(`the pointer ${fraction} into device pixel ${pixel} along ${axis}, in cell ${
              cell}`, pixel, got, `${where}; pitch ${pitch}, box ${JSON.stringify(rect)}`);
            return;
          }
        }
      }
    }
  }
}
const pointerRatios = [];
for (let tenths = 10; tenths <= 40; ++tenths)
  pointerRatios.push(tenths / 10);
for (const screenRatio of screenRatios) {
  for (const zoom of zooms)
    pointerRatios.push(screenRatio * zoom);
}
for (const ratio of pointerRatios) {
  for (const top of [...barHeights, 48.3, 55.71875, 91.5])
    checkPointer(Math.fround(ratio), top, `ratio ${Math.fround(ratio)}, canvas ${top} down`);
}

// The page's reckoning of a box's device pixels: the device pixel edge nearest each edge.
for (const [rect, ratio, expected] of [
  [{left: 0, top: 48, right: Math.fround(1920.5 / 2.2), bottom: Math.fround(1186.1 / 2.2)},
   Math.fround(2.2), [0, 106, 1921, 1186]],
  [{left: Math.fround(241.5 / 5), top: 0, right: 100, bottom: 100}, 5, [242, 0, 500, 500]],
  [{left: 10.25, top: 0.5, right: 20.75, bottom: 1.2}, 2, [21, 1, 42, 2]],
  [{left: 1, top: 1, right: 2, bottom: 2}, NaN, [1, 1, 2, 2]]]) {
  cases += 1;
  const got = layout.devicePixels(rect, ratio);
  if (JSON.stringify([got.left, got.top, got.right, got.bottom]) !== JSON.stringify(expected))
    fail(`the device pixels of ${JSON.stringify(rect)} at ${ratio}`, expected, JSON.stringify(got),
         '');
}

if (failures.length > 0) {
  console.error(`${failures.length} of ${cases} layouts are wrong; the first:\n`
                + failures.slice(0, 10).join('\n'));
  process.exit(1);
}
console.log(`${cases} layouts checked`);
