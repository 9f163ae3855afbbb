# SPDX-License-Identifier: GPL-3.0-or-later
"""Typed RPC parameters: TYPE_INFO and value of each parameter, decoded into results.Param."""
from __future__ import annotations

import datetime as dt
import decimal
import struct
import uuid
from typing import Optional

import sqltypes
import tds_values as t
from results import Column, Param
from tds_reader import ProtocolError, Reader


def decode_param(r: Reader) -> Param:
    name = r.b_varchar()
    status = r.u8()
    column, read_value = _decode_type_info(r)
    column.name = name
    try:
        value = read_value(r)
    except (ValueError, OverflowError, decimal.InvalidOperation, UnicodeDecodeError) as e:
        raise ProtocolError(f"parameter {name or '(unnamed)'} of type {column.type} holds an invalid value ({e})")
    return Param(name, value, column, bool(status & 0x01))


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
    return sqltypes.with_tick((dt.datetime.min + dt.timedelta(microseconds=micro)).time(), units % 10)


def _date_value(raw: bytes) -> dt.date:
    return dt.date.fromordinal(int.from_bytes(raw, "little") + 1)


def _decimal_value(raw: bytes, scale: int) -> decimal.Decimal:
    magnitude = int.from_bytes(raw[1:], "little")
    value = decimal.Decimal(magnitude).scaleb(-scale, decimal.Context(prec=80))
    return value if raw[0] == 1 else value.copy_negate()  # (unary minus rounds to 28 digits)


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
            time = _time_value(raw[:tl], scale)
            value = dt.datetime.combine(_date_value(raw[tl:tl + 3]), time)
            if tag == t.DATETIMEOFFSETN:
                offset = dt.timedelta(minutes=struct.unpack("<h", raw[tl + 3:tl + 5])[0])
                value = (value + offset).replace(tzinfo=dt.timezone(offset))
            return sqltypes.with_tick(value, sqltypes.tick_of(time))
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
