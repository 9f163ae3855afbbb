"""Wire forms of SQL Server data types (TDS 7.4): TYPE_INFO for column metadata and return values,
value encoders for rows, and the decoder for typed RPC parameters.

Every column is described with the nullable ("N") form of its type, so that NULL has a wire form for
every type and rows can use the plain ROW token. Encoders are built once per column and then called
per value; they accept the Python values listed in results.py and coerce close relatives (a str for
a date, an int for a bit) rather than failing, because the engine's values come from SQLite.
"""
from __future__ import annotations

import datetime as dt
import decimal
import struct
import uuid
from typing import Any, Callable

from results import Column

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
TEXT, IMAGE, NTEXT, SSVARIANT, XML, UDT = 0x23, 0x22, 0x63, 0x62, 0xF1, 0xF0

PLP_MAX = 0xFFFF
PLP_NULL = b"\xff" * 8
TEXT_NULL = b"\x00"
# Text pointer and timestamp of text/ntext/image values; clients only echo them back.
TEXT_PTR = b"\x10" + b"\x00" * 16 + b"\x00" * 8

_u8 = struct.Struct("<B").pack
_u16 = struct.Struct("<H").pack
_u32 = struct.Struct("<I").pack
_u64 = struct.Struct("<Q").pack
_PACK_INT = {1: struct.Struct("<BB").pack, 2: struct.Struct("<Bh").pack,
             4: struct.Struct("<Bi").pack, 8: struct.Struct("<Bq").pack}
_PACK_FLT = {4: struct.Struct("<Bf").pack, 8: struct.Struct("<Bd").pack}
_BASE_1900 = dt.date(1900, 1, 1)
_EPOCH_DATETIME = dt.datetime(1900, 1, 1)

DEFAULT_CHAR_LENGTH = 8000
# 38-digit decimals need more than the default 28 digits of context precision.
_WIDE = decimal.Context(prec=80)


