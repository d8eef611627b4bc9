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
    options=()
    [[ $closed != *0* ]] || options+=(--closed-input)
    [[ $closed != *1* ]] || options+=(--closed-output)
    E2E_ERR_TO=""
    [[ $closed != *2* ]] || E2E_ERR_TO=closed
    LIBGL_DEBUG=verbose e2e_start_program "${options[@]}" "$program"
    e2e_find_window
    e2e_keys q
    e2e_wait_exit 30
    e2e_expect_eq "$what: exit status after q (124 is a hang, above 128 a signal)" 0 \
        "$E2E_STATUS"
    e2e_expect_no_report
done
echo "closed descriptors test passed"
