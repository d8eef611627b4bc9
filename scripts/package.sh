#!/usr/bin/env bash
# Builds what users install and leaves it in dist/. On a fresh Debian 12 machine, run as root,
# it first installs the packages it needs.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
mkdir -p dist

# ---------------------------------------------------------------------------------------------
# Windows: dist/life-<version>-windows-x64.zip, with life.exe and the SDL2.dll cross-built from
# Debian's SDL2 source (CMake preset windows; tools/windows-check checks it under Wine).
# Only what ships is built here: without the tests, which need Wine.
require_packages cmake ninja-build dpkg-dev gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix
require_source_packages
rm -f build-windows/life-*-windows-x64.zip dist/life-*-windows-x64.zip
cmake --preset windows -DLIFE_TESTS=OFF
cmake --build --preset windows --target windows_zip
cp build-windows/life-*-windows-x64.zip dist/
