#!/usr/bin/env bash
# Installs what is needed, builds, starts the engine headless on the program
# folder build/bin, lets it run a few seconds, stops it and shows its trace log.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=true
cmake -S . -B build -G Ninja
cmake --build build -j "$(nproc)"

home="$PWD/build/bin"
export HV_HOME="$home"
export QT_QPA_PLATFORM=offscreen
log="$home/log/$(date +%m%d)hvm.txt"
start_size=0
[ -f "$log" ] && start_size=$(stat -c %s "$log")

"$home/HvMulti" -hide &
pid=$!
sleep "${DEMO_SECONDS:-4}"
if kill -0 "$pid" 2>/dev/null; then
  kill -TERM "$pid"
fi
wait "$pid" || true

echo "---- $log (this run) ----"
if [ -f "$log" ]; then
  tail -c +"$((start_size + 1))" "$log" | tr -d '\r'
else
  echo "(no trace log was written)"
fi
