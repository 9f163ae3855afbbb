# SPDX-License-Identifier: GPL-3.0-or-later
"""T-SQL built-in functions that SQLite lacks, registered on each session's connection as tw_*.

A function that must fail as SQL Server would (divide by zero, bad conversion) records the
SqlError on the session and raises; the session turns SQLite's "user-defined function raised
exception" back into that error.
"""
from __future__ import annotations

import datetime as dt
import decimal
import functools
import random
import re
import sqlite3
import uuid

import sqltypes
from functions_dates import _out, register_dates
from tds_values import CHAR_CODEC
from results import SqlError


_WIDE = decimal.Context(prec=80)
_BIGINT = range(-2 ** 63, 2 ** 63)


def _num(v):
    """A value as SQL Server's implicit conversion to a number would see it."""
    if isinstance(v, str):
        if v.startswith(sqltypes.VARIANT):
            v = sqltypes.split_variant(v)[1]
            if not isinstance(v, str):
                return _num(v)
        if v.startswith(sqltypes.EXACT):
            return decimal.Decimal(v[1:])
        s = v.strip()
        try:
            return int(s)
        except ValueError:
            try:
                return float(s)
            except ValueError:
                raise SqlError(245, "Conversion failed when converting the varchar value '%s' to "
                                    "data type int." % v)
    if isinstance(v, bytes):
        return int.from_bytes(v, "big")
    return v


def _pair(a, b):
    """Two numbers brought to one kind: a decimal too long for a double stays exact, unless the
    other side is a float (float wins in SQL Server's precedence)."""
    a, b = _num(a), _num(b)
    ta, tb = type(a), type(b)
    if ta is decimal.Decimal or tb is decimal.Decimal:
        if ta is float or tb is float:
            return float(a), float(b)
        return decimal.Decimal(a), decimal.Decimal(b)
    return a, b


def _stored(v, kind="bigint"):
    """An arithmetic result as SQLite keeps it (exact text for long decimals)."""
    if type(v) is decimal.Decimal:
        return sqltypes.to_sqlite(v)
    if type(v) is int and v not in _BIGINT:
        raise SqlError(8115, "Arithmetic overflow error converting expression to data type %s."
                       % kind)
    return v


def to_decimal(v, precision: int, scale: int):
    """CAST/CONVERT to decimal(precision, scale), exact, rounded half up as SQL Server does."""
    if v is None:
        return None
    source = "varchar" if isinstance(v, str) and not v.startswith(sqltypes.EXACT) else "numeric"
    try:
        if isinstance(v, str):
            d = decimal.Decimal(v.strip().lstrip(sqltypes.EXACT))
        elif isinstance(v, float):
            d = decimal.Decimal(repr(v))
        elif isinstance(v, bytes):
            d = decimal.Decimal(int.from_bytes(v, "big"))
        else:
            d = decimal.Decimal(v)
    except decimal.InvalidOperation:
        raise SqlError(8114, "Error converting data type %s to numeric." % source)
    if not d.is_finite():
        raise SqlError(8114, "Error converting data type %s to numeric." % source)
    q = d.quantize(decimal.Decimal(1).scaleb(-scale), decimal.ROUND_HALF_UP, _WIDE)
    if q and q.adjusted() >= precision - scale:
        raise SqlError(8115, "Arithmetic overflow error converting %s to data type numeric."
                       % source)
    return sqltypes.to_sqlite(q)


def decimal_quotient(scale: int):
    """a / b of a decimal type with the given result scale: exact, the digits past the scale cut
    off as SQL Server does (1.67574 / 10000 gives 0.000167)."""
    step = decimal.Decimal(1).scaleb(-scale)

    def quotient(a, b):
        if a is None or b is None:
            return None
        a, b = (decimal.Decimal(repr(x)) if isinstance(x, float) else decimal.Decimal(x)
                for x in (_num(a), _num(b)))
        if b == 0:
            raise SqlError(8134, "Divide by zero error encountered.")
        return _stored(_WIDE.divide(a, b).quantize(step, decimal.ROUND_DOWN, _WIDE))
    return quotient


