#!/usr/bin/env bash
# Runs a check again and again beside extra busy processes (stress-ng), to show that it holds on
# a loaded machine: a timed check must pass every run, for it fails only on a fault. Each run's
# outcome, its time and the load average before and after go to standard output and to
# LOG_FOLDER/runs.txt, the check's own output to LOG_FOLDER/run-N.log. As root it installs
# stress-ng when missing, as the project's scripts do.
#
# Usage: tests/under_load.sh [--runs N] [--busy N] LOG_FOLDER COMMAND...
#   --runs N   how many runs (10)
#   --busy N   busy processes beside the check, at normal priority (two a core)
# Exit status 0 when every run passed, else 1. For example, from the worktree:
#   bash tests/under_load.sh /tmp/soak ctest --preset default -R '^e2e_soak$' -V
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
require_packages stress-ng

runs=10
busy=$((2 * $(nproc)))
while [[ ${1-} == --* ]]; do
    case $1 in
    --runs) runs=$2 ;;
    --busy) busy=$2 ;;
    *) echo "under_load.sh: unknown option $1" >&2; exit 2 ;;
    esac
    shift 2
done
(($# >= 2)) || { sed -n '8,12p' "$0" >&2; exit 2; }
folder=$1
shift
mkdir -p "$folder"

load() {
    cut -d' ' -f1 /proc/loadavg
}

# The busy processes live as long as this script, and are stopped on every way out.
stress-ng --cpu "$busy" --timeout 4h >"$folder/stress-ng.log" 2>&1 &
stress=$!
trap 'kill "$stress" 2>/dev/null || true; wait "$stress" 2>/dev/null || true' EXIT
sleep 5

passed=0
for ((run = 1; run <= runs; run++)); do
    before=$(load)
    began=$SECONDS
    if "$@" >"$folder/run-$run.log" 2>&1; then
        outcome=passed
        passed=$((passed + 1))
    else
        outcome="FAILED (exit status $?)"
    fi
    line="run $run of $runs: $outcome in $((SECONDS - began)) s, load $before -> $(load), $busy busy processes"
    echo "$line" | tee -a "$folder/runs.txt"
done
echo "$passed of $runs runs passed" | tee -a "$folder/runs.txt"
((passed == runs))
