#!/usr/bin/env bash
# The README's demo call. Installs what is needed, builds, starts the engine
# headless on the program folder build/bin and calls line 1 (channel
# dxxxB1C1) with hvphone: the caller hears the greeting and the menu of
# Scripts\Demo.hvs, presses 1, hears the text the speech control speaks for
# the call and the goodbye, and the script hangs up. What the caller heard is
# saved as temp/DemoCall.wav in the program folder; the call's trace lines and
# its result-log line are printed.
#
# DEMO_NO_BUILD=1 skips the set-up and the build; DEMO_WAIT (seconds, default
# 30) bounds each wait for the engine.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DEMO_NO_BUILD:-}" ]; then
  bash scripts/setup.sh
  export CCACHE_BASEDIR="$PWD"
  export CCACHE_NOHASHDIR=true
  cmake -S . -B build -G Ninja
  cmake --build build -j "$(nproc)"
fi

home="$PWD/build/bin"
export HV_HOME="$home"
export QT_QPA_PLATFORM=offscreen
channel=dxxxB1C1
wait_max="${DEMO_WAIT:-30}"
heard="$home/temp/DemoCall.wav"
log="$home/log/$(date +%m%d)hvm.txt"
results="$home/Scripts/Demo.hvl"
size_of() { if [ -f "$1" ]; then stat -c %s "$1"; else echo 0; fi; }
log_start=$(size_of "$log")
results_start=$(size_of "$results")
# The switch replaces only a file that its own process saved.
rm -f "$heard"
# This run's part of a file, without CR.
since() { if [ -f "$1" ]; then tail -c +"$(($2 + 1))" "$1" | tr -d '\r'; fi; }
phone() { "$home/hvphone" --home "$home" "$@"; }
say() { echo "demo: $*"; }

# This run's part of the trace log so far, without CR: read_new adds what the
# engine wrote since the last call, reading the log on a descriptor of its own
# (no process per poll).
seen=""
log_fd=""
read_new() {
  local LC_ALL=C chunk rc
  if [ -z "$log_fd" ]; then
    [ -f "$log" ] || return 0
    exec {log_fd}<"$log"
    if [ "$log_start" -gt 0 ]; then IFS= read -r -N "$log_start" -u "$log_fd" chunk || true; fi
  fi
  while :; do
    chunk=""
    rc=0
    IFS= read -r -N 65536 -u "$log_fd" chunk || rc=$?
    seen+=${chunk//$'\r'/}
    [ "$rc" = 0 ] || break
  done
}

# Waits until this run's trace log holds a line with the text (after the
# first FROM characters of it, default 0); false after DEMO_WAIT seconds.
wait_for() {
  local deadline=$((SECONDS + wait_max)) from="${2:-0}"
  while :; do
    read_new
    case "${seen:$from}" in *"$1"*) return 0 ;; esac
    if [ "$SECONDS" -ge "$deadline" ]; then return 1; fi
    if ! kill -0 "$pid" 2>/dev/null; then return 1; fi
    sleep 0.1
  done
}

"$home/HvMulti" -hide &
pid=$!
stop_engine() {
  if kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid"
    wait "$pid" || true
  fi
}
trap stop_engine EXIT

status=0
if ! wait_for "init  main form load end"; then
  say "the engine did not finish its start-up"
  status=1
else
  # A line takes calls once its guard time after the start (2 s) is over.
  wait_for "setting iDialoutReadyToDialout = 1" || true
  say "calling $channel"
  read_new
  call_start=${#seen}
  phone call "$channel" --ani 5551234 --name Demo --dnis 100 --rings 6 --keep-heard || status=1
  if wait_for "[Greeting] Playing"; then say "the engine plays the greeting"; else say "no greeting was played"; status=1; fi
  if [ "$status" = 0 ] && wait_for "[Menu] Playing"; then
    say "the engine plays the menu"
    # The menu has ended when its replay is armed.
    wait_for "timer set 5  EV_TIMEOUT_REPLAYMSG" || true
    say "the caller presses 1"
    phone digits "$channel" 1 > /dev/null || status=1
    if wait_for "[Spoken] Playing"; then
      say "the engine plays the text the speech control spoke for the call"
    else
      say "no spoken text"
      status=1
    fi
    if wait_for "[Goodbye] Playing"; then say "the engine plays the goodbye"; fi
    if wait_for "Hangup Module"; then say "the script hangs up"; fi
  elif [ "$status" = 0 ]; then
    say "the menu was not played"
    status=1
  fi
  refusal=$(since "$log" "$log_start" | grep -m1 -o 'play  start error=.*' || true)
  if [ -n "$refusal" ]; then say "the control refused to play: $refusal"; fi
  # The caller hangs up (whatever the script did) and saves what it heard.
  phone hangup "$channel" > /dev/null 2>&1 || true
  # The line is initialised again for the next call once this one is over.
  wait_for "Waiting for a call..." "$call_start" || say "the line was not made ready for the next call"
  if saved=$(phone watch "$channel" --seconds 0 --save "$heard" 2>&1); then
    say "what the caller heard: $heard ($(size_of "$heard") bytes, 44 of them the WAV header)"
  else
    say "could not save what the caller heard: $saved"
  fi
fi
stop_engine
trap - EXIT

echo "---- the call's trace lines (line 1) ----"
# A trace line is the time, the line id in three columns and the text.
since "$log" "$log_start" | grep -E '^[^ ]+ +1 ' || echo "(none)"
echo "---- the call's result-log line ($results) ----"
since "$results" "$results_start" || true
[ -s "$results" ] && [ "$(size_of "$results")" -gt "$results_start" ] || echo "(none)"
exit "$status"
