#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The benchmark behind scripts/bench.sh: tarnwell-query (printing, and exporting as comma-separated
text) against FreeTDS's bsqldb over the same rows of the same server, each client process measured alone (user + system CPU and peak memory
by GNU time, wall time around it), in turns, several times; the table shows the medians.

    scripts/bench.sh [-S "CONNECTION STRING" | --ini PATH] [--runs N] [--rows N,N] [--tables N]
                     [--fresh] [--keep-server]

Without -S/--ini it starts a private test server whose data stays in build/bench-server, so the
tables are created once. On any server it creates, when missing, the database TarnwellBench with
one table per row count (int, nvarchar(40), decimal(12,2), datetime, bit) and TarnwellTree with
the tables the schema tree expands.
"""
from __future__ import annotations

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable

DATABASE = "TarnwellBench"
TREE_DATABASE = "TarnwellTree"
COLUMNS = "id, name, amount, at, flag"

# Rows are made on the server by set-based statements: a 1,000-row seed crossed with up to 10,000
# blocks, so no client sends rows and the work is the same on any server.
SETUP = [
    "CREATE TABLE dbo.digits (d int NOT NULL PRIMARY KEY)",
    "INSERT INTO dbo.digits (d) VALUES (0), (1), (2), (3), (4), (5), (6), (7), (8), (9)",
    "CREATE TABLE dbo.seed (k int NOT NULL PRIMARY KEY, name nvarchar(40) NULL, "
    "amount decimal(12,2) NULL, at datetime NULL, flag bit NULL)",
    "INSERT INTO dbo.seed (k, name, amount, at, flag) "
    "SELECT n, CASE WHEN n % 50 = 7 THEN NULL WHEN n % 10 = 3 THEN N'Müller & Søn Δ ' "
    "ELSE N'customer ' END + CAST(n AS nvarchar(12)), "
    "CAST((n - 500) * 0.37 AS decimal(12,2)), DATEADD(minute, n * 52711, '1890-01-01T00:00:00'), "
    "n % 2 "
    "FROM (SELECT a.d + 10 * b.d + 100 * c.d AS n FROM dbo.digits a CROSS JOIN dbo.digits b "
    "CROSS JOIN dbo.digits c) AS s",
    "CREATE TABLE dbo.blocks (b int NOT NULL PRIMARY KEY)",
    "INSERT INTO dbo.blocks (b) SELECT (a.d + 10 * b.d + 100 * c.d + 1000 * e.d) * 1000 "
    "FROM dbo.digits a CROSS JOIN dbo.digits b CROSS JOIN dbo.digits c CROSS JOIN dbo.digits e",
]


def rows_table(rows: int) -> str:
    return f"rows_{rows}"


def fill_statements(rows: int) -> list[str]:
    table = rows_table(rows)
    return [f"CREATE TABLE dbo.{table} (id int NOT NULL, name nvarchar(40) NULL, "
            f"amount decimal(12,2) NULL, at datetime NULL, flag bit NULL)",
            f"INSERT INTO dbo.{table} ({COLUMNS}) SELECT b.b + s.k + 1, s.name, s.amount, s.at, s.flag "
            f"FROM dbo.blocks b CROSS JOIN dbo.seed s WHERE b.b < {rows}"]


# -- the server --------------------------------------------------------------------------------

class Server:
    """Where the clients connect: host (as bsqldb and the ODBC driver take it), port or None,
    user, password, and the program's connection string."""

    def __init__(self, host: str, port: str | None, user: str, password: str):
        self.host, self.port, self.user, self.password = host, port, user, password
        self.process: subprocess.Popen | None = None

    def connection_string(self, database: str) -> str:
        source = f"{self.host},{self.port}" if self.port else self.host
        return (f"Data Source={source};Provider=SQLOLEDB.1;User ID={self.user};"
                f"PASSWORD={self.password};Persist Security Info=TRUE;Initial Catalog={database};")

    def odbc(self, database: str) -> str:
        port = f"Port={self.port};" if self.port else ""
        return (f"Driver={{FreeTDS}};Server={self.host};{port}TDS_Version=7.4;UID={self.user};"
                f"PWD={{{self.password}}};Database={{{database}}};")

    def cpu_seconds(self) -> float | None:
        """CPU time of the server process so far, when this script started it."""
        if self.process is None:
            return None
        with open(f"/proc/{self.process.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def stop(self) -> None:
        if self.process is not None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
            self.process = None


def pairs(text: str) -> dict[str, str]:
    out = {}
    for part in text.split(";"):
        if "=" in part:
            key, value = part.split("=", 1)
            out[key.strip().lower()] = value.strip().strip('"')
    return out


def split_host(source: str) -> tuple[str, str | None]:
    source = source[4:] if source.lower().startswith("tcp:") else source
    if "," in source:
        host, port = source.split(",", 1)
        return host.strip(), port.strip()
    return source, None


def given_server(args) -> Server:
    if args.S:
        p = pairs(args.S)
        source = p.get("data source") or p.get("server") or "127.0.0.1"
        user = p.get("user id") or p.get("uid") or "sa"
        password = p.get("password") or p.get("pwd") or ""
    else:
        p = {}
        with open(args.ini, encoding="utf-8", errors="replace") as f:
            for line in f:
                if "=" in line and not line.lstrip().startswith((";", "#", "[")):
                    key, value = line.split("=", 1)
                    p[key.strip().lower()] = value.strip()
        if p.get("usewindowsauthentication", "YES").upper() != "NO":
            sys.exit("bench: the settings file must use a SQL login (UseWindowsAuthentication=NO)")
        source = p.get("sqlservername", "127.0.0.1")
        user, password = p.get("sqluserid", "sa"), p.get("sqlpassword", "")
    host, port = split_host(source)
    return Server(host, port, user, password)


def start_test_server(folder: str, fresh: bool) -> Server:
    data = os.path.join(folder, "data")
    if fresh:
        shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(data, exist_ok=True)
    password_file = os.path.join(folder, "password")
    if not os.path.exists(password_file):
        import secrets
        with open(password_file, "w") as f:
            f.write("Tw-" + secrets.token_hex(12))
    with open(password_file) as f:
        password = f.read().strip()
    log = open(os.path.join(folder, "stderr"), "w")
    process = subprocess.Popen([PYTHON, os.path.join(ROOT, "testserver", "server.py"), "--port", "0",
                                "--data", data, "--sa-password", password],
                               stdout=subprocess.PIPE, stderr=log, text=True)
    line = process.stdout.readline()
    if not line.startswith("listening on 127.0.0.1:"):
        process.kill()
        sys.exit("bench: the test server did not start; see " + log.name)
    server = Server("127.0.0.1", line.strip().rsplit(":", 1)[1], "sa", password)
    server.process = process
    return server


# -- making the tables ----------------------------------------------------------------------------

def connect(server: Server, database: str = "master"):
    import pyodbc
    return pyodbc.connect(server.odbc(database), autocommit=True)


def ensure_database(server: Server, name: str) -> None:
    cur = connect(server).cursor()
    names = {row[0].lower() for row in cur.execute("SELECT name FROM sys.databases").fetchall()}
    if name.lower() not in names:
        cur.execute(f"CREATE DATABASE [{name}]")


def table_names(cur) -> set[str]:
    return {row[0].lower() for row in cur.execute(
        "SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = 'dbo'").fetchall()}


def ensure_rows(server: Server, counts: list[int]) -> None:
    ensure_database(server, DATABASE)
    cur = connect(server, DATABASE).cursor()
    names = table_names(cur)
    if "seed" in names and cur.execute("SELECT COUNT(*) FROM dbo.blocks").fetchone()[0] < 10000:
        for table in ("digits", "seed", "blocks"):   # made before there were 10,000 blocks
            cur.execute(f"DROP TABLE dbo.{table}")
        names = [n for n in names if n not in ("digits", "seed", "blocks")]
    if "seed" not in names:
        for sql in SETUP:
            cur.execute(sql)
    for rows in counts:
        table = rows_table(rows)
        if table in names:
            if cur.execute(f"SELECT COUNT(*) FROM dbo.{table}").fetchone()[0] == rows:
                continue
            cur.execute(f"DROP TABLE dbo.{table}")
        started = time.perf_counter()
        for sql in fill_statements(rows):
            cur.execute(sql)
        print(f"made {table} in {time.perf_counter() - started:.1f} s", file=sys.stderr)


def ensure_tree(server: Server, tables: int) -> None:
    ensure_database(server, TREE_DATABASE)
    cur = connect(server, TREE_DATABASE).cursor()
    have = len(table_names(cur))
    if have >= tables:
        return
    started = time.perf_counter()
    # In transactions of a few hundred: a schema change per commit would cost far more.
    for first in range(have, tables, 500):
        last = min(first + 500, tables)
        cur.execute("BEGIN TRANSACTION\n" + "\n".join(
            f"CREATE TABLE dbo.t{i:05d} (id int NOT NULL, name nvarchar(40) NULL)"
            for i in range(first, last)) + "\nCOMMIT TRANSACTION")
    print(f"made {tables - have} tables in {TREE_DATABASE} in {time.perf_counter() - started:.1f} s",
          file=sys.stderr)


# -- measuring ------------------------------------------------------------------------------------

class Run:
    def __init__(self, cpu: float, wall: float, peak_kb: int, server_cpu: float | None):
        self.cpu, self.wall, self.peak_kb, self.server_cpu = cpu, wall, peak_kb, server_cpu


def measure(command: list[str], env: dict, server: Server, output: str = os.devnull) -> Run:
    """One client process: its own CPU time and peak memory, and the wall time. GNU time starts
    it, because a child forked from this Python process would count this process's memory as its
    own peak."""
    server_before = server.cpu_seconds()
    with tempfile.NamedTemporaryFile("r", suffix=".time") as report, open(output, "wb") as out:
        started = time.perf_counter()
        result = subprocess.run(["/usr/bin/time", "-o", report.name, "-f", "%U %S %M"] + command,
                                stdout=out, stderr=subprocess.PIPE, env=env)
        wall = time.perf_counter() - started
        if result.returncode != 0:
            sys.exit(f"bench: {command[0]} failed ({result.returncode}): "
                     f"{result.stderr.decode(errors='replace').strip()}")
        user, system, peak_kb = report.read().split()[-3:]
    server_after = server.cpu_seconds()
    server_cpu = None if server_before is None else server_after - server_before
    return Run(float(user) + float(system), wall, int(peak_kb), server_cpu)


class Clients:
    def __init__(self, server: Server, cli: str, folder: str):
        self.server = server
        self.cli = cli
        self.folder = folder

    def ours(self, sql: str) -> tuple[list[str], dict]:
        return ([self.cli, "-S", self.server.connection_string(DATABASE), "-q", sql],
                dict(os.environ, QT_QPA_PLATFORM="offscreen"))

    def export(self, sql: str) -> tuple[list[str], dict]:
        command, env = self.ours(sql)
        return command + ["--export", "comma", "-o", "-"], env

    def all(self, sql: str) -> list[tuple[str, tuple[list[str], dict]]]:
        """The clients in the order they take turns; bsqldb, the reference, last."""
        return [("tarnwell-query", self.ours(sql)), ("tarnwell-query --export comma", self.export(sql)),
                ("bsqldb", self.bsqldb(sql))]

    def bsqldb(self, sql: str) -> tuple[list[str], dict]:
        path = os.path.join(self.folder, "query.sql")
        with open(path, "w") as f:
            f.write(sql + "\n")
        env = dict(os.environ, TDSVER="7.4")
        if self.server.port:
            env["TDSPORT"] = self.server.port
        return (["bsqldb", "-S", self.server.host, "-U", self.server.user, "-P", self.server.password,
                 "-D", DATABASE, "-i", path, "-t", ","], env)


def count_lines(path: str) -> int:
    with open(path, "rb") as f:
        return sum(chunk.count(b"\n") for chunk in iter(lambda: f.read(1 << 20), b""))


def check_outputs(clients: Clients, rows: int) -> int:
    """Every client prints every row (checked once, outside the timed runs); the size in bytes
    of tarnwell-query's text of the rows."""
    sql = f"SELECT {COLUMNS} FROM dbo.{rows_table(rows)}"
    size = 0
    for name, (command, env) in clients.all(sql):
        path = os.path.join(clients.folder, "check.txt")
        measure(command, env, clients.server, path)
        lines = count_lines(path)
        if lines < rows:
            sys.exit(f"bench: {name} printed {lines} lines for {rows} rows")
        if name == "tarnwell-query":
            size = os.path.getsize(path)
        os.remove(path)
    return size


def open_into_data_set(clients: Clients, sql: str) -> tuple[float, float, float]:
    """What the program's grid does first: the rows opened into a data set (tarnwell-query
    --bench). Seconds the open took, the memory it gained in bytes, and the CPU seconds of the
    window's comma-separated export writer over the opened rows."""
    command, env = clients.ours(sql)
    result = subprocess.run(command + ["--bench"], capture_output=True, text=True, env=env)
    if result.returncode != 0:
        sys.exit(f"bench: --bench failed: {result.stderr.strip()}")
    report = dict(line.split("\t", 1) for line in result.stdout.splitlines() if "\t" in line)
    return (int(report["open ms"]) / 1000, int(report["memory gained by open kB"]) * 1024,
            int(report["export comma CPU ms"]) / 1000)


@dataclass
class WindowOpen:
    first_paint: float  # seconds from the open's start to the grid's first paint with rows
    complete: float     # ... to the last row in
    gap_ms: int         # the longest time between two turns of the event loop meanwhile
    gained_kb: int      # resident memory the open gained
    scroll_ms: int      # to the last row
    export: float       # the window's comma-separated writer over the rows, seconds


def window_open(server: Server, open_tool: str, sql: str) -> WindowOpen:
    """The rows opened as the window opens them, streaming into an offscreen grid
    (tarnwell-open-bench)."""
    result = subprocess.run([open_tool, server.connection_string(DATABASE), sql], capture_output=True,
                            text=True, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    if result.returncode != 0:
        sys.exit(f"bench: {open_tool} failed: {result.stderr.strip()}")
    first, complete, gap, _rows, gained, scroll, export = result.stdout.split()[:7]
    return WindowOpen(int(first) / 1000, float(complete), int(gap), int(gained), int(scroll), float(export))


def bsqldb_lines(clients: "Clients", sql: str) -> tuple[float, float]:
    """Seconds from bsqldb's start to its first line of rows and to its last."""
    command, env = clients.bsqldb(sql)
    started = time.perf_counter()
    first = None
    with subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env) as process:
        for _line in process.stdout:
            if first is None:
                first = time.perf_counter() - started
        process.wait()
    return first or 0.0, time.perf_counter() - started


def tree_seconds(server: Server, tree_tool: str, runs: int, tables: int) -> list[tuple[float, float, int]]:
    """(wall, client CPU) seconds of each expansion, and the tables it showed."""
    out = []
    for _ in range(runs):
        result = subprocess.run([tree_tool, server.connection_string(TREE_DATABASE), TREE_DATABASE],
                                capture_output=True, text=True,
                                env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        if result.returncode != 0:
            sys.exit(f"bench: {tree_tool} failed: {result.stderr.strip()}")
        seconds, cpu, shown = result.stdout.split()[:3]
        if int(shown) < tables:
            sys.exit(f"bench: the schema tree showed {shown} of {tables} tables")
        out.append((float(seconds), float(cpu), int(shown)))
    return out


def editor_measures(server: Server, editor_tool: str) -> dict[str, tuple[float, float, int]]:
    """The SQL entry's measures over the tree's database: name -> (median ms, longest ms, count)."""
    result = subprocess.run([editor_tool, server.connection_string(TREE_DATABASE), TREE_DATABASE],
                            capture_output=True, text=True,
                            env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    if result.returncode != 0:
        sys.exit(f"bench: {editor_tool} failed: {result.stderr.strip()}")
    measures = {}
    for line in result.stdout.splitlines():
        name, middle, longest, count = line.split()
        measures[name] = (float(middle), float(longest), int(count))
    return measures


def median(values):
    return statistics.median(values)


def ratio(a: float, b: float) -> str:
    return f"{a / b:.2f}x" if b > 0 else "-"   # GNU time counts in hundredths of a second


def table(results: dict, counts: list[int], server_measured: bool) -> str:
    lines = ["| rows | client | CPU s | wall s | peak MiB |" + (" server CPU s |" if server_measured else ""),
             "|---:|---|---:|---:|---:|" + ("---:|" if server_measured else "")]
    for rows in counts:
        theirs = results[rows]["bsqldb"]
        for name, runs in results[rows].items():
            line = (f"| {rows:,} | {name} | {median([r.cpu for r in runs]):.2f} | "
                    f"{median([r.wall for r in runs]):.2f} | {median([r.peak_kb for r in runs]) / 1024:.1f} |")
            if server_measured:
                line += f" {median([r.server_cpu for r in runs]):.2f} |"
            lines.append(line)
        for name, ours in results[rows].items():
            if name == "bsqldb":
                continue
            line = (f"| {rows:,} | {name} / bsqldb | "
                    f"{ratio(median([r.cpu for r in ours]), median([r.cpu for r in theirs]))} | "
                    f"{ratio(median([r.wall for r in ours]), median([r.wall for r in theirs]))} | "
                    f"{ratio(median([r.peak_kb for r in ours]), median([r.peak_kb for r in theirs]))} |")
            lines.append(line + (" |" if server_measured else ""))
    if len(counts) > 1:
        small, large = counts[0], counts[-1]
        lines.append("")
        for name in results[large]:
            if name == "bsqldb":
                continue
            a, b = results[small][name], results[large][name]
            lines.append(f"{name}, {large:,} rows against {small:,} ({large / small:g}x the rows): "
                         f"CPU {ratio(median([r.cpu for r in b]), median([r.cpu for r in a]))}, "
                         f"wall {ratio(median([r.wall for r in b]), median([r.wall for r in a]))}, "
                         f"peak memory {ratio(median([r.peak_kb for r in b]), median([r.peak_kb for r in a]))}")
    return "\n".join(lines)


def streaming_table(windows: dict, lines: dict, results: dict, opened: dict) -> str:
    """The window's streamed open against bsqldb's first and last line and tarnwell-query."""
    out = ["| rows | first rows painted s | bsqldb first line s | target s | complete s | "
           "tarnwell-query s | complete / tarnwell-query | longest gap ms | memory / text | "
           "scroll to end ms | export s |",
           "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"]
    for rows, runs in windows.items():
        first = median([r.first_paint for r in runs])
        complete = median([r.complete for r in runs])
        theirs_first = median([f for f, _ in lines[rows]])
        cli_wall = median([r.wall for r in results[rows]["tarnwell-query"]])
        text_size = opened[rows][0]
        gained = median([r.gained_kb for r in runs]) * 1024
        out.append(f"| {rows:,} | {first:.3f} | {theirs_first:.3f} | {1.2 * theirs_first + 0.05:.3f} | "
                   f"{complete:.2f} | {cli_wall:.2f} | {ratio(complete, cli_wall)} | "
                   f"{median([r.gap_ms for r in runs]):.0f} | {ratio(gained, text_size)} | "
                   f"{median([r.scroll_ms for r in runs]):.0f} | {median([r.export for r in runs]):.2f} |")
    out.append("")
    out.append("first rows painted: from the open's start to the grid's first paint with rows (target: "
               "1.2x bsqldb's first line + 50 ms); complete: to the last row in (target: 1.1x "
               "tarnwell-query); the longest gap: between two turns of the event loop meanwhile, a "
               "timer asking for one every 10 ms (target 16 ms); memory: what the open gained, "
               "against the rows' size as text (target 1.25x)")
    return "\n".join(out)


def main(argv: list[str]) -> int:
    parser = argparse.ArgumentParser(prog="bench.sh", description=__doc__.split("\n\n")[0])
    where = parser.add_mutually_exclusive_group()
    where.add_argument("-S", metavar="CONNECTION_STRING", help="the program's connection string of a server")
    where.add_argument("--ini", metavar="PATH", help="a SQLBackend.ini naming the server (SQL login)")
    parser.add_argument("--runs", type=int, default=3, help="runs of each client per row count (default 3)")
    parser.add_argument("--rows", default="100000,1000000",
                        help="row counts, multiples of 1000 up to 10000000 (default 100000,1000000)")
    parser.add_argument("--tables", type=int, default=10000,
                        help="tables of the schema tree's database (default 10000; 0 leaves it out)")
    parser.add_argument("--build", default=os.path.join(ROOT, "build"), help="the build folder")
    parser.add_argument("--fresh", action="store_true", help="start the test server on new data")
    args = parser.parse_args(argv)

    counts = [int(n) for n in args.rows.split(",") if n.strip()]
    if any(n <= 0 or n % 1000 or n > 10_000_000 for n in counts):
        parser.error("--rows takes multiples of 1000 up to 10000000")
    cli = os.path.join(args.build, "src", "tarnwell-query")
    tree_tool = os.path.join(args.build, "bench", "tarnwell-tree-bench")
    open_tool = os.path.join(args.build, "bench", "tarnwell-open-bench")
    editor_tool = os.path.join(args.build, "bench", "tarnwell-editor-bench")
    if not os.access(cli, os.X_OK):
        sys.exit(f"bench: {cli} is missing; build first (scripts/install.sh)")
    if not shutil.which("bsqldb"):
        sys.exit("bench: bsqldb is missing (Debian package freetds-bin; scripts/install.sh installs it)")

    local = not (args.S or args.ini)
    server = start_test_server(os.path.join(args.build, "bench-server"), args.fresh) if local \
        else given_server(args)
    folder = tempfile.mkdtemp(prefix="tarnwell-bench-")
    try:
        ensure_rows(server, counts)
        if args.tables > 0:
            ensure_tree(server, args.tables)
        clients = Clients(server, cli, folder)
        results: dict = {}
        opened: dict = {}
        windows: dict = {}
        lines: dict = {}
        for rows in counts:
            text_size = check_outputs(clients, rows)
            sql = f"SELECT {COLUMNS} FROM dbo.{rows_table(rows)}"
            results[rows] = {name: [] for name, _ in clients.all(sql)}
            opens = []
            for _ in range(args.runs):      # in turns, so that a change in load hits all
                for name, (command, env) in clients.all(sql):
                    results[rows][name].append(measure(command, env, server))
                opens.append(open_into_data_set(clients, sql))
                if os.access(open_tool, os.X_OK):
                    windows.setdefault(rows, []).append(window_open(server, open_tool, sql))
                lines.setdefault(rows, []).append(bsqldb_lines(clients, sql))
            opened[rows] = (text_size, opens)
        print(f"{args.runs} runs each, medians; CPU is user + system time of the client process "
              f"alone; {'a private test server' if local else 'server ' + server.host}")
        print()
        print(table(results, counts, local))
        print()
        for rows in counts:
            text_size, opens = opened[rows]
            seconds = median([o[0] for o in opens])
            gained = median([o[1] for o in opens])
            cli_wall = median([r.wall for r in results[rows]["tarnwell-query"]])
            print(f"data set (the grid's open), {rows:,} rows: opened in {seconds:.2f} s "
                  f"({ratio(seconds, cli_wall)} tarnwell-query's wall time), memory gained "
                  f"{gained / 2 ** 20:.1f} MiB ({ratio(gained, text_size)} the rows' text, "
                  f"{text_size / 2 ** 20:.1f} MiB)")
        for rows in counts:
            writer_cpu = median([o[2] for o in opened[rows][1]])
            per_second = f"{rows / writer_cpu:,.0f}" if writer_cpu > 0 else "-"
            print(f"the window's writer (comma-separated, over the opened data set), {rows:,} rows: "
                  f"{writer_cpu:.2f} s of CPU, {per_second} rows per CPU second")
        if windows:
            print()
            print(streaming_table(windows, lines, results, opened))
        if args.tables > 0:
            if os.access(tree_tool, os.X_OK):
                seconds = tree_seconds(server, tree_tool, args.runs, args.tables)
                print()
                print(f"schema tree: expanding a database of {seconds[0][2]:,} tables took "
                      f"{median([w for w, _, _ in seconds]):.2f} s, {median([c for _, c, _ in seconds]):.2f} s "
                      f"of it the program's CPU (medians of {len(seconds)})")
            else:
                print(f"\nschema tree: {tree_tool} is missing; build first")
            if os.access(editor_tool, os.X_OK):
                m = editor_measures(server, editor_tool)
                print()
                print(f"SQL entry: the names of {m['schema_read'][2]:,} tables and views read in "
                      f"{m['schema_read'][0] / 1000:.2f} s, off the window's thread")
                for name, what in (("third_letter", 'at the third letter of a word ("Tab")'),
                                   ("after_schema_dot", 'after "dbo."'),
                                   ("ctrl_space_prefix", 'on Ctrl+Space after "t0"'),
                                   ("ctrl_space_everything", "on Ctrl+Space with nothing typed")):
                    middle, longest, count = m[name]
                    print(f"SQL entry: the completion list {what} open and painted in {middle:.1f} ms "
                          f"(longest {longest:.1f} ms; {count:,} names offered)")
                middle, longest, lines = m["key_to_paint_20000_lines"]
                print(f"SQL entry: a key press painted in a script of {lines:,} lines in {middle:.2f} ms "
                      f"(longest {longest:.2f} ms of 300 keys)")
            else:
                print(f"\nSQL entry: {editor_tool} is missing; build first")
        return 0
    finally:
        shutil.rmtree(folder, ignore_errors=True)
        server.stop()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
