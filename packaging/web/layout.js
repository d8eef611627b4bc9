// Where the page puts the board, and where a pointer on it is: pure functions of numbers the
// page measures, so that they can be checked over every screen, zoom and ratio
// (tests/web/layout_test.js); the page applies them (page.js).
//
// The board's box is the board and half a device pixel more, across and down. The browser puts
// a box's edges on whole device pixels, so the box covers the board's pixels and at most one
// more (a strip of background right of and below the board); the page tells the program how
// many it covers, and the program draws exactly those.
'use strict';

const lifeLayout = (() => {
  // What the box has beyond the board, in device pixels.
  const slack = 0.5;
  // At or below this width of the browser window, in page pixels, the how-to-play goes below
  // the board rather than beside it.
  const narrowest = 1024;

  // A measured length that is not a positive number leaves no room.
  const room = (length) => (length > 0 && Number.isFinite(length) ? length : 0);

  // A ratio that is not a positive number counts as 1.
  const usable = (ratio) => (ratio > 0 && Number.isFinite(ratio) ? ratio : 1);

  // The board's box in a space of `width` × `height` page pixels at `ratio` device pixels to a
  // page pixel, for a board of `board.columns` × `board.rows` cells of at least
  // `board.minimumPitch` device pixels: the pitch, in device pixels; whether the board fits the
  // space at that pitch; and the box's width and height in page pixels. Where not even the
  // smallest pitch fits, the box is the board at the smallest pitch, larger than the space.
  function boardBox(width, height, ratio, board) {
    const across = room(width) * ratio - slack;
    const down = room(height) * ratio - slack;
    let pitch = Math.floor(Math.min(across / board.columns, down / board.rows));
    const fits = pitch >= board.minimumPitch;
    pitch = Math.max(pitch, board.minimumPitch);
    return {
      pitch: pitch,
      fits: fits,
      width: (board.columns * pitch + slack) / ratio,
      height: (board.rows * pitch + slack) / ratio,
    };
  }

  // The page's layout at device pixel ratio `ratio` in a browser window `viewportWidth` page
  // pixels wide: the how-to-play beside the board (`wide`) where the window is wider than
  // `narrowest` and the board fits `wideSpace` there at the pitch it would have in
  // `narrowSpace`, with the how-to-play below it; otherwise below it, the board in
  // `narrowSpace`: the help never costs the board a pitch. Spaces are {width, height} in page
  // pixels. Gives the board's box (boardBox) and `wide`.
  function pageLayout(ratio, viewportWidth, wideSpace, narrowSpace, board) {
    const r = usable(ratio);
    const narrow = boardBox(narrowSpace.width, narrowSpace.height, r, board);
    if (viewportWidth > narrowest) {
      const box = boardBox(wideSpace.width, wideSpace.height, r, board);
      if (box.fits && box.pitch >= narrow.pitch)
        return {wide: true, ...box};
    }
    return {wide: false, ...narrow};
  }

  // The device pixels of the screen that a box on the page covers, {left, top, right, bottom}
  // from the viewport's corner, for its `rect` (getBoundingClientRect) at `ratio`: the browser
  // puts each of the box's edges on the device pixel edge nearest it, the next one from half
  // way. The browser gives the box in single precision, which can put an edge that lies half
  // way a little short of it: a 1/256 of a pixel more is still short of any edge a browser
  // keeps (it keeps them to 1/64 of a pixel), but past that error.
  function devicePixels(rect, ratio) {
    const r = usable(ratio);
    const edge = (position) => Math.round(position * r + 1 / 256);
    return {left: edge(rect.left), top: edge(rect.top), right: edge(rect.right),
            bottom: edge(rect.bottom)};
  }

  // The pixel of a drawing buffer `size` pixels long that a pointer `client` page pixels from
  // the viewport's edge is on, the buffer shown on the device pixels from `start` to `end`
  // (devicePixels) at `ratio`: the pixel the point lies in, to its last fraction, never the
  // nearest one. A buffer of the device pixels shown, or one fewer or more where the browser
  // put the far edge on the other side of a half pixel, is shown a pixel to a pixel; another
  // (a window not yet resized) scaled to them. Outside the buffer it is below 0 or at `size`
  // or more.
  function bufferPixel(client, start, end, ratio, size) {
    const shown = end - start;
    const device = client * usable(ratio) - start;
    return Math.floor(Math.abs(shown - size) <= 1 ? device : device * size / shown);
  }

  return {pageLayout, devicePixels, bufferPixel};
})();

if (typeof module !== 'undefined')
  module.exports = lifeLayout;
