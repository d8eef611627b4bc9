#!/usr/bin/env bash
# Runs an end-to-end check on a Wayland desktop of its own: sway with its headless backend and
# software rendering, two outputs of 2880 x 1620 device pixels side by side (HEADLESS-1 and
# HEADLESS-2, whose scales the check sets: a 1280 x 720 window fits at 2, and at 1.5 an output
# is a whole number of points wide), no X server. Sway refuses to run as root: it runs as
# nobody, in a runtime folder of its own that root, which runs the check, reaches too. The check
# finds the desktop through WAYLAND_DISPLAY and SWAYSOCK, in a session that says it is Wayland
# (XDG_SESSION_TYPE). Windows titled as the program's float, without borders, at the first
# output's top-left corner. Sway is stopped when the check ends, whichever way.
#
# Usage: sway_session.sh CHECK...
set -euo pipefail
. "$(dirname "$0")/../e2e/lib.sh"

runtime=$(mktemp -d /tmp/life-sway.XXXXXX)
e2e_on_exit rm -rf "$runtime"
chown nobody: "$runtime"
cat >"$runtime/config" <<'CONFIG'
xwayland disable
output HEADLESS-1 mode 2880x1620 position 0 0
output HEADLESS-2 mode 2880x1620 position 2880 0
default_border none
default_floating_border none
focus_follows_mouse no
for_window [title="^SDL Test$"] floating enable, move position 0 0
CONFIG

timeout -k 5 600 setpriv --reuid=nobody --regid=nogroup --clear-groups \
    env -i PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless \
    WLR_HEADLESS_OUTPUTS=2 WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$runtime/config" >"$E2E_TMP/sway.log" 2>&1 &
sway=$!
e2e_on_exit e2e_stop "$sway"

sway_ready() {
    kill -0 "$sway" 2>/dev/null || e2e_fail "sway ended:" "$(cat "$E2E_TMP/sway.log")"
    compgen -G "$runtime/sway-ipc.*.sock" >/dev/null && [[ -S $runtime/wayland-1 ]] &&
        SWAYSOCK=$(compgen -G "$runtime/sway-ipc.*.sock") swaymsg -t get_outputs >/dev/null 2>&1
}
e2e_poll 30 "sway to answer" sway_ready

SWAYSOCK=$(compgen -G "$runtime/sway-ipc.*.sock")
export SWAYSOCK XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=wayland-1 XDG_SESSION_TYPE=wayland
unset DISPLAY SDL_VIDEODRIVER
"$@"
