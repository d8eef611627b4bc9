#!/usr/bin/env bash
# life.exe without SDL2.dll, with standard error redirected to a file and on a console: the
# load-failure report, with exit status 1. Wine gives the system's messages in the user's
# language, taken from the locale; a Russian one makes the reason Cyrillic, which must reach a
# file in UTF-8, unchanged, and a console in the console's code page.
# Usage: load_failure_test.sh LIFE_EXE SDL2_DLL
set -euo pipefail
. "$(dirname "$0")/../e2e/lib.sh"
. "$(dirname "$0")/wine.sh"
life=$1

alone="$E2E_TMP/alone"
windows_folder "$alone" "$life"
cd "$E2E_TMP"
windows_start_wine

windows_run 60 wine "$alone/life.exe"
e2e_expect_eq "exit status without SDL2.dll" 1 "$E2E_STATUS"
windows_expect_load_report
echo "without SDL2.dll: exit status 1, the report on standard error:"
windows_show_report

# A Russian locale, built from glibc's sources into a folder of the check's own.
locale_dir="$E2E_TMP/locale"
mkdir -p "$locale_dir"
timeout 120 localedef -i ru_RU -f UTF-8 "$locale_dir/ru_RU.UTF-8"
russian=(LOCPATH="$locale_dir" LC_ALL=ru_RU.UTF-8)

windows_run 60 "${russian[@]}" wine "$alone/life.exe"
e2e_expect_eq "exit status without SDL2.dll, in Russian" 1 "$E2E_STATUS"
windows_expect_load_report non-ascii
echo "in Russian: a reason in the user's language, in UTF-8:"
windows_show_report

# On a terminal Wine gives the program a console, whose output code page is the locale's (866
# for Russian) and which shows what it is given in UTF-8 on the terminal. So the reason reads
# right there only if the program converted it to that code page: UTF-8 bytes would show as
# code page 866 characters.
console="$E2E_TMP/console"
E2E_ERR_TO="console:$console" windows_run 60 "${russian[@]}" wine "$alone/life.exe"
e2e_expect_eq "exit status on a console" 1 "$E2E_STATUS"
grep -qF "3rd\\lib\\win32\\sdl2 - $E2E_REASON" "$console" ||
    e2e_fail "the console does not show \"$E2E_REASON\":" "$(sed 's/^/    | /' "$console")"
echo "on a console: it shows \"$E2E_REASON\""
echo "load failure test passed"
