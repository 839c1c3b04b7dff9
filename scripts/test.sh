#!/usr/bin/env bash
# Installs what is needed, builds and runs every test.
#   scripts/test.sh              the normal build in build/
#   scripts/test.sh --sanitize   the ASan/UBSan build in build-sanitize/
#   scripts/test.sh --tsan       the ThreadSanitizer build in build-tsan/: the
#                                telephony control's and the voice-board
#                                stand-in's tests only
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build
build_type=RelWithDebInfo
if [ "${1:-}" = "--sanitize" ]; then
  build_dir=build-sanitize
  build_type=Sanitize
elif [ "${1:-}" = "--tsan" ]; then
  build_dir=build-tsan
  build_type=Tsan
fi
werror=OFF
lean=OFF # CI's normal build: -O1, line tables only, benchmarks unoptimised
# Each test binary one CTest test that runs all its cases in one process (a
# process start costs more than most cases: the normal build's run takes a
# fifth of the CPU); a developer's normal build keeps one CTest test a case.
whole=OFF
if [ "${CI:-}" = "true" ]; then
  werror=ON
  lean=ON
  whole=ON
fi
[ "$build_type" = "RelWithDebInfo" ] || whole=ON

bash scripts/setup.sh
# Let ccache share results between checkouts in different folders.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=true
# Depend mode: no extra preprocessor run for each source the cache misses
# (every one on a new machine).
export CCACHE_DEPEND=true
# scripts/fuzz.sh configures build-sanitize/ with these same arguments.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" -DHV_WERROR="$werror" -DHV_CI_LEAN="$lean" \
  -DHV_TEST_WHOLE_BINARIES="$whole"
export QT_QPA_PLATFORM=offscreen
if [ "$build_type" = "Tsan" ]; then
  # The threads of the control and of the switch; a race fails its test.
  cmake --build "$build_dir" -j "$(nproc)" --target zktel_tests zktel_gc_tests zktel_library_tests zktel_play_tests zktel_dialling_tests voiceboard_tests zkTel
  export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
  for dir in telcontrol platform/voiceboard; do
    ctest --test-dir "$build_dir/$dir" --output-on-failure -j "$(nproc)" --no-tests=error
  done
  exit 0
fi
cmake --build "$build_dir" -j "$(nproc)"
if [ "$build_type" = "Sanitize" ]; then
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
  export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" --no-tests=error
