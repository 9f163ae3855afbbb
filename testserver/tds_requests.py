"""Decoding of client messages: PRELOGIN, LOGIN7, SQL batch, RPC (with typed parameters) and
transaction-manager requests. Malformed input raises ProtocolError, never anything else."""
from __future__ import annotations

import datetime as dt
import decimal
import struct
import uuid
from dataclasses import dataclass, field
from typing import Any, Optional

import tds_types as t
from results import Column, Param

# Well-known procedure ids of RPC requests sent by id rather than by name.
PROC_NAMES = {
    1: "sp_cursor", 2: "sp_cursoropen", 3: "sp_cursorprepare", 4: "sp_cursorexecute",
    5: "sp_cursorprepexec", 6: "sp_cursorunprepare", 7: "sp_cursorfetch", 8: "sp_cursoroption",
    9: "sp_cursorclose", 10: "sp_executesql", 11: "sp_prepare", 12: "sp_execute",
    13: "sp_prepexec", 14: "sp_prepexecrpc", 15: "sp_unprepare",
}

TM_BEGIN_XACT, TM_COMMIT_XACT, TM_ROLLBACK_XACT, TM_SAVE_XACT = 5, 7, 8, 9


class ProtocolError(Exception):
    """The client sent something this server cannot decode."""


class Reader:
    def __init__(self, data: bytes, pos: int = 0):
        self.data = data
        self.pos = pos

    def take(self, n: int) -> bytes:
        if n < 0 or self.pos + n > len(self.data):
            raise ProtocolError(f"message ends early (wanted {n} bytes at offset {self.pos})")
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def unpack(self, fmt: str) -> Any:
        values = struct.unpack(fmt, self.take(struct.calcsize(fmt)))
        return values[0] if len(values) == 1 else values

    def u8(self) -> int:
        return self.unpack("<B")

    def u16(self) -> int:
        return self.unpack("<H")

    def u32(self) -> int:
        return self.unpack("<I")

    def b_varchar(self) -> str:
        return self.take(self.u8() * 2).decode("utf-16-le", "replace")

    def us_varchar(self) -> str:
        return self.take(self.u16() * 2).decode("utf-16-le", "replace")

    def at_end(self) -> bool:
        return self.pos >= len(self.data)


# ---------------------------------------------------------------------------------------------
# PRELOGIN and LOGIN7
# ---------------------------------------------------------------------------------------------

ENCRYPT_NOT_SUP = 2


