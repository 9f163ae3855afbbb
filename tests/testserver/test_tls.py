# SPDX-License-Identifier: GPL-3.0-or-later
"""Encrypted sessions with the test server, through the real client stack (pyodbc over unixODBC
and FreeTDS, and FreeTDS's tsql): what the server agrees to in PRELOGIN, and what a loopback relay
between client and server sees on the wire. The servers here are this file's own, started with
certificates made for the run by scripts/test_certs.sh."""
from __future__ import annotations

import os
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import unittest

import pyodbc

from test_protocol import RawClient

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
SERVER = os.path.join(ROOT, "testserver", "server.py")
MAKE_CERTS = os.path.join(ROOT, "scripts", "test_certs.sh")

USER, PASSWORD = "wire_watcher", "Plain-Text-Never-7"
QUERY_MARKER = "query-text-marker-41"
ANSWER_MARKER = "answer-text-marker-58"
ANSWER_SQL = "N'answer-text-' + N'marker-58'"  # made by the server: the request never holds the answer


def scrambled(password: str) -> bytes:
    """The password as LOGIN7 carries it: UTF-16, nibbles swapped, XOR 0xA5."""
    return bytes((((b << 4) & 0xF0) | (b >> 4)) ^ 0xA5 for b in password.encode("utf-16-le"))


class TestServer:
    """A server of this file's own, on a free port, with the given extra options."""

    def __init__(self, data: str, *options: str):
        self.proc = subprocess.Popen([sys.executable, SERVER, "--port", "0", "--data", data,
                                      "--sa-password", PASSWORD, *options],
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = self.proc.stdout.readline()
        if not line.startswith("listening on 127.0.0.1:"):
            self.stop()
            raise RuntimeError(f"test server did not start: {line!r}")
        self.port = int(line.rsplit(":", 1)[1])

    def stop(self) -> None:
        self.proc.terminate()
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.proc.stdout.close()


class Relay:
    """Passes one TCP connection at a time through to the server and keeps every byte of it."""

    def __init__(self, port: int):
        self.upstream = port
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.to_server = bytearray()
        self.to_client = bytearray()
        self.lock = threading.Lock()
        self.sockets: list[socket.socket] = []
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self) -> None:
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            server = socket.create_connection(("127.0.0.1", self.upstream))
            self.sockets += [client, server]
            threading.Thread(target=self._pump, args=(client, server, self.to_server), daemon=True).start()
            threading.Thread(target=self._pump, args=(server, client, self.to_client), daemon=True).start()

    def _pump(self, source: socket.socket, sink: socket.socket, record: bytearray) -> None:
        try:
            while data := source.recv(65536):
                with self.lock:
                    record += data
                sink.sendall(data)
        except OSError:
            pass
        for s in (source, sink):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def close(self) -> None:
        self.listener.close()
        for s in self.sockets:
            s.close()


def odbc(port: int, encryption: str, user: str = USER, password: str = PASSWORD) -> pyodbc.Connection:
    return pyodbc.connect(f"Driver={{FreeTDS}};Server=127.0.0.1;Port={port};TDS_Version=7.4;"
                          f"UID={user};PWD={password};Database=master;Encryption={encryption}",
                          autocommit=True, timeout=10)


class Servers:
    """Servers shared by this file's tests: without certificates, offering TLS, requiring it, and
    offering it with a certificate for another host name or out of date."""
    dir = certs = ""
    ports: dict[str, int] = {}


def setUpModule():
    folder = tempfile.TemporaryDirectory()
    unittest.addModuleCleanup(folder.cleanup)
    Servers.dir = folder.name
    Servers.certs = os.path.join(folder.name, "certs")
    subprocess.run([MAKE_CERTS, Servers.certs], check=True, timeout=60)
    def cert(name):
        return ["--tls-cert", os.path.join(Servers.certs, f"{name}.pem"),
                "--tls-key", os.path.join(Servers.certs, f"{name}.key")]
    for name, options in (("plain", []), ("offered", cert("server")),
                          ("forced", cert("server") + ["--force-encryption"]),
                          ("wrong-name", cert("wrong-name")), ("expired", cert("expired"))):
        server = TestServer(os.path.join(folder.name, name), *options)
        unittest.addModuleCleanup(server.stop)
        Servers.ports[name] = server.port
        with odbc(server.port, "require" if name == "forced" else "request", "sa") as conn:
            conn.cursor().execute(f"CREATE LOGIN [{USER}] WITH PASSWORD = '{PASSWORD}'")


class TlsCase(unittest.TestCase):
    def setUp(self):
        self.servers, self.certs, self.dir = Servers.ports, Servers.certs, Servers.dir

    def relay(self, server: str) -> Relay:
        relay = Relay(self.servers[server])
        self.addCleanup(relay.close)
        return relay


