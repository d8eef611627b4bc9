#!/usr/bin/env bash
# The random fill is seeded anew at each start: two runs of the real program that fill the
# board with `r` show different boards, each with about half its cells alive.
# Usage: random_fill_test.sh PROGRAM
set -euo pipefail
. "$(dirname "$0")/lib.sh"
program=$1

# At 1280 × 720 the 192 × 108 board has a pitch of 6 pixels.
pitch=6
cells=$((192 * 108))

_filled() {
    e2e_capture "$E2E_TMP/shot.ppm" || return 1
    map=$(e2e_cell_map "$E2E_TMP/shot.ppm" $pitch $pitch)
    live=$(tr -cd '#' <<<"$map" | wc -c)
    E2E_SEEN="$live live cells"
    ((live > cells * 4 / 10 && live < cells * 6 / 10))
}

e2e_start_xvfb
maps=()
for run in 1 2; do
    e2e_start_program "$program"
    e2e_find_window
    e2e_keys r
    e2e_poll 20 "run $run: a board about half alive after r" _filled
    maps+=("$map")
    e2e_keys q
    e2e_wait_exit 30
    e2e_expect_eq "run $run: exit status after q" 0 "$E2E_STATUS"
done
[[ ${maps[0]} != "${maps[1]}" ]] ||
    e2e_fail "two runs filled the board at random with the same cells"
echo "random fill test passed"
