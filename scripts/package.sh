#!/usr/bin/env bash
# Builds the packages that users install into dist/. On a fresh Debian 12 machine, run as root,
# it first installs the packages it needs. The version comes from project() in CMakeLists.txt.
# Outside a git checkout (an exported tree), SOURCE_DATE_EPOCH must be given.
#
# Usage: scripts/package.sh [deb] [windows] [web]: the packages named, or all three.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh

packages=("$@")
((${#packages[@]} > 0)) || packages=(deb windows web)
for package in "${packages[@]}"; do
    [[ $package =~ ^(deb|windows|web)$ ]] ||
        { echo "usage: scripts/package.sh [deb] [windows] [web]" >&2; exit 2; }
done
wanted() {
    [[ " ${packages[*]} " == *" $1 "* ]]
}

# Every file in the packages carries this time, as the Reproducible Builds project specifies: the
# caller's SOURCE_DATE_EPOCH, else the last commit's time (packaging/source_date_epoch.cmake,
# which says what to do where there is neither). With the compilers' prefix maps
# (cmake/reproducible.cmake) the same commit gives the same packages, wherever it is built.
require_packages cmake git
SOURCE_DATE_EPOCH=$(cmake -P packaging/source_date_epoch.cmake)
export SOURCE_DATE_EPOCH
# What nothing else gives a mode takes it from the umask: the folders CPack makes in the Debian
# package, and the members of the .deb itself. The same for every build, whoever runs it.
umask 022

mkdir -p dist

# ---------------------------------------------------------------------------------------------
# The Debian package, dist/life_<version>_amd64.deb: a Release build installed under /usr with
# the program in /usr/games (preset "package"), packed by CPack (preset "deb"). dpkg-shlibdeps
# (dpkg-dev), which reads the program's libraries with `file`, computes its dependencies.
if wanted deb; then
    require_packages cmake ninja-build g++ libsdl2-dev dpkg-dev file gzip
    cmake --preset package
    cmake --build --preset package
    # A package left by an earlier version is never mistaken for this one.
    rm -f build-package/life_*.deb dist/life_*.deb
    cpack --preset deb
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-package/CMakeCache.txt)
    deb=life_${version}_amd64.deb
    cp "build-package/$deb" "dist/$deb"
    echo "Wrote dist/$deb"
fi

# ---------------------------------------------------------------------------------------------
# Windows: dist/life-<version>-windows-x64.zip, with life.exe and the SDL2.dll cross-built from
# Debian's SDL2 source (CMake preset windows; tools/windows-check checks it under Wine).
# Only what ships is built here: without the tests, which need Wine.
if wanted windows; then
    require_packages cmake ninja-build dpkg-dev gcc-mingw-w64-x86-64-posix \
        g++-mingw-w64-x86-64-posix zip
    require_source_packages
    rm -f build-windows/life-*-windows-x64.zip dist/life-*-windows-x64.zip
    cmake --preset windows -DLIFE_TESTS=OFF
    cmake --build --preset windows --target windows_zip
    cp build-windows/life-*-windows-x64.zip dist/
fi

# ---------------------------------------------------------------------------------------------
# The web: dist/life-<version>-web.zip, the site with the page, life.js and life.wasm, SDL2
# built from Debian's SDL2 source and linked in (CMake preset web; tools/web-check checks it in
# headless Chromium). Only the site is built here.
if wanted web; then
    require_packages cmake ninja-build dpkg-dev emscripten zip
    require_source_packages
    rm -f build-web/life-*-web.zip dist/life-*-web.zip
    cmake --preset web
    cmake --build --preset web --target web_site
    cp build-web/life-*-web.zip dist/
fi