class WireTest(TlsCase):
    # server, the client's FreeTDS encryption level, login hidden on the wire, rest of the session hidden
    CASES = [
        ("offered", "require", True, True),
        ("offered", "request", True, False),   # both sides said ENCRYPT_OFF: TLS for the login only
        ("forced", "request", True, True),
        ("offered", "off", False, False),      # shows that the relay sees what goes in the clear
        ("plain", "request", False, False),    # no certificate: as before TLS existed
        ("plain", "off", False, False),
    ]

    def test_what_the_wire_shows_for_each_encryption_level(self):
        secrets = [PASSWORD.encode("utf-16-le"), scrambled(PASSWORD), USER.encode("utf-16-le")]
        for server, level, login_hidden, session_hidden in self.CASES:
            with self.subTest(server=server, encryption=level):
                relay = self.relay(server)
                with odbc(relay.port, level) as conn:
                    cur = conn.cursor()
                    self.assertEqual(tuple(cur.execute(f"SELECT SUSER_NAME() AS who, '{QUERY_MARKER}' AS q, "
                                                 f"{ANSWER_SQL} AS a").fetchone()),
                                     (USER, QUERY_MARKER, ANSWER_MARKER))
                sent, received = bytes(relay.to_server), bytes(relay.to_client)
                if login_hidden:
                    for secret in secrets:
                        self.assertNotIn(secret, sent)
                else:  # the relay would have seen them
                    self.assertIn(scrambled(PASSWORD), sent)
                    self.assertIn(USER.encode("utf-16-le"), sent)
                self.assertEqual(QUERY_MARKER.encode("utf-16-le") not in sent, session_hidden)
                self.assertEqual(ANSWER_MARKER.encode("utf-16-le") not in received, session_hidden)

    def test_big_requests_and_answers_cross_many_tls_records(self):
        with odbc(self.servers["offered"], "require") as conn:
            cur = conn.cursor()
            cur.execute("CREATE TABLE big_text (id int PRIMARY KEY, t nvarchar(max))")
            text = "".join(chr(0x41 + i % 26) for i in range(300_000))
            cur.execute("INSERT INTO big_text VALUES (1, ?)", text)
            for _ in range(3):  # the session goes on after each long answer
                self.assertEqual(cur.execute("SELECT t FROM big_text WHERE id = 1").fetchval(), text)
            self.assertEqual(cur.execute("SELECT COUNT(*) FROM sys.objects WHERE name = 'big_text'").fetchval(), 1)


class RefusalTest(TlsCase):
    # server, the client's FreeTDS encryption level
    CASES = [
        ("forced", "off"),     # the server requires TLS of a client that cannot do it
        ("plain", "require"),  # the client requires TLS of a server without a certificate
    ]

    def test_a_session_that_cannot_be_encrypted_as_asked_never_starts(self):
        for server, level in self.CASES:
            with self.subTest(server=server, encryption=level):
                relay = self.relay(server)
                with self.assertRaises(pyodbc.Error):
                    odbc(relay.port, level).close()
                self.assertNotIn(scrambled(PASSWORD), bytes(relay.to_server))
                # and the server goes on serving others
                with odbc(self.servers[server], "require" if server == "forced" else "request") as conn:
                    self.assertEqual(conn.cursor().execute("SELECT 3").fetchval(), 3)

    def test_the_server_that_requires_tls_hangs_up_on_a_plain_login(self):
        # whatever a client makes of the answer to PRELOGIN, its login in the clear goes unanswered
        client = RawClient(self.servers["forced"])
        self.addCleanup(client.sock.close)
        with self.assertRaises(ConnectionError):
            client.login(USER, PASSWORD)


class StrictTest(TlsCase):
    """TDS 8: TLS from the first byte, before PRELOGIN (FreeTDS 1.3 cannot, so a raw client here)."""

    def test_tls_first_then_prelogin_login_and_a_batch_inside_it(self):
        context = ssl.create_default_context(cafile=os.path.join(self.certs, "ca.pem"))
        context.set_alpn_protocols(["tds/8.0"])
        for server in ("offered", "forced"):
            with self.subTest(server=server):
                relay = self.relay(server)
                client = RawClient(relay.port)
                client.sock = context.wrap_socket(client.sock, server_hostname="localhost")
                self.addCleanup(client.sock.close)
                self.assertEqual(client.sock.selected_alpn_protocol(), "tds/8.0")
                self.assertEqual(client.sock.version(), "TLSv1.3")
                self.assertIn(b"\xad", client.login(USER, PASSWORD))  # LOGINACK
                self.assertIn(ANSWER_MARKER.encode("utf-16-le"), client.batch(f"SELECT {ANSWER_SQL}"))
                sent = bytes(relay.to_server)
                self.assertEqual(sent[0], 0x16)  # a TLS handshake record, not a TDS packet
                for secret in (scrambled(PASSWORD), USER.encode("utf-16-le"), b"S\0E\0L\0E\0C\0T\0"):
                    self.assertNotIn(secret, sent)


class TsqlTest(TlsCase):
    """tsql checks the server's certificate when freetds.conf names the authority to trust; the test
    certificates fail that check each for its own reason."""

    CASES = [  # server, authority trusted, connects
        ("offered", "ca.pem", True),
        ("offered", "other-ca.pem", False),
        ("wrong-name", "ca.pem", False),
        ("expired", "ca.pem", False),
    ]

    def tsql(self, server: str, ca_file: str) -> str:
        conf = os.path.join(self.dir, f"freetds-{server}-{ca_file}.conf")
        with open(conf, "w") as f:
            f.write(f"[tls]\n\thost = 127.0.0.1\n\tport = {self.servers[server]}\n\ttds version = 7.4\n"
                    f"\tencryption = require\n\tca file = {os.path.join(self.certs, ca_file)}\n")
        done = subprocess.run(["tsql", "-S", "tls", "-U", USER, "-P", PASSWORD],
                              input=f"SELECT {ANSWER_SQL}\ngo\nquit\n",
                              env=dict(os.environ, FREETDSCONF=conf),
                              capture_output=True, text=True, timeout=60)
        return done.stdout + done.stderr

    def test_the_certificate_checks_out_only_when_it_should(self):
        for server, ca_file, connects in self.CASES:
            with self.subTest(server=server, ca_file=ca_file):
                out = self.tsql(server, ca_file)
                self.assertEqual(ANSWER_MARKER in out, connects, out)
                if not connects:
                    self.assertIn("connection failed", out)


if __name__ == "__main__":
    unittest.main()
