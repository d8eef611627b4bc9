#!/usr/bin/env bash
# The Windows program's frames under Wine, on SDL's default renderer there (Direct3D 9, which
# Wine draws with OpenGL), on a virtual X server of its own:
# - pixel for pixel: a random board (the r key, about half the cells live) and the same board
#   with the grid of a drag (a button held) are read back from the screen and compared with
#   the picture the view is meant to draw: black, each live cell a red square one pixel inside
#   its 6-pixel pitch square, and the grid's dark blue lines along the left and top edge of
#   every column and row, across the whole board and one pixel past it;
# - the pace: the random board running at the first delay (50 ms) advances at least 10
#   generations a second. Two pictures taken seconds apart are decoded into boards, and the
#   first is stepped forward with a plain reference step until it equals the second; the
#   generations counted are divided by the longest time that can have passed between them.
# The caller sets up Wine: WINEPREFIX (a ready prefix), WINEARCH=win64, WINEDEBUG=-all,
# WINEDLLOVERRIDES="mscoree,mshtml=".
# Usage: frame_test.sh LIFE_EXE SDL2_DLL
set -euo pipefail
. "$(dirname "$0")/../e2e/lib.sh"
. "$(dirname "$0")/wine.sh"
life=$1
sdl2_dll=$2
minimum_rate=10

folder="$E2E_TMP/program"
windows_folder "$folder" "$life" "$sdl2_dll"

# Reads the window's pictures from the screen, not from the window itself: Wine's Direct3D
# draws into a child window of its own, which a read of the window would leave out.
frames="$E2E_TMP/frames.py"
cat >"$frames" <<'PYTHON'
import sys
import time

import numpy
from Xlib import X, display

# The board's size and the view's colours, as the program's headers give them (../e2e/lib.sh);
# the 1280 x 720 window gives a pitch of 6 pixels.
PITCH = 6
COLS, ROWS = int(sys.argv[3]), int(sys.argv[4])
LIVE, GRID = (tuple(int(part) for part in colour.split(",")) for colour in sys.argv[5:7])

connection = display.Display()
root = connection.screen().root
window = connection.create_resource_object("window", int(sys.argv[2]))


def grab():
    """The window's pixels as rows of (red, green, blue)."""
    geometry = window.get_geometry()
    origin = root.translate_coords(window, 0, 0)
    image = root.get_image(origin.x, origin.y, geometry.width, geometry.height, X.ZPixmap,
                           0xFFFFFFFF)
    pixels = numpy.frombuffer(image.data, numpy.uint8).reshape(geometry.height,
                                                               geometry.width, 4)
    return pixels[:, :, 2::-1]


