#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ and runs them.
#   scripts/fuzz.sh [TARGET] [--seconds N]
# Without --seconds: the regression run, in the sanitize build (g++, ASan,
# UBSan; build-sanitize/, configured as scripts/test.sh --sanitize does, so
# that the libraries it built are used as they stand), where the targets
# link a replay main of their own. Each target runs once over every input
# of its corpus (fuzz/corpus/TARGET/ and the reproducers made here in
# build-sanitize/fuzz/generated/TARGET/), except those listed in
# fuzz/known-open.txt; it fails when one of them fails (a sanitizer report,
# an abort, an uncaught exception, 25 s or 2 GB exceeded). The listed ones
# are then tried on their own (10 s) and reported as still open or as
# passing now. Logs: build-sanitize/fuzz/logs/.
# With --seconds N: clang and libFuzzer, optimised, in build-fuzz-opt/: each
# target (or the one named) is fuzzed for N seconds in one process (-fork=1,
# crashes and timeouts recorded and skipped); new inputs go to
# build-fuzz-opt/work/TARGET/, what failed to build-fuzz-opt/artifacts/TARGET/.
set -euo pipefail
cd "$(dirname "$0")/.."

all_targets=(hvs_loader profile board_config vbscript_parser script_control vbrt_values switch_commands link_requests
  rv_substitution vbscript_quoting sql_binding attachment_names outside_text spreadsheet)
targets=()
seconds=""
while [ $# -gt 0 ]; do
  case "$1" in
  --seconds)
    seconds="${2:?--seconds needs a number}"
    shift 2
    ;;
  -h | --help)
    sed -n '2,17p' "$0"
    exit 0
    ;;
  *)
    if [[ " ${all_targets[*]} " != *" $1 "* ]]; then
      echo "fuzz: no target '$1' (targets: ${all_targets[*]})" >&2
      exit 2
    fi
    targets+=("$1")
    shift
    ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")

bash scripts/setup.sh
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=true
export CCACHE_DEPEND=true
if [ -z "$seconds" ]; then
  # The tree of scripts/test.sh --sanitize, configured by it, so that it is shared.
  build=build-sanitize
  out="$build/fuzz"
  bash scripts/test.sh --sanitize --configure-only
else
  build=build-fuzz-opt
  out="$build"
  # Warnings are not errors here: clang warns of a few things g++ does not.
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHV_FUZZ=ON \
    -DHV_WERROR=OFF -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g -DNDEBUG"
fi
build_targets=()
for t in "${targets[@]}"; do build_targets+=("fuzz_$t"); done
cmake --build "$build" -j "${HV_BUILD_JOBS:-$(nproc)}" --target "${build_targets[@]}"

# Reproducers too large to keep in the tree.
gen="$out/generated"
rm -rf "$gen"
mkdir -p "$gen"/{script_control,link_requests,board_config,outside_text}
python3 - "$gen" <<'PY'
import sys
gen = sys.argv[1]
def put(path, text):
    with open(f"{gen}/{path}", "w") as f:
        f.write(text)
# A sum of 30,000 terms.
put("script_control/crash-sum-of-30000-terms", "x = " + "+".join(["1"] * 30000) + "\r\n")
# A request whose arguments are nested 100,000 arrays deep.
put("link_requests/crash-args-nested-100000-deep", '{"id":1,"args":' + "[" * 100000 + "]" * 100000 + "}\n")
# Channels nested 10,000 deep inside their names.
put("board_config/timeout-channels-nested-in-names",
    "<Config><Channels>" + "<Channel><Name>dxxxB1C1" * 10000 + "</Name></Channel>" * 10000 + "</Channels></Config>")
# A CTI arrival of a megabyte of caller-id start tags without their end tags.
put("outside_text/timeout-cti-callerid-start-tags-1mb", "c" + "<callerId>" * 104858)
# A drop file's entry of 16,000 nested entries, and the scanners over 40,000
# unclosed sections.
put("outside_text/timeout-nested-outdialentry-16000",
    "x" + "<OutDialEntry>" * 16000 + "<PhoneNumber>1</PhoneNumber>" + "</OutDialEntry>" * 16000)
