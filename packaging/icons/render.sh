#!/usr/bin/env bash
# Renders the program's icon, hicolor/scalable/apps/life.svg, into the PNGs of the usual
# hicolor sizes beside it, into the multi-size Windows icon life.ico, and into the web page's
# icons of 192 and 512 pixels in ../web/icons/, which its manifest names. The results are
# committed; run this after changing the SVG. Run as root on Debian 12, it first installs the
# renderers it needs.
set -euo pipefail
cd "$(dirname "$0")"
. ../../scripts/packages.sh
require_packages librsvg2-bin imagemagick

sizes=(16 22 24 32 48 64 128 256)
# ImageMagick by its own path: a `convert` earlier on PATH may be something else.
convert=/usr/bin/convert
svg=hicolor/scalable/apps/life.svg

for size in "${sizes[@]}"; do
    mkdir -p "hicolor/${size}x${size}/apps"
    rsvg-convert --width "$size" --height "$size" "$svg" \
        --output "hicolor/${size}x${size}/apps/life.png"
done

# Windows picks the size it needs from the one file.
pngs=()
for size in "${sizes[@]}"; do
    pngs+=("hicolor/${size}x${size}/apps/life.png")
done
"$convert" "${pngs[@]}" life.ico

# The sizes a web app manifest needs at least, for the home screen and the splash screen.
mkdir -p ../web/icons
for size in 192 512; do
    rsvg-convert --width "$size" --height "$size" "$svg" --output "../web/icons/life-$size.png"
done
