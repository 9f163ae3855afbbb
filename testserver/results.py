# SPDX-License-Identifier: GPL-3.0-or-later
"""What the SQL engine hands to the protocol layer.

The protocol layer (tds.py, server.py) knows TDS and nothing of SQL; the engine (engine.py and its
helpers) knows T-SQL and SQLite and nothing of TDS. They meet only through these types.

Session.execute(sql, params) and Session.call(proc, params) return an iterator of items, in the
order SQL Server would send them:

    ResultSet   column metadata followed by rows (rows is an iterable of tuples of Python values,
                or a RowBatches that also hands them over in batches of columns)
    Done        end of one statement (every statement but DECLARE has one): row count (or None),
                with more/error flags derived by tds.py
    Info        an informational message (PRINT, 5701 "Changed database context to ...")
    Error       a statement-level error (the batch may go on afterwards, as SQL Server's would)
    EnvChange   the current database changed (USE, or login)
    ReturnStatus  the return status of a procedure (EXEC / RPC)
    Flush       what has been said so far must leave now (after PRINT and RAISERROR), so that a
                client sees the message while the batch still runs

A batch-aborting error simply ends the iterator after its Error item.

Python values for each SQL Server type (None is NULL for every type):
    bit -> bool; tinyint/smallint/int/bigint -> int; real/float -> float;
    decimal/numeric/money/smallmoney -> decimal.Decimal; date -> datetime.date;
    time -> datetime.time; datetime/smalldatetime/datetime2 -> datetime.datetime;
    datetimeoffset -> datetime.datetime with tzinfo; char/varchar/text/nchar/nvarchar/ntext/xml -> str;
    binary/varbinary/image -> bytes; uniqueidentifier -> uuid.UUID.
"""
from __future__ import annotations

from dataclasses import dataclass, field
from typing import Any, Iterable, Iterator, Optional


@dataclass
class Column:
    name: str                 # may be "" for an unnamed expression
    type: str                 # SQL Server type name, lower case: "int", "nvarchar", "decimal", ...
    length: int = 0           # declared length in characters/bytes for char/binary types; -1 = (max)
    precision: int = 0        # decimal/numeric; also datetime2/time/datetimeoffset fractional digits in scale
    scale: int = 0
    nullable: bool = True
    identity: bool = False
    writable: bool = True     # False for computed expressions
    # Where the column comes from, for browse-mode style metadata (None for expressions).
    source_database: Optional[str] = None
    source_schema: Optional[str] = None
    source_table: Optional[str] = None
    source_column: Optional[str] = None
    key: bool = False         # part of the source table's primary key


@dataclass
class ResultSet:
    columns: list[Column]
    rows: Iterable[tuple[Any, ...]]


class RowBatches:
    """Rows that also come in batches: each batch is (count, columns), one sequence of `count`
    values per column, so that a large result is converted and encoded column by column instead
    of value by value. Iterating gives the rows one by one, like any other result's rows. A batch
    that ends in an error is followed by that error, as a row would be. A batch (0, None) holds no
    rows: what was sent so far is to leave now."""

    def __init__(self, batches: Iterator[tuple[int, list]]):
        self._batches = batches

    def batches(self) -> Iterator[tuple[int, list]]:
        return self._batches

    def __iter__(self) -> Iterator[tuple[Any, ...]]:
        for _count, columns in self._batches:
            if columns is not None:
                yield from zip(*columns)

    def close(self) -> None:
        self._batches.close()


@dataclass
class Done:
    row_count: Optional[int] = None   # None: no count to report
    in_proc: bool = False             # DONEINPROC rather than DONE
    error: bool = False               # the statement failed
    proc: bool = False                # ends an EXEC of a procedure in a batch: DONEPROC


@dataclass
class Flush:
    pass


@dataclass
class Info:
    number: int
    message: str
    state: int = 1
    severity: int = 0
    procedure: str = ""
    line: int = 1


@dataclass
class Error:
    number: int
    message: str
    state: int = 1
    severity: int = 16
    procedure: str = ""
    line: int = 1


@dataclass
class EnvChange:
    database: str
    old_database: str = ""


@dataclass
class ReturnStatus:
    value: int = 0


class SqlError(Exception):
    """Raised inside the engine; carries SQL Server's number, class and text."""

    def __init__(self, number: int, message: str, severity: int = 16, state: int = 1,
                 aborts_batch: bool = False):
        super().__init__(message)
        self.number = number
        self.message = message
        self.severity = severity
        self.state = state
        self.aborts_batch = aborts_batch

    def as_error(self, line: int = 1, procedure: str = "") -> Error:
        return Error(self.number, self.message, self.state, self.severity, procedure, line)


@dataclass
class ReturnValue:
    """An output parameter of an RPC (for example the handle of sp_prepare)."""
    name: str
    value: Any
    column: Column
    ordinal: int = 0


@dataclass
class Param:
    """One RPC parameter as decoded by the protocol layer."""
    name: str                 # "@stmt", or "" when sent positionally
    value: Any                # Python value as listed above
    column: Column            # its declared TDS type
    output: bool = False
