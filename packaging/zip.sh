#!/usr/bin/env bash
# Packs FOLDER, with whatever it holds, into ZIP as one folder of that name, so that the same
# files always give the same bytes: the entries sorted by name, every time EPOCH (seconds since
# 1970), every mode rw-r--r--, or rwxr-xr-x for folders and programs, and no owner or other
# attribute of the machine that packed it. FOLDER itself is left as it is.
# Usage: zip.sh EPOCH ZIP FOLDER
set -euo pipefail
epoch=$1
zip=$(realpath -m "$2")
folder=$3
if [[ ! $epoch =~ ^[0-9]+$ ]]; then
    echo "zip.sh: the time '$epoch' is not a number of seconds since 1970" >&2
    exit 1
fi
name=$(basename "$folder")
stage=$(mktemp -d "$zip.XXXXXX")
trap 'rm -rf "$stage"' EXIT
cp -R "$folder" "$stage/$name"
cd "$stage"
chmod -R u=rwX,go=rX "$name"
find "$name" -exec touch -h -d "@$epoch" {} +
rm -f "$zip"
# -X leaves out the owner and the extra times; the time zip does write is local time, so the
# zone is fixed. Folders named in the list are stored as entries of their own.
find "$name" | LC_ALL=C sort | TZ=UTC zip -X -q -@ "$zip"
