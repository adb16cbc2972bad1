#!/usr/bin/env bash
# Puts giflib's source, as Debian ships it (its source package, with Debian's patches), in
# DEST/giflib, for the browser build: the page decodes pictures with the library the desktop
# game uses. apt-get is pointed at a folder of its own (a deb-src list made from this machine's
# Debian lists, its own package lists and cache), so the system's apt set-up is left as it is.
#
#   web/fetch_giflib.sh DEST
set -euo pipefail
mkdir -p "$1"
dest=$(cd "$1" && pwd)
version=$(dpkg-query -W -f='${Version}' libgif-dev 2>/dev/null || true)
mark=$dest/giflib/.debian-version
if [ -f "$mark" ] && [ "$(cat "$mark")" = "$version" ] && [ -f "$dest/giflib/dgif_lib.c" ]; then
    exit 0
fi
apt_dir=$dest/apt
rm -rf "$apt_dir" "$dest/giflib"
mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/src"
: >"$apt_dir/empty.list"
# The machine's Debian entries as source entries: one-line lists and deb822 files alike.
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^deb \(.*debian.*\)$/deb-src \1/p' "$f" >>"$apt_dir/parts/debian-src.list"
done
for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    grep -qi 'debian' "$f" || continue
    sed 's/^Types: deb$/Types: deb-src/' "$f" >"$apt_dir/parts/$(basename "$f")"
done
opts=(-o Dir::Etc::SourceList="$apt_dir/empty.list" -o Dir::Etc::SourceParts="$apt_dir/parts"
      -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" -o APT::Sandbox::User=root)
echo "Fetching giflib's Debian source package for the browser build"
apt-get -qq "${opts[@]}" update
(cd "$apt_dir/src" && apt-get -qq "${opts[@]}" source "giflib${version:+=$version}" >/dev/null)
src=$(find "$apt_dir/src" -maxdepth 1 -type d -name 'giflib-*' | head -1)
[ -n "$src" ] && [ -f "$src/dgif_lib.c" ] || { echo "no giflib source unpacked in $apt_dir/src" >&2; exit 1; }
mv "$src" "$dest/giflib"
printf '%s\n' "$version" >"$mark"
rm -rf "$apt_dir"
