# SPDX-License-Identifier: GPL-3.0-or-later
"""One client connection: packet framing, the login handshake and the request loop.

Threads: the connection's own thread logs in and runs every request through the engine (the
engine's SQLite connections stay on the thread that made them); a reader thread reads the socket
meanwhile, so that an ATTENTION can stop a running statement and an ATTENTION that arrives while
nothing runs still gets its acknowledgement.

Encryption (TLS inside PRELOGIN, for the login only or the whole session; or TDS 8's TLS before
PRELOGIN) is agreed and run by tds_tls.py when the server has a certificate; without one PRELOGIN
answers "not supported".

What the protocol side does not do: MARS, integrated (SSPI/Kerberos) or federated logins, bulk load,
session reset of pooled connections, and any TDS version but 7.4 (older clients are answered in
7.4 forms). Server cursors (sp_cursor* RPCs) reach the engine like any other procedure.
"""
from __future__ import annotations

import itertools
import queue
import socket
import ssl
import struct
import sys
import threading
import time
import traceback
from typing import Any, Optional

import tds_requests as req
import tds_tls
import tds_tokens as tok
from results import Done, Error, SqlError
from tds_response import Response

# Packet types
SQL_BATCH, LOGIN_LEGACY, RPC, TABULAR, ATTENTION, BULK, TRANSACTION, LOGIN7, SSPI, PRELOGIN = (
    1, 2, 3, 4, 6, 7, 14, 16, 17, 18)
STATUS_EOM = 0x01

_header = struct.Struct(">BBHHBB")
MAX_MESSAGE = 256 * 1024 * 1024
DEFAULT_PACKET_SIZE = 4096

_spids = itertools.count(51)


def log(text: str) -> None:
    print(f"testserver: {text}", file=sys.stderr, flush=True)


class ConnectionClosed(Exception):
    pass


class PacketReader:
    def __init__(self, transport):
        self.transport = transport  # the socket, or TLS over it: anything with recv()

    def _exact(self, n: int) -> bytes:
        chunks, left = [], n
        while left:
            chunk = self.transport.recv(min(left, 1 << 20))
            if not chunk:
                raise ConnectionClosed()
            chunks.append(chunk)
            left -= len(chunk)
        return b"".join(chunks)

    def message(self) -> tuple[int, bytes]:
        """One whole message (all packets up to end-of-message): (packet type, payload)."""
        parts, kind, size = [], None, 0
        while True:
            ptype, status, length, _spid, _pid, _window = _header.unpack(self._exact(8))
            if length < 8:
                raise req.ProtocolError(f"packet length {length} is shorter than its header")
            if kind is None:
                kind = ptype
            elif ptype != kind and ptype == ATTENTION:
                # An attention never interleaves a message; treat the partial message as dropped.
                parts, kind, size = [], ptype, 0
            payload = self._exact(length - 8)
            size += len(payload)
            if size > MAX_MESSAGE:
                raise req.ProtocolError("message larger than the server accepts")
            parts.append(payload)
            if status & STATUS_EOM:
                return kind, b"".join(parts)


