#!/bin/sh
# The long soak: random games on virtual time until HOURS game-hours are played, every dump
# checked; reports the games, the wall time, the peak memory per game and whether it stays flat.
#
#   soak/run.sh HOURS [SEED]
#
# BUILD (default: build beside this folder) is the build folder whose tarvik-sim is used; it is
# built if need be. Figures per game go to BUILD/soak/soak-HOURS.csv. Exit 1: an invariant broke
# (the script is kept and named); 3: memory grew.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
hours=${1:?usage: soak/run.sh HOURS [SEED]}
seed=${2:-1}
build=${BUILD:-$root/build}

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" >/dev/null
fi
cmake --build "$build" --target tarvik-sim -j2 >/dev/null
sim=$build/src/app/tarvik-sim
mkdir -p "$build/soak"
exec /usr/bin/python3 "$here/soak.py" --sim "$sim" --assets "$root/assets" --game-hours "$hours" \
  --seed "$seed" --log "$build/soak/soak-$hours.csv" --require-flat
