#!/usr/bin/env bash
# life.exe and SDL2.dll in a folder whose name is not ASCII: SDL2 loads from there and the
# window shows; asked to close as a window manager does (WM_DELETE_WINDOW, which Wine turns
# into WM_CLOSE), it ends with status 0 and nothing on standard error.
# Usage: foreign_folder_test.sh LIFE_EXE SDL2_DLL
set -euo pipefail
. "$(dirname "$0")/../e2e/lib.sh"
. "$(dirname "$0")/wine.sh"
life=$1
sdl2_dll=$2

foreign="$E2E_TMP/Zoë 日本"
windows_folder "$foreign" "$life" "$sdl2_dll"
cd "$foreign"
e2e_start_xvfb
windows_start_wine

windows_start_program "$foreign/life.exe"
e2e_find_window
echo "SDL2.dll loads from $(basename "$foreign")\\3rd\\lib\\win32: the window shows"
e2e_close_window "$E2E_WINDOW"
e2e_wait_exit 120
e2e_expect_eq "exit status after WM_DELETE_WINDOW" 0 "$E2E_STATUS"
[[ ! -s $E2E_ERR ]] || e2e_fail "standard error is not empty:" "$(windows_show_report)"
echo "WM_DELETE_WINDOW: exit status 0, nothing on standard error"
echo "foreign folder test passed"
