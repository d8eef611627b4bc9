#!/usr/bin/env bash
# Checks scripts/jobs.sh, which ends what the CI's scripts start. A job (job.sh) with a child of
# each kind those scripts start is stopped by SIGINT, SIGTERM, SIGHUP, a failing step and its own
# end, and none of what it started is left. A run stopped outright (SIGKILL) is waited for by
# the next run in its folder, which ends what it left and says so; a run still working is
# waited for and left alone. The cases run side by side, each in a folder of its own.
#
# Usage: jobs_test.sh [JOBS_SH]: the file checked, scripts/jobs.sh unless given.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
JOBS_SH=$(realpath "${1:-$here/../../scripts/jobs.sh}")
export JOBS_SH
root=$(mktemp -d)
# Every wait for a job has this bound in seconds, generous for a busy machine.
limit=120

# ended PID: whether process PID has ended (a zombie, not yet waited for, has).
ended() {
    local stat
    { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 0
    [[ ${stat##*) } == Z* ]]
}

# Every process a case starts carries JOBS_TEST=its folder in its environment, which jobs.sh
# leaves as it is, so that what is left is found whatever jobs.sh does.
# tagged FOLDER: the running processes that carry FOLDER's tag (or one under it), a line each.
tagged() {
    local file pid
    for file in $(grep -lszF "JOBS_TEST=$1" /proc/[0-9]*/environ); do
        pid=${file//[^0-9]/}
        ended "$pid" || echo "$pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
    done
}

# Whatever a case left, even when jobs.sh failed to end it, ends with the test.
end_all() {
    local tries
    for ((tries = 0; tries < 50; tries++)); do
        [[ -n $(tagged "$root/") ]] || break
        tagged "$root/" | cut -d' ' -f1 | xargs -r kill -KILL 2>/dev/null || true
        sleep 0.1
    done
    rm -rf "$root"
}
trap end_all EXIT
trap 'exit 1' INT TERM HUP

fail() {
    echo "FAILED: $*"
    exit 1
}

# start FOLDER ARGUMENT...: job.sh ARGUMENT..., tagged with FOLDER, in the background, its output
# in FOLDER/out; job is its id. SIGINT, which a background command of a script ignores, and
# so the test too where it was started so, is let through as from a terminal.
start() {
    local folder=$1
    shift
    mkdir -p "$folder"
    JOBS_TEST=$folder env --default-signal=INT bash "$here/job.sh" "$@" >"$folder/out" 2>&1 &
    job=$!
}

# within SECONDS COMMAND...: whether COMMAND succeeds within SECONDS, tried again and again.
within() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# output FOLDER: the last lines the job of FOLDER wrote.
output() {
    tail -n 20 "$1/out" 2>/dev/null
}

# says FOLDER TEXT: whether the job of FOLDER wrote TEXT (its output may not be open yet).
says() {
    grep -qsF "$2" "$1/out"
}

# ready FOLDER: the job of FOLDER, and each of its children, starts within the bound.
ready() {
    within "$limit" test -e "$1ready" || fail "the job of $1 was not ready within $limit seconds;" \
        "there were: $(ls "$1"); its output:
$(output "$1")"
}

# in_step FOLDER: the job of FOLDER runs its last step and waits for it to end, where the
# kernel tells what a process waits for; a signal that comes before then finds the script
# between two commands, where even a mistaken jobs.sh would be likelier to end well.
in_step() {
    local wchan
    [[ -e ${1}step ]] || return 1
    wchan=$(cat "/proc/$job/wchan" 2>/dev/null) || return 0
    [[ $wchan == do_wait || $wchan == 0 ]]
}

# finished FOLDER STATUS: the job (of FOLDER) ends within the bound with STATUS.
finished() {
    local status=0
    within "$limit" ended "$job" || fail "the job of $1 did not end within $limit seconds; its output:
$(output "$1")"
    # Bash would report a job killed by a signal.
    wait "$job" 2>/dev/null || status=$?
    ((status == $2)) || fail "the exit status of the job of $1: expected $2, got $status; its output:
$(output "$1")"
}

# nothing_left FOLDER: none of the processes of FOLDER's job runs.
nothing_left() {
    local left kind
    left=$(tagged "$1")
    [[ -n $left ]] || return 0
    for kind in child session stubborn python daemon; do
        left=$(sed "s/^$(cat "$1$kind" 2>/dev/null) /&($kind) /" <<<"$left")
    done
    fail "expected none of the job's processes to be left, found:
$left"
}

# stopped FOLDER STEP SIGNAL STATUS: a job with a child of each kind, once they are all
# there, ends by STEP, or by SIGNAL (- for none), with STATUS, leaving none of them.
stopped() {
    local folder=$1 step=$2 signal=$3
    start "$folder" "$folder" "$step"
    ready "$folder"
    if [[ $signal != - ]]; then
        within "$limit" in_step "$folder" || fail "the job of $folder did not wait for its step within" \
            "$limit seconds (it waits for $(cat "/proc/$job/wchan" 2>/dev/null))"
        kill -s "$signal" "$job"
    fi
    finished "$folder" "$4"
    nothing_left "$folder"
}

# A run killed outright: the next run in its folder waits for what it left, then ends it.
killed() {
    local folder=$1
    start "$folder" --lock "${folder}work" 2 "$folder" forever
    ready "$folder"
    kill -KILL "$job"
    finished "$folder" 137
    start "${folder}next/" --alone --lock "${folder}work" 2 "${folder}next/" end
    finished "${folder}next/" 0
    says "${folder}next/" "Waiting up to 2 seconds for the processes that an earlier run" ||
        fail "the next run did not say that it waits: $(output "${folder}next/")"
    says "${folder}next/" "Ending the processes that an earlier run left working in ${folder}work" ||
        fail "the next run did not say that it ends them: $(output "${folder}next/")"
    nothing_left "$folder"
}

# A run killed outright whose processes end while the next run waits: it ends none of them.
killed_ending() {
    local folder=$1
    start "$folder" --alone --lock "${folder}work" "$limit" "$folder" release
    ready "$folder"
    kill -KILL "$job"
    finished "$folder" 137
    start "${folder}next/" --alone --lock "${folder}work" "$limit" "${folder}next/" end
    within "$limit" says "${folder}next/" "Waiting up to $limit seconds for the processes" ||
        fail "the next run did not say that it waits: $(output "${folder}next/")"
    : >"$folder/release"
    finished "${folder}next/" 0
    ! says "${folder}next/" "Ending" || fail "the next run ended processes: $(output "${folder}next/")"
}

# A run still working is waited for as long as it runs, and what it started is left to it.
working() {
    local folder=$1 first
    start "$folder" --alone --lock "${folder}work" 1 "$folder" release
    first=$job
    ready "$folder"
    start "${folder}next/" --alone --lock "${folder}work" 1 "${folder}next/" end
    within "$limit" says "${folder}next/" "Waiting for an earlier run, still working in ${folder}work" ||
        fail "the next run did not say that it waits: $(output "${folder}next/")"
    # Longer than the next run waits for what a run killed outright leaves.
    sleep 3
    ! ended "$first" || fail "the run still working was stopped: $(output "$folder")"
    ! ended "$job" || fail "the next run took the folder from a run still working"
    : >"$folder/release"
    finished "${folder}next/" 0
    job=$first
    finished "$folder" 0
}

# Each case: its name, then the function and its arguments after its folder.
cases=(
    "SIGINT stopped forever INT 130"
    "SIGTERM stopped forever TERM 143"
    "SIGHUP stopped forever HUP 129"
    "failing-step stopped fail - 1"
    "end stopped end - 0"
    "killed killed"
    "killed-ending killed_ending"
    "working working"
)
pids=()
for entry in "${cases[@]}"; do
    read -r name function arguments <<<"$entry"
    # shellcheck disable=SC2086 # the arguments are words
    ("$function" "$root/$name/" $arguments && echo "in $SECONDS seconds") >"$root/$name.log" 2>&1 &
    pids+=($!)
done
failed=0
for i in "${!cases[@]}"; do
    name=${cases[$i]%% *}
    if wait "${pids[$i]}"; then
        echo "ok: $name, $(tail -n1 "$root/$name.log")"
    else
        echo "FAILED: $name"
        sed 's/^/    /' "$root/$name.log"
        failed=1
    fi
done
exit "$failed"
