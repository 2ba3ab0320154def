#!/usr/bin/env python3
"""Writes gzip and brotli copies beside the browser build's files, for a server that sends a
precompressed file when the browser accepts its encoding (scripts/web-serve does). The brotli
copies need the brotli tool (scripts/install-deps installs it); without it only gzip is written.
Usage: web_precompress.py <folder of the built page>"""
import gzip
import os
import shutil
import subprocess
import sys

FILES = ["index.html", "sw.js", "manifest.webmanifest", "quayside.js", "quayside.wasm",
         "quayside.data", "wqy-microhei.ttc"]
# The big font is fetched rarely; its best brotli level costs far more time than it saves bytes.
FAST = {"wqy-microhei.ttc"}


def fresh(src, dst):
    return os.path.exists(dst) and os.path.getmtime(dst) >= os.path.getmtime(src)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = sys.argv[1]
    brotli = shutil.which("brotli")
    for name in FILES:
        src = os.path.join(root, name)
        if not os.path.exists(src):
            continue
        if not fresh(src, src + ".gz"):
            with open(src, "rb") as f, open(src + ".gz.tmp", "wb") as raw:
                with gzip.GzipFile(fileobj=raw, mode="wb", compresslevel=9, mtime=0) as z:
                    shutil.copyfileobj(f, z)
            os.replace(src + ".gz.tmp", src + ".gz")
        if brotli and not fresh(src, src + ".br"):
            level = "9" if name in FAST else "11"
            subprocess.run([brotli, "-f", "-q", level, "-o", src + ".br.tmp", src], check=True)
            os.replace(src + ".br.tmp", src + ".br")
    if not brotli:
        print("web_precompress: no brotli tool, gzip copies only", file=sys.stderr)


if __name__ == "__main__":
    main()
