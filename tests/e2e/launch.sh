#!/usr/bin/env bash
# The one launcher of the end-to-end checks: runs a command with its standard error where the
# check wants it, and standard input or output closed if asked. It replaces itself with the
# command (exec), so that the command keeps this process, its id and its exit status.
#
# Usage: launch.sh [--closed-input] [--closed-output] STDERR COMMAND...
# STDERR is one of:
#   FILE          that file, written from its start (/dev/full is a full disk)
#   closed        closed
#   broken        a pipe that nobody reads: every write fails
#   console:FILE  a terminal of its own (script(1)) for standard input, output and error, whose
#                 output goes to FILE; Wine makes it the program's console
# Other descriptors are passed on as they are.
set -euo pipefail

while [[ ${1-} == --closed-* ]]; do
    case $1 in
    --closed-input) exec 0<&- ;;
    --closed-output) exec 1>&- ;;
    *) echo "launch.sh: unknown option $1" >&2; exit 2 ;;
    esac
    shift
done
(($# >= 2)) || { echo "usage: launch.sh [--closed-input] [--closed-output] STDERR COMMAND..." >&2; exit 2; }
stderr=$1
shift

case $stderr in
closed)
    exec "$@" 2>&-
    ;;
broken)
    # Opened for reading and writing first, so that opening the writing end alone does not
    # wait for a reader; closing that then leaves a pipe that nobody will ever read.
    folder=$(mktemp -d "${TMPDIR:-/tmp}/life-launch.XXXXXX")
    mkfifo "$folder/pipe"
    exec 3<>"$folder/pipe" 2>"$folder/pipe" 3<&-
    rm -rf "$folder"
    exec "$@"
    ;;
console:*)
    # script(1) runs its command through $SHELL; printf %q quotes it for bash.
    command=$(printf '%q ' "$@")
    SHELL=/bin/bash exec script -qec "$command" "${stderr#console:}" </dev/null >/dev/null 2>&1
    ;;
*)
    exec "$@" 2>"$stderr"
    ;;
esac
