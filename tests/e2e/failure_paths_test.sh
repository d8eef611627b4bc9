#!/usr/bin/env bash
# Failures the real SDL2 library cannot be made to produce, injected by the stand-in library of
# tests/fakesdl: for each case, a copy of the program with the stand-in where it looks first,
# started from another folder, fails at one SDL call. Checked: the clean-up calls and their
# order (renderer, then window, then SDL_Quit, each once, none where start-up had not come that
# far), no handle used after its release, the failure report on standard error (a line break,
# the failure's type, where it was raised, its message, a call trace), or in SDL's message box
# when standard error cannot be written, and the exit status.
# Usage: failure_paths_test.sh PROGRAM FAKE_SDL FAKE_SDL_WITHOUT_INTEGER_SCALE SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/lib.sh"
program=$1
full_library=$2
old_library=$3
source_dir=$4

renderer_window_quit="SDL_DestroyRenderer renderer#1, SDL_DestroyWindow window#1, SDL_Quit"

# run_case NAME LIBRARY FAIL EVENTS STDERR: runs the program once; FAIL and EVENTS go to the
# stand-in ("-" for none), STDERR is "file", "closed" or "broken" (a pipe nobody reads).
# Sets case_dir, case_log, case_err and case_status.
run_case() {
    local name=$1 library=$2 fail=$3 events=$4 stderr=$5
    case_dir="$E2E_TMP/$name"
    case_log="$case_dir/calls.log"
    case_err="$case_dir/stderr"
    mkdir -p "$case_dir/program/3rd/lib/linux" "$case_dir/cwd"
    cp "$program" "$case_dir/program/life"
    cp "$library" "$case_dir/program/3rd/lib/linux/libSDL2-2.0.so.0"
    : >"$case_err"
    local environment=(FAKESDL_LOG="$case_log")
    [[ $fail == - ]] || environment+=(FAKESDL_FAIL="$fail")
    [[ $events == - ]] || environment+=(FAKESDL_EVENTS="$events")
    [[ $stderr != file ]] || stderr=$case_err
    case_status=0
    (cd "$case_dir/cwd" && "${E2E_LAUNCH[@]}" "$stderr" env "${environment[@]}" \
        timeout -k 5 60 ../program/life </dev/null) || case_status=$?
    [[ -s $case_log ]] || e2e_fail "$name: the stand-in SDL2 library logged nothing"
}

# The SDL_Destroy… and SDL_Quit calls in the log, in order, comma-separated.
cleanup_calls() {
    grep -E '^SDL_(DestroyRenderer|DestroyWindow|Quit)( |$)' "$case_log" | paste -sd, |
        sed 's/,/, /g'
}

