#!/usr/bin/env bash
# life.exe without SDL2.dll when its report cannot go to standard error: with no display the
# message box cannot show, and it ends with status 1 without waiting; on a display the box
# shows, with standard error closed and with it on a full disk (/dev/full), its caption the
# failure's type name, and closing it ends the program with status 1.
# Usage: message_box_test.sh LIFE_EXE SDL2_DLL
set -euo pipefail
. "$(dirname "$0")/../e2e/lib.sh"
. "$(dirname "$0")/wine.sh"
life=$1

alone="$E2E_TMP/alone"
windows_folder "$alone" "$life"
cd "$E2E_TMP"
windows_start_wine

E2E_ERR_TO=closed windows_run 60 wine "$alone/life.exe"
e2e_expect_eq "exit status, standard error closed, no display" 1 "$E2E_STATUS"
[[ ! -s $E2E_OUT ]] || e2e_fail "standard output is not empty:" "$(cat "$E2E_OUT")"
echo "standard error closed, no display: exit status 1, nothing written, no wait for a box"

e2e_start_xvfb
windows_start_wine

for target in closed /dev/full; do
    E2E_ERR_TO=$target windows_start_program "$alone/life.exe"
    e2e_find_window "sdl::LibraryLoadError"
    echo "standard error $target: message box \"sdl::LibraryLoadError\" shows"
    e2e_close_window "$E2E_WINDOW"
    e2e_wait_exit 120
    e2e_expect_eq "exit status after the message box (standard error $target)" 1 "$E2E_STATUS"
done
echo "message box test passed"
