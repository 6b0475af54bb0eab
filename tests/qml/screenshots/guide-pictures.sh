#!/usr/bin/env bash
# Makes the first-run guide's nine pictures (resources/image/1.png to 9.png) from our own
# main window: screenshots under a 1920x1080 Xvfb screen at the window's first-run size,
# then, with ImageMagick, everything dimmed but the places each step's caption names,
# which get a frame.
#   tests/qml/screenshots/guide-pictures.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail
build=${1:-build/asan}
out=${2:-resources/image}
tool="$build/tests/kiv_screenshots_notices"
convert=/usr/bin/convert
[ -x "$convert" ] || convert=convert
raw=$(mktemp -d)
trap 'rm -rf "$raw"' EXIT
export ASAN_OPTIONS=detect_leaks=0
xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" env QT_QPA_PLATFORM=xcb \
    "$tool" --guide "$raw"
mkdir -p "$out"
for step in 1 2 3 4 5 6 7 8 9; do
    args=("$raw/step-$step.png" -fill black -colorize 66)
    frames=()
    while read -r n x y w h; do
        [ "$n" = "$step" ] || continue
        [ "$w" -gt 0 ] && [ "$h" -gt 0 ] || continue
        args+=("(" "$raw/step-$step.png" -crop "${w}x${h}+${x}+${y}" +repage ")"
               -geometry "+${x}+${y}" -composite)
        frames+=(-draw "roundrectangle $x,$y $((x + w - 1)),$((y + h - 1)) 6,6")
    done < "$raw/regions.txt"
    args+=(-fill none -stroke "#FFD23F" -strokewidth 3 "${frames[@]}")
    "$convert" "${args[@]}" -strip -define png:compression-level=9 "$out/$step.png"
    echo "wrote $out/$step.png"
done