def prelogin_response(client: bytes) -> bytes:
    """Answer with our version, no encryption, no instance, no MARS."""
    options = [
        (0x00, bytes([16, 0, 1000 >> 8, 1000 & 0xFF, 0, 0])),  # version 16.0.1000
        (0x01, bytes([ENCRYPT_NOT_SUP])),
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


def strip_database(name: str) -> str:
    """`[Shop]..sp_tables`, `master.dbo.sp_columns` -> the bare procedure name."""
    parts, current, quoted = [], "", False
    for ch in name:
        if ch == "[" and not quoted:
            quoted = True
        elif ch == "]" and quoted:
            quoted = False
        elif ch == "." and not quoted:
            parts.append(current)
            current = ""
        else:
            current += ch
    parts.append(current)
    return parts[-1].strip()


def decode_rpc(data: bytes) -> list[RpcCall]:
    r = Reader(data)
    skip_all_headers(r)
    calls = []
    while not r.at_end():
        name_len = r.u16()
        if name_len == 0xFFFF:
            proc_id = r.u16()
            name = PROC_NAMES.get(proc_id, f"#{proc_id}")
        else:
            name = strip_database(r.take(name_len * 2).decode("utf-16-le", "replace"))
        options = r.u16()
        call = RpcCall(name, no_metadata=bool(options & 0x02))
        while not r.at_end():
            if r.data[r.pos] in (0x80, 0xFF, 0xFE):  # next RPC in the same request
                r.pos += 1
                break
            call.params.append(_decode_param(r))
        calls.append(call)
    return calls


def _decode_param(r: Reader) -> Param:
    name = r.b_varchar()
    status = r.u8()
    column, read_value = _decode_type_info(r)
    column.name = name
    return Param(name, read_value(r), column, bool(status & 0x01))


def _plp(r: Reader) -> Optional[bytes]:
    total = r.unpack("<Q")
    if total == 0xFFFFFFFFFFFFFFFF:
        return None
    chunks = []
    while True:
        size = r.u32()
        if size == 0:
            break
        chunks.append(r.take(size))
    return b"".join(chunks)


def _var(width: str):
    null = (1 << (8 * struct.calcsize(width))) - 1

    def read(r: Reader) -> Optional[bytes]:
        n = r.unpack(width)
        if width == "<H" and n == null:
            return None
        if width == "<B" and n == 0:
            return None
        return r.take(n)
    return read


def _int_value(raw: Optional[bytes]) -> Optional[int]:
    return None if raw is None else int.from_bytes(raw, "little", signed=len(raw) > 1)


def _datetime_value(raw: bytes) -> dt.datetime:
    if len(raw) == 4:
        days, minutes = struct.unpack("<HH", raw)
        return dt.datetime(1900, 1, 1) + dt.timedelta(days=days, minutes=minutes)
    days, ticks = struct.unpack("<iI", raw)
    ms = (ticks * 10 + 1) // 3  # 1/300 s -> ms, as SQL Server rounds
    return dt.datetime(1900, 1, 1) + dt.timedelta(days=days, milliseconds=ms)


def _time_value(raw: bytes, scale: int) -> dt.time:
    units = int.from_bytes(raw, "little") * 10 ** (7 - scale)
    micro = units // 10
    return (dt.datetime.min + dt.timedelta(microseconds=micro)).time()


def _date_value(raw: bytes) -> dt.date:
    return dt.date.fromordinal(int.from_bytes(raw, "little") + 1)


def _decimal_value(raw: bytes, scale: int) -> decimal.Decimal:
    magnitude = int.from_bytes(raw[1:], "little")
    value = decimal.Decimal(magnitude).scaleb(-scale, decimal.Context(prec=80))
    return value if raw[0] == 1 else -value


def _decode_type_info(r: Reader):
    """Returns (Column, reader of one value) for the TYPE_INFO at the reader's position."""
    tag = r.u8()
    fixed = {t.INT1: ("tinyint", 1), t.INT2: ("smallint", 2), t.INT4: ("int", 4), t.INT8: ("bigint", 8)}
    if tag in fixed:
        name, size = fixed[tag]
        return Column("", name), lambda rd: _int_value(rd.take(size))
    if tag == t.BIT:
        return Column("", "bit"), lambda rd: rd.take(1) != b"\x00"
    if tag == t.NULLTYPE:
        return Column("", "int"), lambda rd: None
    if tag in (t.FLT4, t.FLT8):
        size = 4 if tag == t.FLT4 else 8
        return (Column("", "real" if size == 4 else "float"),
                lambda rd: rd.unpack("<f" if size == 4 else "<d"))
    if tag in (t.MONEY, t.MONEY4):
        size = 8 if tag == t.MONEY else 4
        return Column("", "money" if size == 8 else "smallmoney"), lambda rd: _money(rd.take(size))
    if tag in (t.DATETIME, t.DATETIM4):
        size = 8 if tag == t.DATETIME else 4
        return (Column("", "datetime" if size == 8 else "smalldatetime"),
                lambda rd: _datetime_value(rd.take(size)))
    if tag == t.INTN:
        size = r.u8()
        name = {1: "tinyint", 2: "smallint", 4: "int", 8: "bigint"}.get(size, "bigint")
        return Column("", name), lambda rd: _int_value(_var("<B")(rd))
    if tag == t.BITN:
        r.u8()
        return Column("", "bit"), lambda rd: _map(_var("<B")(rd), lambda raw: raw != b"\x00")
    if tag == t.FLTN:
        size = r.u8()

        def read_float(rd: Reader):
            raw = _var("<B")(rd)
            if raw is None:
                return None
            return struct.unpack("<f" if len(raw) == 4 else "<d", raw)[0]
        return Column("", "real" if size == 4 else "float"), read_float
    if tag == t.MONEYN:
        size = r.u8()
        return Column("", "money" if size == 8 else "smallmoney"), lambda rd: _map(_var("<B")(rd), _money)
    if tag == t.DATETIMN:
        size = r.u8()
        return (Column("", "datetime" if size == 8 else "smalldatetime"),
                lambda rd: _map(_var("<B")(rd), _datetime_value))
    if tag in (t.DECIMALN, t.NUMERICN, t.DECIMAL, t.NUMERIC):
        r.u8()
        precision, scale = r.u8(), r.u8()
        name = "decimal" if tag in (t.DECIMALN, t.DECIMAL) else "numeric"
        return (Column("", name, precision=precision, scale=scale),
                lambda rd: _map(_var("<B")(rd), lambda raw: _decimal_value(raw, scale)))
    if tag == t.GUID:
        r.u8()
        return (Column("", "uniqueidentifier"),
                lambda rd: _map(_var("<B")(rd), lambda raw: uuid.UUID(bytes_le=raw)))
    if tag == t.DATEN:
        return Column("", "date"), lambda rd: _map(_var("<B")(rd), _date_value)
    if tag in (t.TIMEN, t.DATETIME2N, t.DATETIMEOFFSETN):
        scale = r.u8()
        name = {t.TIMEN: "time", t.DATETIME2N: "datetime2", t.DATETIMEOFFSETN: "datetimeoffset"}[tag]
        tl = t.time_length(scale)

        def read_temporal(rd: Reader):
            raw = _var("<B")(rd)
            if raw is None:
                return None
            if tag == t.TIMEN:
                return _time_value(raw, scale)
            value = dt.datetime.combine(_date_value(raw[tl:tl + 3]), _time_value(raw[:tl], scale))
            if tag == t.DATETIMEOFFSETN:
                offset = dt.timedelta(minutes=struct.unpack("<h", raw[tl + 3:tl + 5])[0])
                value = (value + offset).replace(tzinfo=dt.timezone(offset))
            return value
        return Column("", name, scale=scale), read_temporal
    if tag in (t.BIGVARCHR, t.BIGCHAR, t.NVARCHAR, t.NCHAR, t.CHAR, t.VARCHAR):
        maxlen = r.u8() if tag in (t.CHAR, t.VARCHAR) else r.u16()
        if tag not in (t.CHAR, t.VARCHAR):
            r.take(5)  # collation
        unicode = tag in (t.NVARCHAR, t.NCHAR)
        name = {t.BIGVARCHR: "varchar", t.BIGCHAR: "char", t.NVARCHAR: "nvarchar", t.NCHAR: "nchar",
                t.CHAR: "char", t.VARCHAR: "varchar"}[tag]
        length = -1 if maxlen == 0xFFFF else (maxlen // 2 if unicode else maxlen)
        if maxlen == 0xFFFF:
            read_raw = _plp
        else:
            read_raw = _var("<B") if tag in (t.CHAR, t.VARCHAR) else _var("<H")
        codec = "utf-16-le" if unicode else t.CHAR_CODEC
        return (Column("", name, length=length),
                lambda rd: _map(read_raw(rd), lambda raw: raw.decode(codec, "replace")))
    if tag in (t.BIGVARBIN, t.BIGBINARY, t.BINARY, t.VARBINARY):
        maxlen = r.u8() if tag in (t.BINARY, t.VARBINARY) else r.u16()
        name = "binary" if tag in (t.BIGBINARY, t.BINARY) else "varbinary"
        if maxlen == 0xFFFF:
            read_raw = _plp
        else:
            read_raw = _var("<B") if tag in (t.BINARY, t.VARBINARY) else _var("<H")
        return Column("", name, length=-1 if maxlen == 0xFFFF else maxlen), read_raw
    if tag in (t.TEXT, t.NTEXT, t.IMAGE):
        r.u32()
        if tag != t.IMAGE:
            r.take(5)
        name = {t.TEXT: "text", t.NTEXT: "ntext", t.IMAGE: "image"}[tag]

        def read_long(rd: Reader):
            n = rd.u32()
            if n == 0xFFFFFFFF:
                return None
            raw = rd.take(n)
            if tag == t.IMAGE:
                return raw
            return raw.decode("utf-16-le" if tag == t.NTEXT else t.CHAR_CODEC, "replace")
        return Column("", name, length=-1), read_long
    if tag == t.XML:
        if r.u8():  # schema present: database, owner, collection names
            r.b_varchar(), r.b_varchar(), r.us_varchar()
        return Column("", "xml", length=-1), lambda rd: _map(_plp(rd), lambda raw: raw.decode("utf-16-le"))
    raise ProtocolError(f"parameter type 0x{tag:02X} is not supported")


def _map(raw, convert):
    return None if raw is None else convert(raw)


def _money(raw: bytes) -> decimal.Decimal:
    if len(raw) == 8:
        hi, lo = struct.unpack("<iI", raw)
        units = (hi << 32) | lo
    else:
        units = struct.unpack("<i", raw)[0]
    return decimal.Decimal(units).scaleb(-4)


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
