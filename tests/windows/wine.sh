# Shared by the checks of the Windows program, sourced after ../e2e/lib.sh, whose scratch
# folder, clean-up, X server, window and picture functions they use. The Wine environment
# (WINEPREFIX of a ready prefix, WINEARCH, WINEDEBUG, WINEDLLOVERRIDES, a UTF-8 LC_ALL) comes
# from the caller.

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

# windows_run SECONDS [VAR=VALUE...] COMMAND...: runs COMMAND, with those settings added to its
# environment, to its end, and fails if it takes longer than SECONDS; sets E2E_STATUS.
windows_run() {
    local seconds=$1
    shift
    e2e_start_program env "$@"
    e2e_wait_exit "$seconds"
}

# windows_expect_load_report [non-ascii]: fails unless E2E_ERR holds a load-failure report: a
# line break, the description in UTF-8, whose message is "Failed to load one or more shared
# libraries:", a line feed, a tab, the candidate, " - " and the system's reason, which is not
# empty and has no surrounding white space. Leaves the reason in E2E_REASON; with "non-ascii",
# it must have characters outside ASCII.
windows_expect_load_report() {
    E2E_REASON=$(/usr/bin/python3 - "$E2E_ERR" "${1:-}" <<'PYTHON'
import sys

report = open(sys.argv[1], "rb").read()
if not report.startswith(b"\n"):
    sys.exit("the report does not start with a line break: %r" % report[:40])
try:
    text = report.decode("utf-8")
except UnicodeDecodeError as error:
    sys.exit("the report is not UTF-8: %s" % error)
header = "  Failed to load one or more shared libraries:\n\t3rd\\lib\\win32\\sdl2 - "
if not text.startswith("\nsdl::LibraryLoadError\n") or header not in text:
    sys.exit("not a load-failure report: %r" % text)
reason = text.split(header, 1)[1].split("\n", 1)[0]
if not reason or reason != reason.strip():
    sys.exit("the reason is empty or has surrounding white space: %r" % reason)
if sys.argv[2] == "non-ascii" and reason.isascii():
    sys.exit("the reason has no characters outside ASCII: %r" % reason)
print(reason)
PYTHON
    ) || e2e_fail "no load-failure report on standard error (exit status $E2E_STATUS):" \
        "$(sed 's/^/    | /' "$E2E_ERR")"
}

# Shows a report, indented, in the check's output.
windows_show_report() {
    sed 's/^/    | /' "$E2E_ERR"
}
