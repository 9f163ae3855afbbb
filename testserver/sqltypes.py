# SPDX-License-Identifier: GPL-3.0-or-later
"""SQL Server data types: parsing T-SQL type names, how a column's type is kept in SQLite, and the
conversion of stored values to the Python values results.py promises.

A table column keeps its full T-SQL type in SQLite's declared type, together with where it comes
from: "nvarchar tw5x17x2(50)" is nvarchar(50), column 2 of object 17 in database 5 (length -1 means
(max)). SQLite reports that declared type for every result column that is a plain column
reference, through joins, subqueries and views, so a result's types and base columns come from
SQLite's own name resolution. The declared names keep SQLite's type affinity right (INT, CHAR,
REAL...); storage: dates and times as ISO text, decimals as numbers, binary as BLOB, GUIDs as
upper-case text, bit as 0/1.
"""
from __future__ import annotations

import datetime as dt
import decimal
import functools
import re
import uuid
from dataclasses import dataclass, replace
from typing import Any, Callable, Optional

from results import Column, SqlError

INT_TYPES = {"bit", "tinyint", "smallint", "int", "bigint"}
FLOAT_TYPES = {"real", "float"}
DECIMAL_TYPES = {"decimal", "numeric", "money", "smallmoney"}
DATE_TYPES = {"date", "time", "datetime", "smalldatetime", "datetime2", "datetimeoffset"}
CHAR_TYPES = {"char", "varchar", "text", "nchar", "nvarchar", "ntext", "xml", "sysname"}
BINARY_TYPES = {"binary", "varbinary", "image", "timestamp", "rowversion"}
# The SQLite collations of text under a case-insensitive and a case-sensitive (or binary) SQL
# Server collation; both ignore trailing blanks as SQL Server's comparisons do (functions.py).
COLLATE_CI, COLLATE_CS = "TW_CI", "TW_CS"
ALL_TYPES = INT_TYPES | FLOAT_TYPES | DECIMAL_TYPES | DATE_TYPES | CHAR_TYPES | BINARY_TYPES | {
    "uniqueidentifier", "sql_variant"}

_ALIASES = {"integer": "int", "dec": "decimal", "character": "char", "sysname": "nvarchar",
            "rowversion": "binary", "timestamp": "binary", "double": "float"}

# SQL Server's type precedence, highest first (for expressions mixing types).
PRECEDENCE = ["sql_variant", "xml", "datetimeoffset", "datetime2", "datetime", "smalldatetime",
              "date", "time", "float", "real", "decimal", "numeric", "money", "smallmoney",
              "bigint", "int", "smallint", "tinyint", "bit", "ntext", "text", "image",
              "uniqueidentifier", "nvarchar", "nchar", "varchar", "char", "varbinary", "binary"]

# sys.types system_type_id of each type
SYSTEM_TYPE_ID = {
    "image": 34, "text": 35, "uniqueidentifier": 36, "date": 40, "time": 41, "datetime2": 42,
    "datetimeoffset": 43, "tinyint": 48, "smallint": 52, "int": 56, "smalldatetime": 58,
    "real": 59, "money": 60, "datetime": 61, "float": 62, "sql_variant": 98, "ntext": 99,
    "bit": 104, "decimal": 106, "numeric": 108, "smallmoney": 122, "bigint": 127, "timestamp": 189,
    "varbinary": 165, "varchar": 167, "binary": 173, "char": 175, "nvarchar": 231, "nchar": 239,
    "xml": 241,
}

_FIXED = {  # (max_length in bytes, precision, scale)
    "bit": (1, 1, 0), "tinyint": (1, 3, 0), "smallint": (2, 5, 0), "int": (4, 10, 0),
    "bigint": (8, 19, 0), "real": (4, 24, 0), "float": (8, 53, 0), "money": (8, 19, 4),
    "smallmoney": (4, 10, 4), "date": (3, 10, 0), "datetime": (8, 23, 3),
    "smalldatetime": (4, 16, 0), "uniqueidentifier": (16, 0, 0), "text": (16, 0, 0),
    "ntext": (16, 0, 0), "image": (16, 0, 0), "xml": (-1, 0, 0), "sql_variant": (8016, 0, 0),
    "timestamp": (8, 0, 0),
}


