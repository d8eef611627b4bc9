# Shared harness of the end-to-end tests, sourced by each test script: a scratch folder, clean-up
# on every way out, bounded waits, checks that say what they expected, a private X server, the
# program under test in it, and the means to look at its window and to type and click into it.
#
# Every process started here is stopped by the EXIT trap on every way out of a script, a failed
# check included, and runs under `timeout`, which ends it should the script itself be killed.

set -euo pipefail

E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/life-e2e.XXXXXX")
_E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
_e2e_cleanups=()

# Registers a command to run when the script ends, whichever way; they run last first.
e2e_on_exit() {
    _e2e_cleanups+=("$*")
}

_e2e_cleanup() {
    local status=$? i
    for ((i = ${#_e2e_cleanups[@]} - 1; i >= 0; i--)); do
        eval "${_e2e_cleanups[i]}" || true
    done
    rm -rf "$E2E_TMP"
    exit "$status"
}
trap _e2e_cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# --- The program's own numbers -------------------------------------------------------------

# The board's size, the picture's colours (as R,G,B: the program draws opaque) and the minimum
# pitch, read from the program's headers, so that the checks follow a change made there.
_e2e_source=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../source" && pwd)

# _e2e_number FILE NAME: the value of the header's `inline constexpr … NAME = VALUE;`.
_e2e_number() {
    sed -n "s/^inline constexpr [a-z0-9_:]* $2 = \([0-9]*\);\$/\1/p" "$_e2e_source/$1"
}

# _e2e_colour NAME: the header's `inline constexpr SDL_Color NAME{R, G, B, A};` as R,G,B.
_e2e_colour() {
    local number='\([0-9]*\)'
    sed -n "s/^inline constexpr SDL_Color $1{$number, $number, $number, [0-9]*};\$/\1,\2,\3/p" \
        "$_e2e_source/sdlui.hpp"
}

E2E_BOARD_WIDTH=$(_e2e_number core/game.hpp boardWidth)
E2E_BOARD_HEIGHT=$(_e2e_number core/game.hpp boardHeight)
E2E_MINIMUM_PITCH=$(_e2e_number sdlui.hpp minimumPitch)
E2E_BACKGROUND=$(_e2e_colour backgroundColour)
E2E_LIVE=$(_e2e_colour liveCellColour)
E2E_GRID=$(_e2e_colour gridLineColour)
for _e2e_name in E2E_BOARD_WIDTH E2E_BOARD_HEIGHT E2E_MINIMUM_PITCH E2E_BACKGROUND E2E_LIVE \
    E2E_GRID; do
    if [[ -z ${!_e2e_name} ]]; then
        echo "FAIL: $_e2e_name not found in the headers under $_e2e_source" >&2
        exit 1
    fi
done

# e2e_fail LINE...: the test fails, with these lines as the reason.
e2e_fail() {
    printf 'FAIL: %s\n' "$1" >&2
    shift
    (($# == 0)) || printf '%s\n' "$@" >&2
    exit 1
}

# e2e_expect_eq WHAT EXPECTED ACTUAL
e2e_expect_eq() {
    [[ "$2" == "$3" ]] || e2e_fail "$1" "  expected: '$2'" "  actual:   '$3'"
}

# e2e_expect_match WHAT REGEX ACTUAL
e2e_expect_match() {
    [[ "$3" =~ $2 ]] || e2e_fail "$1" "  expected to match: '$2'" "  actual: '$3'"
}

e2e_now_ms() {
    echo $(($(date +%s%N) / 1000000))
}

# e2e_poll SECONDS WHAT COMMAND...: runs COMMAND until it succeeds, for at most SECONDS. A
# COMMAND may leave what it saw last in E2E_SEEN, which the failure message then shows.
E2E_SEEN=""
e2e_poll() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$(($(e2e_now_ms) + seconds * 1000))
    E2E_SEEN=""
    until "$@"; do
        if (($(e2e_now_ms) >= deadline)); then
            e2e_fail "timed out after ${seconds}s waiting for $what" "  last seen: $E2E_SEEN"
        fi
        sleep 0.05
    done
}

# e2e_stop PID: asks the process to end, and ends it after 5 seconds.
e2e_stop() {
    local pid=$1 i
    kill -TERM "$pid" 2>/dev/null || return 0
    for ((i = 0; i < 100; i++)); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.05
    done
    kill -KILL "$pid" 2>/dev/null || true
}

# Starts an X server of its own on a display number it picks itself, with GLX for the
# program's OpenGL window, and exports DISPLAY. Big enough for a 1920 × 1080 window anywhere
# SDL first places a 1280 × 720 one. It keeps its settings, such as a changed keyboard map,
# when its last client leaves.
e2e_start_xvfb() {
    local number_file="$E2E_TMP/display"
    : >"$number_file"
    timeout -k 5 900 Xvfb -displayfd 3 -screen 0 2560x1440x24 +extension GLX -nolisten tcp \
        -noreset 3>"$number_file" >"$E2E_TMP/xvfb.log" 2>&1 &
    _e2e_xvfb=$!
    e2e_on_exit e2e_stop "$_e2e_xvfb"
    e2e_poll 30 "Xvfb to name its display" _e2e_xvfb_named "$number_file"
    export DISPLAY=":$(head -n1 "$number_file")"
    e2e_poll 30 "the X server on $DISPLAY to answer" _e2e_x_answers
}

_e2e_xvfb_named() {
    kill -0 "$_e2e_xvfb" 2>/dev/null || e2e_fail "Xvfb ended:" "$(cat "$E2E_TMP/xvfb.log")"
    [[ -s $1 ]]
}

_e2e_x_answers() {
    xdpyinfo >/dev/null 2>&1
}

# e2e_start_program PROGRAM...: starts it in the background in the current folder, with Mesa's
# software OpenGL, its output kept in E2E_OUT and E2E_ERR; E2E_PID is its process. With
# E2E_ERR_TO set, standard error goes there instead: "closed" closes it, anything else names a
# file (say /dev/full).
e2e_start_program() {
    E2E_OUT="$E2E_TMP/program.out"
    E2E_ERR="$E2E_TMP/program.err"
    : >"$E2E_ERR"
    case ${E2E_ERR_TO:-} in
        "") LIBGL_ALWAYS_SOFTWARE=1 timeout -k 5 600 "$@" >"$E2E_OUT" 2>"$E2E_ERR" & ;;
        closed) LIBGL_ALWAYS_SOFTWARE=1 timeout -k 5 600 "$@" >"$E2E_OUT" 2>&- & ;;
        *) LIBGL_ALWAYS_SOFTWARE=1 timeout -k 5 600 "$@" >"$E2E_OUT" 2>"$E2E_ERR_TO" & ;;
    esac
    E2E_PID=$!
    e2e_on_exit e2e_stop "$E2E_PID"
}

# Fails, showing its standard error, unless the program is still running.
e2e_expect_running() {
    kill -0 "$E2E_PID" 2>/dev/null ||
        e2e_fail "the program ended early; its standard error:" "$(cat "$E2E_ERR")"
}

# e2e_find_window [TITLE]: waits for the program's window of that title ("SDL Test" if none is
# given) to be shown, sets E2E_WINDOW and gives it the keyboard focus.
e2e_find_window() {
    local title=${1:-SDL Test}
    E2E_WINDOW=""
    e2e_poll 60 "the program's window \"$title\" to be shown" _e2e_window_shown "$title"
    timeout 10 xdotool windowfocus --sync "$E2E_WINDOW"
}

_e2e_window_shown() {
    e2e_expect_running
    E2E_WINDOW=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1) || true
    [[ -n $E2E_WINDOW ]]
}

