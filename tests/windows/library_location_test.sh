#!/usr/bin/env bash
# The relative location of SDL2 is taken from the program's folder, not the working folder: a
# library planted at 3rd\lib\win32\sdl2.dll of the working folder is not loaded. The planted
# library (tests/planted_library.c) leaves a marker file when it is loaded; as a control, the
# same library in the program's own folder is loaded, and lacks SDL_Init.
# Usage: library_location_test.sh LIFE_EXE SDL2_DLL PLANTED_LIBRARY
set -euo pipefail
. "$(dirname "$0")/../e2e/lib.sh"
. "$(dirname "$0")/wine.sh"
life=$1
planted_library=$3

alone="$E2E_TMP/alone"
planted="$E2E_TMP/planted"
workdir="$E2E_TMP/workdir"
windows_folder "$alone" "$life"
windows_folder "$planted" "$life" "$planted_library"
mkdir -p "$workdir/3rd/lib/win32"
cp "$planted_library" "$workdir/3rd/lib/win32/sdl2.dll"
windows_start_wine

# Wine maps drive Z: to the root of the Linux file system.
marker="$E2E_TMP/planted-library-was-loaded"
marker_setting="LIFE_PLANTED_MARKER=Z:${marker//\//\\}"

cd "$workdir"
windows_run 60 "$marker_setting" wine "$alone/life.exe"
e2e_expect_eq "exit status with the library in the working folder only" 1 "$E2E_STATUS"
windows_expect_load_report
[[ ! -e $marker ]] || e2e_fail "the library in the working folder was loaded"
echo "started in a folder holding 3rd\\lib\\win32\\sdl2.dll: load failure, planted library untouched"

cd "$E2E_TMP"
windows_run 60 "$marker_setting" wine "$planted/life.exe"
e2e_expect_eq "exit status with the planted library in the program's folder" 1 "$E2E_STATUS"
symbol_message="Failed to load symbol SDL_Init from shared library 3rd\\lib\\win32\\sdl2"
grep -qxF "  $symbol_message" "$E2E_ERR" ||
    e2e_fail "no report of the missing SDL_Init:" "$(windows_show_report)"
[[ -e $marker ]] || e2e_fail "the planted library in the program's folder was not loaded"
echo "control: the same library in the program's folder is loaded (marker made):"
windows_show_report
echo "library location test passed"
