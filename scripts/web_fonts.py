#!/usr/bin/env python3
"""Cuts the browser build's Latin and Cyrillic fonts down to what the game can show: the Latin,
Greek and Cyrillic blocks, punctuation and symbols, and every character of the game's texts the
fonts have. The phone then downloads a third of the fonts' bytes. Thai and CJK have fonts of
their own. Usage: web_fonts.py <pyftsubset> <texts.json> <font folder> <out folder>"""
import json
import os
import subprocess
import sys
import tempfile

FONTS = ["DejaVuSans.ttf", "DejaVuSans-Bold.ttf"]
RANGES = ",".join([
    "U+0020-007E", "U+00A0-024F", "U+0300-036F", "U+0370-03FF", "U+0400-052F",  # scripts
    "U+2000-206F", "U+20A0-20CF", "U+2100-214F", "U+2190-23FF",  # punctuation, arrows, signs
    "U+2500-27BF", "U+FFFD",  # boxes, shapes, symbols, dingbats, the replacement mark
])


def text_chars(path):
    chars = set()

    def walk(o):
        if isinstance(o, str):
            chars.update(o)
        elif isinstance(o, dict):
            for v in o.values():
                walk(v)
        elif isinstance(o, list):
            for v in o:
                walk(v)

    with open(path, encoding="utf-8") as f:
        walk(json.load(f))
    return "".join(sorted(c for c in chars if c.isprintable()))


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    tool, texts, fonts, out = sys.argv[1:]
    os.makedirs(out, exist_ok=True)
    with tempfile.NamedTemporaryFile("w", encoding="utf-8", suffix=".txt", delete=False) as t:
        t.write(text_chars(texts))
    try:
        for name in FONTS:
            dst = os.path.join(out, name)
            subprocess.run([tool, os.path.join(fonts, name), "--unicodes=" + RANGES,
                            "--text-file=" + t.name, "--layout-features=*",
                            "--output-file=" + dst + ".tmp"], check=True)
            os.replace(dst + ".tmp", dst)
    finally:
        os.unlink(t.name)


if __name__ == "__main__":
    main()
