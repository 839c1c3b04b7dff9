#!/bin/sh
# Makes the README's pictures on a virtual X display (xvfb-run): each window
# test saves its grab of the window (QWidget::grab()) as the file its
# variable names: the engine's main window during a simulated call, the
# designer with the demo script open, the voicemail manager with a few boxes,
# the log viewer after a demo call, the number loader after a load.
#
#   scripts/screenshot.sh [build folder]      (default: build)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja
cmake --build "$build" -j3 --target engine_window_grab designer_tests vmmanager_window_grab logviewer_tests numberloader_window_grab
mkdir -p docs/images

# grab VARIABLE PICTURE TEST [GTEST FILTER]
grab() {
  env "$1=$PWD/docs/images/$2" QT_QPA_PLATFORM=xcb \
      xvfb-run -a -s "-screen 0 1024x768x24" "$build/tests/$3" --gtest_filter="${4:-*}" --gtest_brief=1
  echo "written: docs/images/$2"
}
grab HV_SCREENSHOT main-window-call.png engine_window_grab
grab HV_DESIGNER_SCREENSHOT designer.png designer_tests 'DesignerPicture.*'
grab HV_SCREENSHOT voicemail-manager.png vmmanager_window_grab
grab HV_SCREENSHOT log-viewer.png logviewer_tests ViewerFixture.GrabAfterADemoCall
grab HV_SCREENSHOT number-loader.png numberloader_window_grab
