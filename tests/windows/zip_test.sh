#!/usr/bin/env bash
# The zip as users get it: it holds one folder named after it with life.exe (the one built,
# stripped: no debug sections), README.txt, life's licence as packaging/copyright states it
# (LICENSE.txt), and SDL2.dll with its licence in 3rd\lib\win32, the very files built. Unpacked
# into a folder whose name has a space and non-ASCII letters, and started from another folder,
# the program shows its window and q ends it with status 0 and nothing on standard error.
# Usage: zip_test.sh LIFE_EXE SDL2_DLL ZIP SDL2_LICENSE COPYRIGHT STRIP OBJDUMP
set -euo pipefail
. "$(dirname "$0")/../e2e/lib.sh"
. "$(dirname "$0")/wine.sh"
life=$1
sdl2_dll=$2
zip=$3
sdl2_license=$4
copyright=$5
strip=$6
objdump=$7
name=$(basename "$zip" .zip)

expected=$(printf '%s\n' "$name/" "$name/3rd/" "$name/3rd/lib/" "$name/3rd/lib/win32/" \
    "$name/3rd/lib/win32/LICENSE.txt" "$name/3rd/lib/win32/sdl2.dll" "$name/LICENSE.txt" \
    "$name/README.txt" "$name/life.exe")
e2e_expect_eq "the zip's files" "$expected" "$(zipinfo -1 "$zip" | LC_ALL=C sort)"

place="$E2E_TMP/Spiele für Zoë"
mkdir -p "$place"
timeout 60 unzip -q "$zip" -d "$place"
echo "unpacked into $place"
folder="$place/$name"
# life.exe is the program built, stripped of its debug information; the DLL and its licence are
# the files built.
e2e_expect_eq "sections of life.exe named .debug*" "" \
    "$("$objdump" -h "$folder/life.exe" | awk '$2 ~ /^\.debug/ { print $2 }')"
mkdir "$E2E_TMP/stripped"
"$strip" --strip-all --preserve-dates -o "$E2E_TMP/stripped/life.exe" "$life"
for pair in "life.exe:$E2E_TMP/stripped/life.exe" "3rd/lib/win32/sdl2.dll:$sdl2_dll" \
    "3rd/lib/win32/LICENSE.txt:$sdl2_license"; do
    cmp -s "$folder/${pair%%:*}" "${pair#*:}" ||
        e2e_fail "${pair%%:*} in the zip differs from ${pair#*:}"
done
version=${name#life-}
version=${version%-windows-x64}
e2e_expect_eq "README.txt's first line" "Life $version for Windows (64-bit)"$'\r' \
    "$(head -n1 "$folder/README.txt")"

# The licence: the Copyright field, an empty line and the stand-alone License paragraph's text,
# unindented, with " ." as an empty line; every line ends in CR LF, for Notepad.
holder=$(sed -n 's/^Copyright: //p' "$copyright")
terms=$(awk -v RS= '/^License: / { print }' "$copyright" | sed '1d; s/^ //; s/^\.$//')
e2e_expect_eq "LICENSE.txt" "Copyright $holder"$'\n\n'"$terms" \
    "$(tr -d '\r' <"$folder/LICENSE.txt")"
e2e_expect_eq "lines of LICENSE.txt that end in CR" "$(wc -l <"$folder/LICENSE.txt")" \
    "$(grep -c $'\r$' "$folder/LICENSE.txt")"

mkdir -p "$E2E_TMP/elsewhere"
cd "$E2E_TMP/elsewhere"
e2e_start_xvfb
windows_start_wine
windows_start_program "$folder/life.exe"
e2e_find_window
echo "the window shows"
e2e_keys q
e2e_wait_exit 120
e2e_expect_eq "exit status after q" 0 "$E2E_STATUS"
[[ ! -s $E2E_ERR ]] || e2e_fail "standard error is not empty:" "$(windows_show_report)"
echo "zip test passed"