# check_report NAME TYPE MESSAGE LINE...: LINE... is the report, one line each.
check_report() {
    local name=$1 type=$2 message=$3
    shift 3
    e2e_expect_eq "$name: the report's first line (a line break)" "" "${1-missing}"
    e2e_expect_eq "$name: the failure's type" "$type" "${2-}"
    e2e_expect_match "$name: where the failure was raised" \
        '^  at source/[a-z]+\.cpp:[0-9]+$' "${3-}"
    local at=${3#  at } file line
    file=${at%:*}
    line=${at##*:}
    e2e_expect_match "$name: the line the report names, $at" '(throw|LIFE_ASSERT)' \
        "$(sed -n "${line}p" "$source_dir/$file")"
    e2e_expect_eq "$name: the failure's message" "  $message" "${4-}"
    e2e_expect_eq "$name: the call trace's heading" "  call trace:" "${5-}"
    e2e_expect_match "$name: the call trace's first frame" '^    .+' "${6-}"
}

# The calls of a normal run: how many times SDL_WasInit answers before the event loop starts
# tells which of its answers comes from the second check inside the loop.
run_case reference "$full_library" - - file
e2e_expect_eq "reference: exit status" 0 "$case_status"
checks_before_loop=$(sed -n '/^SDL_PollEvent/q; /^SDL_WasInit/p' "$case_log" | wc -l)
((checks_before_loop > 0)) || e2e_fail "reference: no SDL_WasInit call before the event loop"
in_loop_check="SDL_WasInit:$((checks_before_loop + 2))"

# What each case expects to be cleaned up, as start-up had come that far: nothing, SDL
# (SDL_Quit), the window and SDL, or the view (its renderer, then its window) and SDL.
declare -A cleanups=(
    [none]=""
    [quit]="SDL_Quit"
    [window]="SDL_DestroyWindow window#1, SDL_Quit"
    [view]="SDL_DestroyRenderer renderer#1, SDL_DestroyWindow window#1, SDL_Quit"
    [reset]="SDL_DestroyRenderer renderer#1, SDL_DestroyRenderer renderer#2, SDL_DestroyWindow window#1, SDL_Quit"
)
keys=r,space,press,motion,release,plus,minus,resize,c,idle,q
not_initialised="assertion failed: _initialized()"
missing_symbol="Failed to load symbol SDL_RenderSetIntegerScale from shared library \
3rd/lib/linux/libSDL2-2.0.so.0"

# A message of "-" stands for the stand-in's own error text for the failed call.
cases="
# name        library fail                        events stderr exit cleanup type message
init          full    SDL_Init:1                  -      file   1    none    sdl::SDLError -
window        full    SDL_CreateWindow:1          -      file   1    quit    sdl::SDLException -
renderer      full    SDL_CreateRenderer:1        -      file   1    window  sdl::SDLException -
output-size   full    SDL_GetRendererOutputSize:1 -      file   1    view    sdl::SDLException -
clear         full    SDL_RenderClear:1           -      file   1    view    sdl::SDLException -
cell-colour   full    SDL_SetRenderDrawColor:2    -      file   1    view    sdl::SDLException -
cell          full    SDL_RenderFillRects:1       r      file   1    view    sdl::SDLException -
grid          full    SDL_RenderFillRects:1       press  file   1    view    sdl::SDLException -
window-id     full    SDL_GetWindowID:1           resize file   1    view    sdl::SDLException -
assertion     full    $in_loop_check              -      file   1    view    failure::AssertionFailure $not_initialised
old-library   old     -                           -      file   1    none    sdl::SymbolLoadError $missing_symbol
quit-event    full    -                           -      file   0    view    - -
keys-and-drag full    -                           $keys  file   0    view    - -
no-stderr     full    SDL_CreateRenderer:1        -      closed 1    window  sdl::SDLException -
broken-stderr full    SDL_GetWindowID:1           resize broken 1    view    sdl::SDLException -
device-reset  full    -                           r,reset,idle,q file 0 reset  - -
new-renderer  full    SDL_CreateRenderer:2        r,reset file   1    view    sdl::SDLException -
"

count=0
while read -r name library fail events stderr status cleanup type message; do
    [[ -n $name && $name != \#* ]] || continue
    cleanup=${cleanups[$cleanup]}
    [[ $message != - ]] || message="fakesdl: ${fail%%:*} failed on call ${fail##*:}"
    [[ $library == old ]] && library_file=$old_library || library_file=$full_library

    run_case "$name" "$library_file" "$fail" "$events" "$stderr"

    e2e_expect_eq "$name: exit status" "$status" "$case_status"
    e2e_expect_eq "$name: clean-up calls" "$cleanup" "$(cleanup_calls)"
    if grep -q '^misuse:' "$case_log"; then
        e2e_fail "$name: the program misused an SDL handle:" "$(grep '^misuse:' "$case_log")"
    fi
    # After SDL_Quit the program only asks whether SDL is still initialised, and reports.
    if [[ $cleanup == *SDL_Quit ]]; then
        e2e_expect_eq "$name: the last SDL call but checks and the report" SDL_Quit \
            "$(grep -vE '^(SDL_WasInit|SDL_GetError|SDL_ShowSimpleMessageBox|\|)' "$case_log" |
                tail -n1)"
    fi
    if [[ $fail == - ]]; then
        e2e_expect_eq "$name: failed calls" 0 "$(grep -c ' failed$' "$case_log" || true)"
    else
        e2e_expect_eq "$name: the one failed call" "${fail%%:*}" \
            "$(grep ' failed$' "$case_log" | cut -d' ' -f1 | paste -sd' ')"
    fi

    if [[ $library == old ]]; then
        e2e_expect_eq "$name: calls into a library that lacks an entry point" "fakesdl loaded" \
            "$(cat "$case_log")"
    fi

    case $stderr in
    file)
        if [[ $status == 0 ]]; then
            e2e_expect_eq "$name: standard error" "" "$(cat "$case_err")"
        else
            mapfile -t report <"$case_err"
            check_report "$name" "$type" "$message" "${report[@]}"
        fi
        ;;
    closed | broken)
        # The report goes to SDL's message box instead: no owner window, the error icon, the
        # type as its caption and the description, the same as on standard error, as its text.
        e2e_expect_eq "$name: the message box" \
            "SDL_ShowSimpleMessageBox flags=$((0x10)) owner=none title=$type -> 0" \
            "$(grep '^SDL_ShowSimpleMessageBox' "$case_log")"
        mapfile -t report < <(sed -n 's/^| \{0,1\}//p' "$case_log")
        check_report "$name" "$type" "$message" "" "${report[@]}"
        ;;
    esac
    count=$((count + 1))
    echo "ok: $name"
done <<<"$cases"
e2e_expect_eq "cases run" 17 "$count"

# A frame fills the rectangles of its grid in one call and those of its live cells in another,
# at the pitch of the stand-in's output of 1280 × 720 pixels: the failed call of the cell case
# held the random board's thousands of cells, that of the grid case (an empty board, a button
# held) a line for each column and row, the first down the left edge and the last across the
# last row, one pixel past the board each.
columns=$(e2e_number board_width)
rows=$(e2e_number board_height)
across=$((1280 / columns))
down=$((720 / rows))
cell="$((across - 1))x$((down - 1))"
e2e_expect_match "cell: the failed call fills the cells" \
    "^SDL_RenderFillRects renderer#1 [0-9]{4,5} rects $cell\\+[0-9]+\\+[0-9]+ \\.\\. $cell\\+[0-9]+\\+[0-9]+ failed\$" \
    "$(grep ' failed$' "$E2E_TMP/cell/calls.log")"
first_line="1x$((rows * down + 1))+0+0"
last_line="$((columns * across + 1))x1+0+$(((rows - 1) * down))"
e2e_expect_eq "grid: the failed call fills the grid" \
    "SDL_RenderFillRects renderer#1 $((columns + rows)) rects $first_line .. $last_line failed" \
    "$(grep ' failed$' "$E2E_TMP/grid/calls.log")"
# What each frame of the run with keys and a drag filled, frame after frame, repeats merged: a
# random board (r), the grid while the button is held, no call at all once c empties the board.
frames=$(awk '/^SDL_RenderFillRects .* rects 1x/ { drawn = drawn "grid+"; next }
              /^SDL_RenderFillRects / { drawn = drawn "cells+"; next }
              /^SDL_Render(FillRect|DrawLine) / { drawn = drawn "single-" $1 "+"; next }
              /^SDL_RenderPresent / {
                  print drawn == "" ? "nothing" : substr(drawn, 1, length(drawn) - 1)
                  drawn = ""
              }' \
    "$E2E_TMP/keys-and-drag/calls.log" | uniq | paste -sd' ')
e2e_expect_eq "keys-and-drag: the fill calls of each frame" "cells grid+cells cells nothing" \
    "$frames"
# After a render device reset the frames are drawn by the new renderer: the random board's
# cells, before and after the reset.
e2e_expect_eq "device-reset: the renderers that filled cells" "renderer#1 renderer#2" \
    "$(sed -n 's/^SDL_RenderFillRects \(renderer#[0-9]*\) .*/\1/p' \
        "$E2E_TMP/device-reset/calls.log" | uniq | paste -sd' ')"

# Start-up asks for the window with the program's numbers (title, position, size, flags), and
# for its renderer with index -1 (the first driver that can) and flags 0 (nothing demanded).
reference=$E2E_TMP/reference/calls.log
title=$(e2e_number window_title)
position="$(e2e_number window_x),$(e2e_number window_y)"
size="$(e2e_number window_width)x$(e2e_number window_height)"
e2e_expect_eq "reference: the window asked for" \
    "SDL_CreateWindow \"$title\" $position $size flags=$(e2e_number window_flags) -> window#1" \
    "$(grep '^SDL_CreateWindow ' "$reference")"
e2e_expect_eq "reference: the renderer asked for" \
    "SDL_CreateRenderer window#1 -1 flags=0 -> renderer#1" \
    "$(grep '^SDL_CreateRenderer ' "$reference")"
# After a render device reset the new renderer is asked for as the first was.
mapfile -t renderers < <(sed -n 's/^SDL_CreateRenderer \(.*\) -> renderer#[0-9]*$/\1/p' \
    "$E2E_TMP/device-reset/calls.log")
e2e_expect_eq "device-reset: the renderers made" 2 "${#renderers[@]}"
e2e_expect_eq "device-reset: the new renderer's window, index and flags, as the first's" \
    "${renderers[0]}" "${renderers[1]}"
echo "failure paths test passed"