def cells(picture):
    """The board the picture shows: a cell is live when the middle of its square is red."""
    middles = picture[PITCH // 2:PITCH * ROWS:PITCH, PITCH // 2:PITCH * COLS:PITCH]
    return numpy.all(middles == LIVE, axis=2)


def model(board, height, width, grid):
    """The picture the view draws of `board` in a window of that size."""
    picture = numpy.zeros((height, width, 3), numpy.uint8)
    if grid:
        for col in range(COLS):
            picture[0:PITCH * ROWS + 1, PITCH * col] = GRID
        for row in range(ROWS):
            picture[PITCH * row, 0:PITCH * COLS + 1] = GRID
    for col, row in zip(*numpy.nonzero(board.T)):
        left, top = PITCH * col + 1, PITCH * row + 1
        picture[top:top + PITCH - 1, left:left + PITCH - 1] = LIVE
    return picture


def step(board):
    """One generation of B3/S23 on the wrapped board, as plainly as it can be said."""
    neighbours = sum(numpy.roll(numpy.roll(board, dy, 0), dx, 1).astype(numpy.int8)
                     for dy in (-1, 0, 1) for dx in (-1, 0, 1) if (dy, dx) != (0, 0))
    return (neighbours == 3) | (board & (neighbours == 2))


def exact(grid):
    """Whether the window shows, pixel for pixel, the board it shows with or without grid."""
    picture = grab()
    board = cells(picture)
    expected = model(board, picture.shape[0], picture.shape[1], grid)
    wrong = numpy.argwhere(numpy.any(picture != expected, axis=2))
    live = int(board.sum())
    if len(wrong) == 0 and COLS * ROWS // 4 < live < COLS * ROWS * 3 // 4:
        print("%d live cells, %d x %d pixels as expected" % (live, picture.shape[1],
                                                             picture.shape[0]))
        return 0
    shown = ["(%d, %d): expected %s, actual %s" % (x, y, tuple(expected[y, x]),
                                                    tuple(picture[y, x]))
             for y, x in wrong[:3]]
    print("%d live cells; %d pixels differ%s" % (live, len(wrong),
                                                 ", first " + "; ".join(shown) if shown else ""))
    return 1


def pace(seconds, pictures):
    """Generations a second over `pictures` pictures taken `seconds` apart; exit status 1
    when a picture is no later generation of the one before it."""
    taken = []  # (when the grab began, when it ended, the board)
    for number in range(pictures):
        if number:
            time.sleep(seconds)
        began = time.monotonic()
        board = cells(grab())
        taken.append((began, time.monotonic(), board))
    total = 0
    for (began, _, board), (_, ended, later) in zip(taken, taken[1:]):
        generations = 0
        while not numpy.array_equal(board, later):
            board = step(board)
            generations += 1
            if generations > 5000:
                print("a picture is no later generation of the one before it")
                return 1
        # From the start of the earlier grab to the end of the later one: the longest time
        # that can have passed between the two frames, so that the rate is not overstated.
        print("%d generations in at most %.2f s: %.1f a second"
              % (generations, ended - began, generations / (ended - began)))
        total += generations
    elapsed = taken[-1][1] - taken[0][0]
    print("overall: %d generations in at most %.2f s" % (total, elapsed))
    print("rate %.2f" % (total / elapsed))
    return 0


if sys.argv[1] == "exact":
    sys.exit(exact(sys.argv[7] == "grid"))
if sys.argv[1] == "pace":
    sys.exit(pace(float(sys.argv[7]), int(sys.argv[8])))
sys.exit("unknown command " + sys.argv[1])
PYTHON

cd "$folder"
e2e_start_xvfb
windows_start_wine
e2e_start_program wine "$folder/life.exe"
e2e_find_window
e2e_expect_eq "the window's size" 1280x720 "$(e2e_window_size)"
board=("$E2E_BOARD_WIDTH" "$E2E_BOARD_HEIGHT" "$E2E_LIVE" "$E2E_GRID")

# frame_is grid|plain: whether the window shows a random board, with or without the grid,
# pixel for pixel.
frame_is() {
    E2E_SEEN=$(timeout 60 /usr/bin/python3 "$frames" exact "$E2E_WINDOW" "${board[@]}" "$1" \
        2>&1) || return 1
}

# A click in the strip right of the board edits nothing and gives the window the keyboard.
timeout 10 xdotool mousemove --window "$E2E_WINDOW" 1200 100 click 1
timeout 10 xdotool key r
e2e_poll 60 "a random board, pixel for pixel as the view draws it" frame_is plain
echo "random board: $E2E_SEEN"

# A button held in the strip: the grid shows, and no cell changes.
timeout 10 xdotool mousedown 1
e2e_poll 60 "the random board with the grid, pixel for pixel" frame_is grid
echo "random board with the grid: $E2E_SEEN"
timeout 10 xdotool mouseup 1
e2e_poll 60 "the random board without the grid again" frame_is plain

# Running at the first delay: three intervals of 4 s.
timeout 10 xdotool key space
sleep 1
pace=$(timeout 300 /usr/bin/python3 "$frames" pace "$E2E_WINDOW" "${board[@]}" 4 4 2>&1) ||
    e2e_fail "the pace could not be measured:" "$pace"
echo "$pace" | grep -v '^rate '
rate=$(sed -n 's/^rate //p' <<<"$pace")
awk -v rate="$rate" -v minimum="$minimum_rate" 'BEGIN { exit !(rate >= minimum) }' ||
    e2e_fail "generations a second on the default renderer at the first delay" \
        "  expected: at least $minimum_rate" "  actual:   $rate"

timeout 10 xdotool key q
e2e_wait_exit 60
e2e_expect_eq "exit status after q" 0 "$E2E_STATUS"
[[ ! -s $E2E_ERR ]] || e2e_fail "the program wrote to standard error:" "$(cat "$E2E_ERR")"
echo "frame test passed: pixel-exact frames and $rate generations a second"
