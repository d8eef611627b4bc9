// Where the page puts the board: the canvas's box on the page for the largest board of square
// cells, in whole device pixels per cell, that fits the space the page leaves it. A pure
// function of numbers the page measures, so that it can be checked over every screen and zoom
// level (tests/web/layout_test.js); the page applies it (index.html).
//
// The box is the board and half a device pixel more, across and down. The browser puts a box's
// edges on whole device pixels, so the box covers the board's pixels and at most one more
// (a strip of background right of and below the board); the page tells the program how many it
// covers, and the program draws exactly those.
'use strict';

const lifeLayout = (() => {
  // What the box has beyond the board, in device pixels.
  const slack = 0.5;
  // Below this width of the browser window, in page pixels, the how-to-play goes below the
  // board rather than beside it.
  const narrowest = 1024;

  // A measured length that is not a positive number leaves no room.
  const room = (length) => (length > 0 && Number.isFinite(length) ? length : 0);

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
  // `narrowest` and the board fits `wideSpace` there at the smallest pitch or more; below it
  // otherwise, the board in `narrowSpace`. Spaces are {width, height} in page pixels. Gives the
  // board's box (boardBox) and `wide`. A ratio that is not a positive number counts as 1.
  function pageLayout(ratio, viewportWidth, wideSpace, narrowSpace, board) {
    const r = ratio > 0 && Number.isFinite(ratio) ? ratio : 1;
    if (viewportWidth > narrowest) {
      const box = boardBox(wideSpace.width, wideSpace.height, r, board);
      if (box.fits)
        return {wide: true, ...box};
    }
    return {wide: false, ...boardBox(narrowSpace.width, narrowSpace.height, r, board)};
  }

  return {slack, narrowest, pageLayout};
})();

if (typeof module !== 'undefined')
  module.exports = lifeLayout;