@dataclass(frozen=True)
class SqlType:
    name: str
    length: int = 0       # characters for n-types, bytes otherwise; -1 = (max)
    precision: int = 0
    scale: int = 0

    def __str__(self) -> str:
        n = self.name
        if n in ("char", "varchar", "nchar", "nvarchar", "binary", "varbinary"):
            return "%s(%s)" % (n, "max" if self.length < 0 else self.length)
        if n in ("decimal", "numeric"):
            return "%s(%d,%d)" % (n, self.precision, self.scale)
        if n in ("datetime2", "time", "datetimeoffset"):
            return "%s(%d)" % (n, self.scale)
        return n

    @property
    def max_length(self) -> int:
        """Bytes, as sys.columns and sp_describe_first_result_set report them."""
        n = self.name
        if n in _FIXED:
            return _FIXED[n][0]
        if n in ("char", "varchar", "binary", "varbinary"):
            return self.length
        if n in ("nchar", "nvarchar"):
            return -1 if self.length < 0 else self.length * 2
        if n in ("decimal", "numeric"):
            p = self.precision
            return 5 if p <= 9 else 9 if p <= 19 else 13 if p <= 28 else 17
        if n == "time":
            return 3 if self.scale <= 2 else 4 if self.scale <= 4 else 5
        if n == "datetime2":
            return 6 if self.scale <= 2 else 7 if self.scale <= 4 else 8
        if n == "datetimeoffset":
            return 8 if self.scale <= 2 else 9 if self.scale <= 4 else 10
        return 0

    @property
    def sys_precision(self) -> int:
        if self.name in ("decimal", "numeric"):
            return self.precision
        if self.name == "time":
            return 8 + (self.scale + 1 if self.scale else 0)
        if self.name == "datetime2":
            return 19 + (self.scale + 1 if self.scale else 0)
        if self.name == "datetimeoffset":
            return 26 + (self.scale + 1 if self.scale else 0)
        return _FIXED.get(self.name, (0, 0, 0))[1]

    @property
    def sys_scale(self) -> int:
        if self.name in ("decimal", "numeric", "time", "datetime2", "datetimeoffset"):
            return self.scale
        return _FIXED.get(self.name, (0, 0, 0))[2]

    @property
    def is_unicode(self) -> bool:
        return self.name in ("nchar", "nvarchar", "ntext", "xml")


EXACT = "#"   # marks a decimal kept as text because a double cannot hold all its digits


# A sql_variant value keeps its base type beside it in SQLite's text:
# VARIANT + declared type + VARIANT + the value as stored (binary in hex).
VARIANT = "\ufdd0"


def make_variant(value: Any, spec: str) -> Any:
    if value is None or (isinstance(value, str) and value.startswith(VARIANT)):
        return value
    if not spec:
        return value
    if isinstance(value, bytes):
        text = value.hex()
    elif isinstance(value, float):
        text = repr(value)
    else:
        text = str(value).lstrip(EXACT) if isinstance(value, str) else str(value)
    return VARIANT + spec + VARIANT + text


def split_variant(value: str) -> tuple[Optional["SqlType"], Any]:
    """(base type, stored value) of a tagged sql_variant value."""
    end = value.index(VARIANT, 1)
    t, _ = parse_decltype(value[1:end])
    stored: Any = value[end + 1:]
    if t is not None and t.name in ("binary", "varbinary"):
        stored = bytes.fromhex(stored)
    return t, stored


def variant_value(value: Any) -> tuple[Optional["SqlType"], Any]:
    """The base type (None when not known) and Python value of a sql_variant value."""
    if isinstance(value, str) and value.startswith(VARIANT):
        t, stored = split_variant(value)
        return t, (to_python(t)(stored) if t is not None else stored)
    return None, value


def utf16_units(text: str) -> int:
    """Length in UTF-16 code units, as SQL Server counts nvarchar characters: a character
    outside the Basic Multilingual Plane is a surrogate pair and counts twice."""
    if text.isascii():
        return len(text)
    return len(text) + sum(1 for c in text if ord(c) > 0xFFFF)


def cut_utf16(text: str, units: int) -> str:
    """At most units UTF-16 code units of text, never half of a surrogate pair."""
    if len(text) <= units // 2 or text.isascii():
        return text[:units]
    used = 0
    for k, c in enumerate(text):
        used += 2 if ord(c) > 0xFFFF else 1
        if used > units:
            return text[:k]
    return text


class DateTime7(dt.datetime):
    """A datetime with the seventh digit of its second fraction (hundreds of nanoseconds), for
    which Python's datetime has no room; datetime2, time and datetimeoffset keep it."""
    tick = 0


class Time7(dt.time):
    """A time of day with its seventh fraction digit (see DateTime7)."""
    tick = 0


