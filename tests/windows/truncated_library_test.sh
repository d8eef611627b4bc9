#!/usr/bin/env bash
# life.exe under Wine with a copy of SDL2.dll cut short as its 3rd\lib\win32\sdl2.dll: Windows'
# loader refuses the file itself, and the program reports a failed load with the system's
# reason and ends with status 1, never a crash, never a hang.
# The caller gives the Wine environment: WINEPREFIX (a ready prefix), WINEARCH=win64,
# WINEDEBUG=-all, WINEDLLOVERRIDES="mscoree,mshtml=" and LC_ALL=C.UTF-8.
# Usage: truncated_library_test.sh LIFE_EXE SDL2_DLL
set -euo pipefail
. "$(dirname "$0")/../e2e/lib.sh"
life_exe=$1
sdl2_dll=$2

for variable in WINEPREFIX WINEARCH WINEDEBUG WINEDLLOVERRIDES LC_ALL; do
    [[ -n ${!variable-} ]] || e2e_fail "$variable is not set: the caller gives the Wine environment"
done

folder="$E2E_TMP/program"
mkdir -p "$folder/3rd/lib/win32"
cp "$life_exe" "$folder/life.exe"

for length in 4096 100000 1000000; do
    what="sdl2.dll cut to $length bytes"
    head -c "$length" "$sdl2_dll" >"$folder/3rd/lib/win32/sdl2.dll"
    # Wine's programs write to files, never to a pipe: its services may hold a pipe open.
    status=0
    (cd "$E2E_TMP" && timeout -k 10 60 wine "$folder/life.exe" </dev/null \
        >"$E2E_TMP/stdout" 2>"$E2E_TMP/stderr") || status=$?
    e2e_expect_eq "$what: exit status (124 is a hang, above 128 a crash)" 1 "$status"
    mapfile -t report <"$E2E_TMP/stderr"
    e2e_expect_eq "$what: a line break, then the failure's type" \
        "|sdl::LibraryLoadError" "${report[0]-}|${report[1]-}"
    e2e_expect_eq "$what: the message" "  Failed to load one or more shared libraries:" \
        "${report[3]-}"
    # The system's reason: Windows' own text, not empty, no number in place of a text.
    e2e_expect_match "$what: the candidate and the system's reason" \
        $'^\t3rd\\\\lib\\\\win32\\\\sdl2 - [^ ].*[^ \r]$' "${report[4]-}"
    [[ ${report[4]} != *"system error "* ]] ||
        e2e_fail "$what: the system gave no text for its reason" "  actual: '${report[4]}'"
    echo "$what: ${report[4]#$'\t'}"
done
echo "truncated library test passed"
