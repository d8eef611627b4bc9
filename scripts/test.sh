#!/usr/bin/env bash
# Builds the project and runs every test. On a fresh Debian 12 machine, run as root, it first
# installs the packages it needs.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh

# Build tools and test frameworks; SDL2's headers to build, its library for the tests to load;
# an X server, input driver and screen grabber for the tests that run the program in a window,
# with xmodmap to lay out their keyboard and python3-xlib to ask the window to close.
require_packages cmake ninja-build g++ make libgtest-dev libgmock-dev libbenchmark-dev \
    libsdl2-dev libsdl2-2.0-0 xvfb xauth xdotool x11-utils imagemagick \
    libgl1-mesa-dri libglx-mesa0 x11-xserver-utils python3-xlib clang libclang-rt-14-dev

# The main build: warnings are errors here, as in CI. scripts/run.sh configures the same build/
# without the tests, so the options are stated here rather than taken from CMake's cache.
cmake -S . -B build -G Ninja -DLIFE_WERROR=ON -DLIFE_PROGRAM=ON -DLIFE_TESTS=ON -DLIFE_BENCH=ON
cmake --build build
ctest --test-dir build --output-on-failure --timeout 600

# ---------------------------------------------------------------------------------------------
# The Release build of the program and the tests, warnings as errors: the optimiser's analyses
# warn of things the main build's never sees. Its unit tests run; the end-to-end tests, which
# take minutes, run in the main build.
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLIFE_WERROR=ON \
    -DLIFE_PROGRAM=ON -DLIFE_TESTS=ON
cmake --build build-release
ctest --test-dir build-release --output-on-failure --timeout 600 --label-exclude e2e

# ---------------------------------------------------------------------------------------------
# The sanitizer pass: the whole suite again, built with AddressSanitizer (and its LeakSanitizer)
# and UndefinedBehaviorSanitizer. Any report ends the process that made it and fails its test.
# Leaks are checked at every exit; only those that tests/lsan.supp names, in libraries loaded at
# run time, are let through.
cmake -S . -B build-asan -G Ninja -DLIFE_WERROR=ON -DLIFE_PROGRAM=ON -DLIFE_TESTS=ON \
    -DLIFE_SANITIZE=address,undefined
cmake --build build-asan
ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1 \
LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp \
UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure --timeout 600

# ---------------------------------------------------------------------------------------------
# Fuzzing with libFuzzer, which needs clang, under AddressSanitizer and UndefinedBehaviorSanitizer:
# the committed inputs are replayed, then each fuzzer runs for half a minute from a copy of its
# corpus (fuzz/CMakeLists.txt).
cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DLIFE_WERROR=ON -DLIFE_PROGRAM=ON -DLIFE_TESTS=OFF -DLIFE_FUZZ=ON \
    -DLIFE_SANITIZE=address,undefined
cmake --build build-fuzz
UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir build-fuzz --output-on-failure --timeout 600
