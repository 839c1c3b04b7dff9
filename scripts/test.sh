#!/usr/bin/env bash
# Installs what is needed, builds and runs every test.
#   scripts/test.sh              the normal build in build/
#   scripts/test.sh --sanitize   the ASan/UBSan build in build-sanitize/
#   scripts/test.sh --tsan       the ThreadSanitizer build in build-tsan/: the
#                                telephony control's and the voice-board
#                                stand-in's tests only
#   scripts/test.sh --sanitize --configure-only
#                                configures build-sanitize/ and stops (the
#                                fuzz regression run builds its targets there)
# HV_TEST_JOBS=N: tests run at once (default: one a core, two under CI=true).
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
lean=OFF # CI's normal build: clang, -O0, line tables only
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
# Tests run side by side: most of a run's test time is waiting (on calls of
# the simulated switch, on the engine's own timers, on programs it starts),
# so CI runs two tests a core; HV_TEST_JOBS says otherwise.
test_jobs="$(nproc)"
[ "${CI:-}" = "true" ] && test_jobs=$((2 * $(nproc)))
test_jobs="${HV_TEST_JOBS:-$test_jobs}"

bash scripts/setup.sh
# Let ccache share results between checkouts in different folders.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=true
# Depend mode: no extra preprocessor run for each source the cache misses
# (every one on a new machine).
export CCACHE_DEPEND=true
# clang: the sanitized builds in about three fifths of g++'s compile time,
# CI's unoptimised normal build in about half; a developer's normal build
# keeps the system's compiler (g++).
compiler=g++
if [ "$build_type" != "RelWithDebInfo" ] || [ "$lean" = ON ]; then
  compiler=clang++
  export CC=clang CXX=clang++
fi
# A tree configured with another compiler is configured afresh.
if [ -f "$build_dir/CMakeCache.txt" ]; then
  configured=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
  if [ "$(basename "$configured")" != "$compiler" ] && ! { [ "$compiler" = g++ ] && [ "$(basename "$configured")" = c++ ]; }; then
    rm -rf "$build_dir/CMakeCache.txt" "$build_dir/CMakeFiles"
  fi
fi
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" -DHV_WERROR="$werror" -DHV_CI_LEAN="$lean" \
  -DHV_TEST_WHOLE_BINARIES="$whole"
[ "${2:-}" = "--configure-only" ] && exit 0
export QT_QPA_PLATFORM=offscreen
if [ "$build_type" = "Tsan" ]; then
  # The threads of the control and of the switch; a race fails its test.
  cmake --build "$build_dir" -j "$(nproc)" --target zktel_tests zktel_gc_tests zktel_library_tests zktel_play_tests zktel_dialling_tests voiceboard_tests zkTel
  export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
  for dir in telcontrol platform/voiceboard; do
    ctest --test-dir "$build_dir/$dir" --output-on-failure -j "$test_jobs" --no-tests=error
  done
  exit 0
fi
if [ "$build_type" = "Sanitize" ]; then
  # What the tests need only: the programs no test runs (the windows'
  # programs), the benchmarks and the window grabs stay out.
  cmake --build "$build_dir" -j "$(nproc)" --target hv_tests
else
  cmake --build "$build_dir" -j "$(nproc)"
fi
if [ "$build_type" = "Sanitize" ]; then
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
  export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  # Unoptimised and instrumented, a script call's native frames take several
  # times the stack they take in the normal build, so the script
  # interpreter's stack check (error 28) would end a recursion before its
  # call-depth limit, which the tests check at its edge: twice the usual
  # stack, where the limit allows.
  ulimit -s 16384 2>/dev/null || true
fi
ctest --test-dir "$build_dir" --output-on-failure -j "$test_jobs" --no-tests=error
