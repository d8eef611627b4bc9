#!/usr/bin/env bash
# The plus and minus keys change the pace of the run. A glider, which never pauses the run,
# crosses the board at delay 1 (minus five times from 50) and at delay 101 (then plus eleven
# times); the generations it covers per second give the ratio of the two paces. Each turn of
# the loop sleeps for the delay and draws one frame, so the ratio is (101 + f) / (1 + f) for a
# frame time of f milliseconds: about 10 for f = 10, still 3 for f = 50.
# Usage: pace_test.sh PROGRAM
set -euo pipefail
. "$(dirname "$0")/lib.sh"
program=$1

pitch=$((1280 / E2E_BOARD_WIDTH)) # at the first window size, 1280 × 720
shot="$E2E_TMP/shot.ppm"

# Where the glider is: the column and row of the top-left corner of its 3 × 3 box, taken
# around the board's wrapped edges; "broken N" when the board holds N live cells, not five.
glider_position() {
    e2e_capture "$shot" || return 1
    e2e_cell_map "$shot" $pitch $pitch |
        awk -v columns="$E2E_BOARD_WIDTH" -v rows="$E2E_BOARD_HEIGHT" '
        { for (x = 1; x <= length($0); x++) if (substr($0, x, 1) == "#") { col[x - 1] = 1; row[NR - 1] = 1; live++ } }
        END {
            if (live != 5) { print "broken " live; exit }
            for (c in col) if (!(((c + columns - 1) % columns) in col)) left = c
            for (r in row) if (!(((r + rows - 1) % rows) in row)) top = r
            print left, top
        }'
}

_glider_shown() {
    E2E_SEEN=$(glider_position)
    [[ $E2E_SEEN == "2 2" ]]
}

# The generations per second over at least SECONDS, times 1000. A glider moves one cell right
# and one down every four generations, one of the two every two generations, so the number of
# generations is twice the cells its box moved, to within two.
generation_rate() {
    local seconds=$1 position x y px py dx dy start now moved=0
    position=$(glider_position) || e2e_fail "no picture of the glider"
    read -r px py <<<"$position"
    [[ $px != broken ]] || e2e_fail "the glider broke apart: $py live cells"
    start=$(e2e_now_ms)
    now=$start
    while ((now - start < seconds * 1000)); do
        position=$(glider_position) || e2e_fail "no picture of the glider"
        now=$(e2e_now_ms)
        read -r x y <<<"$position"
        [[ $x != broken ]] || e2e_fail "the glider broke apart: $y live cells"
        # Across the board's edges: the 192 columns tell the distance between two pictures
        # apart up to 767 generations, and the 108 rows wrap sooner, so the rows moved are
        # taken as the count nearest to the columns moved, as a glider moves diagonally.
        dx=$(((x - px + E2E_BOARD_WIDTH) % E2E_BOARD_WIDTH))
        dy=$(((y - py + E2E_BOARD_HEIGHT) % E2E_BOARD_HEIGHT))
        while ((dy + E2E_BOARD_HEIGHT / 2 < dx)); do
            dy=$((dy + E2E_BOARD_HEIGHT))
        done
        moved=$((moved + dx + dy))
        px=$x
        py=$y
    done
    echo $((2 * moved * 1000 * 1000 / (now - start)))
}

# xdotool types a key with Shift when its character is shifted; SDL's key code is the key's
# unshifted character. Put + unshifted on the key that carries it, as keyboards with a + key do.
e2e_start_xvfb
xmodmap -e 'keysym equal = plus equal'
e2e_expect_match "the keyboard map with + unshifted" '= plus equal' "$(xmodmap -pke)"

e2e_start_program "$program"
e2e_find_window
e2e_drag 1 $pitch $pitch 3,2 4,3 2,4 3,4 4,4
e2e_poll 10 "the glider to be drawn" _glider_shown

e2e_keys minus minus minus minus minus space
fast=$(generation_rate 4)
e2e_keys plus plus plus plus plus plus plus plus plus plus plus
slow=$(generation_rate 6)
((slow > 0)) || e2e_fail "the glider did not move at delay 101"
ratio=$((fast * 100 / slow))
printf -v shown '%d.%02d' $((ratio / 100)) $((ratio % 100))
printf 'generations per second: %d.%03d at delay 1, %d.%03d at delay 101, ratio %s\n' \
    $((fast / 1000)) $((fast % 1000)) $((slow / 1000)) $((slow % 1000)) "$shown"
((ratio >= 250 && ratio <= 12000)) ||
    e2e_fail "pace ratio of delay 1 to delay 101" "  expected: between 2.5 and 120" \
        "  actual:   $shown"

e2e_keys q
e2e_wait_exit 20
e2e_expect_eq "exit status after q" 0 "$E2E_STATUS"
e2e_expect_no_report
echo "pace test passed"
