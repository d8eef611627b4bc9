#!/usr/bin/env bash
# Makes the Wine prefix PREFIX (the environment names it as WINEPREFIX too) and marks it ready
# with PREFIX.ready; a prefix already marked ready, say kept from a build folder made anew, is
# kept. Wine's output goes to PREFIX.log: the services that the first start leaves running
# would keep a pipe open.
# Usage: wine_prefix.sh PREFIX
set -euo pipefail
prefix=$1
if [[ -f $prefix.ready ]]; then
    exit 0
fi
rm -rf "$prefix" "$prefix.ready"
timeout 30 wineserver -k >/dev/null 2>&1 || true
timeout 300 wineboot -i </dev/null >"$prefix.log" 2>&1
timeout 120 wineserver -w </dev/null >>"$prefix.log" 2>&1
touch "$prefix.ready"
