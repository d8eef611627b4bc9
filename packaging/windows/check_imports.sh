#!/usr/bin/env bash
# Fails unless every DLL that the given executables and DLLs import comes with Windows itself:
# anything else would have to be shipped beside them.
# Usage: check_imports.sh OBJDUMP FILE...
set -euo pipefail
objdump=$1
shift
system_dlls='kernel32|user32|gdi32|winmm|imm32|ole32|oleaut32|version|advapi32|setupapi'
system_dlls+='|shell32|msvcrt|api-ms-win-.*'
for file in "$@"; do
    imports=$("$objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p')
    if grep -qviE "^($system_dlls)\.dll\$" <<<"$imports"; then
        echo "$(basename "$file") needs DLLs that Windows does not have:" >&2
        grep -viE "^($system_dlls)\.dll\$" <<<"$imports" >&2
        exit 1
    fi
done
