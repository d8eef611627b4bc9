# Shared harness of the end-to-end tests written in bash, sourced by each: a scratch folder,
# clean-up on every way out, bounded waits, checks that say what they expected, a private X
# server, the program under test in it (through the one launcher, launch.sh), and the means to
# find its window, type into it and ask whether it shows a given board (xwindow.py, with the
# picture model of picture.py). Checks that are programs rather than glue are written in Python
# on the same pieces (harness.py, session.sh).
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
# SDL first places a 1280 × 720 one, or of the size E2E_SCREEN gives (WIDTHxHEIGHT). It keeps
# its settings, such as a changed keyboard map, when its last client leaves. A Wayland desktop
# that the checks run from is forgotten: in a Wayland session the program would open its window
# there.
e2e_start_xvfb() {
    unset WAYLAND_DISPLAY XDG_SESSION_TYPE
    local number_file="$E2E_TMP/display"
    : >"$number_file"
    timeout -k 5 900 Xvfb -displayfd 3 -screen 0 "${E2E_SCREEN:-2560x1440}x24" +extension GLX \
        -nolisten tcp -noreset 3>"$number_file" >"$E2E_TMP/xvfb.log" 2>&1 &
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

# The one launcher (launch.sh), as a command: "${E2E_LAUNCH[@]}" [--closed-input]
# [--closed-output] STDERR COMMAND... runs COMMAND with its standard error to a file, closed, to
# a broken pipe or on a console of its own; see launch.sh.
E2E_LAUNCH=(bash "$_E2E_DIR/launch.sh")

# The Python of Debian, which has numpy, Pillow and python3-xlib: a python3 earlier on PATH may
# lack them.
E2E_PYTHON=/usr/bin/python3

# e2e_start_program [--closed-input] [--closed-output] PROGRAM...: starts it in the background
# in the current folder, with Mesa's software OpenGL, its output kept in E2E_OUT and E2E_ERR
# (or the descriptors closed, as the launcher's options say); E2E_PID is its process. With
# E2E_ERR_TO set, standard error goes there instead, as the launcher's STDERR says: "closed",
# "broken", "console:FILE" or another file (say /dev/full).
e2e_start_program() {
    local options=()
    while [[ $1 == --closed-* ]]; do
        options+=("$1")
        shift
    done
    E2E_OUT="$E2E_TMP/program.out"
    E2E_ERR="$E2E_TMP/program.err"
    : >"$E2E_ERR"
    LIBGL_ALWAYS_SOFTWARE=1 "${E2E_LAUNCH[@]}" "${options[@]}" "${E2E_ERR_TO:-$E2E_ERR}" \
        timeout -k 5 600 "$@" >"$E2E_OUT" &
    E2E_PID=$!
    e2e_on_exit e2e_stop "$E2E_PID"
}

# Fails, showing its standard error, unless the program is still running.
e2e_expect_running() {
    kill -0 "$E2E_PID" 2>/dev/null ||
        e2e_fail "the program ended early; its standard error:" "$(cat "$E2E_ERR")"
}

# e2e_find_window [TITLE]: waits for the program's window of that title (by default the title
# the program gives its window) to be shown, sets E2E_WINDOW and gives it the keyboard focus.
e2e_find_window() {
    local title=${1:-}
    [[ -n $title ]] || title=$(e2e_number window_title)
    E2E_WINDOW=""
    e2e_poll 60 "the program's window \"$title\" to be shown" _e2e_window_shown "$title"
    # xdotool finds titles without regard to case.
    e2e_expect_eq "the window's title" "$title" \
        "$(timeout 10 xdotool getwindowname "$E2E_WINDOW")"
    timeout 10 xdotool windowfocus --sync "$E2E_WINDOW"
}

_e2e_window_shown() {
    e2e_expect_running
    E2E_WINDOW=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1) || true
    [[ -n $E2E_WINDOW ]]
}

# e2e_xwindow ARGUMENT...: xwindow.py, which reads the program's numbers from the file that
# LIFE_NUMBERS names: "number NAME", "shows WINDOW ...", "close WINDOW".
e2e_xwindow() {
    timeout 60 "$E2E_PYTHON" "$_E2E_DIR/xwindow.py" "$@"
}

# e2e_number NAME: one of the program's numbers, by its name in picture.py's Numbers
# (window_title, board_width, board_height, ...).
e2e_number() {
    e2e_xwindow number "$1"
}

# e2e_close_window WINDOW: asks the window to close as a window manager does, by the
# WM_DELETE_WINDOW request.
e2e_close_window() {
    e2e_xwindow close "$1"
}

# e2e_shows [--screen] [--grid] [COL,ROW...]: whether E2E_WINDOW shows, pixel for pixel, the
# board with exactly those cells live (with the grid of a held button for --grid; read from the
# screen for --screen); E2E_SEEN says what differs.
e2e_shows() {
    E2E_SEEN=$(e2e_xwindow shows "$E2E_WINDOW" "$@")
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

# e2e_keys KEYSYM...: types the keys, one after another, into the focused window.
e2e_keys() {
    timeout 10 xdotool key --delay 40 "$@"
}