def tick_of(v: Any) -> int:
    return getattr(v, "tick", 0)


def with_tick(v: Any, tick: int) -> Any:
    """v (a datetime or time) carrying the seventh fraction digit tick."""
    if not tick:
        return v
    if isinstance(v, dt.datetime):
        out = DateTime7(v.year, v.month, v.day, v.hour, v.minute, v.second, v.microsecond,
                        v.tzinfo)
    else:
        out = Time7(v.hour, v.minute, v.second, v.microsecond, v.tzinfo)
    out.tick = tick
    return out


def time_text(t: dt.time) -> str:
    """A time of day as stored: ISO, with the seventh fraction digit when there is one."""
    tick = tick_of(t)
    s = t.replace(tzinfo=None).isoformat()
    if tick:
        s += ("" if "." in s else ".000000") + str(tick)
    return s


def _time_of(d: dt.datetime) -> dt.time:
    return with_tick(d.time(), tick_of(d))


def needs_exact(text: str) -> bool:
    """Whether a decimal written as text loses digits when stored as a double."""
    try:
        d = decimal.Decimal(text)
    except decimal.InvalidOperation:
        return False
    if not d.is_finite():
        return False
    if d == d.to_integral_value() and "." not in text and "e" not in text.lower():
        return not -2 ** 63 <= int(d) < 2 ** 63
    return decimal.Decimal(repr(float(d))) != d


def make_type(name: str, args: list[str] | None = None, in_cast: bool = False) -> SqlType:
    """Build a SqlType from a name and its bracketed arguments ("max" or numbers)."""
    name = name.lower()
    args = args or []
    if name == "sysname":
        return SqlType("nvarchar", 128)
    if name in ("timestamp", "rowversion"):
        # a column of it gets a new 8-byte value with every change of its row; elsewhere
        # (CAST, variables) it is binary(8)
        return SqlType("binary", 8) if in_cast else SqlType("timestamp", 8)
    name = _ALIASES.get(name, name)
    if name not in ALL_TYPES:
        raise SqlError(2715, "Column, parameter, or variable #1: Cannot find data type %s." % name)
    if name in ("char", "varchar", "nchar", "nvarchar", "binary", "varbinary"):
        if not args:
            return SqlType(name, 30 if in_cast else 1)
        if args[0].lower() == "max":
            if name in ("char", "nchar", "binary"):
                raise SqlError(102, "Incorrect syntax near 'max'.")
            return SqlType(name, -1)
        n = int(args[0])
        limit = 4000 if name[0] == "n" else 8000
        if n < 1 or n > limit:
            raise SqlError(131, "The size (%d) given to the type '%s' exceeds the maximum allowed "
                                "for any data type (%d)." % (n, name, limit))
        return SqlType(name, n)
    if name in ("decimal", "numeric"):
        p = int(args[0]) if args else 18
        s = int(args[1]) if len(args) > 1 else 0
        if not 1 <= p <= 38 or not 0 <= s <= p:
            raise SqlError(2750, "Column or parameter #1: Specified column precision %d is greater "
                                 "than the maximum precision of 38." % p)
        return SqlType(name, 0, p, s)
    if name in ("datetime2", "time", "datetimeoffset"):
        s = int(args[0]) if args else 7
        return SqlType(name, 0, 0, min(max(s, 0), 7))
    if name == "float":
        if args and int(args[0]) <= 24:
            return SqlType("real", 0, 24)
        return SqlType("float", 0, 53)
    if name in ("money", "smallmoney"):
        return SqlType(name, 0, 19 if name == "money" else 10, 4)
    if name == "real":
        return SqlType(name, 0, 24)
    return SqlType(name)


_TYPE_TEXT = re.compile(r"^\s*([A-Za-z_0-9]+)(?:\s+tw(\d+)x(\d+)x(\d+)(i?))?\s*"
                        r"(?:\(\s*(-?\d+)\s*(?:,\s*(\d+)\s*)?\))?\s*$")


@dataclass(frozen=True)
class Origin:
    database_id: int
    object_id: int
    column_id: int
    identity: bool = False


def decltype(t: SqlType, origin: Optional[Origin] = None) -> str:
    """The SQLite declared type that keeps t (and where the column comes from)."""
    word = t.name
    if origin is not None:
        word += " tw%dx%dx%d%s" % (origin.database_id, origin.object_id, origin.column_id,
                                   "i" if origin.identity else "")
    if t.name in ("char", "varchar", "nchar", "nvarchar", "binary", "varbinary"):
        return "%s(%d)" % (word, t.length)
    if t.name in ("decimal", "numeric"):
        return "%s(%d,%d)" % (word, t.precision, t.scale)
    if t.name in ("datetime2", "time", "datetimeoffset"):
        return "%s(%d)" % (word, t.scale)
    return word


