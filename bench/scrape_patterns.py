#!/usr/bin/env python3
"""The four board patterns in Python's re, as the scrapers run them.

Case-insensitive, "." not matching LF, global (every match with its groups), over the page text decoded
from GBK (from UTF-8 for the re-saved film page, which the download would convert). Prints microseconds
per run of all four patterns, to put beside bench/scrape_bench and bench/scrape_patterns.js.

    python3 bench/scrape_patterns.py [page ...]   (default: the fixture and the shared real pages)
"""

import os
import re
import sys
import time

SEGMENTS = [
    ('<span class="num-.*?">(.*?)</span>', 1), ("\r\n", 1), ("\t", 5), ("</td>", 1), ("\r\n", 1), (" ", 36),
    ("\t", 2), ('<td class="keyword">', 1), ("\r\n", 1), (" ", 12), ("\r\n", 1), (" ", 28),
    ('<a class="list-title" target="_blank" href=".*?" href_top=".*?">(.*?)</a>', 1), ("\r\n", 1), (" ", 12),
    ("\t", 3), ('(.*?)<a href=".*?</a>', 1),
]


def join(parts):
    return "".join(text * n for text, n in parts)


PATTERNS = [
    join(SEGMENTS),
    join(SEGMENTS[:13]),
    join(SEGMENTS[:12]) + '<a class="list-title" target="_blank" href=".*?">(.*?)</a>',
    '<span class="icon-(.*?)">(.*?)</span>',
]
assert [len(p) for p in PATTERNS] == [261, 223, 208, 37]
# ASCII-only case folding, like the other two engines without Unicode case rules.
REGEXES = [re.compile(p, re.IGNORECASE | re.ASCII) for p in PATTERNS]


def run_all(text):
    groups = 0
    for regex in REGEXES:
        for m in regex.finditer(text):
            groups += sum(1 for g in m.groups() if g is not None)
    return groups


def measure(name, text):
    counts = [len(regex.findall(text)) for regex in REGEXES]
    for _ in range(10):
        run_all(text)
    # Wall and CPU time, like Google Benchmark's Time and CPU columns.
    runs = 0
    start = time.perf_counter()
    cpu_start = time.process_time()
    while time.perf_counter() - start < 1.5:
        run_all(text)
        runs += 1
    us = (time.perf_counter() - start) * 1e6 / runs
    cpu_us = (time.process_time() - cpu_start) * 1e6 / runs
    print("%-34s %8.1f us wall %8.1f us CPU per run of the four patterns  (matches %s, %d runs)"
          % (name, us, cpu_us, "/".join(map(str, counts)), runs))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    shared = os.path.join(here, "..", "..", "shared", "pages")
    files = sys.argv[1:] or [
        os.path.join(here, "..", "tests", "fixtures", "board-realistic.html"),
        os.path.join(shared, "buzz-b1-realtime.html"),
        os.path.join(shared, "top-home.html"),
        os.path.join(shared, "buzz-b26-films-utf8-crlf.html"),
    ]
    print("Python %s, re" % sys.version.split()[0])
    for path in files:
        name = os.path.basename(path)
        if not os.path.exists(path):
            print("%-34s skipped (absent)" % name)
            continue
        with open(path, "rb") as f:
            data = f.read()
        measure(name, data.decode("utf-8" if "utf8" in name else "gbk", errors="replace"))


if __name__ == "__main__":
    main()
