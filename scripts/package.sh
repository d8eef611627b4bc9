#!/usr/bin/env bash
# Builds the packages that users install into dist/. On a fresh Debian 12 machine, run as root,
# it first installs the packages it needs. The version comes from project() in CMakeLists.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh

mkdir -p dist

# ---------------------------------------------------------------------------------------------
# The Debian package, dist/life_<version>_amd64.deb: a Release build installed under /usr with
# the program in /usr/games (preset "package"), packed by CPack (preset "deb"). dpkg-shlibdeps
# (dpkg-dev), which reads the program's libraries with `file`, computes its dependencies.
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