def parse_decltype(text: str) -> tuple[Optional[SqlType], Optional[Origin]]:
    """Inverse of decltype(); (None, None) for a declared type that is not ours."""
    m = _TYPE_TEXT.match(text or "")
    if not m or m.group(1).lower() not in ALL_TYPES:
        return None, None
    name = m.group(1).lower()
    a, b = m.group(6), m.group(7)
    if name in ("decimal", "numeric"):
        t = SqlType(name, 0, int(a or 18), int(b or 0))
    elif name in ("datetime2", "time", "datetimeoffset"):
        t = SqlType(name, 0, 0, int(a if a is not None else 7))
    elif name in ("char", "varchar", "nchar", "nvarchar", "binary", "varbinary"):
        t = SqlType(name, int(a or 1))
    else:
        t = make_type(name)
    origin = None
    if m.group(2):
        origin = Origin(int(m.group(2)), int(m.group(3)), int(m.group(4)), bool(m.group(5)))
    return t, origin


def sqlite_cast_type(t: SqlType) -> str:
    """The SQLite type a CAST to t becomes."""
    if t.name in INT_TYPES:
        return "INTEGER"
    if t.name in FLOAT_TYPES or t.name in DECIMAL_TYPES:
        return "REAL"
    if t.name in BINARY_TYPES:
        return "BLOB"
    return "TEXT"


def column(name: str, t: SqlType, **kw) -> Column:
    return Column(name=name, type=t.name, length=t.length, precision=t.precision, scale=t.scale,
                  **kw)


def type_of_column(c: Column) -> SqlType:
    return SqlType(c.type, c.length, c.precision, c.scale)


# ---- values ----------------------------------------------------------------------------------

def _conversion_error(v: Any, t: SqlType) -> SqlError:
    kind = "nvarchar" if isinstance(v, str) else "varbinary" if isinstance(v, bytes) else "numeric"
    if t.name in DATE_TYPES:
        return SqlError(241, "Conversion failed when converting date and/or time from character "
                             "string.")
    if t.name == "uniqueidentifier":
        return SqlError(8169, "Conversion failed when converting from a character string to "
                              "uniqueidentifier.")
    return SqlError(245, "Conversion failed when converting the %s value '%s' to data type %s."
                    % (kind, v, t.name))


_MONTHS = {m: i for i, m in enumerate(["jan", "feb", "mar", "apr", "may", "jun", "jul", "aug",
                                         "sep", "oct", "nov", "dec"], 1)}
_TIME_PART = r"(?:[ T]+(\d{1,2}):(\d{2})(?::(\d{2})(?:[.:](\d{1,7}))?)?\s*([AaPp][Mm])?)?"
_MDY = re.compile(r"(\d{1,2})[/.-](\d{1,2})[/.-](\d{4})" + _TIME_PART)
_YMD_SLASH = re.compile(r"(\d{4})[/.](\d{1,2})[/.](\d{1,2})" + _TIME_PART)
_MON = re.compile(r"([A-Za-z]{3})[a-z]*\.?\s+(\d{1,2}),?\s+(\d{4})" + _TIME_PART)


def _written_date(s: str) -> Optional[dt.datetime]:
    """Dates as SQL Server reads them in us_english (month/day/year, 'Mar 5 2021 2:30PM')."""
    for rx, order in ((_MDY, "mdy"), (_YMD_SLASH, "ymd"), (_MON, "Mdy")):
        m = rx.fullmatch(s)
        if not m:
            continue
        a, b, c = m.group(1), m.group(2), m.group(3)
        if order == "mdy":
            year, month, day = int(c), int(a), int(b)
        elif order == "ymd":
            year, month, day = int(a), int(b), int(c)
        else:
            month = _MONTHS.get(a.lower())
            if month is None:
                return None
            year, day = int(c), int(b)
        hour, minute, second = (int(m.group(i) or 0) for i in (4, 5, 6))
        micro = int((m.group(7) or "0").ljust(6, "0")[:6])
        ampm = (m.group(8) or "").lower()
        if ampm == "pm" and hour < 12:
            hour += 12
        elif ampm == "am" and hour == 12:
            hour = 0
        return dt.datetime(year, month, day, hour, minute, second, micro)
    return None


