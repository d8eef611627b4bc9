#!/usr/bin/env bash
# A job as the CI's scripts run theirs, for jobs_test.sh: it sources JOBS_SH, starts a child of
# each kind those scripts start, writing their ids to DIR, and takes its last STEP
# (forever, fail, end, or release once DIR/release is there).
# Usage: job.sh [--alone] [--lock FOLDER SECONDS] DIR STEP
set -euo pipefail
alone=
lock=()
while [[ $1 == --* ]]; do
    case $1 in
    --alone) alone=1; shift ;;
    --lock) lock=("$2" "$3"); shift 3 ;;
    esac
done
dir=$1 step=$2
. "$JOBS_SH"
job_begin
((${#lock[@]} == 0)) || job_lock "${lock[@]}"

if [[ -z $alone ]]; then
    # Each child writes its id (to the file $0) once it is what it stays, the same process.
    record='echo $$ >"$0.new" && mv "$0.new" "$0" && exec sleep infinity'
    # A child.
    bash -c "$record" "$dir/child" &
    # A grandchild in a session of its own.
    bash -c 'setsid bash -c "$1" "$0" & wait' "$dir/session" "$record" &
    # A grandchild that ignores SIGTERM and whose environment lacks the mark, as Chromium's
    # processes write over theirs; its parent ends on SIGTERM and leaves it to another.
    bash -c 'env -u LIFE_JOBS bash -c "trap \"\" TERM; $1" "$0" & wait' "$dir/stubborn" \
        "$record" &
    # A child of Python's, which does not inherit the descriptors Python does not name.
    python3 -c 'import subprocess, sys; subprocess.run(["bash", "-c"] + sys.argv[1:])' \
        "$record" "$dir/python" &
    # A daemon: forked twice, in a session of its own, left to another parent at once.
    bash -c '(setsid bash -c "$1" "$0" &)' "$dir/daemon" "$record"
    for kind in child session stubborn python daemon; do
        until [[ -e $dir/$kind ]]; do
            sleep 0.05
        done
    done
fi
: >"$dir/ready"

case $step in
forever) job_run bash -c ': >"$0" && exec sleep infinity' "$dir/step" ;;
fail) job_run false ;;
end) ;;
release) job_run bash -c 'until [[ -e $0 ]]; do sleep 0.1; done' "$dir/release" ;;
esac
