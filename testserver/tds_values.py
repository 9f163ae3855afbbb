# SPDX-License-Identifier: GPL-3.0-or-later
"""Wire forms of single SQL Server values (TDS 7.4): type tags, collation, and the encodings of
dates, times, decimals, money, PLP streams and sql_variant. Values are coerced from close relatives
(a str for a date, an int for a bit) rather than refused, because the engine's values come from
SQLite."""
from __future__ import annotations

import datetime as dt
import decimal
import struct
import uuid
from typing import Any, Callable

from sqltypes import tick_of, with_tick

# Latin1_General_CI_AS: LCID 1033 with the ignore-case, ignore-kana and ignore-width flags.
COLLATION = bytes([0x09, 0x04, 0xD0, 0x00, 0x00])
CHAR_CODEC = "cp1252"

NULLTYPE = 0x1F
INT1, BIT, INT2, INT4, DATETIM4, FLT4, MONEY, DATETIME, FLT8, MONEY4, INT8 = (
    0x30, 0x32, 0x34, 0x38, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x7A, 0x7F)
GUID, INTN, DECIMAL, NUMERIC, BITN, DECIMALN, NUMERICN, FLTN, MONEYN, DATETIMN = (
    0x24, 0x26, 0x37, 0x3F, 0x68, 0x6A, 0x6C, 0x6D, 0x6E, 0x6F)
DATEN, TIMEN, DATETIME2N, DATETIMEOFFSETN = 0x28, 0x29, 0x2A, 0x2B
CHAR, VARCHAR, BINARY, VARBINARY = 0x2F, 0x27, 0x2D, 0x25
BIGVARBIN, BIGVARCHR, BIGBINARY, BIGCHAR, NVARCHAR, NCHAR = 0xA5, 0xA7, 0xAD, 0xAF, 0xE7, 0xEF
TEXT, IMAGE, NTEXT, SSVARIANT, XML = 0x23, 0x22, 0x63, 0x62, 0xF1

PLP_MAX = 0xFFFF
PLP_NULL = b"\xff" * 8
TEXT_NULL = b"\x00"
# Text pointer and timestamp of text/ntext/image values; clients only echo them back.
TEXT_PTR = b"\x10" + b"\x00" * 16 + b"\x00" * 8

u8 = struct.Struct("<B").pack
u16 = struct.Struct("<H").pack
u32 = struct.Struct("<I").pack
_BASE_1900 = dt.date(1900, 1, 1)

# 38-digit decimals need more than the default 28 digits of context precision.
_WIDE = decimal.Context(prec=80)


