#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the artwork painter and repaints every picture under resources/.
#   render.sh            repaint the pictures
#   render.sh <sheet>    repaint, then also write a contact sheet PNG to <sheet> (ImageMagick)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
resources=$(dirname "$here")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

g++ -std=c++17 -O2 -fPIC -Wall -Wextra -o "$work/paint_art" "$here/paint_art.cpp" \
    $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$work/paint_art" "$resources"

if [ $# -ge 1 ]; then
    sheet=$1
    cd "$resources"
    # Icons at their own size, at the 16 px a push button shows them, and on both skins' faces.
    for name in restore load save ok cancel down right; do
        src=icons/$name.png
        convert "$src" -background none -gravity center -extent 40x40 "$work/$name-1.png"
        convert "$src" -resize 16x16 -background '#efefef' -gravity center -extent 24x24 \
            -scale 200% "$work/$name-2.png"
        convert -size 20x20 gradient:'#b1b2b6'-'#404040' \
            \( "$src" -resize 16x16 \) -gravity center -composite -scale 200% "$work/$name-3.png"
    done
    montage -label '%f' "$work"/*-1.png "$work"/*-2.png "$work"/*-3.png \
        -tile 7x -geometry +6+6 -background '#9a9a9a' "$work/icons.png"
    montage -label '%f' banners/banner.png backgrounds/main.png backgrounds/box.png \
        -tile 1x -geometry +6+6 -background '#9a9a9a' "$work/big.png"
    convert -size 744x368 tile:backgrounds/main.png "$work/main-tiled.png"
    convert -size 744x368 tile:backgrounds/box.png "$work/box-tiled.png"
    montage "$work/big.png" "$work/icons.png" "$work/main-tiled.png" "$work/box-tiled.png" \
        -tile 1x -geometry +4+4 -background '#9a9a9a' "$sheet"
    echo "wrote $sheet"
fi
