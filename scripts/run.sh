#!/usr/bin/env bash
# Builds the program into build/life and starts it. On a fresh Debian 12 machine, run as root,
# it first installs the packages it needs. With --build-only it builds and does not start it.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh

build_only=false
case "${1-}" in
"") ;;
--build-only) build_only=true ;;
*)
    echo "usage: $0 [--build-only]" >&2
    exit 2
    ;;
esac

# Build tools and SDL2's headers to build; SDL2's library, which the program loads when it starts.
require_packages cmake ninja-build g++ libsdl2-dev libsdl2-2.0-0

# The preset "program" configures build/ without the tests; scripts/test.sh configures the same
# build/ with them (preset "default"). Each preset states every option, so neither inherits the
# other's choice from CMake's cache, and they share the warning setting, so switching between
# them rebuilds nothing of the program.
cmake --preset program
cmake --build --preset program

if [ "$build_only" = false ]; then
    exec build/life
fi
