#!/usr/bin/env bash
# Which display the window opens on beside an X server: sway's in a Wayland session, the X
# server's otherwise, with an unreachable compositor, or with SDL_VIDEODRIVER=x11.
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
