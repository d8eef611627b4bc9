"""How the page lays out the board on a screen, as the browser checks see it: the facts of one
look at the page (`look`), and the check that the canvas is the largest board that fits the
space the buttons leave, in whole device pixels per cell, square, and in the way of nothing
(`expect_largest_board`). Sizes on the page are in page (CSS) pixels; the canvas's drawing
buffer, the device pixels it covers and the pitch are in device pixels. The page's own rule
is packaging/web/layout.js, checked over every screen and zoom in tests/web/layout_test.js;
this checks what a browser makes of it.

    facts = layout.look(page)
    layout.expect_largest_board(page, numbers)     raises checks.Failure with what is wrong
"""

import checks
import picture

# What the page's box has beyond the board, in device pixels: half a pixel, so that wherever
# the browser puts its edges it covers the board and at most one pixel more.
SLACK = 0.5

# One look at the page: the viewport and how far it scrolls, the canvas's box and drawing
# buffer, the space the buttons leave for the board, the boxes of the buttons and the help,
# and what the page shows on top at points spread over the canvas.
LOOK = """
const canvas = document.getElementById('canvas');
const box = (element) => {
  const r = element.getBoundingClientRect();
  return [r.left, r.top, r.width, r.height];
};
const canvasBox = box(canvas);
const hits = [];
for (let i = 0; i <= 8; ++i) {
  for (let j = 0; j <= 8; ++j) {
    const x = canvasBox[0] + (canvasBox[2] - 1) * i / 8 + 0.5;
    const y = canvasBox[1] + (canvasBox[3] - 1) * j / 8 + 0.5;
    if (x < 0 || y < 0 || x >= window.innerWidth || y >= window.innerHeight)
      continue;
    const top = document.elementFromPoint(x, y);
    hits.push([x, y, top ? (top.id || top.tagName) : null]);
  }
}
return {
  ratio: window.devicePixelRatio,
  viewport: [window.innerWidth, window.innerHeight],
  scroll: [window.scrollX, window.scrollY],
  scrollWidth: document.documentElement.scrollWidth,
  canvas: canvasBox,
  buffer: [canvas.width, canvas.height],
  stageWidth: document.getElementById('stage').getBoundingClientRect().width,
  barBottom: document.getElementById('bar').getBoundingClientRect().bottom,
  bar: box(document.getElementById('bar')),
  help: box(document.getElementById('help')),
  hits: hits,
};
"""


def look(page):
    facts = page.script(LOOK)
    facts["covered"] = page.covered_pixels()
    return facts


def _overlap(a, b):
    """Whether two boxes (left, top, width, height) share more than an edge."""
    return (min(a[0] + a[2], b[0] + b[2]) - max(a[0], b[0]) > 0.01
            and min(a[1] + a[3], b[1] + b[3]) - max(a[1], b[1]) > 0.01)


def expect_largest_board(page, numbers, what=""):
    """The canvas is the board at a square pitch of whole device pixels, and at most one device
    pixel more across and down, the largest that fits the width of its column and the height
    the buttons leave, or the smallest pitch where none fits; its drawing buffer is exactly the
    device pixels it covers; the page is no wider than the screen and nothing of it lies under
    or over the canvas. Gives the facts it looked at."""
    facts = look(page)
    ratio = facts["ratio"]
    columns, rows = numbers.board_width, numbers.board_height
    buffer = tuple(facts["buffer"])
    across, down = picture.pitch(numbers, *buffer)
    say = f"{what}: {facts}"
    if across != down:
        raise checks.Failure(f"cells are not square: a pitch of {across} x {down}", say)
    pitch = across
    if pitch < numbers.minimum_pitch:
        raise checks.Failure(f"a pitch of {pitch}, below the smallest", say)
    board = (columns * pitch, rows * pitch)
    for size, cells, name in ((buffer[0], board[0], "width"), (buffer[1], board[1], "height")):
        if not cells <= size <= cells + 1:
            raise checks.Failure(f"a drawing buffer {name} of {size} for a board of {cells}", say)
    if buffer != tuple(facts["covered"]):
        raise checks.Failure(f"a drawing buffer of {buffer} on {tuple(facts['covered'])} device "
                             f"pixels of the screen", say)
    box = facts["canvas"]
    width, height = facts["stageWidth"], facts["viewport"][1] - facts["barBottom"]
    larger = pitch + 1
    if (columns * larger + SLACK <= width * ratio
            and rows * larger + SLACK <= height * ratio):
        raise checks.Failure(f"a pitch of {pitch} where {larger} fits {width} x {height} page "
                             f"pixels", say)
    if pitch > numbers.minimum_pitch or (board[0] / ratio <= width and board[1] / ratio <= height):
        left, top = box[0] + facts["scroll"][0], box[1] + facts["scroll"][1]
        if (left < 0 or top < 0 or left + box[2] > facts["viewport"][0] + 0.01
                or top + box[3] > facts["viewport"][1] + 0.01):
            raise checks.Failure("the board is not wholly in view", say)
        if facts["scrollWidth"] > facts["viewport"][0]:
            raise checks.Failure(f"the page is {facts['scrollWidth']} pixels wide, wider than "
                                 f"the screen", say)
    for name in ("bar", "help"):
        if _overlap(box, facts[name]):
            raise checks.Failure(f"the canvas and the {name} overlap", say)
    covered = [hit for hit in facts["hits"] if hit[2] != "canvas"]
    if covered or not facts["hits"]:
        raise checks.Failure(f"points of the canvas show something else: {covered}", say)
    return facts


def laid_out_for_ratio(page, numbers):
    """Whether the canvas's box is that of the largest board that fits at the page's device
    pixel ratio: the board at a whole pitch of device pixels and SLACK more, which a larger
    pitch would not fit (as checks.poll takes it: whether, and what was seen)."""
    facts = look(page)
    ratio = facts["ratio"]
    width, height = facts["canvas"][2] * ratio, facts["canvas"][3] * ratio
    pitch = round((width - SLACK) / numbers.board_width)
    space = (facts["stageWidth"] * ratio, (facts["viewport"][1] - facts["barBottom"]) * ratio)
    larger = pitch + 1
    whole = all(abs(length - (cells * pitch + SLACK)) < 0.05
                for length, cells in ((width, numbers.board_width),
                                      (height, numbers.board_height)))
    largest = not (numbers.board_width * larger + SLACK <= space[0]
                   and numbers.board_height * larger + SLACK <= space[1])
    return whole and largest, (f"a box of {width:.2f} x {height:.2f} device pixels at a ratio "
                               f"of {ratio}, in {space[0]:.1f} x {space[1]:.1f}")


def expect_board_first(page, numbers, what=""):
    """The how-to-play costs the board no pitch: the board's pitch is the largest that fits the
    whole width of the browser window and the height the buttons leave, as it would be with
    the how-to-play below the board."""
    facts = look(page)
    ratio = facts["ratio"]
    pitch = picture.pitch(numbers, *facts["buffer"])[0]
    width, height = facts["viewport"][0] * ratio, (facts["viewport"][1] - facts["bar"][3]) * ratio
    best = numbers.minimum_pitch
    while (numbers.board_width * (best + 1) + SLACK <= width
           and numbers.board_height * (best + 1) + SLACK <= height):
        best += 1
    if pitch != best:
        raise checks.Failure(f"{what}: a pitch of {pitch} where the whole window fits {best}",
                             f"{facts}")
