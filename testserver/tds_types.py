# SPDX-License-Identifier: GPL-3.0-or-later
"""Column descriptions for result sets: the TYPE_INFO of each SQL Server type and the encoder of its
values, built once per column and called per value.

Nullable columns use the nullable ("N") form of their type, so that NULL has a wire form; NOT NULL
columns of the fixed-length types use the fixed forms, as SQL Server sends them, and rows with
NULLs travel as NBCROW (see tds_tokens.RowEncoder).
"""
from __future__ import annotations

import datetime as dt
import decimal
import struct
import uuid
from itertools import repeat
from typing import Any, Callable, Optional, Sequence

from results import Column
from sqltypes import tick_of, variant_value
from tds_values import (
    BIGBINARY, BIGCHAR, BIGVARBIN, BIGVARCHR, BIT, BITN, COLLATION, CHAR_CODEC, DATEN, DATETIM4, DATETIME,
    DATETIME2N, DATETIMEOFFSETN, DATETIMN, DECIMALN, FLT4, FLT8, FLTN, GUID, IMAGE, INT1, INT2, INT4, INT8,
    INTN, MONEY, MONEY4, MONEYN, NCHAR, NTEXT, NUMERICN, NVARCHAR, PLP_MAX, PLP_NULL, SSVARIANT, TEXT,
    TEXT_NULL, TEXT_PTR, TIMEN, XML, date_bytes, decimal_encoder, money_units, pack_money, plp,
    time_bytes, to_bytes, to_datetime, to_int, to_text, to_time, to_uuid, u8, u16, u32,
    us_varchar, decimal_length, encode_datetime_value, encode_smalldatetime_value)

DEFAULT_CHAR_LENGTH = 8000  # the width of a character column whose width is not known
_PACK_INT = {1: struct.Struct("<BB").pack, 2: struct.Struct("<Bh").pack,
             4: struct.Struct("<Bi").pack, 8: struct.Struct("<Bq").pack}
_PACK_FLT = {4: struct.Struct("<Bf").pack, 8: struct.Struct("<Bd").pack}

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
    """TYPE_INFO and a value encoder for one result column. encode_column, where a type has one,
    encodes a whole column of values without NULLs to the same bytes as encode() of each, with
    C-level passes where it can; it raises (for the caller to fall back to encode) on any value
    it does not take."""

    __slots__ = ("type_info", "encode", "table_parts", "encode_column")

    def __init__(self, type_info: bytes, encode: Callable[[Any], bytes], table_parts: bytes = b"",
                 encode_column: Optional[Callable[[Sequence[Any]], list]] = None):
        self.type_info = type_info
        self.encode = encode
        self.table_parts = table_parts
        self.encode_column = encode_column


def _nullable(encode: Callable[[Any], bytes], null: bytes = b"\x00") -> Callable[[Any], bytes]:
    def wrapped(value: Any) -> bytes:
        return null if value is None else encode(value)
    return wrapped


def _table_parts(column: Column) -> bytes:
    parts = [p for p in (column.source_schema, column.source_table) if p]
    return u8(len(parts)) + b"".join(us_varchar(p) for p in parts)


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
            return ColumnCodec(bytes([fixed]), lambda v: encode(v)[1:],
                               encode_column=_without_prefix(codec.encode_column))
    return codec


def _without_prefix(encode_column):
    if encode_column is None:
        return None

    def column(values: Sequence[Any]) -> list:
        return [data[1:] for data in encode_column(values)]
    return column


# Whole-column encoders (see ColumnCodec.encode_column).

_BITS = {True: b"\x01\x01", False: b"\x01\x00"}   # 1 and 0 find the same entries


def _bit_column(values: Sequence[Any]) -> list:
    return list(map(_BITS.__getitem__, values))


def _int_column(size: int) -> Callable[[Sequence[Any]], list]:
    pack = _PACK_INT[size]

    def column(values: Sequence[Any]) -> list:
        if set(map(type, values)) - {int, bool}:
            raise TypeError("not all integers")
        return list(map(pack, repeat(size, len(values)), values))
    return column


def _datetime_column(values: Sequence[Any]) -> list:
    if set(map(type, values)) != {dt.datetime}:
        raise TypeError("not all datetimes")
    return [b"\x08" + encode_datetime_value(v) for v in values]


