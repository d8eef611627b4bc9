#!/usr/bin/env bash
# Builds the project and runs every test. On a fresh Debian 12 machine, run as root, it first
# installs the packages it needs.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh

require_packages cmake ninja-build g++ make libgtest-dev libgmock-dev libbenchmark-dev

# The main build: warnings are errors here, as in CI.
cmake -S . -B build -G Ninja -DLIFE_WERROR=ON
cmake --build build
ctest --test-dir build --output-on-failure --timeout 600
