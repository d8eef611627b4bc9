#!/usr/bin/env bash
# The program in a real window, driven by mouse and keyboard and checked by its pixels: drawing
# and erasing cells, the grid during a drag, running until the automatic pause, clearing,
# random filling, following the window's size, and quitting with the q key.
# Usage: window_test.sh PROGRAM
set -euo pipefail
. "$(dirname "$0")/lib.sh"
program=$1

red=$E2E_LIVE
grid=$E2E_GRID
columns=$E2E_BOARD_WIDTH
rows=$E2E_BOARD_HEIGHT
# At 1280 × 720 the 192 × 108 board has a pitch of 6 pixels: cell (c, r) is the 5 × 5 square
# at (6c + 1, 6r + 1).
pitch=$((1280 / columns))
cell_pixels=$(((pitch - 1) * (pitch - 1)))

shot="$E2E_TMP/shot.ppm"

# Polls until the window shows exactly the live cells given, at pitch 6.
expect_cells() {
    local expected
    expected=$(e2e_map_of "$@")
    e2e_poll 10 "the live cells ($*)" _shows_map "$expected"
}

_shows_map() {
    e2e_capture "$shot" || return 1
    local map
    map=$(e2e_cell_map "$shot" $pitch $pitch)
    E2E_SEEN=$(e2e_live_cells "$map")
    [[ $map == "$1" ]]
}

# Captures the window COUNT times, 0.25 s apart (five frames at the initial delay), and fails
# unless every picture shows exactly the live cells given: the board is not changing.
expect_steady() {
    local count=$1 i map expected
    shift
    expected=$(e2e_map_of "$@")
    for ((i = 0; i < count; i++)); do
        sleep 0.25
        e2e_capture "$shot"
        map=$(e2e_cell_map "$shot" $pitch $pitch)
        [[ $map == "$expected" ]] ||
            e2e_fail "picture $((i + 1)) of $count of a board that should stay as it is" \
                "  expected live cells: $(e2e_live_cells "$expected")" \
                "  actual live cells:   $(e2e_live_cells "$map")"
    done
}

_grid_shown() {
    e2e_capture "$shot" || return 1
    E2E_SEEN="$(e2e_colour_count "$shot" $grid) grid pixels"
    [[ $E2E_SEEN == "$1 grid pixels" ]]
}

_red_box_is() {
    e2e_capture "$shot" || return 1
    E2E_SEEN="red pixels in $(e2e_colour_box "$shot" $red)"
    [[ $E2E_SEEN == "red pixels in $1" ]]
}

_some_red() {
    e2e_capture "$shot" || return 1
    (($(e2e_colour_count "$shot" $red) > 0))
}

e2e_start_xvfb
e2e_start_program "$program"
e2e_find_window

# The board starts empty and without a grid (the exact cell maps below show the empty start
# too, as they find only the cells drawn).
e2e_capture "$shot"
e2e_expect_eq "live-cell pixels at start" 0 "$(e2e_colour_count "$shot" $red)"
e2e_expect_eq "grid pixels at start" 0 "$(e2e_colour_count "$shot" $grid)"

# While the left button is held, the grid is drawn: one line along the left edge of each of the
# 192 columns, from y = 0 to 648, and one along the top of each of the 108 rows, from x = 0 to
# 1152, both ends included; the lines cross at 192 × 108 pixels.
read -r x y <<<"$(e2e_cell_centre $pitch $pitch 10,5)"
e2e_press 1 $((x - 1)) $((y - 1))
grid_pixels=$((columns * (rows * pitch + 1) + rows * (columns * pitch + 1) - columns * rows))
e2e_poll 10 "the grid while the button is held" _grid_shown $grid_pixels
e2e_expect_eq "bounding box of the grid" "$((columns * pitch + 1))x$((rows * pitch + 1))+0+0" \
    "$(e2e_colour_box "$shot" $grid)"

# Dragging draws a horizontal blinker, a block and one more cell; releasing ends the grid.
for cell in 10,5 11,5 12,5 20,20 21,20 21,21 20,21 40,40; do
    e2e_mouse_to $(e2e_cell_centre $pitch $pitch $cell)
