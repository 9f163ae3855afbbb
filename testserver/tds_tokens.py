# SPDX-License-Identifier: GPL-3.0-or-later
"""Builders for the tokens of a TDS 7.4 tabular response."""
from __future__ import annotations

import struct
from itertools import chain, repeat
from typing import Any, Sequence

from results import Column
from tds_types import ColumnCodec, codec_for
from tds_values import COLLATION

TDS74 = 0x74000004

LOGINACK, ENVCHANGE, INFO, ERROR = 0xAD, 0xE3, 0xAB, 0xAA
COLMETADATA, ROW, RETURNSTATUS, RETURNVALUE = 0x81, 0xD1, 0x79, 0xAC
DONE, DONEPROC, DONEINPROC = 0xFD, 0xFE, 0xFF
TABNAME, COLINFO = 0xA4, 0xA5

DONE_FINAL, DONE_MORE, DONE_ERROR, DONE_INXACT, DONE_COUNT, DONE_ATTN, DONE_SRVERROR = (
    0x00, 0x01, 0x02, 0x04, 0x10, 0x20, 0x100)

CMD_SELECT = 0xC1

ENV_DATABASE, ENV_LANGUAGE, ENV_PACKETSIZE, ENV_COLLATION = 1, 2, 4, 7
ENV_BEGIN_TRAN, ENV_COMMIT_TRAN, ENV_ROLLBACK_TRAN = 8, 9, 10

# Column flags
F_NULLABLE, F_CASESEN, F_UPDATABLE_RW, F_UPDATABLE_UNKNOWN = 0x0001, 0x0002, 0x0004, 0x0008
F_IDENTITY, F_COMPUTED, F_HIDDEN, F_KEY = 0x0010, 0x0020, 0x2000, 0x4000

_done = struct.Struct("<BHHQ")


