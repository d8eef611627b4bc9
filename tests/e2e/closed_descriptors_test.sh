#!/usr/bin/env bash
# The real program started with standard descriptors closed, and a graphics driver that writes
# diagnostics to standard error (LIBGL_DEBUG=verbose): for every set of closed descriptors it
# opens its window and quits with status 0 on `q`, without hanging. Were a closed standard
# error's number given to the connection to the display, the driver's diagnostics would go
# into that connection.
# Usage: closed_descriptors_test.sh PROGRAM
set -euo pipefail
. "$(dirname "$0")/lib.sh"
program=$1

e2e_start_xvfb

for closed in "0" "1" "2" "0 2" "1 2" "0 1 2"; do
    what="descriptors $closed closed"
    echo "$what" >&2
    redirections=""
    for fd in $closed; do
        redirections+=" $fd<&-"
    done
    E2E_ERR="$E2E_TMP/stderr" # where nothing goes when standard error is closed
    : >"$E2E_ERR"
    eval "LIBGL_DEBUG=verbose LIBGL_ALWAYS_SOFTWARE=1 timeout -k 5 60 \"\$program\" \
        >/dev/null 2>\"\$E2E_ERR\" $redirections &"
    E2E_PID=$!
    e2e_on_exit e2e_stop "$E2E_PID"
    e2e_find_window
    e2e_keys q
    e2e_wait_exit 30
    e2e_expect_eq "$what: exit status after q (124 is a hang, above 128 a signal)" 0 \
        "$E2E_STATUS"
    e2e_expect_no_report
done
echo "closed descriptors test passed"
