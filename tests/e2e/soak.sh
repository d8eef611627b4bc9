#!/usr/bin/env bash
# A long run of the real program in a real window at the smallest delay, under everything the
# mouse, the keyboard and the window system can send: random boards refilled again and again
# while running, drags across the window and off all its edges, resizes down to a window too
# small for a pixel per cell and up past the screen, and bursts of thousands of queued events.
# It passes when the program is still there throughout, a glider it was given kept its five
# cells for at least 20,000 generations, its resident memory stayed flat after warm-up, and it
# still ends with exit status 0 on q.
#
# Counting loop turns: while running, every turn of the loop takes exactly one generation, so a
# glider's journey counts turns from below. Its 3 × 3 box moves one cell right and one down every
# four generations, so the generations are twice the cells the box moved, to within two. The
# board wraps every 192 columns and 108 rows; the two together tell a move apart from any other
# up to lcm(192, 108) = 1728 cells a side, 6,912 generations. A turn sleeps at least 1 ms, so
# at most 1,000 turns fall in a second, and pictures taken at most 6.5 s apart are unambiguous.
#
# Usage: soak.sh PROGRAM              the soak, with the bound on resident memory
#        soak.sh --leak-check PROGRAM a shorter soak for a build with LeakSanitizer, whose
#                                     check at exit decides the exit status; resident memory is
#                                     reported but not bounded, as the sanitizer's own
#                                     allocator keeps freed memory in quarantine
set -euo pipefail
. "$(dirname "$0")/lib.sh"

leak_check=false
if [[ $1 == --leak-check ]]; then
    leak_check=true
    shift
fi
program=$1

target_generations=20000
warm_up_rounds=2
rounds_after=2
if $leak_check; then
    target_generations=2000
    warm_up_rounds=1
    rounds_after=1
fi
# Resident memory is compared at one steady point, the window at its first size of 1280 × 720
# after each disturbance: there, after warm-up, no sample may exceed the highest of warm-up by
# more than this. Over 20,000 turns a leak of 320 bytes a turn passes it, and so does leaking
# a replaced board (20,736 bytes) on each of the 1,200 refills and clears of the two later
# rounds. Without a leak, samples at the steady point repeat to within a few KiB once glibc's
# heap and Mesa's buffers have reached their largest, which the two warm-up rounds' window
# sizes and refills bring about; the samples in between (other sizes) are reported only.
rss_bound_kib=6144
# The longest the soak may take to count its generations.
count_seconds=300

shot="$E2E_TMP/shot.ppm"
screen_w=2560
screen_h=1440

program_pid=""
rss_samples=()
rss_labels=()
steady_samples=()
steady_labels=()

# --- Watching the program ------------------------------------------------------------------

_require_alive() {
    kill -0 "$program_pid" 2>/dev/null ||
        e2e_fail "the program ended during the soak; its standard error:" "$(cat "$E2E_ERR")"
}

# rss LABEL: records the program's resident memory now, in KiB.
rss() {
    _require_alive
    local kib
    kib=$(awk '/^VmRSS:/ { print $2 }' "/proc/$program_pid/status")
    rss_samples+=("$kib")
    rss_labels+=("$1")
}

# steady LABEL: puts the window back to 1280 × 720 and records the resident memory there.
steady() {
    resize 1280 720
    sleep 0.3
    rss "$1"
    steady_samples+=("${rss_samples[-1]}")
    steady_labels+=("$1")
}

# --- Acting on the window ------------------------------------------------------------------

# resize W H: asks for a new window size and waits until the X server has given it.
resize() {
    timeout 10 xdotool windowsize "$E2E_WINDOW" "$1" "$2"
    e2e_poll 10 "the window to become $1 × $2" _has_size "$1" "$2"
}

_has_size() {
    local WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$E2E_WINDOW" | grep -E '^(WIDTH|HEIGHT)=')"
    E2E_SEEN="${WIDTH} × ${HEIGHT}"
    ((WIDTH == $1 && HEIGHT == $2))
}

window_size() {
    local WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$E2E_WINDOW" | grep -E '^(WIDTH|HEIGHT)=')"
    echo "$WIDTH $HEIGHT"
}

# burst_keys COUNT KEYSYM...: COUNT rounds of the keys, in one xdotool call without pauses, so
# that they reach the program's queue together.
burst_keys() {
    local count=$1 keys=() i
    shift
    for ((i = 0; i < count; i++)); do
        keys+=("$@")
    done
    timeout 60 xdotool key --delay 0 "${keys[@]}"
}

