# SPDX-License-Identifier: GPL-3.0-or-later
"""Decoding of client messages: PRELOGIN, LOGIN7, SQL batch, RPC (with typed parameters) and
transaction-manager requests. Malformed input raises ProtocolError, never anything else."""
from __future__ import annotations

import struct
from dataclasses import dataclass, field

from results import Param
from tds_params import decode_param
from tds_reader import ProtocolError, Reader  # noqa: F401 (ProtocolError is part of this module's interface)
from tds_tls import ENCRYPT_NOT_SUP

# Well-known procedure ids of RPC requests sent by id rather than by name.
PROC_NAMES = {
    1: "sp_cursor", 2: "sp_cursoropen", 3: "sp_cursorprepare", 4: "sp_cursorexecute",
    5: "sp_cursorprepexec", 6: "sp_cursorunprepare", 7: "sp_cursorfetch", 8: "sp_cursoroption",
    9: "sp_cursorclose", 10: "sp_executesql", 11: "sp_prepare", 12: "sp_execute",
    13: "sp_prepexec", 14: "sp_prepexecrpc", 15: "sp_unprepare",
}

TM_BEGIN_XACT, TM_COMMIT_XACT, TM_ROLLBACK_XACT, TM_SAVE_XACT = 5, 7, 8, 9


# ---------------------------------------------------------------------------------------------
# PRELOGIN and LOGIN7
# ---------------------------------------------------------------------------------------------

PRELOGIN_ENCRYPTION = 0x01


def prelogin_options(data: bytes) -> dict[int, bytes]:
    """The client's PRELOGIN options by token; a malformed table ends where it stops making sense."""
    options: dict[int, bytes] = {}
    at = 0
    while at + 5 <= len(data) and data[at] != 0xFF:
        token, offset, length = struct.unpack(">BHH", data[at:at + 5])
        if offset + length <= len(data):
            options[token] = data[offset:offset + length]
        at += 5
    return options


def prelogin_encryption(data: bytes):
    """The client's ENCRYPTION option, or None when it sent none."""
    value = prelogin_options(data).get(PRELOGIN_ENCRYPTION, b"")
    return value[0] if value else None


def prelogin_response(encryption: int = ENCRYPT_NOT_SUP) -> bytes:
    """Answer with our version, the agreed encryption, no instance, no MARS."""
    options = [
        (0x00, bytes([16, 0, 1000 >> 8, 1000 & 0xFF, 0, 0])),  # version 16.0.1000
        (PRELOGIN_ENCRYPTION, bytes([encryption])),
        (0x02, b"\x00"),
        (0x03, b""),
        (0x04, b"\x00"),
    ]
    offset = len(options) * 5 + 1
    head, body = b"", b""
    for token, data in options:
        head += struct.pack(">BHH", token, offset + len(body), len(data))
        body += data
    return head + b"\xff" + body


@dataclass
class Login:
    tds_version: int
    packet_size: int
    host: str
    user: str
    password: str
    app: str
    server: str
    library: str
    language: str
    database: str


def _unscramble(data: bytes) -> str:
    raw = bytes((((b ^ 0xA5) & 0x0F) << 4) | (((b ^ 0xA5) & 0xF0) >> 4) for b in data)
    return raw.decode("utf-16-le", "replace")


def decode_login7(data: bytes) -> Login:
    r = Reader(data)
    if len(data) < 94:
        raise ProtocolError("login record too short")
    _length, version, packet_size = r.unpack("<III")

    def field_at(offset: int, scrambled: bool = False) -> str:
        start, chars = struct.unpack_from("<HH", data, offset)
        raw = data[start:start + chars * 2]
        if len(raw) != chars * 2:
            raise ProtocolError("login field outside the record")
        return _unscramble(raw) if scrambled else raw.decode("utf-16-le", "replace")

    return Login(version, packet_size, field_at(36), field_at(40), field_at(44, True), field_at(48),
                 field_at(52), field_at(60), field_at(64), field_at(68))


# ---------------------------------------------------------------------------------------------
# Requests
# ---------------------------------------------------------------------------------------------

def skip_all_headers(r: Reader) -> bytes:
    """ALL_HEADERS precede every batch, RPC and transaction request; returns the transaction
    descriptor if one is present."""
    start = r.pos
    total = r.u32()
    if total < 4 or start + total > len(r.data):
        # Pre-7.2 clients send no headers: treat the bytes as the request itself.
        r.pos = start
        return b""
    descriptor = b""
    while r.pos < start + total:
        length, kind = r.unpack("<IH")
        payload = r.take(length - 6)
        if kind == 2 and len(payload) >= 8:
            descriptor = payload[:8]
    r.pos = start + total
    return descriptor


def decode_sql_batch(data: bytes) -> str:
    r = Reader(data)
    skip_all_headers(r)
    raw = data[r.pos:]
    if len(raw) % 2:
        raise ProtocolError("SQL batch text has an odd number of bytes")
    return raw.decode("utf-16-le", "replace")


@dataclass
class RpcCall:
    name: str
    params: list[Param] = field(default_factory=list)
    no_metadata: bool = False
    database: str = ""  # the database the call names, if any


def split_database(name: str) -> tuple[str, str]:
    """`[Shop]..sp_tables` -> ("Shop", "sp_tables"), `Shop.sales.Proc` -> ("Shop", "sales.Proc"),
    `dbo.Proc` -> ("", "dbo.Proc"): the database a call names, and the procedure with its schema."""
    parts, current, quoted = [], "", False
    for ch in name:
        if ch == "[" and not quoted:
            quoted = True
        elif ch == "]" and quoted:
            quoted = False
        elif ch == "." and not quoted:
            parts.append(current)
            current = ""
            continue
        current += ch
    parts.append(current)
    database = ""
    if len(parts) >= 3:
        database = parts[-3].strip()
        if database.startswith("[") and database.endswith("]"):
            database = database[1:-1].replace("]]", "]")
        parts = parts[-2:]
    return database, ".".join(p.strip() for p in parts if p.strip())


def decode_rpc(data: bytes) -> list[RpcCall]:
    r = Reader(data)
    skip_all_headers(r)
    calls = []
    while not r.at_end():
        name_len = r.u16()
        if name_len == 0xFFFF:
            proc_id = r.u16()
            database, name = "", PROC_NAMES.get(proc_id, f"#{proc_id}")
        else:
            database, name = split_database(r.take(name_len * 2).decode("utf-16-le", "replace"))
        options = r.u16()
        call = RpcCall(name, no_metadata=bool(options & 0x02), database=database)
        while not r.at_end():
            if r.data[r.pos] in (0x80, 0xFF, 0xFE):  # next RPC in the same request
                r.pos += 1
                break
            call.params.append(decode_param(r))
        calls.append(call)
    return calls


# ---------------------------------------------------------------------------------------------
# Transaction manager
# ---------------------------------------------------------------------------------------------

@dataclass
class TransactionRequest:
    kind: int
    begin_new: bool = False  # commit/rollback that starts the next transaction at once


def decode_transaction(data: bytes) -> TransactionRequest:
    r = Reader(data)
    skip_all_headers(r)
    kind = r.u16()
    request = TransactionRequest(kind)
    if kind in (TM_COMMIT_XACT, TM_ROLLBACK_XACT) and not r.at_end():
        r.b_varchar()  # transaction name
        if not r.at_end():
            request.begin_new = bool(r.u8() & 0x01)
    return request