def _us_varchar(text: str) -> bytes:
    data = text.encode("utf-16-le")
    return _u16(len(data) // 2) + data


# ---------------------------------------------------------------------------------------------
# Value coercion
# ---------------------------------------------------------------------------------------------

def _to_int(value: Any) -> int:
    if isinstance(value, (bytes, bytearray)):
        return int.from_bytes(value, "little", signed=True)
    if isinstance(value, str):
        value = value.strip()
        return int(decimal.Decimal(value)) if value else 0
    return int(value)


def _to_decimal(value: Any) -> decimal.Decimal:
    if isinstance(value, decimal.Decimal):
        return value
    if isinstance(value, float):
        return decimal.Decimal(repr(value))
    return decimal.Decimal(str(value).strip() or "0")


def _to_datetime(value: Any) -> dt.datetime:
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


def _to_time(value: Any) -> dt.time:
    if isinstance(value, dt.time):
        return value
    if isinstance(value, dt.datetime):
        return value.timetz()
    return _to_datetime(value).timetz()


def _to_text(value: Any) -> str:
    if isinstance(value, str):
        return value
    if isinstance(value, (bytes, bytearray)):
        return bytes(value).decode("utf-8", "replace")
    if isinstance(value, bool):
        return "1" if value else "0"
    return str(value)


def _to_bytes(value: Any) -> bytes:
    if isinstance(value, (bytes, bytearray, memoryview)):
        return bytes(value)
    if isinstance(value, uuid.UUID):
        return value.bytes_le
    return _to_text(value).encode("utf-8")


def _to_uuid(value: Any) -> uuid.UUID:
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


def _time_units(t: dt.time, scale: int) -> int:
    ticks = ((t.hour * 60 + t.minute) * 60 + t.second) * 10_000_000 + t.microsecond * 10
    divisor = 10 ** (7 - scale)
    return (ticks + divisor // 2) // divisor


def _time_bytes(t: dt.time, scale: int) -> tuple[bytes, int]:
    """Time of day in 10^-scale second units; also returns the day carry of rounding up."""
    units = _time_units(t, scale)
    per_day = 86400 * 10 ** scale
    carry = 0
    if units >= per_day:
        units -= per_day
        carry = 1
    return units.to_bytes(time_length(scale), "little"), carry


def _date_bytes(d: dt.date, carry: int = 0) -> bytes:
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


def _money_units(value: Any) -> int:
    return int(_to_decimal(value).scaleb(4, _WIDE).to_integral_value(decimal.ROUND_HALF_UP, _WIDE))


def decimal_length(precision: int) -> int:
    return 5 if precision <= 9 else 9 if precision <= 19 else 13 if precision <= 28 else 17


def _scaled_integer(value: Any, scale: int) -> int:
    scaled = (value if type(value) is decimal.Decimal else _to_decimal(value)).scaleb(scale, _WIDE)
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
    return _u8(size + 1) + (b"\x01" if scaled >= 0 else b"\x00") + magnitude.to_bytes(size, "little")


def _decimal_encoder(precision: int, scale: int) -> Callable[[Any], bytes]:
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


# ---------------------------------------------------------------------------------------------
# Column descriptions
# ---------------------------------------------------------------------------------------------

_INT_SIZES = {"tinyint": 1, "smallint": 2, "int": 4, "bigint": 8}
ALIASES = {
    "integer": "int", "double precision": "float", "double": "float", "sysname": "nvarchar",
    "character": "char", "national character": "nchar", "national char": "nchar",
    "rowversion": "binary", "timestamp": "binary", "dec": "decimal", "boolean": "bit",
    "character varying": "varchar", "national character varying": "nvarchar",
}


def normalise(column: Column) -> tuple[str, int]:
    """The canonical type name and the effective length of a column (-1 for max types)."""
    name = (column.type or "nvarchar").lower().strip()
    name = ALIASES.get(name, name)
    length = column.length
    if column.type.lower() == "sysname" and not length:
        length = 128
    if column.type.lower() in ("rowversion", "timestamp"):
        length = 8
    # A width of 0 means "not known" (an expression): no padding, the widest plain form.
    if name in ("varchar", "char", "varbinary", "binary"):
        if length == 0 or length > 8000:
            name = {"char": "varchar", "binary": "varbinary"}.get(name, name)
            length = DEFAULT_CHAR_LENGTH if length == 0 else -1
    elif name in ("nvarchar", "nchar"):
        if length == 0 or length > 4000:
            name = "nvarchar"
            length = DEFAULT_CHAR_LENGTH // 2 if length == 0 else -1
    return name, length


class ColumnCodec:
    """TYPE_INFO and a value encoder for one result column."""

    __slots__ = ("type_info", "encode", "table_parts")

    def __init__(self, type_info: bytes, encode: Callable[[Any], bytes], table_parts: bytes = b""):
        self.type_info = type_info
        self.encode = encode
        self.table_parts = table_parts


def _nullable(encode: Callable[[Any], bytes], null: bytes = b"\x00") -> Callable[[Any], bytes]:
    def wrapped(value: Any) -> bytes:
        return null if value is None else encode(value)
    return wrapped


_plp_head = struct.Struct("<QI").pack


def _plp(data: bytes) -> bytes:
    """A whole value as one chunk: total length, chunk length, data, terminator."""
    if not data:
        return b"\x00" * 12
    return b"".join((_plp_head(len(data), len(data)), data, b"\x00\x00\x00\x00"))


def _table_parts(column: Column) -> bytes:
    parts = [p for p in (column.source_schema, column.source_table) if p]
    return _u8(len(parts)) + b"".join(_us_varchar(p) for p in parts)


# NOT NULL columns of these types travel in their fixed-length forms, as SQL Server sends them
# (clients tell smallmoney from money and smalldatetime from datetime only that way).
_FIXED_FORMS = {("bit", 1): BIT, ("tinyint", 1): INT1, ("smallint", 2): INT2, ("int", 4): INT4,
                ("bigint", 8): INT8, ("real", 4): FLT4, ("float", 8): FLT8, ("money", 8): MONEY,
                ("smallmoney", 4): MONEY4, ("datetime", 8): DATETIME, ("smalldatetime", 4): DATETIM4}


def codec_for(column: Column) -> ColumnCodec:
    codec = _nullable_codec(column)
    if not column.nullable and len(codec.type_info) == 2:
        name, _ = normalise(column)
        if name == "float" and codec.type_info[1] == 4:
            name = "real"
        fixed = _FIXED_FORMS.get((name, codec.type_info[1]))
        if fixed is not None:
            # Same value bytes without the length prefix; NULLs go through the NBCROW bitmap.
            encode = codec.encode
            return ColumnCodec(bytes([fixed]), lambda v: encode(v)[1:])
    return codec


def _nullable_codec(column: Column) -> ColumnCodec:
    name, length = normalise(column)
    precision, scale = column.precision, column.scale

    if name == "bit":
        return ColumnCodec(bytes([BITN, 1]),
                           lambda v: b"\x00" if v is None else b"\x01\x01" if v else b"\x01\x00")
    if name in _INT_SIZES:
        size = _INT_SIZES[name]
        pack = _PACK_INT[size]
        # The common cases inline: these run once per value of every row.
        return ColumnCodec(bytes([INTN, size]), lambda v: pack(size, v) if type(v) is int
                           else b"\x00" if v is None else pack(size, _to_int(v)))
    if name in ("real", "float"):
        size = 4 if name == "real" or (name == "float" and 0 < precision <= 24) else 8
        pack = _PACK_FLT[size]
        return ColumnCodec(bytes([FLTN, size]), lambda v: b"\x00" if v is None else pack(size, float(v)))
    if name in ("decimal", "numeric"):
        precision = precision if 0 < precision <= 38 else 38 if precision > 38 or scale else 18
        scale = min(max(scale, 0), precision)
        tag = DECIMALN if name == "decimal" else NUMERICN
        return ColumnCodec(bytes([tag, decimal_length(precision), precision, scale]),
                           _decimal_encoder(precision, scale))
    if name == "money":
        return ColumnCodec(bytes([MONEYN, 8]), _nullable(lambda v: b"\x08" + _pack_money(_money_units(v))))
    if name == "smallmoney":
        return ColumnCodec(bytes([MONEYN, 4]),
                           _nullable(lambda v: b"\x04" + struct.pack("<i", _money_units(v))))
    if name == "datetime":
        return ColumnCodec(bytes([DATETIMN, 8]), lambda v: b"\x00" if v is None else b"\x08" + encode_datetime_value(
            v if type(v) is dt.datetime else _to_datetime(v)))
    if name == "smalldatetime":
        return ColumnCodec(bytes([DATETIMN, 4]),
                           _nullable(lambda v: b"\x04" + encode_smalldatetime_value(_to_datetime(v))))
    if name == "date":
        return ColumnCodec(bytes([DATEN]), lambda v: b"\x00" if v is None else b"\x03" + _date_bytes(
            v if type(v) is dt.date else _to_datetime(v).date()))
    if name in ("time", "datetime2", "datetimeoffset"):
        return _temporal_codec(name, min(max(scale, 0), 7))
    if name == "uniqueidentifier":
        return ColumnCodec(bytes([GUID, 16]), _nullable(lambda v: b"\x10" + _to_uuid(v).bytes_le))
    if name in ("char", "varchar", "nchar", "nvarchar"):
        return _char_codec(name, length)
    if name in ("binary", "varbinary"):
        return _binary_codec(name, length)
    if name in ("text", "ntext"):
        unicode = name == "ntext"
        tag, maxlen = (NTEXT, 0x7FFFFFFE) if unicode else (TEXT, 0x7FFFFFFF)

        def encode_text(v: Any) -> bytes:
            text = _to_text(v)
            data = text.encode("utf-16-le") if unicode else text.encode(CHAR_CODEC, "replace")
            return TEXT_PTR + _u32(len(data)) + data
        return ColumnCodec(bytes([tag]) + _u32(maxlen) + COLLATION, _nullable(encode_text, TEXT_NULL),
                           _table_parts(column))
    if name == "image":
        return ColumnCodec(bytes([IMAGE]) + _u32(0x7FFFFFFF),
                           _nullable(lambda v: TEXT_PTR + _u32(len(_to_bytes(v))) + _to_bytes(v), TEXT_NULL),
                           _table_parts(column))
    if name == "xml":
        return ColumnCodec(bytes([XML, 0]), _nullable(lambda v: _plp(_to_text(v).encode("utf-16-le")), PLP_NULL))
    if name == "sql_variant":
        return ColumnCodec(bytes([SSVARIANT]) + _u32(8009), _nullable(encode_variant, b"\x00\x00\x00\x00"))
    # Anything else is shown as text rather than refused.
    return _char_codec("nvarchar", -1)


def _pack_money(units: int) -> bytes:
    return struct.pack("<iI", units >> 32, units & 0xFFFFFFFF)


def _temporal_codec(name: str, scale: int) -> ColumnCodec:
    if name == "time":
        def encode(v: Any) -> bytes:
            data, _ = _time_bytes(_to_time(v), scale)
            return _u8(len(data)) + data
        return ColumnCodec(bytes([TIMEN, scale]), _nullable(encode))
    if name == "datetime2":
        def encode(v: Any) -> bytes:
            value = _to_datetime(v)
            data, carry = _time_bytes(value.time(), scale)
            data += _date_bytes(value.date(), carry)
            return _u8(len(data)) + data
        return ColumnCodec(bytes([DATETIME2N, scale]), _nullable(encode))

    def encode_offset(v: Any) -> bytes:
        value = _to_datetime(v)
        offset = value.utcoffset() or dt.timedelta(0)
        utc = value.replace(tzinfo=None) - offset
        data, carry = _time_bytes(utc.time(), scale)
        data += _date_bytes(utc.date(), carry) + struct.pack("<h", int(offset.total_seconds() // 60))
        return _u8(len(data)) + data
    return ColumnCodec(bytes([DATETIMEOFFSETN, scale]), _nullable(encode_offset))


def _char_codec(name: str, length: int) -> ColumnCodec:
    unicode = name in ("nchar", "nvarchar")
    fixed = name in ("char", "nchar")
    tag = {"char": BIGCHAR, "varchar": BIGVARCHR, "nchar": NCHAR, "nvarchar": NVARCHAR}[name]
    if length == -1:
        if unicode:
            return ColumnCodec(bytes([tag]) + _u16(PLP_MAX) + COLLATION,
                               _nullable(lambda v: _plp(_to_text(v).encode("utf-16-le")), PLP_NULL))
        return ColumnCodec(bytes([tag]) + _u16(PLP_MAX) + COLLATION,
                           _nullable(lambda v: _plp(_to_text(v).encode(CHAR_CODEC, "replace")), PLP_NULL))
    max_bytes = length * 2 if unicode else length

    codec = "utf-16-le" if unicode else CHAR_CODEC

    def encode(v: Any) -> bytes:
        if v is None:
            return b"\xff\xff"
        text = v if type(v) is str else _to_text(v)
        if fixed:
            text = text.ljust(length)
        data = text.encode(codec, "replace")
        if len(data) > max_bytes:
            # Declared width wins, as when SQL Server converts to a shorter type.
            data = data[:max_bytes]
        return _u16(len(data)) + data
    return ColumnCodec(bytes([tag]) + _u16(max_bytes) + COLLATION, encode)


def _binary_codec(name: str, length: int) -> ColumnCodec:
    tag = BIGBINARY if name == "binary" else BIGVARBIN
    if length == -1:
        return ColumnCodec(bytes([tag]) + _u16(PLP_MAX), _nullable(lambda v: _plp(_to_bytes(v)), PLP_NULL))
    fixed = name == "binary"

    def encode(v: Any) -> bytes:
        data = _to_bytes(v)[:length]
        if fixed:
            data = data.ljust(length, b"\x00")
        return _u16(len(data)) + data
    return ColumnCodec(bytes([tag]) + _u16(length), _nullable(encode, b"\xff\xff"))


def encode_variant(value: Any) -> bytes:
    """sql_variant: total length, base type, property bytes, value."""
    if isinstance(value, bool):
        body = bytes([BIT, 0, 1 if value else 0])
    elif isinstance(value, int):
        body = bytes([INT8, 0]) + struct.pack("<q", value) if not -2**31 <= value < 2**31 \
            else bytes([INT4, 0]) + struct.pack("<i", value)
    elif isinstance(value, float):
        body = bytes([FLT8, 0]) + struct.pack("<d", value)
    elif isinstance(value, decimal.Decimal):
        exponent = value.as_tuple().exponent
        scale = max(0, -exponent) if isinstance(exponent, int) else 0
        scale = min(scale, 38)
        body = bytes([NUMERICN, 2, 38, scale]) + encode_decimal_value(value, 38, scale)[1:]
    elif isinstance(value, dt.datetime):
        body = bytes([DATETIME, 0]) + encode_datetime_value(value.replace(tzinfo=None))
    elif isinstance(value, dt.date):
        body = bytes([DATEN, 0]) + _date_bytes(value)
    elif isinstance(value, uuid.UUID):
        body = bytes([GUID, 0]) + value.bytes_le
    elif isinstance(value, (bytes, bytearray)):
        data = bytes(value)[:8000]
        body = bytes([BIGVARBIN, 2]) + _u16(8000) + data
    else:
        data = _to_text(value).encode("utf-16-le")[:8000]
        body = bytes([NVARCHAR, 7]) + COLLATION + _u16(8000) + data
    return _u32(len(body)) + body