# burst_motion COUNT [BUTTON]: COUNT pointer moves in one xdotool call, over the window and
# past each of its edges, on screen coordinates; with BUTTON held throughout when given.
burst_motion() {
    local count=$1 button=${2:-} args=() i x y X Y
    eval "$(xdotool getwindowgeometry --shell "$E2E_WINDOW" | grep -E '^(X|Y)=')"
    local WIDTH HEIGHT
    read -r WIDTH HEIGHT <<<"$(window_size)"
    [[ -z $button ]] || args+=(mousemove --window "$E2E_WINDOW" 1 1 mousedown "$button")
    for ((i = 0; i < count; i++)); do
        # A walk that sweeps the window diagonally and, every eighth move, leaves it past one
        # of its edges or the screen's corners.
        case $((i % 8)) in
        3) x=$((X - 40 - i % 100)) y=$((Y + i * 7 % (HEIGHT + 1))) ;;
        5) x=$((X + WIDTH + 30)) y=$((Y + HEIGHT + 30)) ;;
        7) x=$((i % 2 ? 0 : screen_w - 1)) y=$((i % 3 ? 0 : screen_h - 1)) ;;
        *) x=$((X + i * 13 % (WIDTH + 1))) y=$((Y + i * 11 % (HEIGHT + 1))) ;;
        esac
        args+=(mousemove "$x" "$y")
    done
    [[ -z $button ]] || args+=(mouseup "$button")
    timeout 120 xdotool "${args[@]}"
}

# A round of everything at once, on a running random board: refills, drags with either button
# across the window and off its edges, bursts of the bound keys, and resizes from the smallest
# window to one larger than the screen, drags included at every size.
abuse_round() {
    e2e_keys c r space
    rss "refilled and running"
    burst_motion 1500 1
    rss "left drag burst, 1,500 moves"
    burst_motion 1500 3
    rss "right drag burst, 1,500 moves"
    # Even counts of space keep the run going; plus past its top and minus back down to 1.
    burst_keys 300 r c space space
    burst_keys 12 plus
    burst_keys 12 minus
    rss "key burst, 1,224 presses"
    local size
    for size in "768 432" "800 720" "300 200" "1 1" "2560 1440" "1920 1080"; do
        # shellcheck disable=SC2086 # two numbers
        resize $size
        burst_motion 200 1
        sleep 0.3
        rss "window ${size/ / × }"
    done
    e2e_keys r
    steady "$1"
}

# --- The glider ----------------------------------------------------------------------------

# Where the glider is at the window's current size: sets GX and GY to the top-left corner of
# its box, taken around the board's wrapped edges, or fails to when the picture shows no glider.
_glider_seen() {
    _require_alive
    local w h
    read -r w h <<<"$(window_size)"
    local px=$((w / E2E_BOARD_WIDTH)) py=$((h / E2E_BOARD_HEIGHT))
    if ((px < 2 || py < 2)); then
        E2E_SEEN="a window of $w × $h, too small to read cells from"
        return 1
    fi
    e2e_capture "$shot"
    E2E_SEEN=$(e2e_cell_map "$shot" "$px" "$py" |
        awk -v columns="$E2E_BOARD_WIDTH" -v rows="$E2E_BOARD_HEIGHT" '
        { for (x = 1; x <= length($0); x++) if (substr($0, x, 1) == "#") { col[x - 1] = 1; row[NR - 1] = 1; live++ } }
        END {
            if (live != 5) { print "broken " live + 0; exit }
            n = 0; for (c in col) n++; m = 0; for (r in row) m++
            if (n != 3 || m != 3) { print "broken box"; exit }
            for (c in col) if (!(((c + columns - 1) % columns) in col)) left = c
            for (r in row) if (!(((r + rows - 1) % rows) in row)) top = r
            print left, top
        }')
    [[ $E2E_SEEN =~ ^[0-9]+\ [0-9]+$ ]] || return 1
    read -r GX GY <<<"$E2E_SEEN"
}

# The cells the box moved since the last picture, from the columns and rows it moved modulo
# the board's size: the smallest move whose column and row counts differ by at most one.
resolve_move() {
    local columns=$E2E_BOARD_WIDTH rows=$E2E_BOARD_HEIGHT k j x y
    local dx=$(((GX - last_x + columns) % columns)) dy=$(((GY - last_y + rows) % rows))
    # Moves up to the board's period, lcm(columns, rows) cells a side (9 × 192 and 16 × 108).
    local a=$columns b=$rows t
    while ((b)); do
        t=$((a % b)) a=$b b=$t
    done
    local period=$((columns / a * rows))
    for ((k = 0; k < period / columns; k++)); do
        x=$((dx + columns * k))
        for ((j = 0; j <= period / rows; j++)); do
            y=$((dy + rows * j))
            if ((x - y <= 1 && y - x <= 1)); then
                echo $((x + y))
                return
            fi
        done
    done
    e2e_fail "no move of the glider fits: $dx columns and $dy rows modulo the board"
}

generations=0
last_x=0
last_y=0
last_ms=0

# Takes a picture of the glider and adds the generations since the last one.
count() {
    e2e_poll 10 "the glider in the window" _glider_seen
    local now
    now=$(e2e_now_ms)
    ((now - last_ms <= 6500)) ||
        e2e_fail "pictures of the glider $((now - last_ms)) ms apart: too far to count"
    local moved
    moved=$(resolve_move)
    generations=$((generations + 2 * moved))
    last_x=$GX
    last_y=$GY
    last_ms=$now
}

# One of the ways of disturbing the program that leave the glider alone, by number. Some
# leave the window at another size, where the glider is then counted.
disturb() {
    case $(($1 % 6)) in
    0) burst_motion 2000 ;;
    1) burst_keys 250 x Escape F1 KP_Add ;;
    2) resize 768 432 ;;
    3) resize 1 1
       sleep 0.5
       resize 300 200
       sleep 0.5
       resize 1280 720 ;;
    4) resize 1920 1080 ;;
    5) resize 1000 600 ;;
    esac
}

