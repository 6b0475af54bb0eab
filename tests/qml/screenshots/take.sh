#!/usr/bin/env bash
# Writes screenshots of every widget and the dialog frame, in both themes, on both scene
# graphs, under a 1920x1080 Xvfb screen:  tests/qml/screenshots/take.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail
build=${1:-build/asan}
out=${2:-$build/screenshots}
tool="$build/tests/kiv_screenshots"
export ASAN_OPTIONS=detect_leaks=0
xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" env QT_QPA_PLATFORM=xcb "$tool" "$out"
xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" env QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software "$tool" "$out"
echo "screenshots in $out/opengl and $out/software"
# The splash and the main window: every page signed in, in both languages and themes, at
# 1200x720 and the screen's size (page_<page>_<en|zh>_<theme>_<size>.png), and a few open
# popups and dialogs.
xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" env QT_QPA_PLATFORM=xcb \
    "$build/tests/kiv_screenshots_main" "$out/mainwindow"
echo "main window screenshots in $out/mainwindow"
