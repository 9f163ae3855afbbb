# SPDX-License-Identifier: GPL-3.0-or-later
"""How fast the test server's engine fills and reads a million-row table (no socket).

Run by hand: /usr/bin/python3 tests/testserver/bench_engine.py [ROWS]
Prints the seconds each step takes and the rows per second of the read.
"""
from __future__ import annotations

import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "testserver"))

from engine import Engine  # noqa: E402
from results import Error, ResultSet  # noqa: E402

DIGITS = "WITH d AS (%s) " % " UNION ALL ".join("SELECT %d AS n" % i for i in range(10))


def run(session, sql):
    start = time.perf_counter()
    rows = 0
    for item in session.execute(sql):
        if isinstance(item, ResultSet):
            for _ in item.rows:
                rows += 1
        elif isinstance(item, Error):
            raise SystemExit(item.message)
    return time.perf_counter() - start, rows


def main():
    rows = int(sys.argv[1]) if len(sys.argv) > 1 else 1_000_000
    digits = len(str(rows - 1))
    folder = tempfile.mkdtemp(prefix="tw-bench-")
    try:
        session = Engine(folder, "pw").login("sa", "pw", None)
        run(session, "CREATE TABLE dbo.Big (id int NOT NULL PRIMARY KEY, name nvarchar(50), "
                     "amount decimal(10,2), at datetime)")
        aliases = ["t%d" % i for i in range(digits)]
        key = " + ".join("%s.n * %d" % (a, 10 ** (digits - 1 - i)) for i, a in enumerate(aliases))
        fill = DIGITS + "INSERT INTO dbo.Big SELECT %s, N'name', 12.5, '2024-01-01 10:00:00' " \
            "FROM %s WHERE %s < %d" % (key, ", ".join("d " + a for a in aliases), key, rows)
        seconds, _ = run(session, fill)
        print("fill %d rows: %.2f s" % (rows, seconds))
        for sql in ("SELECT * FROM dbo.Big", "SELECT id, name FROM dbo.Big ORDER BY id DESC"):
            seconds, count = run(session, sql)
            print("%s: %d rows in %.2f s (%.0f rows/s)" % (sql, count, seconds, count / seconds))
        session.close()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