def _decimal_column(precision: int, scale: int) -> Callable[[Sequence[Any]], list]:
    size = decimal_length(precision) - 1
    limit = 1 << (8 * size)
    positive, negative = bytes([size + 1, 1]), bytes([size + 1, 0])
    wide = decimal.Context(prec=80)
    scaleb = decimal.Decimal.scaleb

    def column(values: Sequence[Any]) -> list:
        if set(map(type, values)) != {decimal.Decimal}:
            raise TypeError("not all decimals")
        scaled = list(map(scaleb, values, repeat(scale), repeat(wide)))
        whole = list(map(int, scaled))
        if whole != scaled or max(map(abs, whole)) >= limit:
            raise ValueError("needs rounding or does not fit")    # encode() rounds or refuses
        return [positive + n.to_bytes(size, "little") if n >= 0 else negative + (-n).to_bytes(size, "little")
                for n in whole]
    return column


def _text_column(codec: str, max_bytes: int) -> Callable[[Sequence[Any]], list]:
    encode = str.encode
    u16_pack = struct.Struct("<H").pack

    def column(values: Sequence[Any]) -> list:
        if set(map(type, values)) != {str}:
            raise TypeError("not all texts")
        data = list(map(encode, values, repeat(codec), repeat("replace")))
        lengths = list(map(len, data))
        if max(lengths) > max_bytes:
            raise ValueError("longer than the column")     # encode() cuts it
        return list(map(bytes.__add__, map(u16_pack, lengths), data))
    return column


def _nullable_codec(column: Column) -> ColumnCodec:
    name, length = normalise(column)
    precision, scale = column.precision, column.scale

    if name == "bit":
        return ColumnCodec(bytes([BITN, 1]),
                           lambda v: b"\x00" if v is None else b"\x01\x01" if v else b"\x01\x00",
                           encode_column=_bit_column)
    if name in _INT_SIZES:
        size = _INT_SIZES[name]
        pack = _PACK_INT[size]
        # The common cases inline: these run once per value of every row.
        return ColumnCodec(bytes([INTN, size]), lambda v: pack(size, v) if type(v) is int
                           else b"\x00" if v is None else pack(size, to_int(v)), encode_column=_int_column(size))
    if name in ("real", "float"):
        size = 4 if name == "real" or (name == "float" and 0 < precision <= 24) else 8
        pack = _PACK_FLT[size]
        return ColumnCodec(bytes([FLTN, size]), lambda v: b"\x00" if v is None else pack(size, float(v)))
    if name in ("decimal", "numeric"):
        precision = precision if 0 < precision <= 38 else 38 if precision > 38 or scale else 18
        scale = min(max(scale, 0), precision)
        tag = DECIMALN if name == "decimal" else NUMERICN
        return ColumnCodec(bytes([tag, decimal_length(precision), precision, scale]),
                           decimal_encoder(precision, scale), encode_column=_decimal_column(precision, scale))
    if name == "money":
        return ColumnCodec(bytes([MONEYN, 8]), _nullable(lambda v: b"\x08" + pack_money(money_units(v))))
    if name == "smallmoney":
        return ColumnCodec(bytes([MONEYN, 4]),
                           _nullable(lambda v: b"\x04" + struct.pack("<i", money_units(v))))
    if name == "datetime":
        return ColumnCodec(bytes([DATETIMN, 8]), lambda v: b"\x00" if v is None else b"\x08" + encode_datetime_value(
            v if type(v) is dt.datetime else to_datetime(v)), encode_column=_datetime_column)
    if name == "smalldatetime":
        return ColumnCodec(bytes([DATETIMN, 4]),
                           _nullable(lambda v: b"\x04" + encode_smalldatetime_value(to_datetime(v))))
    if name == "date":
        return ColumnCodec(bytes([DATEN]), lambda v: b"\x00" if v is None else b"\x03" + date_bytes(
            v if type(v) is dt.date else to_datetime(v).date()))
    if name in ("time", "datetime2", "datetimeoffset"):
        return _temporal_codec(name, min(max(scale, 0), 7))
    if name == "uniqueidentifier":
        return ColumnCodec(bytes([GUID, 16]), _nullable(lambda v: b"\x10" + to_uuid(v).bytes_le))
    if name in ("char", "varchar", "nchar", "nvarchar"):
        return _char_codec(name, length)
    if name in ("binary", "varbinary"):
        return _binary_codec(name, length)
    if name in ("text", "ntext"):
        unicode = name == "ntext"
        tag, maxlen = (NTEXT, 0x7FFFFFFE) if unicode else (TEXT, 0x7FFFFFFF)

        def encode_text(v: Any) -> bytes:
            text = to_text(v)
            data = text.encode("utf-16-le") if unicode else text.encode(CHAR_CODEC, "replace")
            return TEXT_PTR + u32(len(data)) + data
        return ColumnCodec(bytes([tag]) + u32(maxlen) + COLLATION, _nullable(encode_text, TEXT_NULL),
                           _table_parts(column))
    if name == "image":
        return ColumnCodec(bytes([IMAGE]) + u32(0x7FFFFFFF),
                           _nullable(lambda v: TEXT_PTR + u32(len(to_bytes(v))) + to_bytes(v), TEXT_NULL),
                           _table_parts(column))
    if name == "xml":
        return ColumnCodec(bytes([XML, 0]), _nullable(lambda v: plp(to_text(v).encode("utf-16-le")), PLP_NULL))
    if name == "sql_variant":
        return ColumnCodec(bytes([SSVARIANT]) + u32(8009), _nullable(encode_variant, b"\x00\x00\x00\x00"))
    # Anything else is shown as text rather than refused.
    return _char_codec("nvarchar", -1)


