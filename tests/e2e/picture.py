"""The program's picture, modelled from its numbers alone, and the automaton it shows.

Every check that reads the program's pixels back uses this model: the program in an X window
(Linux, under Xvfb), the Windows program under Wine (read from the screen) and the program in a
browser (its screenshots). The model knows nothing of where a picture comes from; reading one
is a separate small function: `read_png` here, `xwindow.Window.grab` for X windows.

Terms:

- A *picture* is a numpy array of height x width x 3 bytes, red, green and blue, row by row
  from the top-left pixel: `picture[y, x]`.
- A *board* is a numpy array of rows x columns booleans, True for a live cell: `board[row,
  col]`. Its edges wrap around.
- The *pitch* is the pair (across, down) of whole pixels from one column to the next and from
  one row to the next: the window's size divided by the board's, rounded down.

What the program draws, and `draw` therefore draws: the background colour everywhere; while a
mouse button is held, the grid: a 1-pixel line in the grid colour along the left edge of every
column, from the top to one pixel below the board, and along the top edge of every row, from
the left to one pixel right of the board; then each live cell as a square of (across - 1) x
(down - 1) pixels in the live colour, one pixel right of and below its pitch square's corner.
The board is anchored at the top-left corner; the strips right of and below it show the
background. At a pitch below one pixel nothing but the background is drawn.

The API:

    numbers = Numbers.load(path)      the program's numbers (numbers.json, written by the
                                      build from tests/numbers.cpp)
    pitch(numbers, width, height)     the pitch for a window of that size
    board_of(numbers, cells)          a board with exactly those (col, row) cells live
    cells_of(board)                   its live cells as (col, row), row by row
    cell_centre(pitch, cell)          the pixel in the middle of a cell, which decode reads
                                      and a pointer aims at
    draw(board, numbers, width, height, grid=False)
                                      the picture the program draws of the board
    decode(picture, numbers)          the board a picture shows, read from the middle pixel
                                      of each cell (a pitch of at least 2 pixels)
    differences(picture, expected)    "" when equal, else what differs, for a message
    step(board)                       the next generation, B3/S23 on the wrapped board
    generations_between(board, later, limit)
                                      how many steps lead from one to the other, or None
    read_png(file)                    a PNG file, named or open (a browser's screenshot,
                                      say), as a picture

A typical check: `differences(shot, draw(decode(shot, numbers), numbers, width, height))`
is "" exactly when the window shows, pixel for pixel, the board it shows.
"""

import json
from dataclasses import dataclass

import numpy
from PIL import Image


@dataclass(frozen=True)
class Numbers:
    """The program's own numbers: the board's size, the colours as (red, green, blue), the
    smallest pitch the window can be shrunk to, the window's first title, size, position and
    SDL flags, and the first delay between loop turns in milliseconds."""

    board_width: int
    board_height: int
    background: tuple
    live: tuple
    grid: tuple
    minimum_pitch: int
    window_title: str
    window_width: int
    window_height: int
    window_x: int
    window_y: int
    window_flags: int
    first_delay: int

    @staticmethod
    def load(path):
        with open(path, encoding="utf-8") as file:
            data = json.load(file)
        colours = data["colours"]
        return Numbers(
            board_width=data["board"]["width"],
            board_height=data["board"]["height"],
            background=tuple(colours["background"]),
            live=tuple(colours["live"]),
            grid=tuple(colours["grid"]),
            minimum_pitch=data["minimumPitch"],
            window_title=data["window"]["title"],
            window_width=data["window"]["width"],
            window_height=data["window"]["height"],
            window_x=data["window"]["x"],
            window_y=data["window"]["y"],
            window_flags=data["window"]["flags"],
            first_delay=data["firstDelay"],
        )


def pitch(numbers, width, height):
    """Whole pixels per cell, across and down, in a window of width x height pixels."""
    return width // numbers.board_width, height // numbers.board_height


