#!/usr/bin/env bash
# Builds the project and runs every test. On a fresh Debian 12 machine, run as root, it first
# installs the packages it needs.
#
# Usage: scripts/test.sh [--packages]: with --packages it stops once the packages are installed.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh

# Build tools and test frameworks; SDL2's headers to build, its library for the tests to load;
# an X server and input driver for the tests that run the program in a window, with xmodmap to
# lay out their keyboard, and Debian's Python with numpy, Pillow and python3-xlib for the
# picture model and the window's pixels; a Wayland compositor (sway) for the checks on a scaled
# desktop, with grim to read its pixels, wtype to type, Mesa's EGL for the program to draw
# there, and libwayland-dev, pkg-config and wlroots' source (for its protocol's description) to
# build their virtual pointer.
require_packages cmake ninja-build g++ make libgtest-dev libgmock-dev libbenchmark-dev \
    libsdl2-dev libsdl2-2.0-0 xvfb xauth xdotool x11-utils \
    libgl1-mesa-dri libglx-mesa0 x11-xserver-utils python3 python3-numpy python3-pil \
    python3-xlib clang libclang-rt-14-dev sway grim wtype libegl1 libegl-mesa0 libwayland-dev \
    pkg-config dpkg-dev
require_source_packages
[[ ${1-} != --packages ]] || exit 0

# Each pass below is a workflow preset (CMakePresets.json): configure, build, then test.
# The main build (preset "default", in build/): warnings are errors here, as in CI.
# scripts/run.sh configures the same build/ without the tests (preset "program"); each preset
# states every option, so neither takes the other's from CMake's cache.
cmake --workflow --preset default

# ---------------------------------------------------------------------------------------------
# The Release build of the program and the tests, warnings as errors: the optimiser's analyses
# warn of things the main build's never sees. Its unit tests run; the end-to-end tests, which
# take minutes, run in the main build.
cmake --workflow --preset release

# ---------------------------------------------------------------------------------------------
# The sanitizer pass: the whole suite again, built with AddressSanitizer (and its LeakSanitizer)
# and UndefinedBehaviorSanitizer. Any report ends the process that made it and fails its test.
# Leaks are checked at every exit; only those that tests/lsan.supp names, in libraries loaded at
# run time, are let through.
# The test preset "asan" sets the sanitizers' options.
cmake --workflow --preset asan

# ---------------------------------------------------------------------------------------------
# Fuzzing with libFuzzer, which needs clang, under AddressSanitizer and UndefinedBehaviorSanitizer:
# the committed inputs are replayed, then each fuzzer runs for half a minute from a copy of its
# corpus (fuzz/CMakeLists.txt), the two side by side, each on a core of its own (the test
# preset "fuzz" runs two tests at a time).
cmake --workflow --preset fuzz
