#!/usr/bin/env bash
# The zip as users get it: it holds one folder named after it with life.exe, README.txt, and
# SDL2.dll with its licence in 3rd\lib\win32, the very files built. Unpacked into a folder whose
# name has a space and non-ASCII letters, and started from another folder, the program shows
# its window and q ends it with status 0 and nothing on standard error.
# Usage: zip_test.sh LIFE_EXE SDL2_DLL ZIP SDL2_LICENSE
set -euo pipefail
. "$(dirname "$0")/../e2e/lib.sh"
. "$(dirname "$0")/wine.sh"
life=$1
sdl2_dll=$2
zip=$3
sdl2_license=$4
name=$(basename "$zip" .zip)

expected=$(printf '%s\n' "$name/" "$name/3rd/" "$name/3rd/lib/" "$name/3rd/lib/win32/" \
    "$name/3rd/lib/win32/LICENSE.txt" "$name/3rd/lib/win32/sdl2.dll" "$name/README.txt" \
    "$name/life.exe")
e2e_expect_eq "the zip's files" "$expected" "$(zipinfo -1 "$zip" | LC_ALL=C sort)"

place="$E2E_TMP/Spiele für Zoë"
mkdir -p "$place"
timeout 60 unzip -q "$zip" -d "$place"
echo "unpacked into $place"
folder="$place/$name"
for pair in "life.exe:$life" "3rd/lib/win32/sdl2.dll:$sdl2_dll" \
    "3rd/lib/win32/LICENSE.txt:$sdl2_license"; do
    cmp -s "$folder/${pair%%:*}" "${pair#*:}" ||
        e2e_fail "${pair%%:*} in the zip differs from ${pair#*:}"
done
version=${name#life-}
version=${version%-windows-x64}
e2e_expect_eq "README.txt's first line" "Life $version for Windows (64-bit)"$'\r' \
    "$(head -n1 "$folder/README.txt")"

mkdir -p "$E2E_TMP/elsewhere"
cd "$E2E_TMP/elsewhere"
e2e_start_xvfb
windows_start_wine
e2e_start_program wine "$folder/life.exe"
e2e_find_window
echo "the window shows"
e2e_keys q
e2e_wait_exit 30
e2e_expect_eq "exit status after q" 0 "$E2E_STATUS"
[[ ! -s $E2E_ERR ]] || e2e_fail "standard error is not empty:" "$(windows_show_report)"
echo "zip test passed"