def _numeric_text(s: str) -> bool:
    try:
        float(s.lstrip(sqltypes.EXACT))
        return True
    except ValueError:
        return False


_ASCII_FOLD = str.maketrans("ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz")


def _compare_ci(a: str, b: str) -> int:
    """SQL Server's comparison of strings under a case-insensitive collation: trailing blanks do
    not count ('a ' = 'a'), letters compare as SQLite's NOCASE folds them."""
    a, b = a.rstrip(" ").translate(_ASCII_FOLD), b.rstrip(" ").translate(_ASCII_FOLD)
    return (a > b) - (a < b)


def _compare_cs(a: str, b: str) -> int:
    """The same under a case-sensitive or binary collation: only trailing blanks do not count."""
    a, b = a.rstrip(" "), b.rstrip(" ")
    return (a > b) - (a < b)


def register_collations(con: sqlite3.Connection) -> None:
    con.create_collation(sqltypes.COLLATE_CI, _compare_ci)
    con.create_collation(sqltypes.COLLATE_CS, _compare_cs)


def register(con: sqlite3.Connection, session) -> None:
    register_collations(con)
    def guard(f):
        def call(*args):
            try:
                return f(*args)
            except SqlError as e:
                error = e
            except (ValueError, TypeError, OverflowError) as e:
                error = SqlError(245, "Conversion failed: %s." % e)
            if session.defer_function_errors:
                if session.function_error is None:     # the first failure is the one reported
                    session.function_error = error
                return None
            session.function_error = error
            raise error
        return call

    def fn(name, nargs, f, deterministic=True):
        con.create_function(name, nargs, guard(f), deterministic=deterministic)

    def shift_date(text, days):
        """datetime + n: n days later, as SQL Server adds numbers to dates."""
        try:
            d = sqltypes.parse_datetime(text)
        except (ValueError, TypeError):
            return None
        return _out(d + dt.timedelta(days=float(days)))

    def add(a, b):
        ta, tb = type(a), type(b)
        if ta is int and tb is int:
            return a + b
        if a is None or b is None:
            return None
        if ta is str and tb is str:
            return a + b
        if ta is bytes and tb is bytes:
            return a + b
        if ta is str and tb in (int, float) and not _numeric_text(a):
            shifted = shift_date(a, b)
            if shifted is not None:
                return shifted
        if tb is str and ta in (int, float) and not _numeric_text(b):
            shifted = shift_date(b, a)
            if shifted is not None:
                return shifted
        a, b = _pair(a, b)
        return _stored(_WIDE.add(a, b) if type(a) is decimal.Decimal else a + b)

    def sub(a, b):
        ta, tb = type(a), type(b)
        if ta is int and tb is int:
            return a - b
        if a is None or b is None:
            return None
        if ta is str and tb in (int, float) and not _numeric_text(a):
            shifted = shift_date(a, -b)
            if shifted is not None:
                return shifted
        a, b = _pair(a, b)
        return _stored(_WIDE.subtract(a, b) if type(a) is decimal.Decimal else a - b)

    def mul(a, b):
        if a is None or b is None:
            return None
        a, b = _pair(a, b)
        return _stored(_WIDE.multiply(a, b) if type(a) is decimal.Decimal else a * b)

    def div(a, b):
        if a is None or b is None:
            return None
        a, b = _pair(a, b)
        if b == 0:
            raise SqlError(8134, "Divide by zero error encountered.")
        if isinstance(a, int) and isinstance(b, int):
            q = abs(a) // abs(b)
            return q if (a >= 0) == (b >= 0) else -q
        if type(a) is decimal.Decimal:
            return _stored(_WIDE.divide(a, b).quantize(decimal.Decimal(1).scaleb(-6),
                                                       decimal.ROUND_HALF_UP, _WIDE))
        return a / b

    def mod(a, b):
        if a is None or b is None:
            return None
        a, b = _pair(a, b)
        if b == 0:
            raise SqlError(8134, "Divide by zero error encountered.")
        r = _WIDE.remainder(abs(a), abs(b)) if type(a) is decimal.Decimal else abs(a) % abs(b)
        return _stored(r if a >= 0 else -r)

    # integers take the short way, without the error guard's extra call
    add_slow, sub_slow = guard(add), guard(sub)

    def add_fast(a, b):
        if type(a) is int and type(b) is int:
            return a + b
        return add_slow(a, b)

    def sub_fast(a, b):
        if type(a) is int and type(b) is int:
            return a - b
        return sub_slow(a, b)
    mul_slow = guard(mul)

    def mul_fast(a, b):
        if type(a) is int and type(b) is int:
            r = a * b
            if -0x8000000000000000 <= r <= 0x7FFFFFFFFFFFFFFF:
                return r
        return mul_slow(a, b)
    con.create_function("tw_mul", 2, mul_fast, deterministic=True)
    fn("tw_todecimal", 3, to_decimal)
    fn("tw_variant", 2, sqltypes.make_variant)
    fn("tw_rowversion", 1, lambda n: None if n is None else int(n).to_bytes(8, "big"))
    con.create_function("tw_add", 2, add_fast, deterministic=True)
    con.create_function("tw_sub", 2, sub_fast, deterministic=True)
    fn("tw_div", 2, div)
    for scale in range(39):
        fn("tw_div_s%d" % scale, 2, decimal_quotient(scale))
    fn("tw_mod", 2, mod)

    def length(v):
        if v is None:
            return None
        if isinstance(v, bytes):
            return len(v)
        return sqltypes.utf16_units(str(v).rstrip(" ")) if not isinstance(v, float) \
            else len(repr(v))
    fn("tw_len", 1, length)

    def datalength(v):
        if v is None:
            return None
        if isinstance(v, bytes):
            return len(v)
        if isinstance(v, str):
            return len(v.encode("utf-16-le"))
        return 8 if isinstance(v, float) else 4 if -2 ** 31 <= v < 2 ** 31 else 8
    fn("tw_datalength", 1, datalength)

    def datalength_as(v, kind):
        """DATALENGTH knowing the argument's type: single-byte characters for char, varchar
        and text ("a"); char(n) and nchar(n) always fill their width ("c<bytes>")."""
        if v is None:
            return None
        if kind.startswith("c"):
            return int(kind[1:])
        if kind == "a" and isinstance(v, str):
            return len(v.encode(CHAR_CODEC, "replace"))
        return datalength(v)
    fn("tw_datalength_as", 2, datalength_as)

    def fit(v, units, unicode, fixed):
        """A value cast to (n)char(n) or (n)varchar(n): cut to n characters (UTF-16 units for
        the n-types, without splitting a pair) and padded with blanks for the fixed types."""
        if v is None:
            return None
        text = sqltypes.to_python(sqltypes.SqlType("nvarchar", -1))(v)
        if unicode:
            text = sqltypes.cut_utf16(text, units)
            return text + " " * (units - sqltypes.utf16_units(text)) if fixed else text
        text = text[:units]
        return text.ljust(units) if fixed else text
    fn("tw_fit", 4, fit)
    fn("tw_units", 1, lambda v: None if v is None else sqltypes.utf16_units(str(v)))

    def fits(v, kind, precision, scale):
        """Whether a stored number lies within a real's range or a decimal's digits."""
        if v is None or (isinstance(v, str) and not v.startswith(sqltypes.EXACT)):
            return True
        try:
            d = decimal.Decimal(v.lstrip(sqltypes.EXACT) if isinstance(v, str) else repr(v)
                                if isinstance(v, float) else v)
        except decimal.InvalidOperation:
            return True
        if kind == "real":   # up to half a step above the largest real rounds to it
            return abs(d) < decimal.Decimal("3.4028235677973366e38")
        q = d.quantize(decimal.Decimal(1).scaleb(-scale), decimal.ROUND_HALF_UP, _WIDE)
        return not q or q.adjusted() < precision - scale
    fn("tw_fits", 4, fits)

    def substring(s, start, n):
        if s is None or start is None or n is None:
            return None
        if n < 0:
            raise SqlError(537, "Invalid length parameter passed to the LEFT or SUBSTRING "
                                "function.")
        end = start + n
        start = max(start, 1)
        return s[start - 1:max(end - 1, start - 1)] if end > start else s[:0]
    fn("tw_substring", 3, substring)

    def charindex(needle, hay, start=1):
        if needle is None or hay is None:
            return None
        return str(hay).lower().find(str(needle).lower(), max((start or 1) - 1, 0)) + 1
    fn("tw_charindex", 2, charindex)
    fn("tw_charindex", 3, charindex)

    def left(s, n):
        if s is None or n is None:
            return None
        if n < 0:
            raise SqlError(536, "Invalid length parameter passed to the left function.")
        return s[:n] if isinstance(s, (str, bytes)) else str(s)[:n]
    fn("tw_left", 2, left)

    def right(s, n):
        if s is None or n is None:
            return None
        if n < 0:
            raise SqlError(536, "Invalid length parameter passed to the right function.")
        s = s if isinstance(s, (str, bytes)) else str(s)
        return s[len(s) - n:] if n else s[:0]
    fn("tw_right", 2, right)
    register_dates(fn)
    fn("tw_newid", 0, lambda: str(uuid.uuid4()).upper(), deterministic=False)

    def note_null(v):
        """An aggregate's argument, passed through; a NULL the aggregate will skip is noted for
        the warning SQL Server sends after the rows."""
        if v is None:
            session.null_eliminated = True
        return v
    con.create_function("tw_nn", 1, note_null, deterministic=False)

    fn("tw_db_name", 0, lambda: session.database, deterministic=False)
    fn("tw_db_name", 1, lambda i: session.engine.database_name_by_id(i), deterministic=False)
    fn("tw_db_id", 0, lambda: session.engine.database_id(session.database), deterministic=False)
    fn("tw_db_id", 1, lambda n: session.engine.database_id(n), deterministic=False)
    fn("tw_object_id", 1, lambda n: session.object_id(n), deterministic=False)
    fn("tw_object_id", 2, lambda n, t: session.object_id(n, t), deterministic=False)
    fn("tw_object_name", 1, lambda i: session.object_name(i), deterministic=False)
    fn("tw_object_name", 2, lambda i, d: session.object_name(i, d), deterministic=False)
    fn("tw_object_definition", 1, lambda i: session.object_definition(i), deterministic=False)
    fn("tw_schema_name", 0, lambda: "dbo")
    fn("tw_schema_name", 1, lambda i: session.schema_name(i), deterministic=False)
    fn("tw_user_name", 0, lambda: "dbo")
    fn("tw_user_name", 1, lambda i: "dbo" if i == 1 else None)
    fn("tw_suser_sname", 0, lambda: session.login)
    fn("tw_scope_identity", 0, lambda: session.last_identity, deterministic=False)
    fn("tw_ident_current", 1, lambda n: session.ident_current(n), deterministic=False)
    fn("tw_error_message", 0, lambda: session.last_error_message, deterministic=False)
    fn("tw_error_number", 0, lambda: session.last_error_number, deterministic=False)
    def caught(attr):
        return lambda: getattr(getattr(session, "caught", None), attr, None)
    for attr in ("severity", "state", "line", "procedure"):
        fn("tw_error_" + attr, 0, caught(attr), deterministic=False)
    fn("tw_serverproperty", 1, lambda p: session.engine.server_property(p))

    def concat(*args):
        return "".join(sqltypes.to_python(sqltypes.SqlType("nvarchar", -1))(a) or ""
                       for a in args)
    con.create_function("tw_concat", -1, guard(concat), deterministic=True)
    fn("tw_replicate", 2, lambda s, n: None if s is None or n is None else str(s) * max(n, 0))
    fn("tw_space", 1, lambda n: None if n is None else " " * max(n, 0))
    fn("tw_reverse", 1, lambda s: None if s is None else str(s)[::-1])
    fn("tw_square", 1, lambda x: None if x is None else float(_num(x)) ** 2)
    fn("tw_rand", 0, random.random, deterministic=False)
    fn("tw_rand", 1, lambda seed: random.Random(seed).random())

    def str_(x, length=10, decimals=0):
        if x is None:
            return None
        s = "%.*f" % (decimals, float(_num(x)))
        return ("*" * length) if len(s) > length else s.rjust(length)
    fn("tw_str", 1, str_)
    fn("tw_str", 2, str_)
    fn("tw_str", 3, str_)

    def stuff(s, start, n, new):
        if s is None or start is None or n is None:
            return None
        if start < 1 or start > len(s):
            return None
        return s[:start - 1] + (new or "") + s[start - 1 + n:]
    fn("tw_stuff", 4, stuff)

    def isnumeric(v):
        if v is None:
            return 0
        try:
            decimal.Decimal(str(v).strip())
            return 1
        except decimal.InvalidOperation:
            return 0
    fn("tw_isnumeric", 1, isnumeric)

    def isdate(v):
        try:
            sqltypes.parse_datetime(v)
            return 1
        except (ValueError, TypeError):
            return 0
    fn("tw_isdate", 1, isdate)

    def patindex(pattern, s):
        if pattern is None or s is None:
            return None
        rx = like_to_regex(pattern)
        m = re.search(rx.pattern.lstrip("^").rstrip("$"), s, re.I | re.S)
        return m.start() + 1 if m else 0
    fn("tw_patindex", 2, patindex)

    def fmt(v, f, culture=None):
        if v is None:
            return None
        if isinstance(v, (int, float)) and f and f[0] in "Nn":
            return "{:,.{}f}".format(v, int(f[1:] or 2))
        return str(v)
    fn("tw_format", 2, fmt)
    fn("tw_format", 3, fmt)

    # LIKE with T-SQL's character classes ([a-c], [^a-c]); case-insensitive like the
    # server's default collation
    @functools.lru_cache(maxsize=256)
    def compiled(pattern, escape):
        return like_to_regex(pattern, escape)

    def like(pattern, value, escape=None):
        if pattern is None or value is None:
            return None
        if not isinstance(value, str):
            value = sqltypes.to_python(sqltypes.SqlType("nvarchar", -1))(value)
        return 1 if compiled(str(pattern), escape).match(value) else 0
    fn("like", 2, like)
    fn("like", 3, like)
    # CAST/CONVERT targets
    fn("tw_totext", 1, lambda v: None if v is None else
       sqltypes.to_python(sqltypes.SqlType("nvarchar", -1))(v))

    def toint(v):
        if v is None:
            return None
        if isinstance(v, float):
            return int(v)
        if isinstance(v, str):
            if v.startswith(sqltypes.EXACT):    # a long decimal: its digits before the point
                return _stored(int(decimal.Decimal(v[1:])))
            s = v.strip()
            try:
                return int(s)
            except ValueError:
                raise SqlError(245, "Conversion failed when converting the varchar value '%s' "
                                    "to data type int." % v)
        if isinstance(v, bytes):
            return int.from_bytes(v, "big")
        return v
    fn("tw_toint", 1, toint)

    def tobit(v):
        if v is None:
            return None
        if isinstance(v, str):
            s = v.strip().upper()
            if s in ("TRUE", "FALSE"):
                return 1 if s == "TRUE" else 0
            v = _num(s)
        return 1 if v else 0
    fn("tw_tobit", 1, tobit)

def like_to_regex(pattern: str, escape: str | None = None) -> re.Pattern:
    """T-SQL LIKE pattern (%, _, [abc], [^a-c]) as a regular expression."""
    out = ["^"]
    i = 0
    while i < len(pattern):
        c = pattern[i]
        if escape and c == escape and i + 1 < len(pattern):
            out.append(re.escape(pattern[i + 1]))
            i += 2
            continue
        if c == "%":
            out.append(".*")
        elif c == "_":
            out.append(".")
        elif c == "[":
            j = pattern.find("]", i + 1)
            if j < 0:
                out.append(re.escape(c))
            else:
                body = pattern[i + 1:j]
                neg = body.startswith("^")
                body = body[1:] if neg else body
                out.append("[" + ("^" if neg else "") + body.replace("\\", "\\\\") + "]")
                i = j
        else:
            out.append(re.escape(c))
        i += 1
    out.append("$")
    return re.compile("".join(out), re.I | re.S)
