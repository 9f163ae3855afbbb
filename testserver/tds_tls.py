# SPDX-License-Identifier: GPL-3.0-or-later
"""TLS as SQL Server speaks it under TDS 7.x: encryption is agreed in PRELOGIN, the TLS handshake
travels inside PRELOGIN packets, and afterwards TLS records go straight over TCP with the TDS
packets inside them. Either only the LOGIN7 message is encrypted (both sides said ENCRYPT_OFF) or
the whole session is. Under TDS 8 ("strict") the client starts TLS at once, ALPN "tds/8.0", and
everything from PRELOGIN on goes inside it.

The TLS state lives in an ssl.SSLObject over memory buffers rather than an SSLSocket, because a
connection reads on one thread while it answers on another; the lock here keeps the two from
using the TLS state at the same time, and the socket is read outside it.
"""
from __future__ import annotations

import socket
import ssl
import struct
import threading
from dataclasses import dataclass
from typing import Callable, Optional

ENCRYPT_OFF, ENCRYPT_ON, ENCRYPT_NOT_SUP, ENCRYPT_REQ = 0, 1, 2, 3

# What the connection does after PRELOGIN
NO_TLS, LOGIN_ONLY, WHOLE_SESSION, REFUSE = "none", "login only", "whole session", "refuse"

PRELOGIN = 0x12
_header = struct.Struct(">BBHHBB")
_HANDSHAKE_PACKET = 4096


def negotiate(client: Optional[int], server: int) -> tuple[int, str]:
    """(the answer to the client's ENCRYPTION option, what follows), as SQL Server decides it.

    `server` is ENCRYPT_NOT_SUP (no certificate), ENCRYPT_OFF (TLS offered) or ENCRYPT_REQ
    (forced); a client that sent no ENCRYPTION option counts as one that cannot encrypt."""
    level = ENCRYPT_NOT_SUP if client is None else client & 0x0F  # the high bit asks for a client certificate
    if level == ENCRYPT_REQ:
        level = ENCRYPT_ON
    if server == ENCRYPT_NOT_SUP:
        return ENCRYPT_NOT_SUP, NO_TLS  # a client that wanted TLS gives up on this answer
    if level == ENCRYPT_NOT_SUP:
        return (ENCRYPT_REQ, REFUSE) if server == ENCRYPT_REQ else (ENCRYPT_NOT_SUP, NO_TLS)
    if level == ENCRYPT_ON:
        return ENCRYPT_ON, WHOLE_SESSION
    if server == ENCRYPT_REQ:
        return ENCRYPT_REQ, WHOLE_SESSION
    return ENCRYPT_OFF, LOGIN_ONLY


def _context(cert: str, key: str, newest: ssl.TLSVersion) -> ssl.SSLContext:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.minimum_version = ssl.TLSVersion.TLSv1_2
    context.maximum_version = newest
    context.load_cert_chain(cert, key)
    context.num_tickets = 0  # nobody resumes a session, and a ticket would need its own packet
    return context


@dataclass
class Offer:
    """What a server with a certificate offers: `level` is ENCRYPT_OFF (TLS when asked) or
    ENCRYPT_REQ (forced); TDS 8 clients are served whichever it is."""
    context: ssl.SSLContext
    strict_context: ssl.SSLContext
    level: int

    @staticmethod
    def make(cert: str, key: str, forced: bool) -> "Offer":
        # TLS 1.2 at most inside TDS 7.x packets, as SQL Server offers; TLS 1.3 only under TDS 8
        strict = _context(cert, key, ssl.TLSVersion.MAXIMUM_SUPPORTED)
        strict.set_alpn_protocols(["tds/8.0"])
        return Offer(_context(cert, key, ssl.TLSVersion.TLSv1_2), strict,
                     ENCRYPT_REQ if forced else ENCRYPT_OFF)


def starts_with_tls(sock) -> bool:
    """Whether the client's first byte opens a TLS handshake record, as a TDS 8 client's does."""
    return sock.recv(1, socket.MSG_PEEK) == b"\x16"


class TlsTransport:
    """recv/sendall like a socket's, through TLS. Made by handshake()."""

    def __init__(self, sock, tls: ssl.SSLObject, incoming: ssl.MemoryBIO, outgoing: ssl.MemoryBIO):
        self._sock = sock
        self._tls = tls
        self._incoming = incoming
        self._outgoing = outgoing
        self._state = threading.Lock()   # the TLS object and its buffers
        self._sending = threading.Lock()  # keeps records on the wire in the order they were made

    def recv(self, n: int) -> bytes:
        while True:
            with self._state:
                try:
                    return self._tls.read(n)
                except ssl.SSLWantReadError:
                    pass
                except ssl.SSLZeroReturnError:
                    return b""
            data = self._sock.recv(1 << 16)
            if not data:
                return b""
            with self._state:
                self._incoming.write(data)

    def sendall(self, data: bytes) -> None:
        with self._sending:
            with self._state:
                self._tls.write(data)
                records = self._outgoing.read()
            self._sock.sendall(records)


def handshake(sock, context: ssl.SSLContext, read_message: Callable[[], tuple[int, bytes]]) -> TlsTransport:
    """Runs the server side of the TLS handshake carried in PRELOGIN packets.

    read_message returns the next whole TDS message (type, payload) from the plain socket."""
    incoming, outgoing = ssl.MemoryBIO(), ssl.MemoryBIO()
    tls = context.wrap_bio(incoming, outgoing, server_side=True)
    packet_id = 1
    while True:
        kind, payload = read_message()
        if kind != PRELOGIN:
            raise ssl.SSLError(f"expected the TLS handshake in a PRELOGIN packet, got packet type {kind}")
        incoming.write(payload)
        try:
            tls.do_handshake()
            done = True
        except ssl.SSLWantReadError:
            done = False
        reply = outgoing.read()
        if reply:
            packet_id = _send_wrapped(sock, reply, packet_id)
        if done:
            return TlsTransport(sock, tls, incoming, outgoing)


def strict_handshake(sock, context: ssl.SSLContext) -> TlsTransport:
    """Runs the server side of a TDS 8 handshake: TLS records straight on the socket."""
    incoming, outgoing = ssl.MemoryBIO(), ssl.MemoryBIO()
    tls = context.wrap_bio(incoming, outgoing, server_side=True)
    while True:
        try:
            tls.do_handshake()
            done = True
        except ssl.SSLWantReadError:
            done = False
        reply = outgoing.read()
        if reply:
            sock.sendall(reply)
        if done:
            return TlsTransport(sock, tls, incoming, outgoing)  # the BIO may hold the PRELOGIN already
        data = sock.recv(1 << 16)
        if not data:
            raise ConnectionError("the client left during the TLS handshake")
        incoming.write(data)


def _send_wrapped(sock, data: bytes, packet_id: int) -> int:
    body = _HANDSHAKE_PACKET - 8
    out = bytearray()
    for start in range(0, len(data), body):
        chunk = data[start:start + body]
        status = 0x01 if start + body >= len(data) else 0x00
        out += _header.pack(PRELOGIN, status, len(chunk) + 8, 0, packet_id, 0) + chunk
        packet_id = (packet_id + 1) & 0xFF
    sock.sendall(bytes(out))
    return packet_id