def parse_datetime(v: Any) -> dt.datetime:
    if isinstance(v, dt.datetime):
        return v
    if isinstance(v, dt.date):
        return dt.datetime(v.year, v.month, v.day)
    s = str(v).strip()
    written = _written_date(s)
    if written is not None:
        return written
    if re.fullmatch(r"\d{8}( .*)?", s):
        s = s[:4] + "-" + s[4:6] + "-" + s[6:]
    if re.fullmatch(r"\d{1,2}:\d{2}(:\d{2}(\.\d+)?)?", s):
        s = "1900-01-01 " + s
    m = re.fullmatch(r"(.*?[T ]\d{1,2}:\d{2}:\d{2})\.(\d+)(.*)", s)
    tick = 0
    if m:  # Python takes at most 6 fractional digits; the seventh travels beside them
        fraction = m.group(2)
        tick = int(fraction[6]) if len(fraction) > 6 else 0
        s = m.group(1) + "." + (fraction + "000000")[:6] + m.group(3)
    return with_tick(dt.datetime.fromisoformat(s), tick)


def canonical_date_text(text: Any, type_name: str) -> str:
    """A date or time in the one text form its column type is stored in."""
    d = parse_datetime(text)
    if type_name == "date":
        return d.date().isoformat()
    if type_name == "time":
        return time_text(_time_of(d))
    if type_name == "datetimeoffset":
        d = d if d.tzinfo else with_tick(d.replace(tzinfo=dt.timezone.utc), tick_of(d))
        d.astimezone(dt.timezone.utc)  # the instant is kept in UTC: OverflowError beyond 9999
        return to_sqlite(d)
    if type_name == "smalldatetime" and d.year < 2079:
        d = (d + dt.timedelta(seconds=30)).replace(second=0, microsecond=0)
    d = with_tick(d.replace(tzinfo=None), tick_of(d))  # replace() drops the seventh digit
    if type_name == "datetime":      # SQL Server keeps datetime in 1/300 s: .003, .007, .010
        ticks = round(d.microsecond * 300 / 1_000_000)
        whole = d.replace(microsecond=0)
        if d.year < 9999 or ticks < 300:
            d = whole + dt.timedelta(milliseconds=round(ticks * 10 / 3))
        return format_datetime(d, 3)
    return format_datetime(d, _digits(d))


