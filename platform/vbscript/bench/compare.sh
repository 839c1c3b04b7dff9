#!/usr/bin/env bash
# The benchmark's three loops (IntegerLoop, StringBuilding, FunctionCalls in
# VbscriptBench.cpp) written for other interpreters, each run under one pinned
# core; prints the CPU time (user + system, start-up included) of each run.
#   platform/vbscript/bench/compare.sh [runs] [core]
# An interpreter that is not installed is left out. The script's own loops:
#   taskset -c <core> build/bin/vbscript_bench --benchmark_filter='IntegerLoop|StringBuilding|FunctionCalls'
set -euo pipefail
cd "$(dirname "$0")/loops"
runs=${1:-3}
core=${2:-0}
run() { # name command file
  local name=$1 cmd=$2 file=$3
  command -v "${cmd%% *}" >/dev/null || return 0
  for _ in $(seq "$runs"); do
    /usr/bin/time -f "$name $file %U %S" taskset -c "$core" $cmd "$file" 2>&1 >/dev/null |
      awk '{ printf "%-8s %-9s cpu %.2f s\n", $1, $2, $3 + $4 }'
  done
}
for loop in int str call; do
  run python3 python3 "$loop.py"
  run perl perl "$loop.pl"
  run mawk "mawk -f" "$loop.awk"
  run node node "$loop.js"
  run lua5.4 lua5.4 "$loop.lua"
done
