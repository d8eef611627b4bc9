#!/usr/bin/env bash
# life.exe with SDL2.dll on an X server: its window shows at 1280 × 720, a drag draws a cell
# that the window's pixels then show and nothing else, and q ends it with status 0 and nothing
# on standard error.
# Usage: window_test.sh LIFE_EXE SDL2_DLL
set -euo pipefail
. "$(dirname "$0")/../e2e/lib.sh"
. "$(dirname "$0")/wine.sh"
life=$1
sdl2_dll=$2

bundle="$E2E_TMP/bundle"
windows_folder "$bundle" "$life" "$sdl2_dll"
cd "$bundle"
e2e_start_xvfb
windows_start_wine
E2E_CAPTURE_SCREEN=yes

e2e_start_program wine "$bundle/life.exe"
e2e_find_window
e2e_expect_eq "window size" 1280x720 "$(e2e_window_size)"
echo "window \"SDL Test\" shows, 1280 x 720"

# At 6 pixels a cell, a drag within cell (21, 10) draws it: a 5 × 5 red square at (127, 61),
# one pixel inside the cell. Every other pixel is black once the button is up and the grid
# gone; under Wine a frame takes a while.
shot="$E2E_TMP/shot.ppm"
e2e_drag 1 6 6 21,10
_shows_one_cell() {
    e2e_capture "$shot" || return 1
    local size red_box black
    size=$(e2e_window_size)
    red_box=$(e2e_colour_box "$shot" 255,0,0)
    black=$(e2e_colour_count "$shot" 0,0,0)
    E2E_SEEN="red pixels in $red_box, $black black pixels of a $size window"
    [[ $red_box == 5x5+127+61 && $(e2e_colour_count "$shot" 255,0,0) == 25 &&
        $black == $((1280 * 720 - 25)) ]]
}
e2e_poll 30 "cell (21, 10) alone: 25 red pixels in 5x5+127+61, every other pixel black" \
    _shows_one_cell
echo "the drawn cell shows: 5 x 5 red pixels at (127, 61), every other pixel black"

e2e_keys q
e2e_wait_exit 30
e2e_expect_eq "exit status after q" 0 "$E2E_STATUS"
[[ ! -s $E2E_ERR ]] || e2e_fail "standard error is not empty:" "$(windows_show_report)"
echo "q: exit status 0, nothing on standard error"
echo "window test passed"
