#!/usr/bin/env bash
# Closing the window the way a window manager does, by the WM_DELETE_WINDOW request of the
# ICCCM (not by destroying the window), while the simulation runs: the program ends normally.
# Usage: close_test.sh PROGRAM
set -euo pipefail
. "$(dirname "$0")/lib.sh"
program=$1

e2e_start_xvfb
e2e_start_program "$program"
e2e_find_window
e2e_expect_match "the close requests the window accepts" 'WM_DELETE_WINDOW' \
    "$(xprop -id "$E2E_WINDOW" WM_PROTOCOLS)"

# A random board, running.
e2e_keys r space

# What a window manager sends when the user clicks the close button.
e2e_expect_running
e2e_close_window "$E2E_WINDOW"

e2e_wait_exit 20
e2e_expect_eq "exit status after the close request" 0 "$E2E_STATUS"
e2e_expect_no_report
echo "close test passed"
