#!/usr/bin/env python3
"""Size of a quarter of the real-time board (13,140 ten-minute snapshots of 51 rows) in three table layouts,
built with the same SQLite library through Python's sqlite3 module, in one transaction per snapshot as the
program records. It shows why the history file stores keywords once and keeps entries in keyword order.

    python3 bench/history/history_layouts.py [snapshots]

  inline:          entries carry the keyword text, with an index on (keyword, snapshot)
  snapshot_order:  keywords table; entries ordered by (snapshot, rank) and an index on (keyword, snapshot)
  keyword_order:   keywords table; entries ordered by (keyword, snapshot, rank), no second index (the program)
"""
import os
import random
import sqlite3
import sys
import tempfile
import time

COMMON = """
CREATE TABLE snapshots (id INTEGER PRIMARY KEY, board INTEGER NOT NULL, tab TEXT NOT NULL, source INTEGER NOT NULL,
                        fetched_at INTEGER NOT NULL, site_updated_at INTEGER, row_count INTEGER NOT NULL);
CREATE INDEX snapshots_by_board ON snapshots (board);
"""
LAYOUTS = {
    "inline": """
CREATE TABLE entries (keyword TEXT NOT NULL, snapshot_id INTEGER NOT NULL REFERENCES snapshots (id),
                      rank INTEGER NOT NULL, mark INTEGER NOT NULL, search_index INTEGER, trend INTEGER NOT NULL,
                      PRIMARY KEY (snapshot_id, rank)) WITHOUT ROWID;
CREATE INDEX entries_by_keyword ON entries (keyword, snapshot_id);
""",
    "snapshot_order": """
CREATE TABLE keywords (id INTEGER PRIMARY KEY, text TEXT NOT NULL UNIQUE);
CREATE TABLE entries (keyword_id INTEGER NOT NULL REFERENCES keywords (id),
                      snapshot_id INTEGER NOT NULL REFERENCES snapshots (id),
                      rank INTEGER NOT NULL, mark INTEGER NOT NULL, search_index INTEGER, trend INTEGER NOT NULL,
                      PRIMARY KEY (snapshot_id, rank)) WITHOUT ROWID;
CREATE INDEX entries_by_keyword ON entries (keyword_id, snapshot_id);
""",
    "keyword_order": """
CREATE TABLE keywords (id INTEGER PRIMARY KEY, text TEXT NOT NULL UNIQUE);
CREATE TABLE entries (keyword_id INTEGER NOT NULL REFERENCES keywords (id),
                      snapshot_id INTEGER NOT NULL REFERENCES snapshots (id),
                      rank INTEGER NOT NULL, mark INTEGER NOT NULL, search_index INTEGER, trend INTEGER NOT NULL,
                      PRIMARY KEY (keyword_id, snapshot_id, rank)) WITHOUT ROWID;
""",
}


def board_snapshots(count, seed=7):
    """The real-time board's churn: about 1.25 new keywords per snapshot, some returning, neighbours trading places."""
    rng = random.Random(seed)

    def keyword():
        text = "".join(chr(0x4E00 + rng.randrange(3000)) for _ in range(rng.randint(5, 20)))
        return (str(rng.randint(1, 3000)) + text) if rng.random() < 0.2 else text

    board = [keyword() for _ in range(50)]
    departed = []
    pinned = keyword()
    marks = {}
    for s in range(count):
        if s > 0:
            arrivals = 0
            while arrivals < 50 and rng.random() < 0.556:
                arrivals += 1
            for _ in range(arrivals):
                departed.append(board.pop())
                new = keyword()
                if rng.random() < 0.08:
                    back = rng.choice(departed[-2000:])
                    if back not in board:
                        new = back
                board.insert(rng.randint(0, 49), new)
            for _ in range(5):
                i = rng.randint(0, 48)
                board[i], board[i + 1] = board[i + 1], board[i]
            if s % 144 == 0:
                pinned = keyword()
        rows = [(0, pinned, 0, 7_900_000 + rng.randrange(100_000))]
        for i, word in enumerate(board):
            mark = marks.setdefault(word, 2 if rng.random() < 0.15 else 0)
            rows.append((i + 1, word, mark, max(100_000, 7_800_000 - i * 150_000 + rng.randint(-50_000, 50_000))))
        yield 1_735_689_600 + s * 600, rows


def build(layout, path, count):
    db = sqlite3.connect(path, isolation_level=None)
    db.execute("PRAGMA journal_mode = WAL")
    db.execute("PRAGMA synchronous = NORMAL")
    db.executescript(COMMON + LAYOUTS[layout])
    ids = {}
    for at, rows in board_snapshots(count):
        db.execute("BEGIN IMMEDIATE")
        sid = db.execute("INSERT INTO snapshots (board, tab, source, fetched_at, site_updated_at, row_count) "
                         "VALUES (1, 'realtime', 2, ?, ?, ?)", (at, at - 30, len(rows))).lastrowid
        for rank, word, mark, index in rows:
            if layout == "inline":
                key = word
            else:
                key = ids.get(word)
                if key is None:
                    key = ids[word] = db.execute("INSERT INTO keywords (text) VALUES (?)", (word,)).lastrowid
            db.execute("INSERT INTO entries VALUES (?, ?, ?, ?, ?, 1)", (key, sid, rank, mark, index))
        db.execute("COMMIT")
    db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
    tables = db.execute("SELECT name, sum(pgsize) FROM dbstat GROUP BY name ORDER BY 2 DESC").fetchall()
    size = os.path.getsize(path)
    db.execute("VACUUM")
    db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
    vacuumed = os.path.getsize(path)
    db.close()
    return size, vacuumed, tables


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 13_140
    print(f"{count} snapshots of 51 rows ({count * 51} entries); sizes in MB, x4 for a year")
    print(f"{'layout':16} {'file':>7} {'vacuumed':>9} {'seconds':>8}  largest parts")
    with tempfile.TemporaryDirectory() as folder:
        for layout in LAYOUTS:
            start = time.monotonic()
            size, vacuumed, tables = build(layout, os.path.join(folder, layout + ".sqlite3"), count)
            parts = ", ".join(f"{name} {pages / 1e6:.1f}" for name, pages in tables[:3])
            print(f"{layout:16} {size / 1e6:7.1f} {vacuumed / 1e6:9.1f} {time.monotonic() - start:8.1f}  {parts}")


if __name__ == "__main__":
    main()