def b_varchar(text: str) -> bytes:
    data = text.encode("utf-16-le")
    return bytes([len(data) // 2]) + data


def us_varchar(text: str) -> bytes:
    data = text.encode("utf-16-le")
    return struct.pack("<H", len(data) // 2) + data


def _with_length(token: int, body: bytes) -> bytes:
    return struct.pack("<BH", token, len(body)) + body


def loginack(program: str = "Microsoft SQL Server", version: tuple[int, int, int] = (16, 0, 1000)) -> bytes:
    major, minor, build = version
    body = (b"\x01" + struct.pack(">I", TDS74) + b_varchar(program)
            + bytes([major, minor, build >> 8, build & 0xFF]))
    return _with_length(LOGINACK, body)


def envchange_text(kind: int, new: str, old: str = "") -> bytes:
    return _with_length(ENVCHANGE, bytes([kind]) + b_varchar(new) + b_varchar(old))


def envchange_bytes(kind: int, new: bytes, old: bytes = b"") -> bytes:
    return _with_length(ENVCHANGE, bytes([kind, len(new)]) + new + bytes([len(old)]) + old)


def envchange_collation() -> bytes:
    return envchange_bytes(ENV_COLLATION, COLLATION)


def message(token: int, number: int, text: str, state: int, severity: int, server: str,
            procedure: str = "", line: int = 1) -> bytes:
    body = (struct.pack("<iBB", number, state & 0xFF, severity & 0xFF) + us_varchar(text[:4000])
            + b_varchar(server[:128]) + b_varchar(procedure[:128]) + struct.pack("<i", line))
    return _with_length(token, body)


def done(token: int, status: int, row_count: int | None, cur_cmd: int = 0) -> bytes:
    if row_count is not None:
        status |= DONE_COUNT
    return _done.pack(token, status, cur_cmd, row_count or 0)


def returnstatus(value: int) -> bytes:
    return struct.pack("<Bi", RETURNSTATUS, value)


def returnvalue(ordinal: int, name: str, column: Column, value: Any) -> bytes:
    codec = codec_for(column)
    if name and not name.startswith("@"):
        name = "@" + name
    return (struct.pack("<BH", RETURNVALUE, ordinal) + b_varchar(name) + b"\x01"
            + struct.pack("<IH", 0, _flags(column)) + codec.type_info + codec.encode(value))


def _flags(column: Column) -> int:
    flags = F_NULLABLE if column.nullable else 0
    flags |= F_UPDATABLE_RW if column.writable and not column.identity else 0
    if column.identity:
        flags |= F_IDENTITY
    if not column.writable and column.source_table is None:
        flags |= F_COMPUTED
    if column.key:
        flags |= F_KEY
    return flags


def colmetadata(columns: Sequence[Column]) -> tuple[bytes, list[ColumnCodec]]:
    """The COLMETADATA token and the per-column codecs that encode the rows that follow."""
    parts = [struct.pack("<BH", COLMETADATA, len(columns))]
    codecs = []
    for column in columns:
        codec = codec_for(column)
        codecs.append(codec)
        # User type 80 marks timestamp columns; everything else is 0.
        user_type = 80 if column.type in ("timestamp", "rowversion") else 0
        parts.append(struct.pack("<IH", user_type, _flags(column)) + codec.type_info + codec.table_parts
                     + b_varchar(column.name[:128]))
    return b"".join(parts), codecs


def no_metadata() -> bytes:
    """COLMETADATA announcing no columns (sp_prepare of a statement without results)."""
    return struct.pack("<BH", COLMETADATA, 0xFFFF)


class RowEncoder:
    """Encodes rows with the codecs of one result set; precomputed to keep large results fast.
    Rows without NULLs go as ROW; rows with NULLs as NBCROW, whose bitmap carries the NULLs (the
    only way for the fixed-length types, and shorter for the others)."""

    def __init__(self, codecs: Sequence[ColumnCodec]):
        self._encoders = [c.encode for c in codecs]
        self._column_encoders = [c.encode_column for c in codecs]
        self._count = len(self._encoders)
        self._bitmap_size = (self._count + 7) // 8

    def encode(self, row: Sequence[Any]) -> bytes:
        encoders = self._encoders
        if len(row) != self._count:
            row = tuple(row)[: self._count] + (None,) * max(0, self._count - len(row))
        if None not in row:
            return b"\xd1" + b"".join([encode(v) for encode, v in zip(encoders, row)])
        bitmap = 0
        parts = []
        for index, (encode, value) in enumerate(zip(encoders, row)):
            if value is None:
                bitmap |= 1 << index
            else:
                parts.append(encode(value))
        return b"\xd2" + bitmap.to_bytes(self._bitmap_size, "little") + b"".join(parts)

    def encode_batch(self, count: int, columns: Sequence[Sequence[Any]]) -> bytes:
        """The same bytes as encode() of each row of a batch given as columns, built column by
        column (one C-level pass per column instead of Python work per value)."""
        if len(columns) != self._count or any(len(c) != count for c in columns):
            return b"".join([self.encode(row) for row in rows_of(count, columns)])
        encoded = []
        null_rows: set[int] = set()
        for encode, encode_column, column in zip(self._encoders, self._column_encoders, columns):
            if None in column:
                null_rows.update(i for i, v in enumerate(column) if v is None)
                encoded.append([b"" if v is None else encode(v) for v in column])
                continue
            if encode_column is not None:
                try:
                    encoded.append(encode_column(column))
                    continue
                except Exception:
                    pass    # a value of another kind: encode() knows what to do with it
            encoded.append(list(map(encode, column)))
        pieces = list(zip(repeat(b"\xd1", count), *encoded))
        for i in null_rows:
            pieces[i] = (self.encode([c[i] for c in columns]),)
        return b"".join(chain.from_iterable(pieces))


def rows_of(count: int, columns: Sequence[Sequence[Any]]) -> list:
    """The rows of a batch of columns; a value a short column lacks is NULL."""
    return [tuple(c[i] if i < len(c) else None for c in columns) for i in range(count)]


def browse_info(columns: Sequence[Column]) -> bytes:
    """TABNAME and COLINFO tokens describing where each column comes from (browse mode)."""
    tables: list[tuple[str, ...]] = []
    entries = []
    for index, column in enumerate(columns, start=1):
        if column.source_table:
            key = tuple(p for p in (column.source_database, column.source_schema, column.source_table) if p)
            if key not in tables:
                tables.append(key)
            table = tables.index(key) + 1
            status = 0x08 if column.key else 0
            name = column.source_column or column.name
            if name != column.name:
                status |= 0x20
                entries.append(bytes([index, table, status]) + b_varchar(name))
            else:
                entries.append(bytes([index, table, status]))
        else:
            entries.append(bytes([index, 0, 0x04]))  # an expression
    tab = b"".join(bytes([len(t)]) + b"".join(us_varchar(p) for p in t) for t in tables)
    return _with_length(TABNAME, tab) + _with_length(COLINFO, b"".join(entries))
