#!/usr/bin/env bash
# The Debian package as users get it: its fields and files, the desktop entry, metainfo and
# manual page validated, lintian without errors; then installed with apt-get, started by name
# from another folder in a real window under Xvfb, quit with q, and removed again.
#
# It installs the package system-wide, so it runs as root and refuses to start while a package
# named life is installed already or /usr/games/life exists: it could not give that copy back.
# Whatever happens, it leaves the machine as it found it: the package, and whatever apt-get
# installed for it, is purged on every way out.
#
# Usage: deb_test.sh [PACKAGE]; by default dist/life_VERSION_amd64.deb, with the version that
# build-package/ (scripts/package.sh) was configured with.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/packages.sh"

if [[ $(id -u) -ne 0 ]]; then
    echo "deb_test.sh installs the package system-wide: run it as root" >&2
    exit 1
fi
# The checkers; an X server, input driver and the picture model's Python for the window.
require_packages lintian desktop-file-utils appstream man-db file imagemagick \
    xvfb xauth xdotool x11-utils libgl1-mesa-dri libglx-mesa0 python3-numpy python3-pil \
    python3-xlib

. "$root/tests/e2e/lib.sh"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/build-package/CMakeCache.txt" \
    2>/dev/null) || true
[[ -n $version ]] || e2e_fail "no version: run scripts/package.sh first"
deb=$(realpath "${1:-$root/dist/life_${version}_amd64.deb}")
[[ -f $deb ]] || e2e_fail "no package at $deb: run scripts/package.sh first"
echo "Checking $deb"

# The program's numbers (its window's title, its colours), from the package's own build.
timeout 900 cmake --build "$root/build-package" --target life_numbers >"$E2E_TMP/numbers.log" \
    2>&1 || e2e_fail "building life_numbers failed:" "$(cat "$E2E_TMP/numbers.log")"
"$root/build-package/life_numbers" >"$E2E_TMP/numbers.json"
export LIFE_NUMBERS=$E2E_TMP/numbers.json

# --- Fields ------------------------------------------------------------------------------

field() {
    dpkg-deb --field "$deb" "$1"
}

e2e_expect_eq "the package's file name" "life_${version}_amd64.deb" "$(basename "$deb")"
e2e_expect_eq "Package" life "$(field Package)"
e2e_expect_eq "Version" "$version" "$(field Version)"
e2e_expect_eq "Architecture" amd64 "$(field Architecture)"
e2e_expect_eq "Section" games "$(field Section)"
e2e_expect_eq "Priority" optional "$(field Priority)"
e2e_expect_match "Maintainer" '^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$' "$(field Maintainer)"
# The C and C++ runtimes as dpkg-shlibdeps found them, and SDL2, which the program loads when it
# starts and which no tool can see.
depends=$(field Depends)
depends_names=$(sed 's/ ([^)]*)//g; s/, /\n/g' <<<"$depends")
for package in libc6 libstdc++6 libgcc-s1 libsdl2-2.0-0; do
    grep -qxF "$package" <<<"$depends_names" ||
        e2e_fail "Depends does not name $package" "  actual: '$depends'"
done
# A synopsis, then an extended description of some lines.
description=$(field Description)
e2e_expect_match "the synopsis" '^[A-Z].{10,79}$' "$(head -n 1 <<<"$description")"
extended_lines=$(tail -n +2 <<<"$description" | wc -l)
((extended_lines >= 3)) || e2e_fail "the extended description is too short" \
    "  expected: 3 lines or more" "  actual:   $extended_lines: $(tail -n +2 <<<"$description")"

# --- Files -------------------------------------------------------------------------------

# Every file with its mode and owner; folders all drwxr-xr-x root/root.
expected_files="-rw-r--r-- root/root ./usr/share/applications/life.desktop
-rw-r--r-- root/root ./usr/share/doc/life/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/life/copyright"
for size in 128 16 22 24 256 32 48 64; do
    expected_files+=$'\n'"-rw-r--r-- root/root ./usr/share/icons/hicolor/${size}x${size}/apps/life.png"
done
expected_files+="
-rw-r--r-- root/root ./usr/share/icons/hicolor/scalable/apps/life.svg
-rw-r--r-- root/root ./usr/share/man/man6/life.6.gz
-rw-r--r-- root/root ./usr/share/metainfo/org.example.life.metainfo.xml
-rwxr-xr-x root/root ./usr/games/life"
listing=$(dpkg-deb --contents "$deb")
e2e_expect_eq "the package's files" "$(sort <<<"$expected_files")" \
    "$(awk '$1 !~ /^d/ { print $1, $2, $6 }' <<<"$listing" | sort)"
e2e_expect_eq "folders that are not drwxr-xr-x root/root" "" \
    "$(awk '$1 ~ /^d/ && ($1 != "drwxr-xr-x" || $2 != "root/root")' <<<"$listing")"

unpacked=$E2E_TMP/unpacked
dpkg-deb --extract "$deb" "$unpacked"
e2e_expect_match "the program, as file(1) sees it" 'ELF 64-bit .*x86-64.*, stripped$' \
    "$(file -b "$unpacked/usr/games/life")"
for png in "$unpacked"/usr/share/icons/hicolor/*x*/apps/life.png; do
    size=$(basename "$(dirname "$(dirname "$png")")")
    e2e_expect_eq "the size of the icon in $size" "$size" "$(/usr/bin/identify -format %wx%h "$png")"
