#!/bin/sh
# The Debian package end to end: build it with CPack, install it with apt into a fresh
# Debian 12 system made by debootstrap, check what it brought, play a script with the
# installed tarvik-sim and start the game under Xvfb until its title window is up.
#
#   deb_chroot_test.sh BUILD_DIR
#
# Slow (minutes) and needs root, debootstrap and Debian's package mirror, so it only runs
# with TARVIK_DEB_TEST=1; otherwise it reports itself skipped (exit 77). The fresh base
# system is kept as a tarball in TARVIK_DEB_CACHE (default BUILD_DIR/deb-test-cache) and
# reused by later runs.
set -eu
build=$(cd "${1:?usage: deb_chroot_test.sh BUILD_DIR}" && pwd)
if [ "${TARVIK_DEB_TEST:-}" != 1 ]; then
  echo "skipped: set TARVIK_DEB_TEST=1 to run the Debian package test"
  exit 77
fi
[ "$(id -u)" = 0 ] || { echo "skipped: needs root (debootstrap, chroot)"; exit 77; }
for tool in debootstrap cpack dpkg-deb chroot; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done

mirror=${TARVIK_DEB_MIRROR:-http://deb.debian.org/debian}
cache=${TARVIK_DEB_CACHE:-$build/deb-test-cache}
work=$build/deb-test
root=$work/root
fail() { echo "FAIL: $*" >&2; exit 1; }

cleanup() {
  if [ -n "${xvfb_pid:-}" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  if [ -n "${game_pid:-}" ]; then kill "$game_pid" 2>/dev/null || true; fi
  for m in dev/pts dev proc; do
    if mountpoint -q "$root/$m" 2>/dev/null; then umount -l "$root/$m" || true; fi
  done
}
trap cleanup EXIT INT TERM
# A run cut short may have left mounts behind.
for m in dev/pts dev proc; do
  if mountpoint -q "$root/$m" 2>/dev/null; then umount -l "$root/$m"; fi
done
rm -rf "$work"
mkdir -p "$work/pkg" "$cache"

echo "== building the package"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/pkg/tarvik_*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || fail "no tarvik_*.deb in $work/pkg"
dpkg-deb --info "$deb"
dpkg-deb -f "$deb" Section | grep -qx games || fail "section is not games"
dpkg-deb -f "$deb" Maintainer | grep -q . || fail "no maintainer"
deps=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 libsdl2-image-2.0-0 libc6 libstdc++6 fonts-ipafont-gothic; do
  echo "$deps" | grep -q "$lib" || fail "Depends lacks $lib: $deps"
done
dpkg-deb -f "$deb" Recommends | grep -q xfonts-base || fail "Recommends lacks xfonts-base (the error box's fonts)"
dpkg-deb --contents "$deb" >"$work/contents.txt"
for f in ./usr/bin/tarvik ./usr/bin/tarvik-sim ./usr/share/tarvik/pictures/form2.gif \
         ./usr/share/tarvik/sounds/prop-plane.wav ./usr/share/applications/io.github.tarvik.Tarvik.desktop \
         ./usr/share/metainfo/io.github.tarvik.Tarvik.metainfo.xml \
         ./usr/share/icons/hicolor/64x64/apps/tarvik.png ./usr/share/man/man6/tarvik.6.gz; do
  grep -q " $f\$" "$work/contents.txt" || fail "the package lacks $f"
done

echo "== a fresh Debian 12"
base=$cache/bookworm-minbase.tar
if [ ! -f "$base" ]; then
  debootstrap --variant=minbase bookworm "$work/base" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -n 30 "$work/debootstrap.log"; fail "debootstrap"; }
  tar -C "$work/base" -cf "$base.part" . && mv "$base.part" "$base"
  rm -rf "$work/base"
fi
mkdir -p "$root"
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

echo "== installing the package with apt"
cp "$deb" "$root/tmp/"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
in_root apt-get update -q >"$work/apt.log" 2>&1 || { tail -n 20 "$work/apt.log"; fail "apt-get update"; }
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
  "/tmp/$(basename "$deb")" xvfb x11-utils >>"$work/apt.log" 2>&1 ||
  { tail -n 30 "$work/apt.log"; fail "apt-get install of the package"; }
in_root dpkg -s tarvik >"$work/status"
grep -q '^Status: install ok installed' "$work/status" || fail "tarvik is not installed"
# dpkg shows the long description as the package gives it: one space and text, " ." between
# paragraphs (deb_control_test.sh checks each line).
sed -n '/^Description:/,/^[^ ]/p' "$work/status" | grep -q '^ \.$' || fail "no paragraphs in dpkg's description"
! sed -n '/^Description:/,/^[^ ]/p' "$work/status" | grep -q '^  ' || fail "lines of the description shown unfilled"

echo "== the installed tarvik-sim plays a script from the installed assets"
printf '0 dump\n500 click Form11 504 650\n2000 dump\n2000 close Form1\n' >"$root/tmp/script.txt"
in_root tarvik-sim /tmp/script.txt >"$work/sim.out" 2>"$work/sim.err" ||
  { cat "$work/sim.err"; fail "tarvik-sim in the new system"; }
grep -q '"Form1":true' "$work/sim.out" || fail "Start did not open the play field: $(cat "$work/sim.out")"
tail -n1 "$work/sim.out" | grep -q '"ended":true' || fail "closing the play field did not end the run"

echo "== the game starts under Xvfb to its title window"
cat >"$root/tmp/start-game.sh" <<'GAME'
#!/bin/sh
set -eu
exec 3>/tmp/displayfd
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset >/tmp/xvfb.log 2>&1 &
echo $! >/tmp/xvfb.pid
for i in $(seq 100); do [ -s /tmp/displayfd ] && break; sleep 0.1; done
display=:$(head -n1 /tmp/displayfd)
export DISPLAY=$display SDL_AUDIODRIVER=dummy
tarvik >/tmp/tarvik.log 2>&1 &
game=$!
for i in $(seq 200); do
  if xwininfo -name TARVIK 2>/dev/null | grep -q IsViewable; then
    info=$(xwininfo -name TARVIK)
    echo "$info" | grep -E 'Width|Height'
    kill $game; kill "$(cat /tmp/xvfb.pid)"
    # The title window's client area is 1009 x 727.
    echo "$info" | grep -q 'Width: 1009' && echo "$info" | grep -q 'Height: 727'
    exit
  fi
  kill -0 $game 2>/dev/null || { echo "tarvik died:"; cat /tmp/tarvik.log; kill "$(cat /tmp/xvfb.pid)"; exit 1; }
  sleep 0.1
done
echo "no TARVIK window after 20 s"; cat /tmp/tarvik.log
kill $game; kill "$(cat /tmp/xvfb.pid)"
exit 1
GAME
chmod +x "$root/tmp/start-game.sh"
in_root /tmp/start-game.sh || fail "the game's title window did not come up"
echo "PASS: the package installs into a fresh Debian 12 and the game starts"

# The new system is removed once nothing of the host is mounted in it any more.
cleanup
trap - EXIT INT TERM
if grep -q " $root/" /proc/mounts; then
  echo "note: $root still has mounts; left in place"
else
  rm -rf "$root"
fi
