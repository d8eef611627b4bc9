#!/usr/bin/env bash
# Takes the screenshot in docs/screenshot.png: builds build/life, starts it on a virtual X
# server of its own, draws a glider gun, gliders, a spaceship and oscillators with the mouse,
# runs a few hundred generations, then grabs the window while a mouse button is held (so that
# the grid shows) and quits with q. On a fresh Debian 12 machine, run as root, it first
# installs the packages it needs.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh

# A virtual X server with GLX, an input driver and a screen grabber.
require_packages xvfb xdotool imagemagick libgl1-mesa-dri libglx-mesa0
bash scripts/run.sh --build-only

scratch=$(mktemp -d)
xvfb_pid=
life_pid=
# The program and the X server are stopped on every way out.
cleanup() {
    if [ -n "$life_pid" ]; then
        kill "$life_pid" 2>/dev/null || true
        wait "$life_pid" 2>/dev/null || true
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The server picks a free display number and writes it to descriptor 3.
Xvfb -displayfd 3 -screen 0 1280x720x24 +extension GLX -nolisten tcp \
    3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb_pid=$!
if ! timeout 20 bash -c "until [ -s '$scratch/display' ]; do sleep 0.1; done"; then
    echo "Xvfb did not start:" >&2
    cat "$scratch/xvfb.log" >&2
    exit 1
fi
display=$(head -n 1 "$scratch/display")
export DISPLAY=":$display"

# The program's whole run is bounded, which bounds the wait for it at the end too.
env -u SDL_VIDEODRIVER timeout 120 build/life &
life_pid=$!
window=$(timeout 20 xdotool search --sync --name '^SDL Test$' | head -n 1) || true
if [ -z "$window" ]; then
    echo "The program's window did not appear" >&2
    exit 1
fi

# The board is drawn at 6 pixels per cell in the 1280 × 720 window. A left drag writes one
# cell per mouse motion, so a pattern is drawn by pressing the button outside the board and
# jumping the pointer from cell to cell. Arguments: the pattern's top-left cell (column, row),
# then its live cells as column:row offsets.
draw() {
    local left=$1 top=$2
    shift 2
    local moves=(mousemove --window "$window" 1270 710 mousedown 1)
    local cell
    for cell in "$@"; do
        moves+=(mousemove --window "$window" $((6 * (left + ${cell%:*}) + 3))
            $((6 * (top + ${cell#*:}) + 3)))
    done
    moves+=(mouseup 1)
    timeout 20 xdotool "${moves[@]}"
}

gun=(24:0 22:1 24:1 12:2 13:2 20:2 21:2 34:2 35:2 11:3 15:3 20:3 21:3 34:3 35:3
    0:4 1:4 10:4 16:4 20:4 21:4 0:5 1:5 10:5 14:5 16:5 17:5 22:5 24:5 10:6 16:6 24:6
    11:7 15:7 12:8 13:8)
glider=(1:0 2:1 0:2 1:2 2:2)
spaceship=(1:0 4:0 0:1 0:2 4:2 0:3 1:3 2:3 3:3)
blinker=(0:0 1:0 2:0)
pulsar=(2:0 3:0 4:0 8:0 9:0 10:0 0:2 5:2 7:2 12:2 0:3 5:3 7:3 12:3 0:4 5:4 7:4 12:4
    2:5 3:5 4:5 8:5 9:5 10:5 2:7 3:7 4:7 8:7 9:7 10:7 0:8 5:8 7:8 12:8 0:9 5:9 7:9 12:9
    0:10 5:10 7:10 12:10 2:12 3:12 4:12 8:12 9:12 10:12)

draw 4 4 "${gun[@]}"
draw 120 10 "${glider[@]}"
draw 150 30 "${glider[@]}"
draw 100 60 "${glider[@]}"
draw 20 80 "${spaceship[@]}"
draw 75 95 "${blinker[@]}"
draw 140 55 "${pulsar[@]}"

# Keys go to the window under the pointer. Minus four times takes the delay to 10 ms; space
# runs the board for a while and pauses it again.
timeout 20 xdotool mousemove --window "$window" 1270 710
timeout 20 xdotool key minus minus minus minus space
sleep 2
timeout 20 xdotool key space
sleep 0.5

# A button held outside the board starts a drag that writes nothing but shows the grid.
timeout 20 xdotool mousedown 1
sleep 0.5
mkdir -p docs
timeout 20 import -window "$window" docs/screenshot.png
timeout 20 xdotool mouseup 1

timeout 20 xdotool key q
status=0
wait "$life_pid" || status=$?
life_pid=
if [ "$status" -ne 0 ]; then
    echo "The program exited with status $status after q" >&2
    exit 1
fi
echo "Wrote docs/screenshot.png"
