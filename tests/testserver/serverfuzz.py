# SPDX-License-Identifier: GPL-3.0-or-later
"""Malformed TDS traffic for the test server: a private server to aim it at, the seed messages
recorded from the FreeTDS driver (fuzz/corpus/testserver/, see record_packets.py), mutated
sessions built from them, and one session played over loopback with the verdict on how the
server took it."""
from __future__ import annotations

import os
import random
import socket
import struct
import subprocess
import tempfile
import time
from dataclasses import dataclass
from typing import Optional

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
SERVER = os.path.join(ROOT, "testserver", "server.py")
SEEDS = os.path.join(ROOT, "fuzz", "corpus", "testserver")
PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else "python3"

# The seed logins carry this password; the private server is started with it.
PASSWORD = "Fuzz-Seed-1"

KINDS = {0x01: "sqlbatch", 0x03: "rpc", 0x06: "attention", 0x0E: "transaction", 0x10: "login7",
         0x12: "prelogin"}

# How long the server may take to finish with a session once the client has stopped sending.
ANSWER_SECONDS = 15.0


class PrivateServer:
    """A test server of its own on a free loopback port, with the sample databases; its log is
    kept in log_path."""

    def __init__(self) -> None:
        self._folder = tempfile.TemporaryDirectory(prefix="tarnwell-serverfuzz-")
        self.log_path = os.path.join(self._folder.name, "stderr")
        self.port = 0
        self.process: Optional[subprocess.Popen] = None

    def __enter__(self) -> "PrivateServer":
        self._log = open(self.log_path, "w")
        self.process = subprocess.Popen(
            [PYTHON, SERVER, "--port", "0", "--data", os.path.join(self._folder.name, "data"),
             "--sa-password", PASSWORD, "--sample"],
            stdout=subprocess.PIPE, stderr=self._log, text=True)
        line = self.process.stdout.readline()
        if not line.startswith("listening on 127.0.0.1:"):
            self.__exit__(None, None, None)
            raise RuntimeError(f"the test server did not start: {line!r}")
        self.port = int(line.rsplit(":", 1)[1])
        return self

    def alive(self) -> bool:
        return self.process is not None and self.process.poll() is None

    def log(self) -> str:
        with open(self.log_path) as f:
            return f.read()

    def __exit__(self, *exc) -> None:
        if self.process is not None:
            if self.process.poll() is None:
                self.process.terminate()
                try:
                    self.process.wait(10)
                except subprocess.TimeoutExpired:
                    self.process.kill()
                    self.process.wait()
            self.process.stdout.close()
        self._log.close()
        self._folder.cleanup()


def load_seeds(folder: str = SEEDS) -> dict[str, list[bytes]]:
    """The recorded messages by kind, and whole sessions under "session:<n>" in their order."""
    seeds: dict[str, list[bytes]] = {}
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".bin"):
            continue
        session, _number, kind = name[:-4].split("-", 2)
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        seeds.setdefault(kind, []).append(data)
        seeds.setdefault(f"session:{session}", []).append(data)
    return seeds


# -- mutation --------------------------------------------------------------------------------

_INTERESTING16 = (0, 1, 7, 8, 9, 0x7F, 0x80, 0xFF, 0x100, 0x1000, 0x7FFF, 0x8000, 0xFFFE, 0xFFFF)
_INTERESTING32 = (0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFE, 0x10000)


