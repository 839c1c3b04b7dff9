#!/bin/sh
# Makes the README's screenshots: the engine's main window during a simulated
# call and the number loader after a load. Each window test runs on a virtual
# X display (xvfb-run) and saves its grab of the window (QWidget::grab()) as
# docs/images/main-window-call.png and docs/images/number-loader.png.
#
#   scripts/screenshot.sh [build folder]      (default: build)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja
cmake --build "$build" -j3 --target engine_window_grab numberloader_window_grab
mkdir -p docs/images
HV_SCREENSHOT="$PWD/docs/images/main-window-call.png" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1024x768x24" "$build/tests/engine_window_grab" --gtest_brief=1
echo "written: docs/images/main-window-call.png"
HV_SCREENSHOT="$PWD/docs/images/number-loader.png" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1024x768x24" "$build/tests/numberloader_window_grab" --gtest_brief=1
echo "written: docs/images/number-loader.png"
