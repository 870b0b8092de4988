#!/bin/sh
# Renders the PNG sizes of the application icons from their SVG sources
# (needs rsvg-convert from librsvg2-bin). The PNGs are committed.
set -eu
cd "$(dirname "$0")/../domscout/resources/icons"
for name in domscout whoisdesk; do
    for size in 16 32 48 64 128 256; do
        rsvg-convert -w "$size" -h "$size" "$name.svg" -o "$name-$size.png"
    done
done
