#!/bin/sh
# Checks a `cmake --install` tree.
#
#   install_test.sh tree PREFIX    every file in place; desktop entry, AppStream metadata,
#                                  icons and manual pages valid
#   install_test.sh sim PREFIX     the installed tarvik-sim finds the installed pictures
#                                  and sounds by itself and plays a script with them
#   install_test.sh paths PREFIX CONFIGURED
#                                  installed programs never use the source tree's pictures:
#                                  without their share/tarvik they stop, saying where they
#                                  looked (CONFIGURED: the share/tarvik compiled in)
#
# Exit 77 (skipped) when a checking tool is missing.
set -eu
what=${1:?usage: install_test.sh tree|sim|paths PREFIX}
prefix=$(cd "${2:?usage: install_test.sh tree|sim|paths PREFIX}" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
app=io.github.tarvik.Tarvik

check_tree() {
  for f in bin/tarvik bin/tarvik-sim; do
    [ -x "$prefix/$f" ] || fail "$f is missing or not executable"
  done
  for f in share/applications/$app.desktop share/metainfo/$app.metainfo.xml \
           share/icons/hicolor/32x32/apps/tarvik.png share/icons/hicolor/64x64/apps/tarvik.png \
           share/icons/hicolor/128x128/apps/tarvik.png share/icons/hicolor/256x256/apps/tarvik.png \
           share/man/man6/tarvik.6.gz share/man/man6/tarvik-sim.6.gz \
           share/tarvik/icons/tarvik-32.png share/tarvik/icons/tarvik-64.png \
           share/tarvik/icons/tarvik-128.png share/tarvik/icons/tarvik-256.png \
           share/tarvik/sounds/prop-plane.wav share/tarvik/sounds/fall.mp3 \
           share/tarvik/sounds/bomb2.mp3 share/tarvik/sounds/bomb.wav \
           share/tarvik/pictures/form2.gif share/tarvik/pictures/form8.gif \
           share/tarvik/pictures/title.gif share/tarvik/pictures/gameover.gif; do
    [ -f "$prefix/$f" ] || fail "$f is missing"
  done
  # Every picture of the source tree is installed, and nothing is installed executable
  # under share.
  src=$(dirname "$0")/../../assets/pictures
  for p in "$src"/*.gif; do
    [ -f "$prefix/share/tarvik/pictures/$(basename "$p")" ] || fail "pictures/$(basename "$p") is not installed"
  done
  [ -z "$(find "$prefix/share" -type f -perm /111)" ] || fail "executable files under share: $(find "$prefix/share" -type f -perm /111)"

  # Icons: PNG of the size their folder names.
  for size in 32 64 128 256; do
    /usr/bin/python3 - "$prefix/share/icons/hicolor/${size}x${size}/apps/tarvik.png" "$size" <<'PY' || fail "icon ${size}x${size}"
import struct, sys
data = open(sys.argv[1], "rb").read(24)
size = int(sys.argv[2])
if data[:8] != b"\x89PNG\r\n\x1a\n":
    sys.exit("not a PNG")
w, h = struct.unpack(">II", data[16:24])
if (w, h) != (size, size):
    sys.exit(f"{w}x{h}, not {size}x{size}")
PY
  done

  # The desktop entry: valid, and naming what the install holds.
  command -v desktop-file-validate >/dev/null || { echo "skipped: desktop-file-validate missing (desktop-file-utils)"; exit 77; }
  command -v appstreamcli >/dev/null || { echo "skipped: appstreamcli missing (appstream)"; exit 77; }
  desktop="$prefix/share/applications/$app.desktop"
  out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
  [ -z "$out" ] || fail "desktop-file-validate warns: $out"
  grep -qx 'Name=TARVIK' "$desktop" || fail "desktop entry: Name"
  grep -qx 'Exec=tarvik' "$desktop" || fail "desktop entry: Exec"
  grep -qx 'Icon=tarvik' "$desktop" || fail "desktop entry: Icon"
  # the class SDL gives the game's windows on X11: the program's own name
  grep -qx 'StartupWMClass=tarvik' "$desktop" || fail "desktop entry: StartupWMClass"
  grep -qx 'Categories=Game;ArcadeGame;' "$desktop" || fail "desktop entry: Categories"

  # The AppStream metadata: valid without the network, and tied to the desktop entry.
  meta="$prefix/share/metainfo/$app.metainfo.xml"
  appstreamcli validate --no-net "$meta" || fail "appstreamcli validate"
  grep -q "<id>$app</id>" "$meta" || fail "metainfo id"
  grep -q "<launchable type=\"desktop-id\">$app.desktop</launchable>" "$meta" || fail "metainfo launchable"
  grep -q '<project_license>MIT AND CC-BY-SA-4.0</project_license>' "$meta" || fail "metainfo project licence"
  grep -q '<metadata_license>CC0-1.0</metadata_license>' "$meta" || fail "metainfo metadata licence"

  # Manual pages: section 6, and groff reads them without a warning.
  for page in tarvik tarvik-sim; do
    gz="$prefix/share/man/man6/$page.6.gz"
    zcat "$gz" | head -n1 | grep -q "^\.TH $(echo "$page" | tr a-z A-Z) 6 " || fail "$page.6: not a section-6 page"
    if command -v groff >/dev/null; then
      warnings=$(zcat "$gz" | groff -man -Tutf8 -ww -z 2>&1) || fail "$page.6: groff failed"
      [ -z "$warnings" ] || fail "$page.6: $warnings"
    fi
  done
  echo "install tree ok: $prefix"
}

check_sim() {
  sim="$prefix/bin/tarvik-sim"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  printf '0 dump\n500 click Form11 504 650\n1300 dump\n1300 close Form1\n' >"$work/script"
  # From an unrelated folder, with no --assets: the program finds share/tarvik itself.
  (cd "$work" && "$sim" --data-dir "$work" script >"$work/out" 2>"$work/err") ||
    fail "installed tarvik-sim: $(cat "$work/err")"
  grep -q '"Form1":true' "$work/out" || fail "Start did not open the play field"
  grep -q '"Picture":"Form2"' "$work/out" || fail "the plane has no picture"
  tail -n1 "$work/out" | grep -q '"ended":true' || fail "the run did not end"
  grep -q 'KEY=' "$work/tarvik.ini" || fail "no best score written"

  # Proof that it was the installed copy: a moved install with one picture taken away fails,
  # naming the picture in the moved tree.
  cp -a "$prefix" "$work/moved"
  rm "$work/moved/share/tarvik/pictures/form8.gif"
  if (cd "$work" && "$work/moved/bin/tarvik-sim" --data-dir "$work" script >"$work/out2" 2>"$work/err2"); then
    fail "a moved install without form8.gif played on: it did not use its own share/tarvik"
  fi
  grep -q "$work/moved/share/tarvik/pictures" "$work/err2" ||
    fail "the moved install did not look in its own share/tarvik: $(cat "$work/err2")"
  echo "installed tarvik-sim ok"
}

check_paths() {
  configured=${3:?usage: install_test.sh paths PREFIX CONFIGURED}
  if [ -d "$configured/pictures" ]; then
    echo "skipped: this machine has the game installed in $configured"
    exit 77
  fi
  source_assets=$(cd "$(dirname "$0")/../../assets" && pwd)
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # A copy of the install without its share/tarvik, run with the source tree right here.
  cp -a "$prefix" "$work/moved"
  rm -r "$work/moved/share/tarvik"
  echo '0 dump' >"$work/script"
  for program in "tarvik-sim --data-dir $work script" tarvik; do
    # (the game on SDL's dummy video driver: no display is needed to reach the lookup)
    if (cd "$work" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME="$work" XDG_DATA_HOME="$work/data" \
          "$work/moved/bin/"$program >"$work/out" 2>"$work/err") </dev/null; then
      fail "installed ${program%% *} without its share/tarvik ran on: it found pictures elsewhere"
    fi
    grep -q "looked in" "$work/err" || fail "installed ${program%% *} does not say where it looked: $(cat "$work/err")"
    grep -q "$work/moved/share/tarvik" "$work/err" || fail "installed ${program%% *} did not look beside itself: $(cat "$work/err")"
    if grep -q -e "$source_assets" -e "$(dirname "$source_assets")" "$work/err"; then
      fail "installed ${program%% *} looked in the source tree: $(cat "$work/err")"
    fi
  done
  echo "installed programs look only beside themselves and in their prefix"
}

case $what in
  tree) check_tree ;;
  sim) check_sim ;;
  paths) check_paths "$@" ;;
  *) fail "unknown check '$what'" ;;
esac
