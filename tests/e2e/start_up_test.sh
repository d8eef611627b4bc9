#!/usr/bin/env bash
# The real program where what it starts from is broken: a copy of SDL2 cut short beside it,
# and no /proc to find its own folder through. Each is a failed candidate, reported with its
# reason: with the system's SDL2 there, the program runs on that and quits with status 0 on
# `q`; with the system's SDL2 hidden as well, the report lists both candidates and the status
# is 1. Never a signal, never a hang.
#
# The system's SDL2 is hidden, and /proc taken away, in a mount namespace of the program's own
# (unshare, as root); where no namespace can be made, those cases are skipped, said so, and
# the test ends with status 77 after the others.
#
# A build with AddressSanitizer (--address-sanitizer) starts through keep_driver_loaded.sh, and
# skips the cases without /proc: the sanitizer itself cannot run without it.
# Usage: start_up_test.sh PROGRAM [--address-sanitizer]
set -euo pipefail
. "$(dirname "$0")/lib.sh"
program=$1
sanitized=${2-}
launcher=()
if [[ $sanitized == --address-sanitizer ]]; then
    launcher=("$(cd "$(dirname "$0")" && pwd)/keep_driver_loaded.sh")
fi

system_sdl=$(ldconfig -p | awk '$1 == "libSDL2-2.0.so.0" { print $NF; exit }')
[[ -n $system_sdl ]] || e2e_fail "the system's SDL2 (libSDL2-2.0.so.0) is not installed"
system_sdl=$(readlink -f "$system_sdl")

mkdir -p "$E2E_TMP/program/3rd/lib/linux" "$E2E_TMP/cwd"
cp "$program" "$E2E_TMP/program/life"
bundled="$E2E_TMP/program/3rd/lib/linux/libSDL2-2.0.so.0"
: >"$E2E_TMP/empty"

# namespaced SETUP...: sets `namespaced` to the command that runs a command in a mount namespace
# of its own, where "hide-sdl" has put an empty file over the system's SDL2 library and
# "no-proc" an empty file system over /proc.
namespaced() {
    local setup=""
    for word in "$@"; do
        case $word in
        hide-sdl) setup+="mount --bind '$E2E_TMP/empty' '$system_sdl' && " ;;
        no-proc) setup+="mount -t tmpfs none /proc && " ;;
        esac
    done
    namespaced=(unshare --mount --propagation private bash -c "$setup exec \"\$@\"" namespace)
}

namespace_works() {
    namespaced hide-sdl no-proc
    "${namespaced[@]}" test ! -e /proc/self/exe -a ! -s "$system_sdl" 2>/dev/null
}

# runs_and_quits WHAT COMMAND...: the program opens its window, `q` ends it with status 0.
runs_and_quits() {
    local what=$1
    shift
    e2e_start_program "$@"
    e2e_find_window
    e2e_keys q
    e2e_wait_exit 30
    e2e_expect_eq "$what: exit status after q" 0 "$E2E_STATUS"
    e2e_expect_no_report
}

# fails_to_load WHAT BUNDLED_REASON COMMAND...: the program ends with status 1 and the report
# of a failed load: the bundled candidate with a reason matching BUNDLED_REASON, then the
# system's candidate with the system's reason.
fails_to_load() {
    local what=$1 bundled_reason=$2 status=0
    shift 2
    (cd "$E2E_TMP/cwd" && timeout -k 5 30 "$@" </dev/null 2>"$E2E_TMP/stderr") || status=$?
    e2e_expect_eq "$what: exit status (124 is a hang, above 128 a signal)" 1 "$status"
    local report
    mapfile -t report < <(sed -n '/^$/,$p' "$E2E_TMP/stderr")
    e2e_expect_eq "$what: the failure's type, after a line break" sdl::LibraryLoadError \
        "${report[1]-}"
    e2e_expect_eq "$what: the message" "  Failed to load one or more shared libraries:" \
        "${report[3]-}"
    e2e_expect_match "$what: the bundled candidate's reason" \
        "^	3rd/lib/linux/libSDL2-2.0.so.0 - $bundled_reason" "${report[4]-}"
    e2e_expect_match "$what: the system's candidate and the system's reason" \
        "^	libSDL2-2.0.so.0 - /.*/libSDL2-2.0.so.0[.0-9]*: file too short$" "${report[5]-}"
}

e2e_start_xvfb

for length in 4096 100000 1000000; do
    head -c "$length" "$system_sdl" >"$bundled"
    runs_and_quits "SDL2 cut to $length bytes beside the program" \
        "${launcher[@]}" "$E2E_TMP/program/life"
done

if ! namespace_works; then
    echo "SKIP: no mount namespace can be made here (unshare --mount needs root): the cases" \
        "without the system's SDL2 and without /proc were not run" >&2
    exit 77
fi

namespaced hide-sdl
for length in 4096 100000 1000000; do
    head -c "$length" "$system_sdl" >"$bundled"
    fails_to_load "SDL2 cut to $length bytes beside the program, none in the system" \
        "the file is truncated: it holds $length bytes, but its contents reach to byte [0-9]+$" \
        "${namespaced[@]}" "${launcher[@]}" "$E2E_TMP/program/life"
done

if [[ $sanitized == --address-sanitizer ]]; then
    echo "the cases without /proc were not run: AddressSanitizer needs /proc" >&2
    echo "start-up test passed"
    exit 0
fi

# Without /proc the program's folder cannot be found, so the bundled candidate, a complete
# copy of SDL2 here, cannot be either.
cp "$system_sdl" "$bundled"
namespaced no-proc
runs_and_quits "no /proc" "${namespaced[@]}" "$E2E_TMP/program/life"
namespaced no-proc hide-sdl
fails_to_load "no /proc, none in the system" \
    "the program's own folder cannot be found \(/proc/self/exe: No such file or directory\)$" \
    "${namespaced[@]}" "$E2E_TMP/program/life"
echo "start-up test passed"