class PacketWriter:
    """Splits a response into packets of the negotiated size; sends full packets as they fill."""

    def __init__(self, transport, spid: int):
        self.transport = transport  # the socket, or TLS over it: anything with sendall()
        self._spid = spid
        self._buf = bytearray()
        self._packet_id = 1
        self.packet_size = DEFAULT_PACKET_SIZE

    def write(self, data: bytes) -> None:
        self._buf += data
        # Large writes: a big result leaves in few system calls.
        if len(self._buf) >= 32 * self.packet_size:
            self.flush()

    def _packets(self, data: memoryview, last: bool) -> bytes:
        body = self.packet_size - 8
        out = bytearray()
        for start in range(0, max(len(data), 1), body):
            chunk = data[start:start + body]
            eom = last and start + body >= len(data)
            out += _header.pack(TABULAR, STATUS_EOM if eom else 0, len(chunk) + 8, self._spid,
                                self._packet_id, 0)
            out += chunk
            self._packet_id = (self._packet_id + 1) & 0xFF
        return bytes(out)

    def flush(self) -> None:
        """Sends every full packet collected so far."""
        body = self.packet_size - 8
        full = len(self._buf) - len(self._buf) % body
        if full and full == len(self._buf):
            full -= body  # keep the last packet back: it may turn out to be the final one
        if full > 0:
            self.transport.sendall(self._packets(memoryview(self._buf)[:full], last=False))
            del self._buf[:full]

    def push(self) -> None:
        """Sends everything collected so far, as packets that are not the last of the message."""
        if self._buf:
            self.transport.sendall(self._packets(memoryview(self._buf), last=False))
            self._buf.clear()

    def end(self) -> None:
        """Sends the rest as the final packet of the message."""
        data = self._packets(memoryview(self._buf), last=True)
        self._buf.clear()
        self.transport.sendall(data)


