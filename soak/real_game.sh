#!/bin/sh
# The long soak of the real game: SECONDS of random real X input on the sanitizer build,
# under an Xvfb of its own. Reports each game's memory, first and last; fails on any
# sanitizer report, a crash, memory that keeps growing, or a game whose recording the driver
# does not play again to the same end.
#
#   soak/real_game.sh SECONDS [SEED]
#
# BUILD (default: build-asan beside this folder) is a build configured with
# -DTARVIK_SANITIZE=ON; it is configured and built if need be.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
seconds=${1:?usage: soak/real_game.sh SECONDS [SEED]}
seed=${2:-1}
build=${BUILD:-$root/build-asan}

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DTARVIK_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
fi
cmake --build "$build" --target tarvik tarvik-sim xclose -j2 >/dev/null
exec /usr/bin/python3 "$here/real_game.py" --tarvik "$build/src/app/tarvik" --xclose "$build/tests/e2e/xclose" \
  --assets "$root/assets" --seconds "$seconds" --seed "$seed"
