#!/usr/bin/env bash
# Runs a check on a headless sway desktop of its own (two 2880 x 1620 outputs, software
# rendering, run as nobody since sway refuses root); README.md, "Scaled Linux desktops".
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
