#!/usr/bin/env bash
# Rebuilds banner.png and glyph.png from draw_pictures.cpp (needs qt6-base-dev and
# fonts-dejavu-core). The PNGs are committed; the program's build does not run this.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -std=c++17 -fPIC -Wall -Wextra -Werror -o "$work/draw_pictures" draw_pictures.cpp \
    $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$work/draw_pictures" .
