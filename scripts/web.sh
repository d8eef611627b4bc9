#!/usr/bin/env bash
# Builds the web page (CMake preset web: build-web/) and serves the site on 127.0.0.1 to try it
# in a browser on this computer; the server prints the address to open, and Ctrl-C stops it.
# Use: bash scripts/web.sh [PORT]      (8000 unless given)
# On a fresh Debian 12 machine, run as root, it first installs the packages it needs and enables
# Debian's source packages.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
require_packages cmake ninja-build dpkg-dev emscripten python3
require_source_packages

port=${1:-8000}
cmake --preset web
cmake --build --preset web --target web_site
# The site of the version just built: an older version's site may still be beside it.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-web/CMakeCache.txt)
site=build-web/web/life-$version-web
exec python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port"
