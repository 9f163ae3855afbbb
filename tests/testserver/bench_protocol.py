# SPDX-License-Identifier: GPL-3.0-or-later
"""How fast the test server streams rows (run by hand; not part of the test run).

    /usr/bin/python3 tests/testserver/bench_protocol.py [RUN_DIR]

Measures the row encoder alone, then a 100,000-row result through pyodbc when a server run folder
(holding `port` and `password`, as scripts/testserver.sh writes it) is given or named by
TARNWELL_TEST_SERVER_DIR.
"""
from __future__ import annotations

import datetime as dt
import decimal
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "testserver"))

import tds_tokens  # noqa: E402
from results import Column  # noqa: E402

ROWS = 100_000


def bench_encoder() -> None:
    columns = [Column("id", "int", nullable=False), Column("name", "nvarchar", 50),
               Column("price", "decimal", precision=10, scale=2), Column("at", "datetime"),
               Column("note", "varchar", -1), Column("flag", "bit")]
    _, codecs = tds_tokens.colmetadata(columns)
    encode = tds_tokens.RowEncoder(codecs).encode
    rows = [(i, "customer name", decimal.Decimal("12.50"), dt.datetime(2024, 1, 2, 3, 4, 5),
             None if i % 3 else "a note", i % 2 == 0) for i in range(ROWS)]
    started = time.perf_counter()
    size = sum(len(encode(row)) for row in rows)
    elapsed = time.perf_counter() - started
    print(f"encoder: {ROWS} rows, {size / 1e6:.1f} MB in {elapsed:.2f} s ({ROWS / elapsed:,.0f} rows/s)")


def bench_client(run_dir: str) -> None:
    import pyodbc
    port = open(os.path.join(run_dir, "port")).read().strip()
    password = open(os.path.join(run_dir, "password")).read().strip()
    conn = pyodbc.connect(f"Driver={{FreeTDS}};Server=127.0.0.1;Port={port};TDS_Version=7.4;"
                          f"UID=sa;PWD={password};Database=master", autocommit=True)
    cur = conn.cursor()
    table = f"bench_digits_{os.getpid()}"
    cur.execute(f"CREATE TABLE [{table}] (d int PRIMARY KEY)")
    try:
        cur.execute(f"INSERT INTO [{table}] VALUES (0), (1), (2), (3), (4), (5), (6), (7), (8), (9)")
        joins = ", ".join(f"[{table}] t{i}" for i in range(5))
        value = " + ".join(f"t{i}.d * {10 ** i}" for i in range(5))
        started = time.perf_counter()
        cur.execute(f"SELECT {value} AS n, N'some text' AS t, 2.5 AS x FROM {joins}")
        first = time.perf_counter() - started
        count = 0
        while True:
            batch = cur.fetchmany(10_000)
            if not batch:
                break
            count += len(batch)
        elapsed = time.perf_counter() - started
        print(f"client: {count} rows in {elapsed:.2f} s, first result after {first:.3f} s "
              f"({count / elapsed:,.0f} rows/s)")
    finally:
        cur.execute(f"DROP TABLE [{table}]")


if __name__ == "__main__":
    bench_encoder()
    run = sys.argv[1] if len(sys.argv) > 1 else os.environ.get("TARNWELL_TEST_SERVER_DIR")
    if run:
        bench_client(run)
