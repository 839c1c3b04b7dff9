#!/usr/bin/env bash
# The loops of bench/loops (NAME.vbs, run by vbscript_bench; see
# VbscriptBench.cpp for what each measures) run by the script host and by
# other interpreters, each under one pinned core; prints the CPU time (user +
# system, start-up included) of each run.
#   platform/vbscript/bench/compare.sh [runs] [core] [loops...]
# $BENCH_DIR names another folder of bench/ to run the same way, such as
# scripts (small whole programs written alike in each language); without loops
# named, every NAME.vbs in it is run. The script host is build/bin/hvscript, or
# $HVSCRIPT. An interpreter that is not installed, or a language a script has
# no version in (there is no awk for the scripts with classes), is left out.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
hvscript=${HVSCRIPT:-$here/../../../build/bin/hvscript}
dir=${BENCH_DIR:-loops}
cd "$here/$dir"
runs=${1:-3}
core=${2:-0}
shift $(($# < 2 ? $# : 2))
if [ "$dir" = loops ]; then
  loops=${*:-int str call sort fib double class dict text local}
else
  all=$(ls ./*.vbs | sed 's|^\./||; s|\.vbs$||')
  loops=${*:-$all}
fi
run() { # name command file
  local name=$1 cmd=$2 file=$3
  command -v "${cmd%% *}" >/dev/null || return 0
  [ -f "$file" ] || return 0
  for _ in $(seq "$runs"); do
    # The child's own rusage, read by wait4: GNU time prints it only in
    # steps of 10 ms, too coarse for runs of under a tenth of a second.
    /usr/bin/python3 -c '
import os, sys
pid = os.fork()
if pid == 0:
    os.dup2(os.open(os.devnull, os.O_WRONLY), 1)
    os.execvp(sys.argv[3], sys.argv[3:])
_, _, ru = os.wait4(pid, 0)
print("%-8s %-10s cpu %.3f s" % (sys.argv[1], sys.argv[2], ru.ru_utime + ru.ru_stime))
' "$name" "$file" taskset -c "$core" $cmd "$file"
  done
}
for loop in $loops; do
  run vbscript "$hvscript" "$loop.vbs"
  run python3 /usr/bin/python3 "$loop.py"
  run perl perl "$loop.pl"
  run mawk "mawk -f" "$loop.awk"
  run node node "$loop.js"
  run lua5.4 lua5.4 "$loop.lua"
done
