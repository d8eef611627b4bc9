#!/usr/bin/env bash
# Runs a build of the program made with AddressSanitizer in a window, with Mesa's software
# OpenGL driver, and Mesa's EGL through which it draws on Wayland, loaded for the whole life of
# the process.
#
# SDL unloads the driver when the program shuts down, before LeakSanitizer looks for leaks at
# exit. The driver's memory, still pointed to from the driver's own variables until then, would
# look leaked, and with the driver gone it could not even be told apart by a suppression naming
# the library. Loaded beforehand, the driver stays mapped, so its memory stays reachable and
# every leak left is a real one. AddressSanitizer wants its own library first among the loaded
# ones, which a preloaded library changes; the order does not matter here, as the program is
# linked with the sanitizer and the driver calls nothing of it before it starts.
#
# Usage: keep_driver_loaded.sh PROGRAM [ARGUMENT...]
set -euo pipefail

drivers=(/usr/lib/*/dri/swrast_dri.so)
[[ -e ${drivers[0]} ]] || {
    echo "Mesa's swrast_dri.so is missing (Debian package libgl1-mesa-dri)" >&2
    exit 1
}
egl=(/usr/lib/*/libEGL_mesa.so.0)
[[ -e ${egl[0]} ]] || {
    echo "Mesa's libEGL_mesa.so.0 is missing (Debian package libegl-mesa0)" >&2
    exit 1
}
export LD_PRELOAD=${drivers[0]}:${egl[0]}${LD_PRELOAD:+:$LD_PRELOAD}
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0
exec "$@"