done
e2e_expect_eq "the changelog's first line" "life ($version) unstable; urgency=medium" \
    "$(zcat "$unpacked/usr/share/doc/life/changelog.gz" | head -n 1)"
e2e_expect_match "the copyright file's format" '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' \
    "$(head -n 1 "$unpacked/usr/share/doc/life/copyright")"

# --- Validators --------------------------------------------------------------------------

desktop=$unpacked/usr/share/applications/life.desktop
report=$(desktop-file-validate "$desktop" 2>&1) || e2e_fail "desktop-file-validate failed:" "$report"
e2e_expect_eq "desktop-file-validate's remarks" "" "$report"
report=$(appstreamcli validate --no-net "$unpacked"/usr/share/metainfo/*.metainfo.xml 2>&1) ||
    e2e_fail "appstreamcli validate failed:" "$report"
echo "$report"
# man prints what it finds wrong in the page on standard error.
report=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$unpacked/usr/share/man/man6/life.6.gz" 2>&1 >/dev/null) ||
    e2e_fail "man could not show the manual page:" "$report"
e2e_expect_eq "man's warnings about the manual page" "" "$report"

report=$(timeout 600 lintian --info "$deb" 2>&1 | grep -v '^running with root privileges') || true
echo "lintian: ${report:-no remarks}"
if grep -q '^E: ' <<<"$report"; then
    e2e_fail "lintian reports errors:" "$(grep '^E: ' <<<"$report")"
fi

# --- Installed ---------------------------------------------------------------------------

installed_state() {
    dpkg-query --show --showformat='${db:Status-Abbrev}' "$1" 2>/dev/null || true
}

case "$(installed_state life)" in
"" | "un "*) ;;
*) e2e_fail "the package life is on this machine already ($(installed_state life)):" \
    "  this check installs and removes its own copy, and would not give that one back;" \
    "  remove it first (apt-get purge life)" ;;
esac
[[ ! -e /usr/games/life ]] ||
    e2e_fail "/usr/games/life exists already: this check would replace it and then remove it"

# The packages that apt-get is about to install for this one, besides this one itself.
plan=$(timeout 300 apt-get install --simulate "$deb" 2>&1) ||
    e2e_fail "apt-get cannot install the package:" "$plan"
added=$(awk '$1 == "Inst" && $2 != "life" { print $2 }' <<<"$plan")

# Purges the package and what came with it, on every way out.
purge_installed() {
    local package leftovers=()
    for package in life $added; do
        case "$(installed_state "$package")" in
        "" | "un "*) ;;
        *) leftovers+=("$package") ;;
        esac
    done
    ((${#leftovers[@]} == 0)) && return 0
    echo "Purging ${leftovers[*]}"
    DEBIAN_FRONTEND=noninteractive timeout 300 apt-get purge -y -qq "${leftovers[@]}" >/dev/null
}
e2e_on_exit purge_installed

[[ -z $added ]] || echo "apt-get installs with it: $added"
DEBIAN_FRONTEND=noninteractive timeout 600 apt-get install -y -qq "$deb" >"$E2E_TMP/install.log" 2>&1 ||
    e2e_fail "apt-get install failed:" "$(cat "$E2E_TMP/install.log")"
e2e_expect_eq "the package's state after apt-get install" "ii " "$(installed_state life)"

# Started by name from another folder, with the PATH of Debian's login shells for users, in
# which /usr/games comes after the usual folders.
elsewhere=$E2E_TMP/elsewhere
mkdir "$elsewhere"
cd "$elsewhere"
export PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games
unset SDL_VIDEODRIVER SDL_VIDEO_X11_WMCLASS
e2e_expect_eq "the program that the name life finds" /usr/games/life "$(command -v life)"

e2e_start_xvfb
e2e_start_program life
e2e_find_window

# The desktop entry matches the window by its class, for the panel to show its icon.
wm_class=$(xprop -id "$E2E_WINDOW" WM_CLASS)
startup_class=$(sed -n 's/^StartupWMClass=//p' /usr/share/applications/life.desktop)
e2e_expect_eq "the window's class" "WM_CLASS(STRING) = \"$startup_class\", \"$startup_class\"" \
    "$wm_class"

# The window shows the empty board: the background all over.
e2e_poll 20 "the empty board" e2e_shows

e2e_keys q
e2e_wait_exit 20
e2e_expect_eq "the exit status after q" 0 "$E2E_STATUS"
e2e_expect_no_report
cd "$root"

# --- Removed -----------------------------------------------------------------------------

DEBIAN_FRONTEND=noninteractive timeout 300 apt-get remove -y -qq life >"$E2E_TMP/remove.log" 2>&1 ||
    e2e_fail "apt-get remove failed:" "$(cat "$E2E_TMP/remove.log")"
[[ ! -e /usr/games/life ]] || e2e_fail "/usr/games/life is still there after apt-get remove"
[[ ! -e /usr/share/applications/life.desktop ]] ||
    e2e_fail "the desktop entry is still there after apt-get remove"
e2e_expect_match "the package's state after apt-get remove" '^(|un .*)$' "$(installed_state life)"

echo "PASS: the Debian package installs, starts by name, quits with q and is removed"
