#!/usr/bin/env bash
# The real program where its surroundings fail it: no display (DISPLAY unset, or naming a
# display no server serves), with standard error to a file, closed, or a pipe nobody reads. It
# ends with exit status 1, neither hanging nor dying of a signal, and the report on standard
# error carries SDL's own error text. And a library planted in the working folder, where a
# program that took its library location relative to the working folder would find it, is
# never loaded.
# Usage: environment_test.sh PROGRAM FAKE_SDL
set -euo pipefail
. "$(dirname "$0")/lib.sh"
program=$1
fake_library=$2

# The program is run from a copy in a folder of its own, so that nothing beside it can be
# loaded but what a case puts there.
mkdir -p "$E2E_TMP/program" "$E2E_TMP/cwd"
cp "$program" "$E2E_TMP/program/life"

# A display number that no X server serves.
dead_display=100
while [[ -e /tmp/.X11-unix/X$dead_display || -e /tmp/.X$dead_display-lock ]]; do
    dead_display=$((dead_display + 1))
done

# run_without_display DISPLAY STDERR: DISPLAY is "unset" or a display name; STDERR is "file",
# "closed" or "broken" (a pipe nobody reads). Sets status and err.
run_without_display() {
    local display=$1 stderr=$2
    local environment=(-u DISPLAY -u WAYLAND_DISPLAY)
    [[ $display == unset ]] || environment+=(DISPLAY="$display")
    err="$E2E_TMP/stderr"
    : >"$err"
    [[ $stderr != file ]] || stderr=$err
    status=0
    (cd "$E2E_TMP/cwd" && "${E2E_LAUNCH[@]}" "$stderr" env "${environment[@]}" \
        timeout -k 5 30 ../program/life </dev/null) || status=$?
}

for display in unset ":$dead_display"; do
    for stderr in file closed broken; do
        what="DISPLAY $display, standard error $stderr"
        run_without_display "$display" "$stderr"
        e2e_expect_eq "$what: exit status (124 is a hang, above 128 a signal)" 1 "$status"
        [[ $stderr == file ]] || continue
        # SDL's libraries may print their own complaints first; the report starts with the
        # first empty line.
        mapfile -t report < <(sed -n '/^$/,$p' "$err")
        e2e_expect_eq "$what: the failure's type, after a line break" sdl::SDLError "${report[1]-}"
        e2e_expect_match "$what: where it was raised" '^  at source/sdl\.cpp:[0-9]+$' \
            "${report[2]-}"
        e2e_expect_match "$what: SDL's error text" \
            '^  .*(not available|No available video device)' "${report[3]-}"
    done
done

# A planted library: the stand-in SDL2, which logs from the moment it is loaded, in the working
# folder's 3rd/lib/linux. The program takes that relative location from its own folder, which
# has none, and loads the system's SDL2.
mkdir -p "$E2E_TMP/cwd/3rd/lib/linux"
cp "$fake_library" "$E2E_TMP/cwd/3rd/lib/linux/libSDL2-2.0.so.0"
export FAKESDL_LOG="$E2E_TMP/planted.log"
run_without_display unset file
[[ ! -e $FAKESDL_LOG ]] ||
    e2e_fail "the library planted in the working folder was loaded:" "$(cat "$FAKESDL_LOG")"
e2e_expect_eq "planted library: exit status" 1 "$status"
e2e_expect_eq "planted library: the report comes from the system's SDL2" "" \
    "$(grep fakesdl "$err" || true)"

# The same library beside the program is loaded: the log would have shown a planted one.
mkdir -p "$E2E_TMP/program/3rd/lib/linux"
cp "$fake_library" "$E2E_TMP/program/3rd/lib/linux/libSDL2-2.0.so.0"
FAKESDL_EVENTS=q run_without_display unset file
e2e_expect_eq "library beside the program: exit status" 0 "$status"
e2e_expect_eq "library beside the program: its log begins" "fakesdl loaded" \
    "$(head -n1 "$FAKESDL_LOG")"
echo "environment test passed"