# e2e_close_window WINDOW: asks the window to close as a window manager does, by the
# WM_DELETE_WINDOW request (close_window.py).
e2e_close_window() {
    timeout 20 /usr/bin/python3 "$_E2E_DIR/close_window.py" "$1"
}

# e2e_wait_exit SECONDS: waits for the program to end and sets E2E_STATUS to its exit status.
e2e_wait_exit() {
    e2e_poll "$1" "the program to end" _e2e_program_ended
    E2E_STATUS=0
    wait "$E2E_PID" || E2E_STATUS=$?
}

_e2e_program_ended() {
    ! kill -0 "$E2E_PID" 2>/dev/null
}

# Fails unless standard error holds no failure report.
e2e_expect_no_report() {
    if grep -qE '^  at .+:[0-9]+$' "$E2E_ERR"; then
        e2e_fail "the program reported a failure:" "$(cat "$E2E_ERR")"
    fi
}

# --- Input -------------------------------------------------------------------------------

# e2e_keys KEYSYM...: types the keys, one after another, into the focused window.
e2e_keys() {
    timeout 10 xdotool key --delay 40 "$@"
}

# e2e_mouse_to X Y: moves the pointer to pixel (X, Y) of the window.
e2e_mouse_to() {
    timeout 10 xdotool mousemove --window "$E2E_WINDOW" "$1" "$2"
}

