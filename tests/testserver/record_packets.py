# SPDX-License-Identifier: GPL-3.0-or-later
"""Records what the FreeTDS driver sends to the test server, one file per TDS message with its
packet headers, as the seed packets of the server's fuzz test (fuzz_protocol.py).

    /usr/bin/python3 tests/testserver/record_packets.py fuzz/corpus/testserver

Starts a private server with the password the fuzz test uses, puts a loopback proxy in front of
it and drives pyodbc sessions through the proxy: the login, SQL batches, parameterized queries
(RPC), a cancelled WAITFOR (attention) and a transaction. Files are named
<session>-<message number>-<kind>.bin.
"""
from __future__ import annotations

import os
import socket
import struct
import sys
import threading
import time

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from serverfuzz import KINDS, PASSWORD, PrivateServer  # noqa: E402


class RecordingProxy:
    """Forwards loopback connections to the server and keeps the client's messages."""

    def __init__(self, server_port: int):
        self.server_port = server_port
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.sessions: list[list[bytes]] = []
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self) -> None:
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            upstream = socket.create_connection(("127.0.0.1", self.server_port))
            messages: list[bytes] = []
            self.sessions.append(messages)
            threading.Thread(target=self._client_to_server, args=(client, upstream, messages), daemon=True).start()
            threading.Thread(target=self._pump, args=(upstream, client), daemon=True).start()

    @staticmethod
    def _pump(source: socket.socket, target: socket.socket) -> None:
        try:
            while chunk := source.recv(65536):
                target.sendall(chunk)
        except OSError:
            pass
        for s in (source, target):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    @staticmethod
    def _client_to_server(client: socket.socket, upstream: socket.socket, messages: list[bytes]) -> None:
        pending = b""
        message = b""
        try:
            while chunk := client.recv(65536):
                upstream.sendall(chunk)
                pending += chunk
                while len(pending) >= 8:
                    length = struct.unpack(">H", pending[2:4])[0]
                    if len(pending) < length:
                        break
                    packet, pending = pending[:length], pending[length:]
                    message += packet
                    if packet[1] & 0x01:  # end of message
                        messages.append(message)
                        message = b""
        except OSError:
            pass
        for s in (client, upstream):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def close(self) -> None:
        self.listener.close()


def drive(port: int) -> None:
    def connect(autocommit: bool = True) -> pyodbc.Connection:
        return pyodbc.connect(f"Driver={{FreeTDS}};Server=127.0.0.1;Port={port};TDS_Version=7.4;"
                              f"UID=sa;PWD={PASSWORD};Database=Shop", autocommit=autocommit, timeout=10)

    conn = connect()
    cur = conn.cursor()
    cur.execute("SELECT TOP 3 * FROM sys.tables WHERE name <> N'x''y'").fetchall()
    cur.execute("SELECT ? AS n, ? AS t, ? AS d, ? AS b", 42, "Ünïcode", 1.5, b"\x00\x01").fetchall()
    cur.execute("CREATE TABLE #f (id int PRIMARY KEY, name nvarchar(20))")
    cur.executemany("INSERT INTO #f VALUES (?, ?)", [(1, "a"), (2, None)])
    cur.execute("SELECT * FROM #f").fetchall()
    timer = threading.Timer(0.3, cur.cancel)
    timer.start()
    try:
        cur.execute("WAITFOR DELAY '00:00:05'")
    except pyodbc.Error:
        pass
    timer.join()
    conn.close()

    conn = connect(autocommit=False)
    cur = conn.cursor()
    cur.execute("CREATE TABLE #t (id int)")
    cur.execute("INSERT INTO #t VALUES (?)", 7)
    conn.rollback()
    conn.close()


def main(argv: list[str]) -> int:
    out = argv[0] if argv else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                             "fuzz", "corpus", "testserver")
    os.makedirs(out, exist_ok=True)
    with PrivateServer() as server:
        proxy = RecordingProxy(server.port)
        drive(proxy.port)
        time.sleep(0.5)
        proxy.close()
        for number, messages in enumerate(proxy.sessions, 1):
            for index, message in enumerate(messages, 1):
                kind = KINDS.get(message[0], f"type{message[0]}")
                with open(os.path.join(out, f"{number}-{index:02d}-{kind}.bin"), "wb") as f:
                    f.write(message)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
