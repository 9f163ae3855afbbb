#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A local stand-in for SQL Server: speaks TDS 7.4 on 127.0.0.1 and runs T-SQL on SQLite files.

    python3 testserver/server.py --port PORT --data DIR --sa-password PASSWORD [--sample]
                                 [--tls-cert PEM --tls-key PEM [--force-encryption]]

Prints one line "listening on 127.0.0.1:PORT" once it accepts connections; stops on SIGTERM/SIGINT.
Each connection is served by its own thread (see tds.py); the SQL side lives in engine.py.
"""
from __future__ import annotations

import argparse
import os
import signal
import socket
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import tds  # noqa: E402
import tds_tls  # noqa: E402

HOST = "127.0.0.1"


def parse_args(argv: list[str]) -> argparse.Namespace:
    parser = argparse.ArgumentParser(description="SQL Server test server (TDS over SQLite)")
    parser.add_argument("--port", type=int, required=True, help="TCP port on 127.0.0.1; 0 picks a free one")
    parser.add_argument("--data", required=True, help="folder with one SQLite file per database")
    parser.add_argument("--sa-password", required=True, help="password of the sa login")
    parser.add_argument("--sample", action="store_true", help="create the sample databases when missing")
    parser.add_argument("--tls-cert", metavar="PEM", help="server certificate (chain): offers encryption")
    parser.add_argument("--tls-key", metavar="PEM", help="private key of --tls-cert")
    parser.add_argument("--force-encryption", action="store_true",
                        help="refuse clients that do not encrypt (needs --tls-cert)")
    args = parser.parse_args(argv)
    if bool(args.tls_cert) != bool(args.tls_key):
        parser.error("--tls-cert and --tls-key go together")
    if args.force_encryption and not args.tls_cert:
        parser.error("--force-encryption needs --tls-cert and --tls-key")
    return args


def tls_offer(args: argparse.Namespace):
    if not args.tls_cert:
        return None
    return tds_tls.Offer.make(args.tls_cert, args.tls_key, args.force_encryption)


class Server:
    def __init__(self, engine, port: int, tls=None):
        self.engine = engine
        self.tls = tls
        self.server_name = (socket.gethostname().split(".")[0] or "localhost").upper()
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind((HOST, port))
        self.listener.listen(64)
        self.port = self.listener.getsockname()[1]
        self.stopping = threading.Event()

    def serve_forever(self) -> None:
        while not self.stopping.is_set():
            try:
                sock, _address = self.listener.accept()
            except OSError as e:
                if self.stopping.is_set():
                    return
                # Out of descriptors or a connection reset before accept: keep serving the others.
                tds.log(f"accept failed: {e}")
                time.sleep(0.1)
                continue
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            connection = tds.Connection(sock, self.engine, self.server_name, self.tls)
            threading.Thread(target=connection.serve, daemon=True, name="tds-connection").start()

    def stop(self) -> None:
        self.stopping.set()
        try:
            self.listener.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.listener.close()


def main(argv: list[str]) -> int:
    args = parse_args(argv)
    from engine import Engine

    tls = tls_offer(args)  # an unreadable certificate stops the start, before any data is touched
    os.makedirs(args.data, exist_ok=True)
    engine = Engine(args.data, args.sa_password, args.sample)
    server = Server(engine, args.port, tls)

    def on_signal(_signum, _frame):
        server.stop()

    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGINT, on_signal)
    print(f"listening on {HOST}:{server.port}", flush=True)
    # accept() runs on a helper thread so that the main thread stays free to take signals.
    acceptor = threading.Thread(target=server.serve_forever, daemon=True, name="tds-accept")
    acceptor.start()
    while acceptor.is_alive():
        acceptor.join(0.5)
    close = getattr(engine, "close", None)
    if close is not None:
        close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
