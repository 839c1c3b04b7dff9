#!/bin/sh
# Makes the README's pictures on a virtual X display (xvfb-run): each window
# test saves its grab of the window (QWidget::grab()): the engine's main
# window during a simulated call (docs/images/main-window-call.png), the
# designer with the demo script open (docs/images/designer.png) and the
# voicemail manager with a few boxes (docs/images/voicemail-manager.png).
#
#   scripts/screenshot.sh [build folder]      (default: build)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja
cmake --build "$build" -j3 --target engine_window_grab designer_tests vmmanager_window_grab
mkdir -p docs/images
HV_SCREENSHOT="$PWD/docs/images/main-window-call.png" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1024x768x24" "$build/tests/engine_window_grab" --gtest_brief=1
echo "written: docs/images/main-window-call.png"
HV_DESIGNER_SCREENSHOT="$PWD/docs/images/designer.png" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1024x768x24" "$build/tests/designer_tests" \
    --gtest_filter='DesignerPicture.*' --gtest_brief=1
echo "written: docs/images/designer.png"
HV_SCREENSHOT="$PWD/docs/images/voicemail-manager.png" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1024x768x24" "$build/tests/vmmanager_window_grab" --gtest_brief=1
echo "written: docs/images/voicemail-manager.png"
