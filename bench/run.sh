#!/bin/bash
# Figures for the game on this machine, under an Xvfb of our own:
#   - exec -> title window mapped (median of 10 runs)
#   - CPU of the game's own process with the title window up, during play, and with play
#     paused (P) (10 s each); and with the title up and a (virtual) game pad plugged in
#   - peak memory (VmHWM) after the play
#   - tarvik-sim on a one-hour game script, whole-process wall time (median of 5)
#
#   bench/run.sh [BUILD_DIR]      (default: build/ beside this folder)
#
# Needs Xvfb, xdotool, x11-utils and the startup_probe and xclose helpers of the build.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
tarvik=$build/src/app/tarvik
sim=$build/src/app/tarvik-sim
probe=$build/bench/startup_probe
xclose=$build/tests/e2e/xclose
for f in "$tarvik" "$sim" "$probe" "$xclose"; do
  [ -x "$f" ] || { echo "bench: $f is missing; build the project first" >&2; exit 1; }
done

work=$(mktemp -d /tmp/tarvik-bench-XXXXXX)
xvfb_pid=
game_pid=
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(tr -d '\n' <"$work/display")"
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config SDL_AUDIODRIVER=dummy
mkdir -p "$HOME"
hz=$(getconf CLK_TCK)

median() { sort -n | awk '{a[NR]=$1} END {if (NR%2) print a[(NR+1)/2]; else printf "%.1f\n", (a[NR/2]+a[NR/2+1])/2}'; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
window_id() { xwininfo -name "$1" 2>/dev/null | awk '/Window id/ {print $4}'; }
wait_window() {
  for _ in $(seq 500); do
    if xwininfo -name "$1" 2>/dev/null | grep -q IsViewable; then window_id "$1"; return 0; fi
    sleep 0.02
  done
  echo "bench: no window \"$1\"" >&2; return 1
}

echo "TARVIK benchmarks on $(nproc) cores, Xvfb $DISPLAY"

# --- start-up
times=()
for _ in $(seq 10); do times+=("$("$probe" TARVIK "$tarvik")"); done
printf 'exec -> title window mapped: median %s ms (runs: %s)  [target < 150, aim < 100]\n' \
  "$(printf '%s\n' "${times[@]}" | median)" "${times[*]}"

# --- title window idle
"$tarvik" >"$work/game.log" 2>&1 &
game_pid=$!
title=$(wait_window TARVIK)
sleep 1
a=$(cpu_ticks "$game_pid"); sleep 10; b=$(cpu_ticks "$game_pid")
printf 'CPU with the title window up: %s %% of a core over 10 s  [target < 0.5]\n' \
  "$(awk -v d=$((b - a)) -v hz="$hz" 'BEGIN {printf "%.2f", d * 100 / (10 * hz)}')"

# --- play: Start, then steer with right and left presses over the sea
xdotool mousemove --window "$title" 516 668 click 1
field=$(wait_window Form1)
sleep 0.5
a=$(cpu_ticks "$game_pid")
start=$(date +%s%N)
for i in 1 2 3 4 5; do
  xdotool mousemove --window "$field" 1200 740 click 3
  sleep 1
  xdotool mousemove --window "$field" 40 740 click 1
  sleep 1
done
b=$(cpu_ticks "$game_pid")
secs=$(awk -v s="$start" -v e="$(date +%s%N)" 'BEGIN {print (e - s) / 1e9}')
printf 'CPU during play: %s %% of a core over %.1f s  [target < 5]\n' \
  "$(awk -v d=$((b - a)) -v hz="$hz" -v s="$secs" 'BEGIN {printf "%.2f", d * 100 / (s * hz)}')" "$secs"
printf 'peak memory (VmHWM): %s MB  [target < 80]\n' \
  "$(awk '/VmHWM/ {printf "%.1f", $2 / 1024}' "/proc/$game_pid/status")"

# --- play paused: the game clock stands and the loop sleeps until an event comes
xdotool key --window "$field" p
sleep 1
a=$(cpu_ticks "$game_pid"); sleep 10; b=$(cpu_ticks "$game_pid")
printf 'CPU with play paused: %s %% of a core over 10 s  [target 0.0]\n' \
  "$(awk -v d=$((b - a)) -v hz="$hz" 'BEGIN {printf "%.2f", d * 100 / (10 * hz)}')"
xdotool key --window "$field" p
if [ -n "$(window_id Form1)" ]; then "$xclose" "$(window_id Form1)"; else "$xclose" "$(window_id TARVIK)"; fi
wait "$game_pid" || true
game_pid=

# --- title window idle with a game pad plugged in (the test pad: SDL's virtual joystick, see
# docs/testing-pads.md): SDL's game-controller subsystem runs, and the loop still sleeps
mkfifo "$work/pad"
exec 4<>"$work/pad"
TARVIK_TEST_PAD=$work/pad "$tarvik" >"$work/game.log" 2>&1 &
game_pid=$!
title=$(wait_window TARVIK)
echo attach >&4
sleep 1
a=$(cpu_ticks "$game_pid"); sleep 10; b=$(cpu_ticks "$game_pid")
printf 'CPU with the title window up, a pad plugged in: %s %% of a core over 10 s  [target 0.0]\n' \
  "$(awk -v d=$((b - a)) -v hz="$hz" 'BEGIN {printf "%.2f", d * 100 / (10 * hz)}')"
"$xclose" "$title"
wait "$game_pid" || true
game_pid=
exec 4>&-

# --- the headless driver on an hour of play
# A whole hour of real play: the plane parks where no fighter can reach it and bombs the ship
# on every pass, sinking a ship every two minutes or so; the pointer wanders meanwhile.
/usr/bin/python3 - "$work/hour.txt" "$here/../tests/sim" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
from campaign import campaign
events, hits, sinks = campaign(27)
events += [(t, f"move Form1 {300 + (t // 700 * 37) % 700} {300 + (t // 700 * 53) % 300} 0")
           for t in range(1000, 3_600_000, 700)]
lines = ["# an hour of play: steering, bombs on every pass of the ship, the pointer moving",
         "0 click Form11 516 668"]
lines += [f"{t} {e}" for t, e in sorted(events, key=lambda e: e[0]) if t < 3_600_000]
lines.append("3600000 dump")
open(sys.argv[1], "w").write("\n".join(lines) + "\n")
PY
mkdir -p "$work/simdata"
walls=()
for _ in 1 2 3 4 5; do
  s=$(date +%s%N)
  "$sim" --data-dir "$work/simdata" "$work/hour.txt" >"$work/sim.out"
  e=$(date +%s%N)
  walls+=("$(( (e - s) / 1000000 ))")
done
printf 'tarvik-sim, one-hour script (%s lines): median %s ms wall (runs: %s)  [target < 200]\n' \
  "$(wc -l <"$work/hour.txt")" "$(printf '%s\n' "${walls[@]}" | median)" "${walls[*]}"
/usr/bin/python3 - "$work/sim.out" <<'PY'
import json, sys
d = json.loads(open(sys.argv[1]).read().splitlines()[-1])
v = d["vars"]
print(f"  after the hour: play field up {d['windows']['Form1']}, ships sunk {v['ShipsSunk']}, "
      f"score {v['Score']}, planes left {v['PlanesLeft']}")
PY
