# SPDX-License-Identifier: GPL-3.0-or-later
"""The test server under malformed traffic: mutated and random TDS sessions, built from packets the
FreeTDS driver sent (fuzz/corpus/testserver/), played over loopback against a private server for
a bounded time, while a normal client keeps working on another connection.

Every session must end with the server answering what it can and closing that connection once the
client stops sending; the server must never die, never keep the normal client waiting, and must
serve a new client afterwards.

    TARNWELL_SERVER_FUZZ_SECONDS  how long to play (default 10)
    TARNWELL_SERVER_FUZZ_SEED     the random seed, to replay a run (default: a fresh one, printed)
"""
from __future__ import annotations

import os
import random
import sys
import tempfile
import threading
import time
import unittest

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from serverfuzz import PASSWORD, PrivateServer, load_seeds, play, random_session  # noqa: E402

SECONDS = float(os.environ.get("TARNWELL_SERVER_FUZZ_SECONDS", "10"))
PLAYERS = 2
# A normal query on another connection may wait this long while the fuzzing goes on; far above
# what it takes on a busy machine, far below a hang.
CANARY_SECONDS = 10.0


def connect(port: int) -> pyodbc.Connection:
    return pyodbc.connect(f"Driver={{FreeTDS}};Server=127.0.0.1;Port={port};TDS_Version=7.4;"
                          f"UID=sa;PWD={PASSWORD};Database=Shop", autocommit=True, timeout=10)


class Canary(threading.Thread):
    """A normal client asking a simple question again and again; remembers its slowest answer."""

    def __init__(self, port: int):
        super().__init__(daemon=True)
        self.port = port
        self.stop = threading.Event()
        self.slowest = 0.0
        self.answers = 0
        self.failure = ""

    def run(self) -> None:
        try:
            conn = connect(self.port)
            cur = conn.cursor()
            # It writes too, in the database the sessions play in: a lock that a broken session
            # left behind would hold it up.
            table = f"canary_{os.getpid()}"
            cur.execute(f"CREATE TABLE dbo.{table} (n int NOT NULL)")
            while not self.stop.is_set():
                started = time.monotonic()
                cur.execute(f"INSERT INTO dbo.{table} VALUES (?)", self.answers)
                value = cur.execute(f"SELECT COUNT(*) FROM dbo.{table}").fetchval()
                self.slowest = max(self.slowest, time.monotonic() - started)
                if value != self.answers + 1:
                    self.failure = f"the normal client counted {value!r} rows, not {self.answers + 1}"
                    return
                self.answers += 1
                self.stop.wait(0.05)
            conn.close()
        except pyodbc.Error as e:
            self.failure = f"the normal client failed: {e}"


class ServerFuzzTest(unittest.TestCase):
    def test_malformed_sessions_never_hurt_the_server_or_other_clients(self):
        seed = int(os.environ.get("TARNWELL_SERVER_FUZZ_SEED", str(random.randrange(1 << 32))))
        print(f"\nserver fuzz: seed {seed}, {SECONDS:g} s", file=sys.stderr)
        seeds = load_seeds()
        self.assertIn("login7", seeds)
        findings: list[str] = []
        played = [0]
        with PrivateServer() as server:
            canary = Canary(server.port)
            canary.start()
            deadline = time.monotonic() + SECONDS

            def player(index: int) -> None:
                rng = random.Random(seed * PLAYERS + index)
                while time.monotonic() < deadline and not findings:
                    session = random_session(rng, seeds)
                    verdict = play(server.port, session, rng)
                    played[0] += 1
                    if not verdict.ok or not server.alive():
                        what = verdict.what if verdict.ok is False else "the server died"
                        findings.append(f"{what}; session kept in {keep(session)}")

            players = [threading.Thread(target=player, args=(i,), daemon=True) for i in range(PLAYERS)]
            for p in players:
                p.start()
            for p in players:
                p.join(SECONDS + 60)
            canary.stop.set()
            canary.join(CANARY_SECONDS + 10)

            print(f"server fuzz: {played[0]} sessions, normal client answered {canary.answers} times, "
                  f"slowest {canary.slowest:.2f} s", file=sys.stderr)
            self.assertEqual(findings, [], f"seed {seed}; server log:\n{tail(server.log())}")
            self.assertTrue(server.alive(), "the server died")
            self.assertEqual(canary.failure, "")
            self.assertFalse(canary.is_alive(), "the normal client hangs")
            self.assertGreater(canary.answers, 0)
            self.assertLess(canary.slowest, CANARY_SECONDS, "the normal client was kept waiting")

            # And a new client is served as usual.
            conn = connect(server.port)
            self.assertEqual(conn.cursor().execute("SELECT 6 * 7").fetchval(), 42)
            conn.close()


def keep(session: list[bytes]) -> str:
    """Writes a failing session where it outlives the test: one file per message."""
    folder = tempfile.mkdtemp(prefix="tarnwell-serverfuzz-finding-")
    for index, message in enumerate(session, 1):
        with open(os.path.join(folder, f"1-{index:02d}-message.bin"), "wb") as f:
            f.write(message)
    return folder


def tail(text: str, lines: int = 60) -> str:
    return "\n".join(text.splitlines()[-lines:])


if __name__ == "__main__":
    unittest.main()
