#!/usr/bin/env python3
"""The code calls things by what they are: no identifier of the C++ code is named after the old
form designer's controls (Form1 to Form12, Image1 to Image6, Label1 to Label3, Timer1 to Timer6,
Command1, Picture1). Those names are texts of the driver's script and dump format only, kept in
src/app/text_names.h; string literals may hold them anywhere.

Comments under src/ do not speak in those names either, except as quoted text ("Form1") and in
the files that describe the driver's format.

  check_names.py ROOT        exit 0 when clean, 1 with a list of findings
  check_names.py --self-test
"""
import os
import re
import sys

OLD = re.compile(r"\b(Form([1-9]|1[0-2])|Image[1-6]|Label[1-3]|Timer[1-6]|Command1|Picture1)\b")
FOLDERS = ("src", "tests", "fuzz", "bench")
# Files whose comments describe the driver's script and dump, which use the names as text.
FORMAT_FILES = {"src/app/text_names.h", "src/app/text_names.cpp", "src/app/script.h", "src/app/script.cpp",
                "src/app/dump.h", "src/app/dump.cpp", "src/app/tarvik_sim.cpp"}


def split(text):
    """(code, comments): the C++ text with every literal and comment blanked out, and the comments
    with their line numbers. Line breaks are kept, so line numbers stay true."""
    code, comments = [], []
    i, n, line = 0, len(text), 1

    def blank(s):
        return re.sub(r"[^\n]", " ", s)

    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            comments.append((line, text[i:j]))
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            comments.append((line, text[i:j]))
        elif c.isdigit():
            m = re.compile(r"[0-9A-Za-z_.]*(?:(?:'[0-9A-Za-z_]|[eEpP][+-])[0-9A-Za-z_.]*)*").match(text, i)
            j = m.end()
            code.append(text[i:j])
            line += text.count("\n", i, j)
            i = j
            continue
        elif c.isalpha() or c == "_":
            m = re.compile(r"(?:u8|u|U|L)?R\"([^(\s]*)\(").match(text, i)
            if m:  # a raw string
                end = text.find(")" + m.group(1) + '"', m.end())
                j = n if end < 0 else end + len(m.group(1)) + 2
            else:
                m = re.compile(r"(?:u8|u|U|L)?(?=[\"'])").match(text, i) if text[i] in "uUL" else None
                if m and m.end() > i:
                    code.append(text[i:m.end()])
                    i = m.end()
                    continue
                m = re.compile(r"\w+").match(text, i)
                code.append(m.group(0))
                i = m.end()
                continue
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
        else:
            code.append(c)
            line += c == "\n"
            i += 1
            continue
        code.append(blank(text[i:j]))
        line += text.count("\n", i, j)
        i = j
    return "".join(code), comments


def findings(path, rel, text):
    out = []
    code, comments = split(text)
    for m in OLD.finditer(code):
        out.append(f"{rel}:{code.count(chr(10), 0, m.start()) + 1}: identifier {m.group(1)}")
    if rel.startswith("src/") and rel not in FORMAT_FILES:
        for line, comment in comments:
            unquoted = re.sub(r'"[^"\n]*"', '""', comment)
            for m in OLD.finditer(unquoted):
                out.append(f"{rel}:{line + unquoted.count(chr(10), 0, m.start())}: comment speaks of {m.group(1)}")
    return out


def check(root):
    out = []
    for folder in FOLDERS:
        for dirpath, _, files in os.walk(os.path.join(root, folder)):
            for f in sorted(files):
                if f.endswith((".cpp", ".h", ".c")):
                    path = os.path.join(dirpath, f)
                    rel = os.path.relpath(path, root).replace(os.sep, "/")
                    with open(path, encoding="utf-8") as fh:
                        out += findings(path, rel, fh.read())
    return out


def self_test():
    cases = [
        ('auto& s = f.Image2;', 1),
        ('const char* n = "Image2"; // the "Form1" text', 0),
        ("x = 'I'; y = u8\"Timer4\"; z = R\"(Label1)\";", 0),
        ("long t = 10'000; int Timer3 = 0;", 1),
        ("// the plane, Image2 of old\nint a;", 1),
        ("/* Form3 and\n   Form4 */", 2),
        ("int Image7 = Form13;", 0),
        ('s = "a\\"Form1";', 0),
    ]
    bad = 0
    for text, expect in cases:
        got = findings("x", "src/x.cpp", text)
        if len(got) != expect:
            print(f"self-test: {text!r}: {len(got)} findings, not {expect}: {got}")
            bad += 1
    got = findings("x", "src/app/script.h", "// W is Form1\nint w;")
    if got:
        print(f"self-test: a format file's comment was flagged: {got}")
        bad += 1
    return bad


def main():
    if sys.argv[1:] == ["--self-test"]:
        return 1 if self_test() else 0
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    if self_test():
        return 1
    out = check(sys.argv[1])
    for f in out:
        print(f)
    if out:
        print(f"{len(out)} places speak in the old designer's names; call things by what they are "
              "(the script and dump texts live in src/app/text_names.h).")
        return 1
    print("No identifier, and no comment under src/, speaks in the old designer's names.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
