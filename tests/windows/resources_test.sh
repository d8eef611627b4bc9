#!/usr/bin/env bash
# The resources compiled into life.exe: the icon, every image of it, and the version
# information with the project's version and the copyright line of packaging/copyright.
# Usage: resources_test.sh WINDRES LIFE_EXE VERSION ICON COPYRIGHT
set -euo pipefail
. "$(dirname "$0")/../e2e/lib.sh"
windres=$1
life=$2
version=$3
icon=$4
copyright=$5

resources=$("$windres" -i "$life" -O rc)
# An .ico file starts with 0, 1 and the number of its images, 16-bit little-endian each.
images=$(od -An -tu2 -j4 -N2 "$icon" | tr -d ' ')
e2e_expect_eq "icon images in life.exe" "$images" "$(grep -c '/\* RT_ICON \*/' <<<"$resources")"
e2e_expect_eq "icon groups in life.exe" 1 "$(grep -c '/\* RT_GROUP_ICON \*/' <<<"$resources")"

versioninfo=$(sed -n '/ VERSIONINFO$/,$p' <<<"$resources")
numbers="${version//./, }, 0"
e2e_expect_match "the file version" "FILEVERSION $numbers"$'\n' "$versioninfo"
e2e_expect_match "the product version" "PRODUCTVERSION $numbers"$'\n' "$versioninfo"
for field in FileVersion ProductVersion; do
    e2e_expect_match "the $field string" "VALUE \"$field\", \"$version\""$'\n' "$versioninfo"
done
e2e_expect_match "the product name" 'VALUE "ProductName", "Life"' "$versioninfo"
holder=$(sed -n 's/^Copyright: //p' "$copyright")
e2e_expect_match "the copyright line" "VALUE \"LegalCopyright\", \"Copyright $holder\""$'\n' \
    "$versioninfo"
echo "resources test passed: $images icon images, version $version"
