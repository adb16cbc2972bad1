#!/bin/sh
# Regenerates every picture, icon and sound of the game from the sources in src/.
#
#   assets/make-assets.sh                 rebuild pictures/, icons/ and sounds/
#   assets/make-assets.sh --sheet OUT.png also write a labelled contact sheet
#
# Needs: python3-cairo python3-numpy python3-pil fonts-dejavu-core sox lame
# (see README.md). Runs from any current directory; output is identical on every run.
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
PY=/usr/bin/python3
SHEET=""
while [ $# -gt 0 ]; do
    case "$1" in
        --sheet) [ $# -ge 2 ] || { echo "make-assets.sh: --sheet needs a file name" >&2; exit 2; }
                 SHEET=$2; shift 2 ;;
        --sheet=*) SHEET=${1#--sheet=}; shift ;;
        -h|--help) sed -n '2,9p' "$0"; exit 0 ;;
        *) echo "make-assets.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
for tool in $PY sox lame; do
    command -v "$tool" >/dev/null 2>&1 || { echo "make-assets.sh: $tool not found (see assets/README.md)" >&2; exit 1; }
done
case "$SHEET" in ""|/*) ;; *) SHEET="$(pwd)/$SHEET" ;; esac

echo "pictures and icons..."
$PY "$HERE/src/build_pictures.py" "$HERE"
echo "sounds..."
mkdir -p "$HERE/sounds"
sh "$HERE/src/sounds.sh" "$HERE/sounds"
if [ -n "$SHEET" ]; then
    echo "contact sheet -> $SHEET"
    $PY "$HERE/src/sheet.py" "$HERE" "$SHEET"
fi
echo "done."