def to_python(t: SqlType) -> Callable[[Any], Any]:
    """A function turning a stored SQLite value into the Python value for type t."""
    name = t.name

    def guard(f):
        def conv(v):
            if v is None:
                return None
            if type(v) is str and v[:1] == VARIANT:     # a sql_variant read as its value
                v = split_variant(v)[1]
            try:
                return f(v)
            except SqlError:
                raise
            except (ValueError, TypeError, ArithmeticError, decimal.InvalidOperation):
                raise _conversion_error(v, t)
        return conv

    if name == "bit":
        def bit(v):
            if isinstance(v, str) and v.strip().upper() in ("TRUE", "FALSE"):
                return v.strip().upper() == "TRUE"
            return bool(int(float(v)) if isinstance(v, str) else v)
        return guard(bit)
    if name in INT_TYPES:
        def integer(v):
            if isinstance(v, float):
                return int(v)
            if isinstance(v, str) and v.startswith(EXACT):
                return int(decimal.Decimal(v[1:]))
            if isinstance(v, bytes):
                return int.from_bytes(v, "big")
            return int(v)
        return guard(integer)
    if name in FLOAT_TYPES:
        return guard(lambda v: float(v.lstrip(EXACT)) if isinstance(v, str) else float(v))
    if name in DECIMAL_TYPES:
        q = decimal.Decimal(1).scaleb(-t.scale) if name in ("decimal", "numeric") else \
            decimal.Decimal("0.0001")

        ctx = decimal.Context(prec=80)

        @functools.lru_cache(maxsize=8192)
        def dec(v):
            d = decimal.Decimal(repr(v) if isinstance(v, float) else str(v).strip().lstrip(EXACT))
            if not d.is_finite():
                raise ValueError(v)
            return d.quantize(q, rounding=decimal.ROUND_HALF_UP, context=ctx)
        return guard(dec)
    if name == "date":
        return guard(lambda v: parse_datetime(v).date())
    if name == "time":
        def tm(v):
            s = str(v).strip()
            if re.fullmatch(r"\d{1,2}:\d{2}(:\d{2}(\.\d+)?)?", s):
                return _time_of(parse_datetime("1900-01-01 " + s))
            return _time_of(parse_datetime(s))
        return guard(tm)
    if name == "datetimeoffset":
        def dto(v):
            d = parse_datetime(v)
            return d if d.tzinfo else with_tick(d.replace(tzinfo=dt.timezone.utc), tick_of(d))
        return guard(dto)
    if name in DATE_TYPES:
        fromiso = dt.datetime.fromisoformat

        def dtm(v):
            try:
                d = fromiso(v)
                if len(v) == 27:        # yyyy-mm-dd hh:mm:ss.fffffff: a seventh digit
                    d = with_tick(d, ord(v[26]) - 48)
            except (ValueError, TypeError):
                d = parse_datetime(v)
            return with_tick(d.replace(tzinfo=None), tick_of(d)) if d.tzinfo else d
        return guard(dtm)
    if name in CHAR_TYPES:
        pad = t.length if name in ("char", "nchar") and t.length > 0 else 0

        def text(v):
            if isinstance(v, bytes):
                v = v.decode("utf-8", "replace")
            elif isinstance(v, float):
                v = repr(v) if v != int(v) or abs(v) >= 1e15 else str(int(v))
            elif isinstance(v, str) and v.startswith(EXACT) and needs_exact(v[1:]):
                v = v[1:]
            else:
                v = str(v)
            if pad and name == "nchar":
                return v + " " * (pad - utf16_units(v))
            return v.ljust(pad) if pad else v
        return guard(text)
    if name in BINARY_TYPES:
        pad = t.length if name in ("binary", "timestamp") and t.length > 0 else 0

        def blob(v):
            if isinstance(v, bytes):
                return v.ljust(pad, b"\0") if pad else v
            if isinstance(v, str):
                return v.encode("utf-8")
            if isinstance(v, int):
                return v.to_bytes(max(1, (v.bit_length() + 8) // 8), "big", signed=True)
            raise TypeError(v)
        return guard(blob)
    if name == "uniqueidentifier":
        return guard(lambda v: v if isinstance(v, uuid.UUID) else
                     uuid.UUID(bytes_le=v) if isinstance(v, bytes) else uuid.UUID(str(v).strip()))
    return lambda v: v


def format_datetime(d: dt.datetime, digits: int = 3) -> str:
    s = "%04d-%02d-%02d %02d:%02d:%02d" % (d.year, d.month, d.day, d.hour, d.minute, d.second)
    tick = tick_of(d)
    if digits and (d.microsecond or tick):
        s += ("." + "%06d%d" % (d.microsecond, tick))[:digits + 1]
    return s


def _digits(d: dt.datetime) -> int:
    """Fraction digits that keep d: 3 for whole milliseconds, else 6, or 7 with a tick."""
    return 7 if tick_of(d) else 6 if d.microsecond % 1000 else 3


def to_sqlite(v: Any) -> Any:
    """A bound parameter's Python value as SQLite stores it."""
    if v is None or isinstance(v, (int, float, str, bytes)):
        return int(v) if isinstance(v, bool) else v
    if isinstance(v, decimal.Decimal):
        if needs_exact(str(v)):
            return EXACT + str(v)
        if v == v.to_integral_value() and abs(v) < 2 ** 63:
            return int(v)
        return float(v)
    if isinstance(v, dt.datetime):
        s = format_datetime(v, _digits(v))
        if v.tzinfo is not None:
            off = v.utcoffset() or dt.timedelta(0)
            mins = int(off.total_seconds() // 60)
            s += "%s%02d:%02d" % ("+" if mins >= 0 else "-", abs(mins) // 60, abs(mins) % 60)
        return s
    if isinstance(v, dt.date):
        return v.isoformat()
    if isinstance(v, dt.time):
        return time_text(v)
    if isinstance(v, uuid.UUID):
        return str(v).upper()
    if isinstance(v, (bytearray, memoryview)):
        return bytes(v)
    return str(v)


def type_of_value(v: Any) -> SqlType:
    """The type SQL Server would give a value that arrives without a declared type."""
    if isinstance(v, bool):
        return SqlType("bit")
    if isinstance(v, int):
        return SqlType("int") if -2 ** 31 <= v < 2 ** 31 else SqlType("bigint")
    if isinstance(v, float):
        return SqlType("float", 0, 53)
    if isinstance(v, bytes):
        return SqlType("varbinary", -1)
    return SqlType("nvarchar", 4000)


def with_length(t: SqlType, length: int) -> SqlType:
    return replace(t, length=length)