# ---------------------------------------------------------------------------------------------
# sql_variant: base type, its properties and the value in the base type's own form
# ---------------------------------------------------------------------------------------------

_VARIANT_FIXED = {"bit": BIT, "tinyint": INT1, "smallint": INT2, "int": INT4, "bigint": INT8,
                  "real": FLT4, "float": FLT8, "money": MONEY, "smallmoney": MONEY4,
                  "datetime": DATETIME, "smalldatetime": DATETIM4, "uniqueidentifier": GUID,
                  "date": DATEN}
_variant_codecs: dict = {}


def _variant_column(value: Any) -> Column:
    """The base type of a value that arrives without one: from its Python kind."""
    if isinstance(value, bool):
        return Column("", "bit")
    if isinstance(value, int):
        return Column("", "int" if -2 ** 31 <= value < 2 ** 31 else "bigint")
    if isinstance(value, float):
        return Column("", "float", precision=53)
    if isinstance(value, decimal.Decimal):
        exponent = value.as_tuple().exponent
        scale = min(max(0, -exponent), 38) if isinstance(exponent, int) else 0
        return Column("", "numeric", precision=min(max(len(value.as_tuple().digits), scale, 1), 38),
                      scale=scale)
    if isinstance(value, dt.datetime):
        return Column("", "datetimeoffset" if value.tzinfo else "datetime2", scale=7)
    if isinstance(value, dt.date):
        return Column("", "date")
    if isinstance(value, dt.time):
        return Column("", "time", scale=7)
    if isinstance(value, uuid.UUID):
        return Column("", "uniqueidentifier")
    if isinstance(value, (bytes, bytearray)):
        return Column("", "varbinary", 8000)
    return Column("", "nvarchar", 4000)


def encode_variant(value: Any) -> bytes:
    """Total length, base type, property bytes, value (NULL is handled by the caller)."""
    t, value = variant_value(value)
    column = _variant_column(value) if t is None else Column("", t.name, t.length, t.precision, t.scale)
    key = (column.type, column.length, column.precision, column.scale)
    codec = _variant_codecs.get(key)
    if codec is None:
        codec = _variant_codecs[key] = _nullable_codec(column)
    info = codec.type_info
    data = codec.encode(value)
    name, _ = normalise(column)
    if name == "float" and info[1] == 4:
        name = "real"
    if name in _VARIANT_FIXED:
        body = bytes([_VARIANT_FIXED[name], 0]) + data[1:]
    elif info[0] in (DECIMALN, NUMERICN):                   # precision, scale
        body = bytes([info[0], 2, info[2], info[3]]) + data[1:]
    elif info[0] in (TIMEN, DATETIME2N, DATETIMEOFFSETN):   # scale
        body = bytes([info[0], 1, info[1]]) + data[1:]
    elif info[0] in (BIGBINARY, BIGVARBIN) and len(info) == 3:    # maximum length
        body = bytes([info[0], 2]) + info[1:3] + data[2:]
    elif info[0] in (BIGCHAR, BIGVARCHR, NCHAR, NVARCHAR) and len(info) == 8:  # collation, length
        body = bytes([info[0], 7]) + info[3:8] + info[1:3] + data[2:]
    else:   # (max) types cannot be held: as SQL Server, refuse rather than cut
        raise ValueError("a value of type %s cannot be a sql_variant" % column.type)
    return u32(len(body)) + body


