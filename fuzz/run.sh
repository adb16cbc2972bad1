#!/bin/sh
# Fuzzes one target for a while, starting from its committed corpus.
#
#   fuzz/run.sh TARGET SECONDS        TARGET: profile, fame, script, media, picture or sound
#
# BUILD (default: build-fuzz beside this folder's parent) is a clang build folder made with
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -DTARVIK_FUZZ=ON
# The target is built if need be. New inputs go to OUT (default BUILD/fuzz-out/TARGET), never
# into the committed corpus; a failing input is written there as crash-* and the script exits 1.
# libFuzzer's final figures (execs, cov, ft, corpus size) are printed at the end.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
target=${1:?usage: fuzz/run.sh TARGET SECONDS}
seconds=${2:?usage: fuzz/run.sh TARGET SECONDS}
case $target in
  profile|fame|script|media|picture|sound) ;;
  *) echo "run.sh: unknown target '$target' (profile, fame, script, media, picture, sound)" >&2; exit 2 ;;
esac
build=${BUILD:-$root/build-fuzz}
out=${OUT:-$build/fuzz-out/$target}

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DTARVIK_FUZZ=ON >/dev/null
fi
cmake --build "$build" --target "fuzz_$target" -j2 >/dev/null
exe=$(find "$build" -type f -name "fuzz_$target" -perm -u+x | head -n1)
[ -n "$exe" ] || { echo "run.sh: fuzz_$target was not built (is the compiler clang?)" >&2; exit 2; }

mkdir -p "$out/corpus" "$out/artifacts"
log="$out/fuzz.log"
set +e
"$exe" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=2048 -timeout=10 \
  -dict="$here/$target.dict" -artifact_prefix="$out/artifacts/" \
  "$out/corpus" "$here/corpus/$target" >"$log" 2>&1
rc=$?
set -e

# The figures: the last status line and the final stats.
grep -E '^#[0-9]+' "$log" | tail -n1 || true
grep -E '^stat::' "$log" || true
if [ "$rc" -ne 0 ]; then
  echo "run.sh: fuzz_$target FAILED (exit $rc); log $log; inputs:" >&2
  ls "$out/artifacts" >&2
  grep -E 'ERROR|check failed|SUMMARY' "$log" | head -n 20 >&2
  exit 1
fi
echo "run.sh: fuzz_$target ran ${seconds}s, no findings; log $log"
