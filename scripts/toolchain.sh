# Sourced by the checks of the cross-built programs (tools/windows-check, tools/web-check).

# A toolchain file's flags reach a build folder only when the folder is made. Empties FOLDER,
# all but the entries named after it and the record of the run that holds it (.life-jobs,
# scripts/jobs.sh), when TOOLCHAIN has changed since FOLDER was last made with it, so that
# CMake makes it anew, SDL2 included.
# Use: fresh_for_toolchain FOLDER TOOLCHAIN [KEPT...]
fresh_for_toolchain() {
    local folder=$1 toolchain=$2
    shift 2
    local key kept=(! -name .life-jobs)
    key=$(sha256sum "$toolchain" | cut -d' ' -f1)
    if [ -f "$folder/toolchain.key" ] && [ "$(cat "$folder/toolchain.key")" = "$key" ]; then
        return 0
    fi
    local name
    for name in "$@"; do
        kept+=(! -name "$name")
    done
    mkdir -p "$folder"
    find "$folder" -mindepth 1 -maxdepth 1 "${kept[@]}" -exec rm -rf {} +
    echo "$key" > "$folder/toolchain.key"
}