put("outside_text/timeout-unclosed-sections-40000", "s<e>\n" + "<e><f>" * 40000 + "</f>")
PY

# The folder the targets make their files in, emptied before each run.
export TMPDIR="$PWD/$out/tmp"
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen

# The known-open reproducers: "TARGET/FILE" lines, '#' begins a comment.
known=()
while IFS= read -r line; do
  line="${line%%#*}"
  line="$(echo "$line" | xargs)"
  [ -n "$line" ] && known+=("$line")
done < <(cat fuzz/known-open.txt 2>/dev/null || true)
is_known() {
  local k
  for k in "${known[@]}"; do [ "$k" = "$1" ] && return 0; done
  return 1
}

logs="$out/logs"
mkdir -p "$logs"

# The inputs of a target's corpus: seeds and generated reproducers.
inputs_of() {
  local t="$1" f
  for f in fuzz/corpus/"$t"/* "$gen"/"$t"/*; do
    [ -f "$f" ] && echo "$f"
  done
  return 0
}

dict_args() {
  [ -f "fuzz/dict/$1.dict" ] && echo "-dict=fuzz/dict/$1.dict"
  return 0
}

if [ -z "$seconds" ]; then
  # The memory bound: the process's size, and any one allocation.
  export ASAN_OPTIONS="$ASAN_OPTIONS:hard_rss_limit_mb=2048:max_allocation_size_mb=2048"
  failed=()
  for t in "${targets[@]}"; do
    run=()
    open=()
    while IFS= read -r f; do
      if is_known "$t/$(basename "$f")"; then open+=("$f"); else run+=("$f"); fi
    done < <(inputs_of "$t")
    if [ ${#run[@]} -eq 0 ]; then
      echo "fuzz: $t: no inputs to run (${#open[@]} known open skipped)"
    elif "$build/fuzz/$t" -timeout=25 "${run[@]}" >"$logs/$t.log" 2>&1; then
      echo "fuzz: $t: ${#run[@]} inputs pass (${#open[@]} known open skipped)"
    else
      echo "fuzz: $t: FAILED, see $logs/$t.log:"
      grep -a -E "^Running:|ERROR|SUMMARY|runtime error|check failed|what\(\)|limit exhausted" "$logs/$t.log" | tail -n 8
      failed+=("$t")
    fi
    for f in "${open[@]}"; do
      if "$build/fuzz/$t" -timeout=10 "$f" >"$logs/$t-$(basename "$f").log" 2>&1; then
        echo "fuzz: $t/$(basename "$f") passes now: take it off fuzz/known-open.txt"
      else
        echo "fuzz: $t/$(basename "$f") still open"
      fi
    done
  done
  for k in "${known[@]}"; do
    if [ ! -f "fuzz/corpus/$k" ] && [ ! -f "$gen/$k" ]; then echo "fuzz: fuzz/known-open.txt names $k, which does not exist"; fi
  done
  if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz: regression run failed: ${failed[*]}"
    exit 1
  fi
  echo "fuzz: regression run passed"
  exit 0
fi

for t in "${targets[@]}"; do
  work="$build/work/$t"
  seeds="$build/seeds/$t"
  artifacts="$build/artifacts/$t"
  mkdir -p "$work" "$artifacts"
  rm -rf "$seeds"
  mkdir -p "$seeds"
  # The known-open reproducers are left out, so that the time goes to new faults.
  while IFS= read -r f; do
    is_known "$t/$(basename "$f")" || cp "$f" "$seeds/"
  done < <(inputs_of "$t")
  echo "fuzz: $t for ${seconds}s"
  "$build/fuzz/$t" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 -max_total_time="$seconds" \
    -timeout=5 -rss_limit_mb=2048 -max_len=4096 $(dict_args "$t") -artifact_prefix="$artifacts/" \
    "$work" "$seeds" >"$logs/$t-fuzz.log" 2>&1 || true
  grep -a -E "^#[0-9]+.*(DONE|cov)" "$logs/$t-fuzz.log" | tail -n 1 || true
  n=$(find "$artifacts" -type f | wc -l)
  echo "fuzz: $t: $n files in $artifacts"
done
