#!/usr/bin/env bash
# Runs a Windows program under Wine for CTest: wine_run.sh PROGRAM ARGUMENT...
# The Wine environment comes from the caller (wine.cmake).
#
# A Wine server started here lives on for a minute after its last program, so that the runs
# that follow save its start; a first program starts the services that every later one would
# otherwise wait for. Those services keep the output of the run that started them open as long
# as the server lives, so it goes to /dev/null here: on CTest's pipe it would hold the test.
set -euo pipefail
if timeout 30 wineserver -p60 </dev/null >/dev/null 2>&1; then
    timeout 120 wine cmd /c exit </dev/null >/dev/null 2>&1 || true
fi
exec wine "$@"
