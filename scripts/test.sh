#!/usr/bin/env bash
# Installs what is needed, builds and runs every test.
#   scripts/test.sh              the normal build in build/
#   scripts/test.sh --sanitize   the ASan/UBSan build in build-sanitize/
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build
build_type=RelWithDebInfo
if [ "${1:-}" = "--sanitize" ]; then
  build_dir=build-sanitize
  build_type=Sanitize
fi
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi

bash scripts/setup.sh
# Let ccache share results between checkouts in different folders.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=true
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" -DHV_WERROR="$werror"
cmake --build "$build_dir" -j "$(nproc)"

export QT_QPA_PLATFORM=offscreen
if [ "$build_type" = "Sanitize" ]; then
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
  export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" --no-tests=error
