#!/usr/bin/env bash
# life.exe under Wine with a copy of SDL2.dll cut short as its 3rd\lib\win32\sdl2.dll: Windows'
# loader refuses the file itself, and the program reports a failed load with the system's
# reason, whole, with the file's path in place of its insert, and ends with status 1, never a
# crash, never a hang.
# Usage: truncated_library_test.sh LIFE_EXE SDL2_DLL
set -euo pipefail
. "$(dirname "$0")/../e2e/lib.sh"
. "$(dirname "$0")/wine.sh"
life=$1
sdl2_dll=$2

folder="$E2E_TMP/program"
windows_folder "$folder" "$life" "$sdl2_dll"
cd "$E2E_TMP"
windows_start_wine

for length in 4096 100000 1000000; do
    what="sdl2.dll cut to $length bytes"
    head -c "$length" "$sdl2_dll" >"$folder/3rd/lib/win32/sdl2.dll"
    windows_run 60 wine "$folder/life.exe"
    e2e_expect_eq "$what: exit status (above 128 is a crash)" 1 "$E2E_STATUS"
    windows_expect_load_report
    # The system's reason: Windows' own text, not a number in place of a text.
    [[ $E2E_REASON != "system error "* ]] ||
        e2e_fail "$what: the system gave no text for its reason" "  actual: '$E2E_REASON'"
    [[ ! $E2E_REASON =~ %[0-9] ]] ||
        e2e_fail "$what: the reason has an insert left unfilled" "  actual: '$E2E_REASON'"
    [[ $E2E_REASON == *'\program\3rd\lib\win32\sdl2'* ]] ||
        e2e_fail "$what: the reason does not name the file" "  actual: '$E2E_REASON'"
    echo "$what: 3rd\\lib\\win32\\sdl2 - $E2E_REASON"
done
echo "truncated library test passed"
