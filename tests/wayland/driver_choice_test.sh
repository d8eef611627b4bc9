#!/usr/bin/env bash
# Which display the program opens its window on, in a sway session (sway_session.sh) that also
# has an X server (Xvfb, as XWayland would be):
# - in a session that says it is Wayland, sway's: SDL's Wayland driver comes first;
# - in one that does not, the X server's, as SDL chooses on its own;
# - in a Wayland session whose compositor cannot be reached, the X server's: SDL starts again on
#   the other drivers when the Wayland one fails;
# - with SDL_VIDEODRIVER=x11, the X server's: the user's choice wins.
# Each time the window shows, and the program ends with status 0 when asked to (SIGTERM, which
# SDL turns into a quit).
# Usage: sway_session.sh driver_choice_test.sh PROGRAM
set -euo pipefail
. "$(dirname "$0")/../e2e/lib.sh"
program=$1

# The X server forgets the Wayland session (lib.sh), which the cases give back as they need.
wayland=$WAYLAND_DISPLAY
e2e_start_xvfb
export WAYLAND_DISPLAY=$wayland
title=$(e2e_number window_title)

on_sway() {
    swaymsg -t get_tree | grep -q "\"name\": \"$title\""
}

on_x() {
    [[ -n $(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null) ]]
}

_opened() {
    e2e_expect_running
    if on_sway; then
        opened=wayland
    elif on_x; then
        opened=x11
    fi
    [[ -n $opened ]]
}

# expect_display WHAT EXPECTED [VARIABLE=VALUE | -u VARIABLE]...: starts the program with the
# environment changed so, and expects its window on EXPECTED, wayland or x11.
expect_display() {
    local what=$1 expected=$2
    shift 2
    opened=""
    e2e_start_program env "$@" "$program"
    e2e_poll 60 "$what: the window" _opened
    e2e_expect_eq "$what: the display of the window" "$expected" "$opened"
    kill -TERM "$E2E_PID"
    e2e_wait_exit 30
    e2e_expect_eq "$what: exit status" 0 "$E2E_STATUS"
    e2e_expect_no_report
    echo "$what: the window opened on $opened"
}

expect_display "a Wayland session" wayland XDG_SESSION_TYPE=wayland
expect_display "a session that is not Wayland" x11 -u XDG_SESSION_TYPE
expect_display "a Wayland session without its compositor" x11 XDG_SESSION_TYPE=wayland \
    WAYLAND_DISPLAY=no-such-compositor
expect_display "SDL_VIDEODRIVER=x11 in a Wayland session" x11 XDG_SESSION_TYPE=wayland \
    SDL_VIDEODRIVER=x11
echo "driver choice test passed"
