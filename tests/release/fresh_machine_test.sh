#!/bin/sh
# The README's two commands on a fresh Debian 12: a minimal system made by debootstrap gets
# the committed source tree, then `./dev play` must install what it needs, build and put up
# the title window (on an Xvfb of the host's), and `./dev test` must install the rest, build
# and pass every test. What `./dev test` printed is kept in WORK/dev-test.log.
#
#   fresh_machine_test.sh SOURCE_DIR XCLOSE [WORK]
#
# TARVIK_FRESH_COMMAND names what runs in place of `./dev test` (`.ci/run`: the whole of CI).
# Each `./dev play` is timed to its title window: the first with everything to install, then
# one from a fresh copy of the tree on the machine that now has every package.
#
# Slow (a quarter of an hour or more) and needs root, debootstrap, Xvfb and Debian's package
# mirror, so it only runs with TARVIK_FRESH_TEST=1; otherwise it reports itself skipped
# (exit 77). The fresh base system is kept as a tarball in TARVIK_DEB_CACHE (default
# WORK/cache) and reused by later runs.
set -eu
src=$(cd "${1:?usage: fresh_machine_test.sh SOURCE_DIR XCLOSE [WORK]}" && pwd)
xclose=${2:?usage: fresh_machine_test.sh SOURCE_DIR XCLOSE [WORK]}
work=${3:-$src/build-fresh}
if [ "${TARVIK_FRESH_TEST:-}" != 1 ]; then
  echo "skipped: set TARVIK_FRESH_TEST=1 to run the README's commands on a fresh Debian 12"
  exit 77
fi
[ "$(id -u)" = 0 ] || { echo "skipped: needs root (debootstrap, chroot)"; exit 77; }
for tool in debootstrap chroot git Xvfb xwininfo; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done

mirror=${TARVIK_DEB_MIRROR:-http://deb.debian.org/debian}
cache=${TARVIK_DEB_CACHE:-$work/cache}
root=$work/root
fail() { echo "FAIL: $*" >&2; exit 1; }
mounts="tmp dev/shm dev/pts dev proc"

cleanup() {
  if [ -n "${play_pid:-}" ]; then kill "$play_pid" 2>/dev/null || true; fi
  if [ -n "${xvfb_pid:-}" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  for m in $mounts; do
    if mountpoint -q "$root/$m" 2>/dev/null; then umount -l "$root/$m" || true; fi
  done
}
# Never removes the new system while anything of the host (/tmp, /dev) is mounted in it.
remove_root() {
  if grep -q " $root/" /proc/mounts; then
    echo "note: $root still has mounts; left in place" >&2
    return 1
  fi
  rm -rf "$root"
}
trap cleanup EXIT INT TERM
cleanup
remove_root || fail "cannot start afresh"
mkdir -p "$cache" "$root"

echo "== a fresh Debian 12"
base=$cache/bookworm-minbase.tar
if [ ! -f "$base" ]; then
  debootstrap --variant=minbase bookworm "$work/base" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -n 30 "$work/debootstrap.log"; fail "debootstrap"; }
  tar -C "$work/base" -cf "$base.part" . && mv "$base.part" "$base"
  rm -rf "$work/base"
fi
tar -C "$root" -xf "$base"
cat >"$root/etc/apt/sources.list" <<SOURCES
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
SOURCES
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts" 2>/dev/null || true
mount -t tmpfs shm "$root/dev/shm"
# The host's /tmp: X servers on both sides see each other's lock files, so they never pick
# the same display number (their abstract sockets share one namespace).
mount --bind /tmp "$root/tmp"

echo "== the committed tree, as a player would have it"
mkdir -p "$root/root/tarvik"
git -C "$src" archive HEAD | tar -x -C "$root/root/tarvik"
in_root() {
  chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 "$@"
}

# play_to_title TREE LOG: ./dev play in TREE (in the new system) up to its title window, which
# is then closed; prints how long the title took.
play_to_title() {
  tree=$1 log=$2
  exec 3>"$work/displayfd"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for i in $(seq 100); do [ -s "$work/displayfd" ] && break; sleep 0.1; done
  display=:$(head -n1 "$work/displayfd")
  started=$(date +%s)
  in_root sh -c "cd $tree && DISPLAY=$display SDL_AUDIODRIVER=dummy ./dev play" >"$log" 2>&1 &
  play_pid=$!
  wid=
  for i in $(seq 3600); do
    wid=$(DISPLAY=$display xwininfo -root -tree 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "TARVIK": .*/\1/p' | head -n1)
    if [ -n "$wid" ] && DISPLAY=$display xwininfo -id "$wid" | grep -q IsViewable; then break; fi
    wid=
    kill -0 "$play_pid" 2>/dev/null || { tail -n 40 "$log"; fail "./dev play ended before the title showed"; }
    sleep 0.5
  done
  [ -n "$wid" ] || { tail -n 40 "$log"; fail "no title window within 30 minutes of ./dev play"; }
  took=$(($(date +%s) - started))
  DISPLAY=$display xwininfo -id "$wid" | grep -E 'Width|Height'
  DISPLAY=$display "$xclose" "$wid"
  rc=0; wait "$play_pid" || rc=$?
  [ "$rc" = 0 ] || { tail -n 40 "$log"; fail "./dev play exited $rc after its title window was closed"; }
  play_pid=
  kill "$xvfb_pid"; xvfb_pid=
  echo "./dev play: title window after $took s, closed, exit 0"
}

echo "== ./dev play: installs, builds, puts up the title window"
play_to_title /root/tarvik "$work/dev-play.log"

command=${TARVIK_FRESH_COMMAND:-./dev test}
echo "== $command: installs the rest, builds, runs every test"
status=0
started=$(date +%s)
in_root sh -c "cd /root/tarvik && $command" >"$work/dev-test.log" 2>&1 || status=$?
grep -E 'Installing:|Format check|tests passed|tests failed|Total Test time|\*\*\*Failed|Not Run|Skipped' \
  "$work/dev-test.log" | tail -n 40
[ "$status" = 0 ] || fail "$command exited $status (log: $work/dev-test.log)"
echo "$command: passed in $(($(date +%s) - started)) s"

echo "== ./dev play again, from a fresh copy of the tree, every package in place"
mkdir -p "$root/root/tarvik-again"
git -C "$src" archive HEAD | tar -x -C "$root/root/tarvik-again"
play_to_title /root/tarvik-again "$work/dev-play-again.log"
echo "PASS: the README's two commands work on a fresh Debian 12"

cleanup
trap - EXIT INT TERM
remove_root || true
