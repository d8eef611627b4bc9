#!/usr/bin/env bash
# After scripts/package.sh: builds the three packages again with it, from a copy of the sources
# in a folder of another name, in another time zone and with another umask, and checks that
# each has the bytes of the one in dist/, every file SOURCE_DATE_EPOCH's time and no folder's
# path (diffoscope, where installed, shows what differs). The second Windows build makes its
# own SDL2.dll, from a copy of the first one's SDL2 source; the second web build, to keep this
# short, links the first one's SDL2 (LIFE_SDL2_FROM), whose build takes minutes longer. A build
# of the program with debug information, outside the source tree, must hold no folder's path
# (readelf, strings).
#
# Usage: reproducible_test.sh [--build]. The second builds go to build-again/; with --build
# they are made and nothing is compared, which CI does while other checks run, once the
# Windows and web builds are there. Without it the packages are compared, built again first
# unless build-again/ holds them for the sources as they stand.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/packages.sh"
require_packages cmake ninja-build g++ libsdl2-dev dpkg-dev file gzip zip unzip binutils \
    gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix emscripten
. "$root/tests/e2e/lib.sh"
[[ $# == 0 || $* == --build ]] || e2e_fail "usage: $0 [--build]"

SOURCE_DATE_EPOCH=$(cmake -P "$root/packaging/source_date_epoch.cmake")
export SOURCE_DATE_EPOCH

# cached FOLDER NAME: the value of NAME in the CMake cache of the build folder FOLDER.
cached() {
    sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"
}
# The first builds' SDL2: built in their folders, or taken from another (LIFE_SDL2_FROM).
windows_sdl2=$(cached "$root/build-windows" LIFE_SDL2_FROM)
windows_sdl2=${windows_sdl2:-$root/build-windows}/sdl2
sdl2_source=$(cached "$root/build-windows" LIFE_SDL2_SOURCE)
sdl2_source=${sdl2_source:-$windows_sdl2/source}
web_sdl2=$(cached "$root/build-web" LIFE_SDL2_FROM)
web_sdl2=${web_sdl2:-$root/build-web}

# Another time zone than the first build's at SOURCE_DATE_EPOCH (zip writes local times), in
# POSIX form, which needs no time zone database, and another umask.
for zone in LIFE-09:30 LIFE+03:30; do
    [[ $(TZ=$zone date -d "@$SOURCE_DATE_EPOCH" +%z) != $(date -d "@$SOURCE_DATE_EPOCH" +%z) ]] &&
        break
done
[[ $(umask) == 0077 ]] && other_umask=0022 || other_umask=0077

# The sources as they stand, uncommitted changes included, without the builds: the files git
# knows of, or, outside a git checkout, everything but the build folders, dist/ and the record
# of the run that holds the checkout (scripts/jobs.sh).
sources=$E2E_TMP/sources.tar
if [[ $(git -C "$root" rev-parse --show-toplevel 2>/dev/null) -ef $root ]]; then
    (cd "$root" && git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf -)
else
    tar -C "$root" --exclude='./build*' --exclude=./dist --exclude=./.cache \
        --exclude=./.life-jobs -cf - .
fi >"$sources"
# What the second builds are made of: build-again/ made of anything else is built again.
made_of="$(sha256sum <"$sources" | cut -d' ' -f1) $zone $other_umask $sdl2_source $web_sdl2"
another=$root/build-again
copy=$another/life-again
debug_build=$another/out-of-tree/debug

# The second builds run side by side, through scripts/package.sh as the first ones, in the copy
# (no git checkout: SOURCE_DATE_EPOCH is given), each package alone. The Windows and web build
# folders are configured first with their SDL2's source and SDL2 (the cache keeps them). Each
# file of the copy takes the other umask, as a checkout made with it would. What they were
# made of is written last: a build stopped midway leaves nothing that counts as built.
build_again() {
    echo "Building the packages again in the time zone $zone, umask $other_umask"
    rm -rf "$another"
    mkdir -p "$copy"
    (umask "$other_umask" && tar -C "$copy" --no-same-permissions -xf - &&
        cp -R "$sdl2_source" "$another/sdl2-source") <"$sources"
    local builds=() failed=() entry
    # build NAME COMMAND...: runs COMMAND in the copy, in that time zone and umask, in the
    # background, its output in NAME.log.
    build() {
        local name=$1
        shift
        (cd "$copy" && umask "$other_umask" && TZ=$zone "$@") >"$another/$name.log" 2>&1 &
        builds+=("$name:$!")
    }
    build deb bash scripts/package.sh deb
    build windows bash -c 'cmake --preset windows -DLIFE_TESTS=OFF -DLIFE_SDL2_SOURCE="$1" &&
        bash scripts/package.sh windows' - "$another/sdl2-source"
    build web bash -c 'cmake --preset web -DLIFE_TESTS=OFF -DLIFE_SDL2_FROM="$1" &&
        bash scripts/package.sh web' - "$web_sdl2"
    build debug bash -c 'cmake --preset program -B "$1" -DCMAKE_BUILD_TYPE=Debug &&
        cmake --build "$1" --target life' - "$debug_build"
    for entry in "${builds[@]}"; do
        wait "${entry#*:}" ||
            failed+=("${entry%%:*}" "$(tail -n 40 "$another/${entry%%:*}.log")")
    done
    ((${#failed[@]} == 0)) || e2e_fail "building again failed:" "${failed[@]}"
    echo "$made_of" >"$another/made-of"
}

if [[ ${1-} == --build || $(cat "$another/made-of" 2>/dev/null) != "$made_of" ]]; then
    build_again
else
    echo "build-again/ holds the packages built again from these sources"
fi
[[ ${1-} != --build ]] || exit 0

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/build-package/CMakeCache.txt" \
    2>/dev/null) || true
[[ -n $version ]] || e2e_fail "no version: run scripts/package.sh first"
deb=life_${version}_amd64.deb
windows_zip=life-${version}-windows-x64.zip
web_zip=life-${version}-web.zip
for package in "$deb" "$windows_zip" "$web_zip"; do
    [[ -f $root/dist/$package ]] || e2e_fail "no dist/$package: run scripts/package.sh first"
done

# unpack PACKAGE FOLDER: the package's files, as users get them, in FOLDER.
unpack() {
    mkdir -p "$2"
    case $1 in
    *.deb) dpkg-deb -x "$1" "$2" ;;
    *.zip) unzip -q "$1" -d "$2" ;;
    esac
}

# listing PACKAGE: each entry with its mode, owner, size, time and name.
listing() {
    case $1 in
    *.deb) dpkg-deb --fsys-tarfile "$1" | TZ=UTC tar -tv --full-time ;;
    *.zip) TZ=UTC zipinfo -T "$1" ;;
    esac
}

# show_difference FIRST SECOND: what differs between two packages.
show_difference() {
    local first=$1 second=$2 name
    name=$(basename "$first")
    if command -v diffoscope >/dev/null; then
        timeout 600 diffoscope --text - "$first" "$second" | head -n 200 || true
        return
    fi
    diff <(listing "$first") <(listing "$second") || true
    unpack "$first" "$E2E_TMP/differ/first/$name"
    unpack "$second" "$E2E_TMP/differ/second/$name"
    diff -r --brief "$E2E_TMP/differ/first/$name" "$E2E_TMP/differ/second/$name" || true
    if [[ $first == *.deb ]]; then
        mkdir -p "$E2E_TMP/differ/control"
        for side in first second; do
            dpkg-deb -e "${!side}" "$E2E_TMP/differ/control/$side"
        done
        diff -r "$E2E_TMP/differ/control/first" "$E2E_TMP/differ/control/second" || true
    fi
}

failures=()
# Entry times: the Debian package's exact, the zips' in DOS time, two seconds to a step.
deb_time=$(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S')
zip_times=$(for offset in -1 0 1; do
    date -u -d "@$((SOURCE_DATE_EPOCH + offset))" '+%Y%m%d.%H%M%S'
done)
for package in "$deb" "$windows_zip" "$web_zip"; do
    first=$root/dist/$package
    second=$copy/dist/$package
    if cmp -s "$first" "$second"; then
        echo "same bytes: $package ($(sha256sum <"$first" | cut -d' ' -f1))"
    else
        echo "DIFFERENT: $package, dist/ and $second"
        show_difference "$first" "$second"
        failures+=("$package differs between the two builds")
    fi

    case $package in
    *.deb) times=$(listing "$first" | awk '{ print $4 " " $5 }' | sort -u)
        [[ $times == "$deb_time" ]] ||
            failures+=("$package: entry times other than $deb_time: $(tr '\n' ' ' <<<"$times")") ;;
    *.zip) times=$(listing "$first" | awk 'NF >= 8 && $1 ~ /^[-d]/ { print $7 }' | sort -u)
        [[ $times != *$'\n'* ]] && grep -qxF -- "$times" <<<"$zip_times" ||
            failures+=("$package: entry times other than $SOURCE_DATE_EPOCH's: $times") ;;
    esac

    # No program, library or script in it holds either build's folders.
    unpack "$first" "$E2E_TMP/unpacked/$package"
    while IFS= read -r -d '' file; do
        if grep -aqF -e "$root" -e "$another" "$file"; then
            failures+=("$package: ${file#"$E2E_TMP/unpacked/$package/"} holds a build folder's path")
        fi
    done < <(find "$E2E_TMP/unpacked/$package" -type f -print0)
