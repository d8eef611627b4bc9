#!/usr/bin/env bash
# Runs an end-to-end check written in Python on an X server of its own, and for the Windows
# program with Wine ready on it: the servers are started here (lib.sh, ../windows/wine.sh) and
# stopped when the check ends, whichever way. The check starts and drives the program itself
# (harness.py).
#
# Usage: session.sh CHECK...
#        session.sh --windows [--dpi DPI] LIFE_EXE SDL2_DLL CHECK...
# CHECK is the check's command and its arguments. With --windows, life.exe and SDL2.dll are
# laid out in a folder of their own, which becomes the working folder, and the command that
# starts the program there is appended to CHECK's arguments: wine start /exec FOLDER\life.exe,
# as ../windows/wine.sh's windows_start_program starts it. The Wine environment comes from the
# caller (../windows/wine.cmake); with --dpi the check runs in a copy of its prefix whose
# screens are scaled to DPI dots per inch (../windows/wine.sh).
set -euo pipefail
. "$(dirname "$0")/lib.sh"

e2e_start_xvfb
if [[ $1 == --windows ]]; then
    . "$(dirname "$0")/../windows/wine.sh"
    shift
    if [[ $1 == --dpi ]]; then
        windows_scaled_prefix "$2"
        shift 2
    fi
    folder="$E2E_TMP/program"
    windows_folder "$folder" "$1" "$2"
    shift 2
    cd "$folder"
    windows_start_wine
    "$@" wine start /exec "$(windows_path "$folder/life.exe")"
else
    "$@"
fi