class Connection:
    def __init__(self, sock: socket.socket, engine: Any, server_name: str, tls: Any = None):
        self.sock = sock
        self.tls = tls  # a tds_tls.Offer, or None when the server has no certificate
        self.engine = engine
        self.server_name = server_name
        self.spid = next(_spids) & 0xFFFF
        self.reader = PacketReader(sock)
        self.writer = PacketWriter(sock, self.spid)
        self.session: Any = None
        self.requests: "queue.Queue[Optional[tuple[int, bytes]]]" = queue.Queue()
        self.lock = threading.Lock()
        self.busy = False
        self.attention = threading.Event()
        self.browse_mode = False
        self.transaction_ids = itertools.count(1)
        self.transaction = b""
        self.home_database: Optional[str] = None  # to return to after a call named another one

    # -- life cycle -------------------------------------------------------------------------

    def serve(self) -> None:
        try:
            if self._handshake():
                threading.Thread(target=self._read_loop, daemon=True,
                                 name=f"tds-reader-{self.spid}").start()
                self._request_loop()
        except ssl.SSLError as e:
            log(f"connection {self.spid}: TLS failed: {e}; closing it")
        except (ConnectionClosed, ConnectionError, OSError):
            pass
        except req.ProtocolError as e:
            log(f"connection {self.spid}: {e}; closing it")
        except Exception:
            log(f"connection {self.spid} failed:\n{traceback.format_exc()}")
        finally:
            self._close()

    def _close(self) -> None:
        if self.session is not None:
            try:
                self.session.close()
            except Exception:
                log(f"closing session {self.spid} failed:\n{traceback.format_exc()}")
            self.session = None
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.sock.close()

    # -- login --------------------------------------------------------------------------------

    def _handshake(self) -> bool:
        first = self._agree_encryption()
        if first is None:
            return False
        kind, data = first
        if kind != LOGIN7:
            raise req.ProtocolError(f"expected a login, got packet type {kind}")
        login = req.decode_login7(data)
        try:
            self.session = self.engine.login(login.user, login.password, login.database or None)
        except SqlError as e:
            # SQL Server follows a failed database open with a second 18456 message; clients then
            # report that one instead of the cause, so only the cause is sent.
            self._refuse_login(e.number, e.message, e.state, e.severity)
            return False
        except Exception:
            log(f"login on connection {self.spid} failed:\n{traceback.format_exc()}")
            self._refuse_login(18456, f"Login failed for user '{login.user}'.", 1, 14)
            return False
        size = login.packet_size or DEFAULT_PACKET_SIZE
        size = min(max(size, 512), 32767)
        database = self.session.database
        w = self.writer
        w.write(tok.envchange_text(tok.ENV_DATABASE, database, "master"))
        self.send_message(tok.INFO, 5701, f"Changed database context to '{database}'.", 2, 0)
        w.write(tok.envchange_collation())
        w.write(tok.envchange_text(tok.ENV_LANGUAGE, "us_english"))
        self.send_message(tok.INFO, 5703, "Changed language setting to us_english.", 1, 0)
        w.write(tok.loginack())
        w.write(tok.envchange_text(tok.ENV_PACKETSIZE, str(size), str(DEFAULT_PACKET_SIZE)))
        w.write(tok.done(tok.DONE, tok.DONE_FINAL, None))
        w.end()
        w.packet_size = size
        return True

    def _agree_encryption(self) -> Optional[tuple[int, bytes]]:
        """PRELOGIN and whatever TLS it agrees on; the login message, or None for a refused client."""
        strict = self.tls is not None and tds_tls.starts_with_tls(self.sock)
        if strict:
            self.reader.transport = self.writer.transport = tds_tls.strict_handshake(
                self.sock, self.tls.strict_context)
        kind, data = self.reader.message()
        if kind != PRELOGIN:
            if self.tls and self.tls.level == tds_tls.ENCRYPT_REQ and not strict:
                log(f"connection {self.spid}: a login without PRELOGIN while the server requires encryption; "
                    f"closing it")
                return None
            return kind, data
        if strict:  # already inside TLS: nothing more to agree on
            answer, encryption = tds_tls.ENCRYPT_NOT_SUP, tds_tls.NO_TLS
        else:
            offer = self.tls.level if self.tls else tds_tls.ENCRYPT_NOT_SUP
            answer, encryption = tds_tls.negotiate(req.prelogin_encryption(data), offer)
        self.writer.write(req.prelogin_response(answer))
        self.writer.end()
        if encryption == tds_tls.REFUSE:
            log(f"connection {self.spid}: the client cannot encrypt and the server requires it; closing it")
            return None
        if encryption == tds_tls.NO_TLS:
            return self.reader.message()
        plain = self.reader.transport
        self.reader.transport = self.writer.transport = tds_tls.handshake(self.sock, self.tls.context,
                                                                          self.reader.message)
        login = self.reader.message()
        if encryption == tds_tls.LOGIN_ONLY:  # the answer to the login already goes in the clear
            self.reader.transport = self.writer.transport = plain
        return login

    def _refuse_login(self, number: int, text: str, state: int, severity: int) -> None:
        self.send_message(tok.ERROR, number, text, state, severity)
        self.writer.write(tok.done(tok.DONE, tok.DONE_ERROR, None))
        self.writer.end()

    def send_message(self, token: int, number: int, text: str, state: int, severity: int,
                      procedure: str = "", line: int = 1) -> None:
        self.writer.write(tok.message(token, number, text, state, severity, self.server_name,
                                      procedure, line))

    # -- reading while requests run --------------------------------------------------------------

    def _read_loop(self) -> None:
        try:
            while True:
                kind, data = self.reader.message()
                if kind == ATTENTION:
                    self._on_attention()
                    continue
                with self.lock:
                    self.busy = True
                self.requests.put((kind, data))
        except (ConnectionClosed, ConnectionError, OSError):
            pass
        except req.ProtocolError as e:
            log(f"connection {self.spid}: {e}; closing it")
        except Exception:
            log(f"connection {self.spid} reader failed:\n{traceback.format_exc()}")
        # The client is gone or unreadable: stop whatever runs for it.
        self.attention.set()
        self._interrupt()
        self.requests.put(None)
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    def _on_attention(self) -> None:
        with self.lock:
            if not self.busy:
                self.writer.write(tok.done(tok.DONE, tok.DONE_ATTN, None))
                self.writer.end()
                return
            self.attention.set()
        threading.Thread(target=self._keep_interrupting, daemon=True).start()

    def _keep_interrupting(self) -> None:
        # The statement may not have reached the engine yet when the attention arrives; repeat the
        # interrupt until the request has answered it. Under the lock, so that a late interrupt
        # never hits the next request (finish() clears the flag under the same lock).
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            with self.lock:
                if not self.attention.is_set():
                    return
                self._interrupt()
            time.sleep(0.05)

    def _interrupt(self) -> None:
        session = self.session
        if session is not None:
            try:
                session.interrupt()
            except Exception:
                log(f"interrupt of session {self.spid} failed:\n{traceback.format_exc()}")

    # -- requests ----------------------------------------------------------------------------

    def _request_loop(self) -> None:
        while True:
            item = self.requests.get()
            if item is None:
                return
            kind, data = item
            response = Response(self)
            try:
                self._dispatch(kind, data, response)
            except req.ProtocolError as e:
                log(f"connection {self.spid}: malformed request: {e}")
                response.error(Error(4002, f"The incoming tabular data stream (TDS) protocol stream is "
                                           f"incorrect. {e}", 1, 16))
            except (ConnectionError, OSError):
                raise
            except Exception as e:
                if not self.attention.is_set():  # a cancelled statement may end in any exception
                    log(f"connection {self.spid}: request failed:\n{traceback.format_exc()}")
                    response.error(Error(50000, f"Internal error in the test server: {type(e).__name__}: {e}",
                                         1, 16))
            response.finish()
            self._return_home()

    def _dispatch(self, kind: int, data: bytes, response: Response) -> None:
        if kind == SQL_BATCH:
            sql = req.decode_sql_batch(data)
            self._note_browse_mode(sql)
            response.run(lambda: self.session.execute(sql), rpc=False)
        elif kind == RPC:
            calls = req.decode_rpc(data)
            for index, call in enumerate(calls):
                response.run(lambda c=call: self._call(c), rpc=True, last=index == len(calls) - 1)
                if response.cancelled():
                    break
        elif kind == TRANSACTION:
            self._transaction(req.decode_transaction(data), response)
        else:
            raise req.ProtocolError(f"packet type {kind} is not supported by this server")

    def _call(self, call: req.RpcCall):
        """An RPC; `[Shop]..sp_columns` runs in Shop, and the connection returns afterwards."""
        session = self.session
        if call.database and call.database.lower() != session.database.lower():
            if self.home_database is None:
                self.home_database = session.database
            for item in session.execute(_use(call.database)):
                if isinstance(item, Error):
                    yield item
                    yield Done(error=True, in_proc=True)
                    return
        yield from session.call(call.name, call.params)

    def _return_home(self) -> None:
        home, self.home_database = self.home_database, None
        if home is None or self.session is None or self.session.database == home:
            return
        try:
            for _ in self.session.execute(_use(home)):
                pass
        except Exception:
            log(f"connection {self.spid}: returning to database {home} failed:\n{traceback.format_exc()}")

    def _note_browse_mode(self, sql: str) -> None:
        text = " ".join(sql.upper().split())
        if "SET NO_BROWSETABLE ON" in text:
            self.browse_mode = True
        elif "SET NO_BROWSETABLE OFF" in text:
            self.browse_mode = False

    def _transaction(self, request: req.TransactionRequest, response: Response) -> None:
        try:
            if request.kind == req.TM_BEGIN_XACT:
                self.session.begin_transaction()
                self._began(response)
            elif request.kind in (req.TM_COMMIT_XACT, req.TM_ROLLBACK_XACT):
                commit = request.kind == req.TM_COMMIT_XACT
                (self.session.commit if commit else self.session.rollback)()
                response.write(tok.envchange_bytes(tok.ENV_COMMIT_TRAN if commit else tok.ENV_ROLLBACK_TRAN,
                                                   b"", self.transaction or bytes(8)))
                self.transaction = b""
                if request.begin_new:
                    self.session.begin_transaction()
                    self._began(response)
            elif request.kind == req.TM_SAVE_XACT:
                pass
            else:
                raise req.ProtocolError(f"transaction request {request.kind} is not supported")
        except SqlError as e:
            response.error(e.as_error())
        response.done_final()

    def _began(self, response: Response) -> None:
        self.transaction = struct.pack("<Q", next(self.transaction_ids))
        response.write(tok.envchange_bytes(tok.ENV_BEGIN_TRAN, self.transaction))


def _use(database: str) -> str:
    return "USE [" + database.replace("]", "]]") + "]"
