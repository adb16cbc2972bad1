#!/bin/sh
# The Debian package's control fields, from a package built with CPack (no install):
# the description is a one-line summary and a long description that dpkg and apt can fill,
# every line of it starting with exactly one space and the paragraphs parted by " ." lines.
#
#   deb_control_test.sh BUILD_DIR
#
# Exit 77 (skipped) when cpack or dpkg-deb is missing.
set -eu
build=$(cd "${1:?usage: deb_control_test.sh BUILD_DIR}" && pwd)
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/tarvik-deb-control.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/tarvik_*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || fail "no tarvik_*.deb made"

# dpkg-deb -f prints the field's value: the summary, then the long description's lines as
# they stand in the control file.
dpkg-deb -f "$deb" Description >"$work/description"
cat "$work/description"
/usr/bin/python3 - "$work/description" <<'PY' || fail "the package's description is not laid out as dpkg reads it"
import sys
lines = open(sys.argv[1], encoding="utf-8").read().rstrip("\n").split("\n")
summary, body = lines[0], lines[1:]
problems = []
if not summary.strip() or summary != summary.strip():
    problems.append(f"summary {summary!r}: one line, no blanks around it")
if len(summary) > 80:
    problems.append(f"summary of {len(summary)} characters")
if not body:
    problems.append("no long description")
for n, line in enumerate(body, 2):
    # " text" is filled to the reader's width; "  text" would be shown as it stands; " ." parts
    # paragraphs; anything else is no description line.
    if line == " .":
        continue
    if not line.startswith(" ") or line.startswith("  ") or not line.strip():
        problems.append(f"line {n} {line!r}: not one space and text")
    if len(line) > 80:
        problems.append(f"line {n}: {len(line)} characters")
if body and (body[0] == " ." or body[-1] == " ."):
    problems.append("an empty paragraph at the start or the end")
for p in problems:
    print("  " + p)
sys.exit(1 if problems else 0)
PY
echo "PASS: the package's description"
