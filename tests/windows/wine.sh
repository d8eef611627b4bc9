# Shared by the checks of the Windows program, sourced after ../e2e/lib.sh, whose scratch
# folder, clean-up, X server, launcher and window functions they use. The Wine environment
# (WINEPREFIX of a ready prefix, WINEARCH, WINEDEBUG, WINEDLLOVERRIDES, a UTF-8 LC_ALL) comes
# from the caller.

_WINDOWS_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Starts a Wine server of the check's own, on the X server of DISPLAY if one is set: a server
# started earlier keeps the display it started with, so a check that starts its X server calls
# this again after. The server ends with the check, and by itself a minute after its last
# program should the check be killed first. A first program starts the services that every
# later one would otherwise wait for. Wine's output goes to files, never to a pipe: those
# services keep the output of the run that started them open as long as the server lives, and
# a reader of the pipe (CTest) would wait for them.
windows_start_wine() {
    timeout 30 wineserver -k </dev/null >/dev/null 2>&1 || true
    timeout 30 wineserver -p60 </dev/null >/dev/null 2>&1
    if [[ -z ${_windows_wine_stopped:-} ]]; then
        e2e_on_exit "timeout 30 wineserver -k </dev/null >/dev/null 2>&1"
        _windows_wine_stopped=yes
    fi
    timeout 120 wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

# windows_scaled_prefix DPI: gives the check a Wine prefix of its own whose screens are scaled to
# DPI dots per inch (Wine's LogPixels: 96 is 100 %, 144 is 150 %), leaving the build's as it is:
# a copy of WINEPREFIX beside it, removed when the check ends, whose files are links to the
# build's but whose registry, which Wine writes, is copied. The scale is set before Wine starts,
# as Wine's programs, its desktop among them, each take it once when they start. Exports
# WINEPREFIX; call it before windows_start_wine.
windows_scaled_prefix() {
    local own file
    own=$(mktemp -d "$WINEPREFIX.scaled.XXXXXX")
    e2e_on_exit "rm -rf '$own'"
    rmdir "$own"
    cp -al "$WINEPREFIX" "$own"
    for file in "$WINEPREFIX"/*.reg; do
        cp --remove-destination "$file" "$own/${file##*/}"
    done
    # Wine reads a key given twice in its registry file as one.
    printf '\n[Control Panel\\\\Desktop]\n"LogPixels"=dword:%08x\n' "$1" >>"$own/user.reg"
    export WINEPREFIX="$own"
}

# windows_folder FOLDER LIFE_EXE [DLL]: lays out FOLDER with life.exe and, if given, DLL as
# 3rd\lib\win32\sdl2.dll, where the program loads SDL2 from.
windows_folder() {
    mkdir -p "$1"
    cp "$2" "$1/life.exe"
    if (($# > 2)); then
        mkdir -p "$1/3rd/lib/win32"
        cp "$3" "$1/3rd/lib/win32/sdl2.dll"
    fi
}

# windows_path FILE: the name of FILE on Wine's drive Z:, which is the Unix root folder.
windows_path() {
    local path=${1//\//\\}
    printf 'Z:%s\n' "$path"
}

# windows_start_program LIFE_EXE: starts the program as e2e_start_program does, through Wine's
# start.exe (/exec), which starts it as a Windows parent does, with its standard handles, waits
# for it and ends with its exit code. Started straight from Unix, the exit status would be
# that of Wine's Unix process instead, which Wine's server kills (SIGKILL) when it is still
# there half a second after the program's last thread has ended: on a loaded machine a clean
# exit after a window, whose Unix process still waits for its other threads to finish, then
# ends with 137 (seen under strace: the server's kill came while the main thread joined one).
windows_start_program() {
    e2e_start_program wine start /exec "$(windows_path "$1")"
}

# windows_run SECONDS [VAR=VALUE...] COMMAND...: runs COMMAND, with those settings added to its
# environment, to its end, and fails if it takes longer than SECONDS; sets E2E_STATUS.
windows_run() {
    local seconds=$1
    shift
    e2e_start_program env "$@"
    e2e_wait_exit "$seconds"
}

# windows_expect_load_report [non-ascii]: fails unless E2E_ERR holds a load-failure report, as
# load_report.py reads it, and leaves its reason in E2E_REASON; with "non-ascii", the reason
# must have characters outside ASCII.
windows_expect_load_report() {
    E2E_REASON=$(timeout 60 "$E2E_PYTHON" "$_WINDOWS_DIR/load_report.py" "$E2E_ERR" "$@") ||
        e2e_fail "no load-failure report on standard error (exit status $E2E_STATUS):" \
            "$(sed 's/^/    | /' "$E2E_ERR")"
}

# Shows a report, indented, in the check's output.
windows_show_report() {
    sed 's/^/    | /' "$E2E_ERR"
}