# e2e_press BUTTON X Y, e2e_release BUTTON: 1 is the left button, 3 the right one.
e2e_press() {
    e2e_mouse_to "$2" "$3"
    timeout 10 xdotool mousedown "$1"
}

e2e_release() {
    timeout 10 xdotool mouseup "$1"
}

# e2e_cell_centre PITCH_X PITCH_Y COL,ROW: the window pixel in the middle of the cell.
e2e_cell_centre() {
    local col=${3%,*} row=${3#*,}
    echo "$(($1 * col + $1 / 2)) $(($2 * row + $2 / 2))"
}

# e2e_drag BUTTON PITCH_X PITCH_Y COL,ROW...: presses the button one pixel off the first
# cell's middle (a press writes no cell), moves through the middle of every cell, releases.
# The moves wait for a frame that shows the grid: the program has then drawn the board since
# the press, and the view edits only a board it has drawn. A press made while a slow start-up
# still readies the window can go unseen; it is then made again, a few times at most.
e2e_drag() {
    local button=$1 pitch_x=$2 pitch_y=$3 x y cell try
    shift 3
    read -r x y <<<"$(e2e_cell_centre "$pitch_x" "$pitch_y" "$1")"
    for try in 1 2 3 4; do
        e2e_press "$button" $((x - 1)) $((y - 1))
        _e2e_grid_within 10 && break
        ((try < 4)) || e2e_fail "no grid while a button is held, after $try presses" \
            "  last seen: $E2E_SEEN"
        echo "no grid within 10s of press $try; pressing again" >&2
        e2e_release "$button"
    done
    for cell in "$@"; do
        e2e_mouse_to $(e2e_cell_centre "$pitch_x" "$pitch_y" "$cell")
    done
    e2e_release "$button"
}

# _e2e_grid_within SECONDS: whether a frame shows the grid within that time.
_e2e_grid_within() {
    local deadline=$(($(e2e_now_ms) + $1 * 1000))
    until _e2e_grid_shown; do
        (($(e2e_now_ms) < deadline)) || return 1
        sleep 0.05
    done
}

_e2e_grid_shown() {
    local picture="$E2E_TMP/drag.ppm"
    e2e_capture "$picture" || return 1
    E2E_SEEN="$(e2e_colour_count "$picture" "$E2E_GRID") grid pixels"
    [[ $E2E_SEEN != "0 grid pixels" ]]
}

# --- Pictures ----------------------------------------------------------------------------

# ImageMagick by its own path: a `convert` earlier on PATH may be something else.
E2E_CONVERT=/usr/bin/convert

# e2e_capture FILE: the window's pixels as they are now, as a PPM picture. A check that polls
# may see a capture fail while the window changes size, and try again. With
# E2E_CAPTURE_SCREEN=yes the window's area is read from the screen rather than from the window
# itself: Wine's Direct3D draws into a child window of its own, which a read of the parent
# window leaves out.
e2e_capture() {
    local source=(-window "$E2E_WINDOW")
    if [[ ${E2E_CAPTURE_SCREEN:-} == yes ]]; then
        local geometry
        geometry=$(timeout 10 xwininfo -id "$E2E_WINDOW") || return 1
        source=(-window root -crop "$(_e2e_geometry_value Width "$geometry")x$(
            _e2e_geometry_value Height "$geometry")+$(
            _e2e_geometry_value 'Absolute upper-left X' "$geometry")+$(
            _e2e_geometry_value 'Absolute upper-left Y' "$geometry")" +repage)
    fi
    timeout 20 import -silent "${source[@]}" -depth 8 "ppm:$1" || {
        echo "capturing window $E2E_WINDOW failed" >&2
        return 1
    }
}

# _e2e_geometry_value NAME XWININFO_OUTPUT
_e2e_geometry_value() {
    sed -n "s/^ *$1: *//p" <<<"$2"
}

# The window's size as WIDTHxHEIGHT.
e2e_window_size() {
    local geometry
    geometry=$(timeout 10 xwininfo -id "$E2E_WINDOW")
    echo "$(_e2e_geometry_value Width "$geometry")x$(_e2e_geometry_value Height "$geometry")"
}

# e2e_colour_count FILE R,G,B: how many pixels have exactly that colour.
e2e_colour_count() {
    "$E2E_CONVERT" "$1" -depth 8 -format %c histogram:info:- |
        awk -v colour="($2)" '{ gsub(/ /, "") } index($0, ":" colour "#") { n = $0; sub(/:.*/, "", n); count += n }
                              END { print count + 0 }'
}

# e2e_colour_box FILE R,G,B: the bounding box of the pixels of that colour, as WxH+X+Y, or
# "none".
e2e_colour_box() {
    if (($(e2e_colour_count "$1" "$2") == 0)); then
        echo none
        return
    fi
    "$E2E_CONVERT" "$1" -fill black +opaque "rgb($2)" -format '%@' info:
}

# e2e_cell_map FILE PITCH_X PITCH_Y: the board as the picture shows it, one line a row, "#" for
# a live (red) cell and "." for any other, read from the middle pixel of each cell.
e2e_cell_map() {
    local columns=$E2E_BOARD_WIDTH rows=$E2E_BOARD_HEIGHT
    "$E2E_CONVERT" "$1" -crop "$((columns * $2))x$((rows * $3))+0+0" +repage \
        -define sample:offset=50 -sample "${columns}x${rows}!" -depth 8 -compress none ppm:- |
        awk -v colour="$E2E_LIVE" '
             BEGIN { split(colour, c, ",") }
             NR > 1 { for (i = 1; i <= NF; i++) v[n++] = $i }
             END {
                 p = 3
                 for (y = 0; y < v[1]; y++) {
                     line = ""
                     for (x = 0; x < v[0]; x++) {
                         live = v[p] == c[1] && v[p + 1] == c[2] && v[p + 2] == c[3]
                         line = line (live ? "#" : ".")
                         p += 3
                     }
                     print line
                 }
             }'
}

# e2e_map_of COL,ROW...: the cell map with exactly those cells live.
e2e_map_of() {
    awk -v cells="$*" -v columns="$E2E_BOARD_WIDTH" -v rows="$E2E_BOARD_HEIGHT" 'BEGIN {
        n = split(cells, list, " ")
        for (i = 1; i <= n; i++) live[list[i]] = 1
        for (y = 0; y < rows; y++) {
            line = ""
            for (x = 0; x < columns; x++) line = line ((x "," y) in live ? "#" : ".")
            print line
        }
    }'
}

# e2e_live_cells MAP: the live cells of a cell map, as COL,ROW words in scan order.
e2e_live_cells() {
    awk '{
             for (x = 1; x <= length($0); x++)
                 if (substr($0, x, 1) == "#") { printf "%s%d,%d", sep, x - 1, NR - 1; sep = " " }
         }
         END { print "" }' <<<"$1"
}
