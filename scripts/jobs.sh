# Sourced by the scripts that build and check (.ci/run, tools/*-check): what such a script
# starts ends with it, on every way out (success, failure, SIGINT, SIGTERM, SIGHUP), however far
# it went: into process groups of its own (timeout, ninja, CTest), sessions of its own (Wine's
# server, Chromium's crash handler) or to another parent. Each process started after job_begin
# carries the script's mark in its environment (LIFE_JOBS, which children inherit, a mark per
# script that called job_begin above it), and the script ends every process that carries it.

# Makes this script the owner of what it starts from here on: marks it, and stops it all when
# the script ends or is stopped. A script with an EXIT trap of its own calls job_stop in it.
job_begin() {
    _job_mark=life${$}x${RANDOM}${RANDOM}
    export LIFE_JOBS="${LIFE_JOBS:+$LIFE_JOBS }$_job_mark"
    trap job_stop EXIT
    trap 'exit 129' HUP
    trap 'exit 130' INT
    trap 'exit 143' TERM
}

# job_processes MARK: the running processes that carry MARK, and their descendants (Chromium's
# processes write over the environment they were started with), one a line: the id and the
# start time, which tells the process from a later one given the same id. The script itself
# and its subshells show the environment it was started with, which holds no mark of its own.
job_processes() {
    local mark=$1
    (
        # What runs here does not carry the mark itself. Processes that end while they are read
        # are no failure.
        unset LIFE_JOBS
        set +e +o pipefail
        marked=$(grep -lszE "^LIFE_JOBS=(.* )?$mark( .*)?\$" /proc/[0-9]*/environ |
            sed 's|^/proc/\([0-9]*\)/environ$|\1|' | paste -sd' ')
        # "pid (name) state parent ... start time (the 22nd field) ...": the name may hold ") ".
        cat /proc/[0-9]*/stat 2>/dev/null | awk -v marked="$marked" '
            {
                split(substr($0, match($0, /.*\) /) + RLENGTH), field, " ")
                if (field[1] == "Z")
                    next
                started[$1] = field[20]
                children[field[2]] = children[field[2]] " " $1
            }
            END {
                n = split(marked, queue)
                for (i = 1; i <= n; i++) {
                    pid = queue[i]
                    if (!(pid in started) || pid in done)
                        continue
                    done[pid] = 1
                    print pid, started[pid]
                    m = split(children[pid], more)
                    for (j = 1; j <= m; j++)
                        queue[++n] = more[j]
                }
            }'
    )
}

# job_started PID: the start time of process PID, or nothing once it has ended (a zombie has).
job_started() {
    local stat fields
    { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 0
    read -ra fields <<<"${stat##*) }"
    [[ ${fields[0]} == Z ]] || echo "${fields[19]}"
}

# Ends every process that carries this script's mark, and their descendants (job_end).
job_stop() {
    [[ -n ${_job_mark-} ]] || return 0
    # A second Ctrl-C while stopping does not cut the stop short.
    trap '' HUP INT TERM
    job_end "$_job_mark"
}

# job_end MARK: ends every process that carries MARK, and their descendants: SIGTERM, and
# SIGKILL to those still there ten seconds later. Each is asked once: the clean-ups that
# SIGTERM starts, and what they start, are let run until then.
job_end() {
    local mark=$1 deadline=$((SECONDS + 10)) entry
    local -A asked=()
    local -a entries
    while :; do
        mapfile -t entries < <(job_processes "$mark")
        # Those asked already stay on the list while they run, even once their parent has
        # gone and left them to another.
        for entry in "${!asked[@]}"; do
            [[ "${entry% *} $(job_started "${entry% *}")" != "$entry" ]] || entries+=("$entry")
        done
        ((${#entries[@]} > 0)) || return 0
        for entry in "${entries[@]}"; do
            if ((SECONDS >= deadline)); then
                kill -KILL "${entry% *}" 2>/dev/null || true
            elif [[ -z ${asked[$entry]-} ]]; then
                kill -TERM "${entry% *}" 2>/dev/null || true
                asked[$entry]=1
            fi
        done
        sleep 0.2
    done
}

# job_run COMMAND...: runs COMMAND to its end and returns its status. It runs in the
# background, waited for, so that a signal to the script stops it at once: for a command in the
# foreground, bash would run the script's trap only after the command had ended by itself.
job_run() {
    local pid status=0
    "$@" &
    pid=$!
    wait "$pid" || status=$?
    return "$status"
}

# job_run_limited SECONDS WHAT COMMAND...: job_run, with COMMAND stopped after SECONDS (0: no
# limit), which then fails, saying that WHAT took too long.
job_run_limited() {
    local seconds=$1 what=$2 status=0
    shift 2
    job_run timeout "$seconds" "$@" || status=$?
    if ((status == 124 && seconds > 0)); then
        echo "$what did not end within $seconds seconds" >&2
    fi
    return "$status"
}

# job_lock FOLDER [SECONDS]: takes FOLDER for this script (flock, and its mark in FOLDER/.life-jobs,
# since what Python starts does not inherit the lock). A run killed outright leaves processes
# that a later run waits SECONDS (60) for and then ends; README.md, "Build and run every test".
job_lock() {
    local folder=$1 seconds=${2:-60} lock pid started mark left said= deadline=
    mkdir -p "$folder"
    exec {lock}<"$folder"
    while :; do
        left=
        # A run that is gone: its processes are left over. A half-written record is no mark.
        if read -r pid started mark 2>/dev/null <"$folder/.life-jobs" &&
            [[ $mark =~ ^life[0-9]+x[0-9]+$ && $(job_started "$pid") != "$started" ]]; then
            left=$(job_processes "$mark")
        fi
        if [[ -z $left ]] && flock -n "$lock"; then
            break
        elif [[ -z $left ]]; then
            [[ -n $said ]] || echo "Waiting for an earlier run, still working in $folder, to end"
            said=1
        elif [[ -z $deadline ]]; then
            echo "Waiting up to $seconds seconds for the processes that an earlier run," \
                "stopped outright, left working in $folder"
            deadline=$((SECONDS + seconds))
        elif ((SECONDS >= deadline)); then
            echo "Ending the processes that an earlier run left working in $folder:" \
                "they did not end within $seconds seconds"
            job_end "$mark"
        fi
        sleep 0.5
    done
    echo "$$ $(job_started $$) $_job_mark" >"$folder/.life-jobs"
}