def _mutate_bytes(rng: random.Random, data: bytes, others: list[bytes]) -> bytes:
    b = bytearray(data)
    choice = rng.randrange(11)
    if not b:
        return bytes(rng.randrange(256) for _ in range(rng.randrange(1, 64)))
    pos = rng.randrange(len(b))
    if choice == 0:  # flip bits
        for _ in range(rng.randrange(1, 5)):
            b[rng.randrange(len(b))] ^= 1 << rng.randrange(8)
    elif choice == 1:  # random bytes
        for _ in range(rng.randrange(1, 9)):
            b[rng.randrange(len(b))] = rng.randrange(256)
    elif choice == 2:  # a 16-bit length somewhere (little or big endian)
        value = rng.choice(_INTERESTING16)
        if pos + 2 <= len(b):
            b[pos:pos + 2] = struct.pack(rng.choice(("<H", ">H")), value)
    elif choice == 3:  # a 32-bit length somewhere
        if pos + 4 <= len(b):
            b[pos:pos + 4] = struct.pack("<I", rng.choice(_INTERESTING32))
    elif choice == 4:  # cut short
        del b[pos:]
    elif choice == 5:  # cut out a piece
        del b[pos:pos + rng.randrange(1, 64)]
    elif choice == 6:  # insert random bytes
        b[pos:pos] = bytes(rng.randrange(256) for _ in range(rng.randrange(1, 64)))
    elif choice == 7:  # repeat a piece
        piece = b[pos:pos + rng.randrange(1, 256)]
        b[pos:pos] = piece * rng.randrange(1, 8)
    elif choice == 8 and others:  # splice with another message
        other = rng.choice(others)
        b = b[:pos] + other[rng.randrange(len(other) + 1):]
    elif choice == 9:  # the packet header: type, status, length
        field = rng.randrange(3)
        if field == 0 and b:
            b[0] = rng.choice((0x01, 0x03, 0x06, 0x0E, 0x10, 0x12, 0x04, 0x00, 0xFF, rng.randrange(256)))
        elif field == 1 and len(b) > 1:
            b[1] = rng.choice((0x00, 0x01, 0x02, 0x08, 0x10, 0xFF))
        elif len(b) >= 4:
            length = struct.unpack(">H", b[2:4])[0]
            b[2:4] = struct.pack(">H", rng.choice((0, 7, 8, length - 1, length + 1, 0xFFFF, rng.randrange(65536)))
                                 & 0xFFFF)
    else:  # within the payload: a UTF-16 text piece made odd
        b[pos:pos] = "\ud800".encode("utf-16-le", "surrogatepass") if rng.random() < 0.5 else b"\x00"
    return bytes(b)


# Pieces of T-SQL that reach deeper into the engine than random bytes do.
_SQL_PIECES = (
    "SELECT ", " FROM ", " WHERE ", "INSERT INTO ", "UPDATE ", " SET ", "DELETE ", "VALUES (",
    "BEGIN TRAN ", "COMMIT ", "ROLLBACK ", "EXEC ", "sp_executesql ", "CASE WHEN 1=1 THEN ", " END",
    "(", ")", "[", "]", "'", "N'", '"', "/*", "*/", "--", ";", ",", ".", "*", "=", "<>", "+", "-",
    "0x", "1e308", "-2147483648", "9223372036854775808", "NULL", "@p1", "DECLARE @x int ", "\nGO\n",
    "\n", "CAST(", " AS ", "nvarchar(max)", "decimal(38,10)", "dbo.Orders", "sys.tables", "TOP 1 ",
    " UNION ALL ", " ORDER BY 1", " GROUP BY ", "COUNT(*)", "CONVERT(", " LIKE '%", " IN (",
    " OVER (", "WITH x AS (", "USE Shop ", "SET NOCOUNT ON ", "IDENTITY(1,1)", "CREATE TABLE #z (a int)",
    "DROP TABLE ", "IF 1=1 ", "WHILE 1=0 ", "RAISERROR('x', 16, 1)", "\u00e4\u20ac", "\ud83d\ude00",
)


def sql_batch(text: str, headers: bytes) -> bytes:
    """An SQL batch message: the given ALL_HEADERS, then the text, in packets of 4096 bytes."""
    payload = headers + text.encode("utf-16-le", "surrogatepass")
    out = b""
    chunks = [payload[i:i + 4088] for i in range(0, max(len(payload), 1), 4088)]
    for index, chunk in enumerate(chunks):
        last = index == len(chunks) - 1
        out += struct.pack(">BBHHBB", 0x01, 0x01 if last else 0x00, len(chunk) + 8, 0, index + 1 & 0xFF, 0) + chunk
    return out


def _mutate_sql(rng: random.Random, batch: bytes) -> bytes:
    """The batch's text changed piece by piece, the message kept well formed around it."""
    payload = batch[8:]
    total = struct.unpack("<I", payload[:4])[0] if len(payload) >= 4 else 0
    headers = payload[:total] if 4 <= total <= len(payload) else b""
    text = payload[len(headers):].decode("utf-16-le", "replace")
    for _ in range(rng.randrange(1, 6)):
        pos = rng.randrange(len(text) + 1)
        roll = rng.random()
        if roll < 0.5:
            text = text[:pos] + rng.choice(_SQL_PIECES) + text[pos:]
        elif roll < 0.75:
            text = text[:pos] + text[pos + rng.randrange(1, 20):]
        else:
            piece = text[pos:pos + rng.randrange(1, 40)]
            text = text[:pos] + piece * rng.randrange(2, 6) + text[pos:]
    return sql_batch(text[:3000], headers)