def board_of(numbers, cells):
    """A board of the program's size with exactly the given (col, row) cells live."""
    board = numpy.zeros((numbers.board_height, numbers.board_width), bool)
    for col, row in cells:
        board[row, col] = True
    return board


def cells_of(board):
    """The live cells of a board as (col, row) pairs, row by row."""
    return [(int(col), int(row)) for row, col in numpy.argwhere(board)]


def cell_centre(pitch, cell):
    """The pixel (x, y) in the middle of cell (col, row) at that pitch."""
    (across, down), (col, row) = pitch, cell
    return across * col + across // 2, down * row + down // 2


def draw(board, numbers, width, height, grid=False):
    """The picture of `board` that the program draws in a window of width x height pixels,
    with the grid of a held mouse button when `grid` is set."""
    rows, columns = board.shape
    across, down = width // columns, height // rows
    picture = numpy.empty((height, width, 3), numpy.uint8)
    picture[:, :] = numbers.background
    if across < 1 or down < 1:
        return picture
    if grid:
        picture[0:down * rows + 1, across * numpy.arange(columns)] = numbers.grid
        picture[down * numpy.arange(rows), 0:across * columns + 1] = numbers.grid
    # Each cell's pitch square, live where the cell is, less its top row and left column.
    inside = numpy.ones((down, across), bool)
    inside[0, :] = False
    inside[:, 0] = False
    live = numpy.kron(board, inside).astype(bool)
    picture[0:down * rows, 0:across * columns][live] = numbers.live
    return picture


def decode(picture, numbers):
    """The board the picture shows at the pitch of its size: a cell is live where the middle
    pixel of its pitch square has the live colour. Cells are only told apart from the grid
    and from each other at a pitch of at least 2 pixels either way."""
    height, width = picture.shape[:2]
    across, down = pitch(numbers, width, height)
    if across < 2 or down < 2:
        raise ValueError("a picture of %d x %d pixels has a pitch of %d x %d: below 2 pixels, "
                         "cells cannot be read" % (width, height, across, down))
    middles = picture[down // 2:down * numbers.board_height:down,
                      across // 2:across * numbers.board_width:across]
    return numpy.all(middles == numbers.live, axis=2)


def differences(picture, expected, shown=3):
    """"" when the two pictures are equal; otherwise how many pixels differ and the first
    `shown` of them, as (x, y): expected against actual."""
    if picture.shape != expected.shape:
        return "a picture of %d x %d pixels, expected %d x %d" % (
            picture.shape[1], picture.shape[0], expected.shape[1], expected.shape[0])
    wrong = numpy.argwhere(numpy.any(picture != expected, axis=2))
    if len(wrong) == 0:
        return ""
    first = ["(%d, %d): expected %s, actual %s" % (x, y, tuple(int(v) for v in expected[y, x]),
                                                    tuple(int(v) for v in picture[y, x]))
             for y, x in wrong[:shown]]
    return "%d pixels differ, first %s" % (len(wrong), "; ".join(first))


def step(board):
    """One generation of B3/S23 on the wrapped board, as plainly as it can be said: a cell
    is live next if it has three live neighbours, or two and is live now."""
    cells = board.astype(numpy.uint8)
    neighbours = sum(numpy.roll(cells, (dy, dx), (0, 1))
                     for dy in (-1, 0, 1) for dx in (-1, 0, 1) if (dy, dx) != (0, 0))
    return (neighbours == 3) | (board & (neighbours == 2))


def generations_between(board, later, limit):
    """The fewest steps, at most `limit`, that lead from `board` to `later`; None if none do."""
    for generations in range(limit + 1):
        if numpy.array_equal(board, later):
            return generations
        board = step(board)
    return None


def read_png(file):
    """A PNG file, named or open, as a picture; its alpha, if any, is dropped."""
    with Image.open(file) as image:
        return numpy.array(image.convert("RGB"))
