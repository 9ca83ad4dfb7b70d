#!/usr/bin/env python3
"""The board scrapers' work in Python's re, to put beside scrape_bench and scrape_patterns.js.

decide  what the two scrapers run on the page, with the same decisions (see scrape_patterns.js);
four    all four patterns over the page, every match with its groups (the engine alone).
Case-insensitive, "." not matching LF, global, over the whole page text as the download hands it to the
scrapers, already decoded: a page whose meta tag declares UTF-8 from UTF-8, any other from GBK. Each figure
is the median over batches of about 20 ms in 1.5 s; wall and process CPU time per page.

    python3 bench/scrape/scrape_patterns.py [--json] [page ...]   (default: the fixture and the shared real pages)
"""

import json
import os
import re
import statistics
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
ROW1, ROW2, ROW3, TREND = REGEXES
# A line that holds a rank span's opening: no row pattern finds more rows than there are such lines.
RANK_OPENING_LINE = re.compile('<span class="num-[^\n]*', re.IGNORECASE | re.ASCII)
TREND_MARKS = {"fair": "-", "rise": "\u25b2", "fall": "\u25bc"}


def run_four(text):
    groups = 0
    for regex in REGEXES:
        for m in regex.finditer(text):
            groups += sum(1 for g in m.groups() if g is not None)
    return groups


def decide(text):
    opening_lines = len(RANK_OPENING_LINE.findall(text))
    found = [list(ROW1.finditer(text)), [], []]
    if len(found[0]) < opening_lines:
        found[1] = list(ROW2.finditer(text))
    if max(len(found[0]), len(found[1])) < opening_lines:
        found[2] = list(ROW3.finditer(text))
    winner = 0
    for k in (1, 2):
        if len(found[k]) > len(found[winner]):
            winner = k
    marker_texts = None
    if winner != 0:
        marker_texts = {}
        for m in found[0]:
            marker_texts.setdefault((m.group(1), m.group(2)), []).append(m.group(3))
    rows = []
    for m in found[winner]:
        if marker_texts is None:
            after = m.group(3)
        else:
            texts = marker_texts.get((m.group(1), m.group(2)))
            after = texts.pop(0) if texts else ""
        rows.append([m.group(1), m.group(2), "\u65b0" if "icon icon-new" in after else "-", "", ""])
    for i, m in enumerate(TREND.finditer(text)):
        if i < len(rows):
            rows[i][3] = m.group(2)
            mark = TREND_MARKS.get(m.group(1))
            if mark is not None:
                rows[i][4] = mark
    return rows


def measure(run, text):
    """Median over batches of about 20 ms: wall and process CPU microseconds per run."""
    for _ in range(10):
        run(text)
    per_batch = 1
    start = time.perf_counter()
    while time.perf_counter() - start < 0.02:
        run(text)
        per_batch += 1
    walls, cpus = [], []
    begin = time.perf_counter()
    while time.perf_counter() - begin < 1.5:
        cpu_start = time.process_time()
        start = time.perf_counter()
        for _ in range(per_batch):
            run(text)
        walls.append((time.perf_counter() - start) * 1e6 / per_batch)
        cpus.append((time.process_time() - cpu_start) * 1e6 / per_batch)
    return {"wall_us": statistics.median_low(walls), "cpu_us": statistics.median_low(cpus), "batches": len(walls)}


def page_text(data):
    meta = re.search(rb'<meta[^>]*charset=["\']?([-\w]+)', data[:1024], re.IGNORECASE)
    utf8 = meta is not None and meta.group(1).lower() == b"utf-8"
    return data.decode("utf-8" if utf8 else "gbk", errors="replace")


def main():
    args = sys.argv[1:]
    as_json = bool(args) and args[0] == "--json"
    if as_json:
        args = args[1:]
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.join(here, "..", "..")
    shared = os.path.join(root, "..", "shared", "pages")
    files = args or [
        os.path.join(root, "tests", "fixtures", "board-realistic.html"),
        os.path.join(shared, "buzz-b1-realtime.html"),
        os.path.join(shared, "buzz-b26-films-utf8-crlf.html"),
        os.path.join(shared, "top-home.html"),
        os.path.join(shared, "category-c1-films-utf8-crlf.html"),
    ]
    engine = "Python %s, re" % sys.version.split()[0]
    if not as_json:
        print(engine)
    results = []
    for path in files:
        name = os.path.basename(path)
        if not os.path.exists(path):
            if not as_json:
                print("%-34s skipped (absent)" % name)
            continue
        with open(path, "rb") as f:
            text = page_text(f.read())
        rows = len(decide(text))
        counts = "/".join(str(len(regex.findall(text))) for regex in REGEXES)
        for what, run in (("decide", decide), ("four", run_four)):
            figure = measure(run, text)
            results.append(dict(engine="python", page=name, measure=what, rows=rows, **figure))
            if not as_json:
                print("%-34s %-6s %8.1f us wall %8.1f us CPU  (rows %d, matches %s)"
                      % (name, what, figure["wall_us"], figure["cpu_us"], rows, counts))
    if as_json:
        print(json.dumps({"engine": engine, "results": results}))


if __name__ == "__main__":
    main()