# --- The soak ------------------------------------------------------------------------------

e2e_start_xvfb
# SDL's key code for + is the unshifted character of the key that makes it: give + a key of
# its own, as keyboards with a + key have, so that xdotool types it without Shift.
xmodmap -e 'keysym equal = plus equal'

e2e_start_program "$program"
e2e_find_window
program_pid=$(xdotool getwindowpid "$E2E_WINDOW")
rss "start"
e2e_keys minus minus minus minus minus
start_ms=$(e2e_now_ms)

# Warm-up: every disturbance, at every window size the soak uses.
for ((i = 0; i < warm_up_rounds; i++)); do
    abuse_round "warm-up round $((i + 1))"
done
warm_index=${#steady_samples[@]}

# Counted: the glider on an empty, paused board (c pauses a run after one step), then running.
e2e_keys c
sleep 0.5
e2e_drag 1 6 6 11,10 12,11 10,12 11,12 12,12
e2e_poll 10 "the glider to be drawn" _glider_seen
e2e_expect_eq "where the glider was drawn" "10 10" "$GX $GY"
last_x=$GX
last_y=$GY
e2e_keys space
last_ms=$(e2e_now_ms)
count_start=$last_ms
round=0
while ((generations - 2 < target_generations)); do
    (($(e2e_now_ms) - count_start < count_seconds * 1000)) ||
        e2e_fail "only $generations generations in ${count_seconds}s; $target_generations wanted"
    disturb $round
    count
    steady "counting: $generations generations"
    round=$((round + 1))
done
counted_ms=$(($(e2e_now_ms) - count_start))

for ((i = 0; i < rounds_after; i++)); do
    abuse_round "round $((i + 1)) after counting"
done
total_ms=$(($(e2e_now_ms) - start_ms))

e2e_keys q
e2e_wait_exit 60
((E2E_STATUS == 0)) ||
    e2e_fail "exit status after q: $E2E_STATUS, not 0; the program's standard error:" \
        "$(tail -c 20000 "$E2E_ERR")"
e2e_expect_no_report

warm_peak=0
for ((i = 0; i < warm_index; i++)); do
    ((steady_samples[i] > warm_peak)) && warm_peak=${steady_samples[i]}
done
peak=0
peak_label=""
for ((i = warm_index; i < ${#steady_samples[@]}; i++)); do
    if ((steady_samples[i] > peak)); then
        peak=${steady_samples[i]}
        peak_label=${steady_labels[i]}
    fi
done
overall_peak=0
for kib in "${rss_samples[@]}"; do
    ((kib > overall_peak)) && overall_peak=$kib
done
printf 'soak: %d generations counted (at least %d loop turns) in %d.%ds, %d.%ds in all\n' \
    "$generations" $((generations - 2)) $((counted_ms / 1000)) $((counted_ms % 1000 / 100)) \
    $((total_ms / 1000)) $((total_ms % 1000 / 100))
printf 'soak: %d disturbances while counting, %d rounds of refills, drags, key bursts and resizes\n' \
    "$round" $((warm_up_rounds + rounds_after))
printf 'soak: resident memory at start %d KiB; at 1280 × 720: warm-up peak %d KiB, later peak %d KiB (%s), end %d KiB; overall peak %d KiB\n' \
    "${rss_samples[0]}" "$warm_peak" "$peak" "$peak_label" "${rss_samples[-1]}" "$overall_peak"
printf 'soak: resident memory samples (KiB): %s\n' "${rss_samples[*]}"
if $leak_check; then
    grep -A8 'Suppressions used' "$E2E_ERR" || true
    echo "soak with leak check passed"
    exit 0
fi
((generations - 2 >= target_generations)) ||
    e2e_fail "turns counted" "  expected: at least $target_generations" "  actual: $((generations - 2))"
((peak <= warm_peak + rss_bound_kib)) ||
    e2e_fail "resident memory after warm-up grew past the bound of $rss_bound_kib KiB" \
        "  warm-up peak: $warm_peak KiB" "  later peak:   $peak KiB ($peak_label)" \
        "  at 1280 × 720: ${steady_samples[*]}"
echo "soak passed"