def _temporal_codec(name: str, scale: int) -> ColumnCodec:
    if name == "time":
        def encode(v: Any) -> bytes:
            data, _ = time_bytes(to_time(v), scale)
            return u8(len(data)) + data
        return ColumnCodec(bytes([TIMEN, scale]), _nullable(encode))
    if name == "datetime2":
        def encode(v: Any) -> bytes:
            value = to_datetime(v)
            data, carry = time_bytes(value.time(), scale, tick_of(value))
            data += date_bytes(value.date(), carry)
            return u8(len(data)) + data
        return ColumnCodec(bytes([DATETIME2N, scale]), _nullable(encode))

    def encode_offset(v: Any) -> bytes:
        value = to_datetime(v)
        offset = value.utcoffset() or dt.timedelta(0)
        utc = value.replace(tzinfo=None) - offset
        data, carry = time_bytes(utc.time(), scale, tick_of(value))
        data += date_bytes(utc.date(), carry) + struct.pack("<h", int(offset.total_seconds() // 60))
        return u8(len(data)) + data
    return ColumnCodec(bytes([DATETIMEOFFSETN, scale]), _nullable(encode_offset))


def _char_codec(name: str, length: int) -> ColumnCodec:
    unicode = name in ("nchar", "nvarchar")
    fixed = name in ("char", "nchar")
    tag = {"char": BIGCHAR, "varchar": BIGVARCHR, "nchar": NCHAR, "nvarchar": NVARCHAR}[name]
    if length == -1:
        if unicode:
            return ColumnCodec(bytes([tag]) + u16(PLP_MAX) + COLLATION,
                               _nullable(lambda v: plp(to_text(v).encode("utf-16-le")), PLP_NULL))
        return ColumnCodec(bytes([tag]) + u16(PLP_MAX) + COLLATION,
                           _nullable(lambda v: plp(to_text(v).encode(CHAR_CODEC, "replace")), PLP_NULL))
    max_bytes = length * 2 if unicode else length

    codec = "utf-16-le" if unicode else CHAR_CODEC

    def encode(v: Any) -> bytes:
        if v is None:
            return b"\xff\xff"
        text = v if type(v) is str else to_text(v)
        data = text.encode(codec, "replace")
        if fixed and len(data) < max_bytes:
            data += (b" \x00" if unicode else b" ") * ((max_bytes - len(data)) // (2 if unicode else 1))
        if len(data) > max_bytes:
            # Declared width wins, as when SQL Server converts to a shorter type; never half a
            # surrogate pair.
            cut = max_bytes
            if unicode and 0xD8 <= data[cut - 1] <= 0xDB:
                cut -= 2
            data = data[:cut]
        return u16(len(data)) + data
    return ColumnCodec(bytes([tag]) + u16(max_bytes) + COLLATION, encode,
                       encode_column=None if fixed else _text_column(codec, max_bytes))


def _binary_codec(name: str, length: int) -> ColumnCodec:
    tag = BIGBINARY if name == "binary" else BIGVARBIN
    if length == -1:
        return ColumnCodec(bytes([tag]) + u16(PLP_MAX), _nullable(lambda v: plp(to_bytes(v)), PLP_NULL))
    fixed = name == "binary"

    def encode(v: Any) -> bytes:
        data = to_bytes(v)[:length]
        if fixed:
            data = data.ljust(length, b"\x00")
        return u16(len(data)) + data
    return ColumnCodec(bytes([tag]) + u16(length), _nullable(encode, b"\xff\xff"))