done
e2e_release 1
e2e_poll 10 "the grid to go once the button is released" _grid_shown 0
expect_cells 10,5 11,5 12,5 40,40 20,20 21,20 20,21 21,21
e2e_expect_eq "red pixels of 8 live cells" $((8 * cell_pixels)) "$(e2e_colour_count "$shot" $red)"
# From the top-left pixel of cell (10, 5) to the bottom-right one of cell (40, 40).
left=$((pitch * 10 + 1)) top=$((pitch * 5 + 1)) right=$((pitch * 41 - 1)) bottom=$((pitch * 41 - 1))
e2e_expect_eq "bounding box of the live cells" \
    "$((right - left + 1))x$((bottom - top + 1))+$left+$top" "$(e2e_colour_box "$shot" $red)"

# A right drag erases the lone cell.
e2e_drag 3 $pitch $pitch 40,40
expect_cells 10,5 11,5 12,5 20,20 21,20 20,21 21,21
e2e_expect_eq "red pixels of 7 live cells" $((7 * cell_pixels)) "$(e2e_colour_count "$shot" $red)"

# The program started paused: nothing moves until space is pressed.
expect_steady 3 10,5 11,5 12,5 20,20 21,20 20,21 21,21

# Running: the blinker turns vertical, horizontal, vertical, and the run pauses by itself after
# that third step, since its changes repeat those of two steps before; the block stays.
e2e_keys space
expect_cells 11,4 11,5 20,20 21,20 20,21 21,21 11,6
expect_steady 6 11,4 11,5 20,20 21,20 20,21 21,21 11,6

# Resumed, it takes one step and pauses again: the history still holds the repeating changes.
e2e_keys space
expect_cells 10,5 11,5 12,5 20,20 21,20 20,21 21,21
expect_steady 4 10,5 11,5 12,5 20,20 21,20 20,21 21,21

# c clears the board.
e2e_keys c
e2e_poll 10 "the board to be cleared" _red_box_is none

# r fills it at random, about one cell in two, each live cell a full 5 × 5 square inside the
# board, and the run stays paused.
e2e_keys r
e2e_poll 10 "a random board" _some_red
map=$(e2e_cell_map "$shot" $pitch $pitch)
live=$(tr -cd '#' <<<"$map" | wc -c)
total=$((columns * rows))
((live > total * 2 / 5 && live < total * 3 / 5)) ||
    e2e_fail "a random board should have about half of its $total cells live, has $live"
e2e_expect_eq "red pixels of the $live live cells" $((live * cell_pixels)) \
    "$(e2e_colour_count "$shot" $red)"
box=$(e2e_colour_box "$shot" $red)
e2e_expect_match "live cells inside the 1152 × 648 board" '^[0-9]+x[0-9]+\+[0-9]+\+[0-9]+$' "$box"
IFS='x+' read -r w h bx by <<<"$box"
((bx + w <= columns * pitch && by + h <= rows * pitch)) ||
    e2e_fail "live cells drawn outside the board: red pixels in $box"
e2e_expect_eq "the random board, a moment later" "$map" \
    "$(sleep 0.5 && e2e_capture "$shot" && e2e_cell_map "$shot" $pitch $pitch)"

# The first frame set the window's minimum size to four pixels per cell: 768 by 432.
minimum="$((E2E_MINIMUM_PITCH * columns)) by $((E2E_MINIMUM_PITCH * rows))"
e2e_expect_match "the window's minimum size" "minimum size: $minimum" \
    "$(xprop -id "$E2E_WINDOW" WM_NORMAL_HINTS)"

# The pitch follows the window's size: at 1920 × 1080 it is 10 (cells of 9 × 9 pixels), at
# 800 × 720 it is 4 across and 6 down (cells of 3 × 5 pixels).
e2e_keys c
e2e_poll 10 "the board to be cleared" _red_box_is none
e2e_drag 1 $pitch $pitch 10,5
e2e_poll 10 "cell (10, 5) at a pitch of 6" _red_box_is 5x5+61+31
# At the screen's corner the bigger window lies on the screen whole, where it can be captured.
timeout 10 xdotool windowmove --sync "$E2E_WINDOW" 0 0
timeout 10 xdotool windowsize --sync "$E2E_WINDOW" 1920 1080
e2e_poll 10 "cell (10, 5) at a pitch of 10" _red_box_is 9x9+101+51
timeout 10 xdotool windowsize --sync "$E2E_WINDOW" 800 720
e2e_poll 10 "cell (10, 5) at pitches of 4 and 6" _red_box_is 3x5+41+31

# q quits normally.
e2e_keys q
e2e_wait_exit 20
e2e_expect_eq "exit status after q" 0 "$E2E_STATUS"
e2e_expect_no_report
echo "window test passed"