def us_varchar(text: str) -> bytes:
    data = text.encode("utf-16-le")
    return u16(len(data) // 2) + data


# ---------------------------------------------------------------------------------------------
# Value coercion
# ---------------------------------------------------------------------------------------------

def to_int(value: Any) -> int:
    if isinstance(value, (bytes, bytearray)):
        return int.from_bytes(value, "little", signed=True)
    if isinstance(value, str):
        value = value.strip()
        return int(decimal.Decimal(value)) if value else 0
    return int(value)


def to_decimal(value: Any) -> decimal.Decimal:
    if isinstance(value, decimal.Decimal):
        return value
    if isinstance(value, float):
        return decimal.Decimal(repr(value))
    return decimal.Decimal(str(value).strip() or "0")


def to_datetime(value: Any) -> dt.datetime:
    if isinstance(value, dt.datetime):
        return value
    if isinstance(value, dt.date):
        return dt.datetime(value.year, value.month, value.day)
    if isinstance(value, dt.time):
        return dt.datetime.combine(_BASE_1900, value)
    text = str(value).strip().replace(" ", "T", 1)
    if "T" not in text and ":" in text:
        return dt.datetime.combine(_BASE_1900, dt.time.fromisoformat(text))
    return dt.datetime.fromisoformat(text)


def to_time(value: Any) -> dt.time:
    if isinstance(value, dt.time):
        return value
    if not isinstance(value, dt.datetime):
        value = to_datetime(value)
    return with_tick(value.timetz(), tick_of(value))


def to_text(value: Any) -> str:
    if isinstance(value, str):
        return value
    if isinstance(value, (bytes, bytearray)):
        return bytes(value).decode("utf-8", "replace")
    if isinstance(value, bool):
        return "1" if value else "0"
    return str(value)


def to_bytes(value: Any) -> bytes:
    if isinstance(value, (bytes, bytearray, memoryview)):
        return bytes(value)
    if isinstance(value, uuid.UUID):
        return value.bytes_le
    return to_text(value).encode("utf-8")


def to_uuid(value: Any) -> uuid.UUID:
    if isinstance(value, uuid.UUID):
        return value
    if isinstance(value, (bytes, bytearray)) and len(value) == 16:
        return uuid.UUID(bytes_le=bytes(value))
    return uuid.UUID(str(value).strip())


# ---------------------------------------------------------------------------------------------
# Date and time wire forms
# ---------------------------------------------------------------------------------------------

def time_length(scale: int) -> int:
    return 3 if scale <= 2 else 4 if scale <= 4 else 5


def _time_units(t: dt.time, scale: int, tick: int) -> int:
    ticks = ((t.hour * 60 + t.minute) * 60 + t.second) * 10_000_000 + t.microsecond * 10 + tick
    divisor = 10 ** (7 - scale)
    return (ticks + divisor // 2) // divisor


def time_bytes(t: dt.time, scale: int, tick: int | None = None) -> tuple[bytes, int]:
    """Time of day in 10^-scale second units; also returns the day carry of rounding up.
    tick: the seventh fraction digit, when t (taken from a datetime) no longer carries it."""
    units = _time_units(t, scale, tick_of(t) if tick is None else tick)
    per_day = 86400 * 10 ** scale
    carry = 0
    if units >= per_day:
        units -= per_day
        carry = 1
    return units.to_bytes(time_length(scale), "little"), carry


def date_bytes(d: dt.date, carry: int = 0) -> bytes:
    return (d.toordinal() - 1 + carry).to_bytes(3, "little")


_ORDINAL_1900 = _BASE_1900.toordinal()
_pack_datetime = struct.Struct("<iI").pack


def encode_datetime_value(value: dt.datetime) -> bytes:
    """8-byte datetime: days since 1900-01-01 and 1/300 s since midnight."""
    days = value.toordinal() - _ORDINAL_1900
    seconds = value.hour * 3600 + value.minute * 60 + value.second
    ticks = seconds * 300 + (value.microsecond * 300 + 500_000) // 1_000_000
    if ticks >= 300 * 86400:
        days += 1
        ticks -= 300 * 86400
    return _pack_datetime(days, ticks)


def encode_smalldatetime_value(value: dt.datetime) -> bytes:
    days = (value.date() - _BASE_1900).days
    minutes = value.hour * 60 + value.minute + (1 if value.second * 1_000_000 + value.microsecond >= 29_999_000 else 0)
    if minutes >= 1440:
        days += 1
        minutes -= 1440
    return struct.pack("<HH", days, minutes)


def money_units(value: Any) -> int:
    return int(to_decimal(value).scaleb(4, _WIDE).to_integral_value(decimal.ROUND_HALF_UP, _WIDE))


def decimal_length(precision: int) -> int:
    return 5 if precision <= 9 else 9 if precision <= 19 else 13 if precision <= 28 else 17


def _scaled_integer(value: Any, scale: int) -> int:
    scaled = (value if type(value) is decimal.Decimal else to_decimal(value)).scaleb(scale, _WIDE)
    whole = int(scaled)
    if whole != scaled:  # more digits than the scale keeps: round as SQL Server does
        whole = int(scaled.to_integral_value(decimal.ROUND_HALF_UP, _WIDE))
    return whole


def encode_decimal_value(value: Any, precision: int, scale: int) -> bytes:
    scaled = _scaled_integer(value, scale)
    magnitude = abs(scaled)
    size = decimal_length(precision) - 1
    while magnitude >= 1 << (8 * size) and size < 16:
        size += 4
    return u8(size + 1) + (b"\x01" if scaled >= 0 else b"\x00") + magnitude.to_bytes(size, "little")


def decimal_encoder(precision: int, scale: int) -> Callable[[Any], bytes]:
    size = decimal_length(precision) - 1
    limit = 1 << (8 * size)
    positive, negative = bytes([size + 1, 1]), bytes([size + 1, 0])

    def encode(value: Any) -> bytes:
        if value is None:
            return b"\x00"
        scaled = _scaled_integer(value, scale)
        if scaled >= 0:
            if scaled < limit:
                return positive + scaled.to_bytes(size, "little")
        elif -scaled < limit:
            return negative + (-scaled).to_bytes(size, "little")
        raise OverflowError(f"{value} does not fit decimal({precision},{scale})")
    return encode


def pack_money(units: int) -> bytes:
    return struct.pack("<iI", units >> 32, units & 0xFFFFFFFF)


_plp_head = struct.Struct("<QI").pack


def plp(data: bytes) -> bytes:
    """A whole value as one chunk: total length, chunk length, data, terminator."""
    if not data:
        return b"\x00" * 12
    return b"".join((_plp_head(len(data), len(data)), data, b"\x00\x00\x00\x00"))