done

# The program built with debug information outside the source tree names its files relative
# to the folders, and holds none of them: neither the compile directory in its debug
# information (readelf) nor any string (strings) names the build folder, the sources' or the
# first build's.
program=$debug_build/life
readelf --debug-dump=info "$program" >"$E2E_TMP/debug-info.txt"
grep -qE 'DW_AT_name .*: source/app\.cpp$' "$E2E_TMP/debug-info.txt" ||
    failures+=("$program has no debug information for source/app.cpp")
strings -a "$program" >"$E2E_TMP/strings.txt"
for folder in "$debug_build" "$copy" "$root"; do
    if grep -qF "$folder" "$E2E_TMP/debug-info.txt"; then
        failures+=("the debug information of $program holds $folder:"
            "$(grep -F "$folder" "$E2E_TMP/debug-info.txt" | sed 's/^ *<[^>]*> *//' | sort -u |
                head -n 5)")
    fi
    if grep -qF "$folder" "$E2E_TMP/strings.txt"; then
        failures+=("$program holds $folder:" "$(grep -F "$folder" "$E2E_TMP/strings.txt" |
            sort -u | head -n 5)")
    fi
done

((${#failures[@]} == 0)) || e2e_fail "the builds are not reproducible:" "${failures[@]}"
echo "The three packages rebuild to the same bytes, and no build holds its folders."