def random_session(rng: random.Random, seeds: dict[str, list[bytes]]) -> list[bytes]:
    """A recorded session with one to three messages mutated, a request of another kind or a
    changed SQL text added, or pure noise."""
    sessions = [v for k, v in seeds.items() if k.startswith("session:")]
    requests = [m for k in ("sqlbatch", "rpc", "attention", "transaction") for m in seeds.get(k, [])]
    everything = [m for s in sessions for m in s]
    roll = rng.random()
    if roll < 0.05:
        return [bytes(rng.randrange(256) for _ in range(rng.randrange(1, 600)))]
    if roll < 0.35 and seeds.get("sqlbatch"):  # a valid login, then SQL the engine has to refuse
        session = list(rng.choice(sessions)[:2])
        for _ in range(rng.randrange(1, 4)):
            session.append(_mutate_sql(rng, rng.choice(seeds["sqlbatch"])))
        return session
    if roll < 0.5:  # a valid login, then mutated requests
        session = list(rng.choice(sessions)[:2])
        for _ in range(rng.randrange(1, 4)):
            session.append(_mutate_bytes(rng, rng.choice(requests), everything))
        return session
    session = list(rng.choice(sessions))
    cut = rng.randrange(1, len(session) + 1)
    session = session[:cut]
    for _ in range(rng.randrange(1, 4)):
        index = rng.randrange(len(session))
        session[index] = _mutate_bytes(rng, session[index], everything)
    if rng.random() < 0.2:
        session.append(rng.choice(requests))
    return session


# -- playing a session -----------------------------------------------------------------------

@dataclass
class Verdict:
    ok: bool
    what: str  # "closed", "answered and closed", "hang: ...", ...
    received: int = 0


def play(port: int, session: list[bytes], rng: Optional[random.Random] = None) -> Verdict:
    """Sends the messages, in pieces of random size when rng is given, then stops sending. The
    server must then finish: answer what it can and close the connection within ANSWER_SECONDS."""
    sock = socket.create_connection(("127.0.0.1", port), timeout=ANSWER_SECONDS)
    received = 0
    try:
        sock.setblocking(False)
        stream = b"".join(session)
        pos = 0
        deadline = time.monotonic() + ANSWER_SECONDS
        while pos < len(stream):
            step = len(stream) - pos if rng is None or rng.random() < 0.7 else rng.randrange(1, 64)
            try:
                pos += sock.send(stream[pos:pos + step])
            except BlockingIOError:
                pass
            except (BrokenPipeError, ConnectionResetError):
                return Verdict(True, "closed while the client sent", received)
            got = _drain(sock)  # never let the server block on a full send buffer
            if got < 0:
                return Verdict(True, "closed while the client sent", received)
            received += got
            if time.monotonic() > deadline:
                return Verdict(False, "hang: the server stopped reading", received)
        try:
            sock.shutdown(socket.SHUT_WR)
        except OSError:
            return Verdict(True, "closed before the client finished")
        sock.setblocking(True)
        while True:
            left = deadline + ANSWER_SECONDS - time.monotonic()
            if left <= 0:
                return Verdict(False, f"hang: the connection stays open after the client stopped "
                                      f"({received} bytes answered)", received)
            sock.settimeout(left)
            try:
                chunk = sock.recv(65536)
            except socket.timeout:
                continue
            except ConnectionResetError:
                return Verdict(True, "reset", received)
            if not chunk:
                return Verdict(True, "answered and closed" if received else "closed", received)
            received += len(chunk)
    finally:
        sock.close()


def _drain(sock: socket.socket) -> int:
    """Bytes read without waiting; -1 once the server has closed the connection."""
    got = 0
    while True:
        try:
            chunk = sock.recv(65536)
        except BlockingIOError:
            return got
        except ConnectionResetError:
            return -1
        if not chunk:
            return -1
        got += len(chunk)
