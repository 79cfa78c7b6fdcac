#!/bin/sh
# Renders kavo32.svg into the PNG sizes of the icon theme, beside this
# script. Needs rsvg-convert (librsvg2-bin).
set -eu
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" kavo32.svg -o "kavo32-$size.png"
done
