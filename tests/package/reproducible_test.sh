#!/usr/bin/env bash
# After scripts/package.sh: builds the three packages again in a folder of another name, the
# zips' builds reusing the first SDL2 (LIFE_SDL2_FROM), and checks that each has the bytes of
# the one in dist/, every file SOURCE_DATE_EPOCH's time and no folder's path (diffoscope, where
# installed, shows what differs).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/packages.sh"
require_packages cmake ninja-build g++ libsdl2-dev dpkg-dev file gzip zip unzip \
    gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix emscripten
. "$root/tests/e2e/lib.sh"

if [[ -z ${SOURCE_DATE_EPOCH-} ]]; then
    SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
fi
export SOURCE_DATE_EPOCH
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/build-package/CMakeCache.txt" \
    2>/dev/null) || true
[[ -n $version ]] || e2e_fail "no version: run scripts/package.sh first"
deb=life_${version}_amd64.deb
windows_zip=life-${version}-windows-x64.zip
web_zip=life-${version}-web.zip
for package in "$deb" "$windows_zip" "$web_zip"; do
    [[ -f $root/dist/$package ]] || e2e_fail "no dist/$package: run scripts/package.sh first"
done

# The sources as they stand, uncommitted changes included, without the builds.
copy=$E2E_TMP/another/life-again
mkdir -p "$copy"
(cd "$root" && git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf -) |
    tar -C "$copy" -xf -

# The three builds run side by side: their configure steps run one process at a time.
# build NAME COMMAND...: runs COMMAND in the copy in the background, its output in NAME.log.
builds=()
build() {
    local name=$1
    shift
    (cd "$copy" && "$@") >"$E2E_TMP/$name.log" 2>&1 &
    builds+=("$name:$!")
}
build deb bash -c 'cmake --preset package && cmake --build --preset package && cpack --preset deb'
build windows bash -c 'cmake --preset windows -DLIFE_TESTS=OFF -DLIFE_SDL2_FROM="$1" &&
    cmake --build --preset windows --target windows_zip' - "$root/build-windows"
build web bash -c 'cmake --preset web -DLIFE_TESTS=OFF -DLIFE_SDL2_FROM="$1" &&
    cmake --build --preset web --target web_site' - "$root/build-web"
echo "Building the packages again in $copy"
failed=()
for entry in "${builds[@]}"; do
    wait "${entry#*:}" || failed+=("${entry%%:*}" "$(tail -n 40 "$E2E_TMP/${entry%%:*}.log")")
done
((${#failed[@]} == 0)) || e2e_fail "building again failed:" "${failed[@]}"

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
    case $package in
    *.deb) second=$copy/build-package/$package ;;
    *windows*) second=$copy/build-windows/$package ;;
    *) second=$copy/build-web/$package ;;
    esac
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

    # No program, library or script in it holds either folder's path.
    unpack "$first" "$E2E_TMP/unpacked/$package"
    while IFS= read -r -d '' file; do
        if grep -aqF -e "$root" -e "$copy" "$file"; then
            failures+=("$package: ${file#"$E2E_TMP/unpacked/$package/"} holds a build folder's path")
        fi
    done < <(find "$E2E_TMP/unpacked/$package" -type f -print0)
done

((${#failures[@]} == 0)) || e2e_fail "the packages are not reproducible:" "${failures[@]}"
echo "The three packages rebuild to the same bytes."
