#!/usr/bin/env bash
# life.exe under Wine with the stand-in SDL2 of tests/fakesdl as its sdl2.dll, which plays
# Windows' own video driver on screens of scales that Wine cannot give a running program
# (the stand-in's header lists its events). Checked, from the calls it logs:
# - SDL's per-monitor DPI awareness and DPI scaling are asked for, overriding the environment,
#   before SDL starts; the event filter and the mouse hook are put in place after;
# - the window moved to a screen of 192 dpi, then 120: the program gets its size in device
#   pixels, the board is drawn at the pitch of that size, and the smallest size is set again in
#   the fewest points of each scale that hold 768 x 432 device pixels;
# - the mouse at 192 dpi: the device pixel of Windows' own message, which points scaled back
#   would put in the next cell, and for a motion no message stands behind, the middle pixel of
#   its point;
# - a window across two screens: the smallest size waits until resizing the window to its own
#   size in points would leave it as it is, as it would not while its corner is on a screen of
#   another scale, and is set again once a move brings the corner over.
# Usage: scaled_window_test.sh LIFE_EXE SDL2_DLL FAKE_SDL2_DLL
set -euo pipefail
. "$(dirname "$0")/../e2e/lib.sh"
. "$(dirname "$0")/wine.sh"
life=$1
fake_sdl=$3
# SDL_HINT_OVERRIDE, the priority of a hint that outranks the environment.
override=2

folder="$E2E_TMP/program"
windows_folder "$folder" "$life" "$fake_sdl"
cd "$E2E_TMP"
windows_start_wine

# run_events NAME EVENTS: runs the program on the stand-in with those events, to status 0; the
# log is in $log.
run_events() {
    log="$E2E_TMP/$1.log"
    windows_run 120 FAKESDL_LOG="Z:$log" FAKESDL_EVENTS="$2" wine "$folder/life.exe"
    e2e_expect_eq "$1: exit status" 0 "$E2E_STATUS"
    [[ -s $log ]] || e2e_fail "$1: the stand-in SDL2 logged nothing"
}

# line_of PATTERN: the number of the first line of the log that matches, or 0.
line_of() {
    grep -n -m1 -E "$1" "$log" | cut -d: -f1 || echo 0
}

# first_after PATTERN MATCH: the first line matching MATCH after the first line matching
# PATTERN.
first_after() {
    sed -n "$(line_of "$1"),\$p" "$log" | grep -m1 -E "$2" || true
}

minimum_sizes() {
    sed -n 's/^SDL_SetWindowMinimumSize window#1 //p' "$log" | paste -sd' '
}

run_events scales "idle,press@123/63,motion@123/63,release@123/63,scale:192,idle,\
press@285/155,motion@285/155,motion-points@150/80,release@300/160,scale:120,idle,q"

init=$(line_of '^SDL_Init ')
for hint in SDL_WINDOWS_DPI_AWARENESS=permonitorv2 SDL_WINDOWS_DPI_SCALING=1; do
    asked=$(line_of "^SDL_SetHintWithPriority $hint priority=$override ")
    ((asked > 0 && asked < init)) ||
        e2e_fail "$hint is not asked for, overriding, before SDL_Init" \
            "  hints: $(grep '^SDL_SetHint' "$log" | paste -sd' ')"
done
for call in "SDL_SetEventFilter a filter" "SDL_SetWindowsMessageHook a hook"; do
    (($(line_of "^$call") > init)) || e2e_fail "no $call after SDL_Init"
done
echo "DPI awareness and scaling asked for before SDL_Init, the filter and the hook after"

e2e_expect_eq "the smallest sizes set, in points: at 96, 192 and 120 dpi" \
    "768x432 384x216 614x346" "$(minimum_sizes)"
e2e_expect_eq "the size the program gets at 192 dpi" \
    "SDL_PollEvent -> scale:192 (window 1 event 6 2560x1440)" "$(grep -m1 'scale:192' "$log")"
e2e_expect_eq "the size the program gets at 120 dpi" \
    "SDL_PollEvent -> scale:120 (window 1 event 6 1600x900)" "$(grep -m1 'scale:120' "$log")"
# Cell (20, 10), drawn at 96 dpi, at pitches of 13 and 8.
e2e_expect_match "the board's first frame at 192 dpi" \
    ' 1 rects 12x12\+261\+131 \.\. 12x12\+261\+131 ' \
    "$(first_after 'scale:192' '^SDL_RenderFillRects')"
echo "at 192 and 120 dpi: the window's size in device pixels, the board at its pitch, the" \
    "smallest size in points"

# Device pixel 285 is the last of column 21 at a pitch of 13, point 143 at 192 dpi; 143 points
# are 286 device pixels, in column 22.
e2e_expect_eq "the motion the program gets from Windows' message" \
    "SDL_PollEvent -> motion@285/155 (motion to 285,155)" \
    "$(grep -m1 'motion@285/155' "$log")"
e2e_expect_match "the frame after it: cells (20, 10) and (21, 11)" \
    ' 2 rects 12x12\+261\+131 \.\. 12x12\+274\+144 ' \
    "$(first_after 'motion@285/155' '^SDL_RenderFillRects .* rects 12x12')"
e2e_expect_eq "the motion the program gets without a message" \
    "SDL_PollEvent -> motion-points@150/80 (motion to 300,160)" \
    "$(grep -m1 'motion-points@150/80' "$log")"
e2e_expect_match "the frame at 120 dpi: cells (20, 10), (21, 11) and (23, 12)" \
    ' 3 rects 7x7\+161\+81 \.\. 7x7\+185\+97 ' \
    "$(first_after 'scale:120' '^SDL_RenderFillRects')"
echo "the mouse in device pixels: Windows' own, else the middle of the point"

run_events straddle "r,idle,straddle:192,idle,idle,moved,idle,q"
e2e_expect_eq "the smallest sizes set: at 96 dpi, none while the window straddles, at 192" \
    "768x432 384x216" "$(minimum_sizes)"
# The stand-in logs an event after what the filter called for it.
(($(line_of '^SDL_SetWindowMinimumSize window#1 384x216') > $(line_of 'straddle:192'))) ||
    e2e_fail "the smallest size was set again while the window straddled two screens"
e2e_expect_match "the board's first frame across the screens, at a pitch of 13" \
    ' rects 12x12\+' "$(first_after 'straddle:192' '^SDL_RenderFillRects')"
echo "across two screens: the board at the window's pitch, the smallest size once the corner" \
    "is over"
echo "scaled window test passed"
