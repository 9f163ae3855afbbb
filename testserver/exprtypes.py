# SPDX-License-Identifier: GPL-3.0-or-later
"""The SQL Server type of a select-list expression that is not a plain column.

Works on the expression's tokens (after tsql_ops rewriting, so tw_add/tw_mul/tw_div/tw_mod stand
for +, *, / and %). Answers None when it cannot tell; the caller then types the column from its values.
"""
from __future__ import annotations

from typing import Callable, Optional

import sqltypes
from sqltypes import SqlType
from tsql_lexer import HEX, IDENT, NSTR, NUM, OP, QIDENT, STR, SYSVAR, VAR, Token
from tsql_ops import _match, _match_case, split_case
from tsql_common import parse_type, split_commas
from tsql_functions import _DATEPART_FUNCS, _RENAMES

INT = SqlType("int")
BIGINT = SqlType("bigint")
FLOAT = SqlType("float", 0, 53)
DATETIME = SqlType("datetime")
NVARCHAR128 = SqlType("nvarchar", 128)

SYSVAR_TYPES = {
    "@@ROWCOUNT": INT, "@@TRANCOUNT": INT, "@@ERROR": INT, "@@SPID": SqlType("smallint"),
    "@@VERSION": SqlType("nvarchar", 300), "@@SERVERNAME": NVARCHAR128,
    "@@SERVICENAME": NVARCHAR128, "@@LANGUAGE": NVARCHAR128, "@@IDENTITY":
    SqlType("numeric", 0, 38, 0), "@@FETCH_STATUS": INT, "@@MAX_PRECISION": SqlType("tinyint"),
    "@@OPTIONS": INT, "@@DATEFIRST": SqlType("tinyint"), "@@TEXTSIZE": INT,
    "@@LOCK_TIMEOUT": INT, "@@NESTLEVEL": INT, "@@PROCID": INT,
}

_SAME_AS_ARG = {"ISNULL", "IFNULL", "UPPER", "LOWER", "LTRIM", "RTRIM", "TRIM", "REPLACE",
                "MIN", "MAX", "ABS", "ROUND", "FLOOR", "CEILING", "CEIL", "TW_LEFT", "TW_RIGHT",
                "TW_SUBSTRING", "TW_REVERSE", "TW_STUFF", "FIRST_VALUE", "LAST_VALUE", "LAG",
                "LEAD", "SIGN", "TW_REPLICATE"}
_FIXED = {
    "COUNT": INT, "TW_LEN": INT, "TW_DATALENGTH": INT, "TW_CHARINDEX": INT, "TW_YEAR": INT,
    "TW_MONTH": INT, "TW_DAY": INT, "TW_DATEPART": INT, "TW_DATEDIFF": INT,
    "ROW_NUMBER": BIGINT, "RANK": BIGINT, "DENSE_RANK": BIGINT, "NTILE": BIGINT,
    "TW_GETDATE": DATETIME, "TW_GETUTCDATE": DATETIME,
    "TW_SYSDATETIME": SqlType("datetime2", 0, 0, 7),
    "TW_SYSUTCDATETIME": SqlType("datetime2", 0, 0, 7),
    "TW_SYSDATETIMEOFFSET": SqlType("datetimeoffset", 0, 0, 7),
    "TW_NEWID": SqlType("uniqueidentifier"), "TW_DB_NAME": NVARCHAR128, "TW_DB_ID":
    SqlType("smallint"), "TW_OBJECT_ID": INT, "TW_OBJECT_NAME": NVARCHAR128,
    "TW_OBJECT_DEFINITION": SqlType("nvarchar", -1),
    "TW_SCHEMA_NAME": NVARCHAR128, "TW_USER_NAME": NVARCHAR128, "TW_SUSER_SNAME": NVARCHAR128,
    "TW_SCOPE_IDENTITY": SqlType("numeric", 0, 38, 0), "TW_IDENT_CURRENT":
    SqlType("numeric", 0, 38, 0), "TW_ISNUMERIC": INT, "TW_ISDATE": INT,
    "TW_DATENAME": SqlType("nvarchar", 30), "TW_SQUARE": FLOAT, "SQRT": FLOAT, "EXP": FLOAT,
    "LN": FLOAT, "LOG10": FLOAT, "POW": FLOAT, "PI": FLOAT, "TW_RAND": FLOAT, "SIN": FLOAT,
    "COS": FLOAT, "TAN": FLOAT, "ASIN": FLOAT, "ACOS": FLOAT, "ATAN": FLOAT, "ATAN2": FLOAT,
    "UNICODE": INT, "TW_PATINDEX": INT, "TW_STR": SqlType("varchar", 10),
    "TW_EOMONTH": SqlType("date"), "TW_DATEFROMPARTS": SqlType("date"),
    "TW_SPACE": SqlType("varchar", 8000), "CHAR": SqlType("char", 1),
    "TW_FORMAT": SqlType("nvarchar", 4000), "TW_ERROR_MESSAGE": SqlType("nvarchar", 4000),
    "TW_ERROR_NUMBER": INT, "TW_ERROR_SEVERITY": INT, "TW_ERROR_STATE": INT,
    "TW_ERROR_LINE": INT, "TW_ERROR_PROCEDURE": NVARCHAR128, "TW_SERVERPROPERTY": SqlType("sql_variant"),
}

ColumnLookup = Callable[[list[str]], Optional[SqlType]]


def _prec(t: SqlType) -> int:
    try:
        return sqltypes.PRECEDENCE.index(t.name)
    except ValueError:
        return len(sqltypes.PRECEDENCE)


def _as_decimal(t: SqlType) -> tuple[int, int]:
    if t.name in ("decimal", "numeric") or (t.name == "int" and t.precision):
        return t.precision, t.scale
    return {"bit": (1, 0), "tinyint": (3, 0), "smallint": (5, 0), "int": (10, 0),
            "bigint": (19, 0), "money": (19, 4), "smallmoney": (10, 4)}.get(t.name, (18, 0))


def combine(op: str, a: SqlType, b: SqlType) -> SqlType:
    """Result type of a op b, following SQL Server's precedence and decimal rules."""
    if op == "+" and a.name in sqltypes.CHAR_TYPES and b.name in sqltypes.CHAR_TYPES:
        unicode = a.is_unicode or b.is_unicode
        name = "nvarchar" if unicode else "varchar"
        if a.length < 0 or b.length < 0 or a.name in ("text", "ntext") or \
                b.name in ("text", "ntext"):
            return SqlType(name, -1)
        n = a.length + b.length
        return SqlType(name, n if n <= (4000 if unicode else 8000) else -1)
    hi = a if _prec(a) <= _prec(b) else b
    if hi.name in ("decimal", "numeric") or (hi.name in ("money", "smallmoney") and
                                             op in "*/"):
        (p1, s1), (p2, s2) = _as_decimal(a), _as_decimal(b)
        if op in "+-":
            s = max(s1, s2)
            p = s + max(p1 - s1, p2 - s2) + 1
        elif op == "*":
            p, s = p1 + p2 + 1, s1 + s2
        elif op == "/":
            s = max(6, s1 + p2 + 1)
            p = p1 - s1 + s2 + s
        else:
            s = max(s1, s2)
            p = min(p1 - s1, p2 - s2) + s
        if p > 38:
            s = max(min(s, 6), s - (p - 38))
            p = 38
        return SqlType("numeric", 0, p, s)
    if hi.name in sqltypes.CHAR_TYPES:    # '1' + 2 converts the string to the number's type
        lo = b if hi is a else a
        return lo if lo.name not in sqltypes.CHAR_TYPES else hi
    return INT if hi.name == "int" else hi


def _operand(toks: list[Token], lookup: ColumnLookup) -> Optional[SqlType]:
    """An operand's type; an int constant meets a decimal as decimal(digits, 0), so 1.0 / 3 is
    0.333333 and not 0.333333333333."""
    digits = toks[1:] if len(toks) == 2 and toks[0].is_op("-", "+") else toks
    if len(digits) == 1 and digits[0].kind == NUM and digits[0].text.isdigit() and \
            int(digits[0].text) < 2 ** 31:
        return SqlType("int", 0, len(str(int(digits[0].text))), 0)
    return infer(toks, lookup)


def infer(toks: list[Token], lookup: ColumnLookup) -> Optional[SqlType]:
    if not toks:
        return None
    # strip enclosing brackets
    while toks[0].is_op("(") and _match(toks, 0) == len(toks) - 1:
        toks = toks[1:-1]
        if not toks:
            return None
    if len(toks) == 1:
        return _single(toks[0], lookup)
    if toks[0].is_op("-", "+", "~"):
        return infer(toks[1:], lookup)
    t0 = toks[0]
    if t0.is_kw("CASE"):
        end = _match_case(toks, 0)
        if end == len(toks) - 1:
            return _case(toks[1:-1], lookup)
    if t0.kind == IDENT and len(toks) > 1 and toks[1].is_op("("):
        close = _match(toks, 1)
        if close == len(toks) - 1:
            return _function(t0.upper, toks[2:close], lookup)
        if toks[close + 1:] and toks[close + 1].is_kw("OVER"):
            return _function(t0.upper, toks[2:close], lookup)
    if all(t.kind in (IDENT, QIDENT) or t.is_op(".") for t in toks):
        return lookup([t.value for t in toks if t.kind in (IDENT, QIDENT)])
    # binary operators at the top level
    for ops in (("||",), ("-",), ("*",)):
        depth = 0
        for i in range(len(toks) - 1, 0, -1):
            t = toks[i]
            if t.is_op(")"):
                depth += 1
            elif t.is_op("("):
                depth -= 1
            elif depth == 0 and t.kind == OP and t.text in ops and \
                    not toks[i - 1].is_op("(", ",", "*", "-", "+", "/"):
                a, b = _operand(toks[:i], lookup), _operand(toks[i + 1:], lookup)
                if a is None or b is None:
                    return None
                return combine("+" if t.text == "||" else t.text, a, b)
    return None


def _single(t: Token, lookup: ColumnLookup) -> Optional[SqlType]:
    if t.kind == NUM:
        txt = t.text
        if "e" in txt.lower():
            return FLOAT
        if "." in txt:
            whole, frac = txt.split(".")
            digits = len(whole.lstrip("0")) + len(frac)
            return SqlType("numeric", 0, max(digits, len(frac), 1), len(frac))
        v = int(txt)
        if v < 2 ** 31:
            return INT
        return SqlType("numeric", 0, len(txt), 0)
    if t.kind == STR:
        return SqlType("varchar", max(len(t.value), 1))
    if t.kind == NSTR:
        return SqlType("nvarchar", max(len(t.value), 1))
    if t.kind == HEX:
        return SqlType("varbinary", max(len(t.value), 1))
    if t.kind == VAR:
        return lookup([t.value])
    if t.kind == SYSVAR:
        return SYSVAR_TYPES.get(t.value.upper())
    if t.kind == IDENT and t.upper == "NULL":
        return INT
    if t.kind in (IDENT, QIDENT):
        return lookup([t.value])
    return None


def _case(body: list[Token], lookup: ColumnLookup) -> Optional[SqlType]:
    results = [part for keyword, part in split_case(body)
               if keyword is not None and keyword.upper in ("THEN", "ELSE")]
    best: Optional[SqlType] = None
    for r in results:
        if len(r) == 1 and r[0].is_kw("NULL"):
            continue
        t = infer(r, lookup)
        if t is None:
            return None
        if best is None or _prec(t) < _prec(best):
            best = t
        elif t.name == best.name and t.length > best.length >= 0:
            best = t
    return best


def _function(name: str, args: list[Token], lookup: ColumnLookup) -> Optional[SqlType]:
    if name in ("CAST", "TRY_CAST"):
        depth = 0
        for i, t in enumerate(args):
            if t.is_op("("):
                depth += 1
            elif t.is_op(")"):
                depth -= 1
            elif depth == 0 and t.is_kw("AS"):
                return parse_type(args[i + 1:], cast=True)
        return None
    parts = split_commas(args)
    if name in ("CONVERT", "TRY_CONVERT") and parts:
        return parse_type(parts[0], cast=True)
    name = (_RENAMES.get(name) or _DATEPART_FUNCS.get(name) or name).upper()
    if name in ("TW_ADD", "TW_SUB", "TW_MUL", "TW_DIV", "TW_MOD") and len(parts) == 2:
        a, b = _operand(parts[0], lookup), _operand(parts[1], lookup)
        if a is None or b is None:
            return None
        return combine({"TW_ADD": "+", "TW_SUB": "-", "TW_MUL": "*", "TW_DIV": "/", "TW_MOD": "%"}[name],
                       a, b)
    if name in _FIXED:
        return _FIXED[name]
    if name == "COUNT" or name == "COUNT_BIG":
        return INT
    if name in ("ISNULL", "IFNULL", "COALESCE") and parts:
        for p in parts:
            t = infer(p, lookup)
            if t is not None:
                return t
        return None
    if name == "IIF" and len(parts) == 3:
        return infer(parts[1], lookup) or infer(parts[2], lookup)
    if name == "NULLIF" and parts:
        return infer(parts[0], lookup)
    if name == "TW_DATEADD" and len(parts) == 3:
        t = infer(parts[2], lookup)
        return t if t is not None and t.name in sqltypes.DATE_TYPES else DATETIME
    if name in ("SUM", "AVG") and parts:
        t = infer(parts[-1], lookup)
        if t is None:
            return None
        if t.name in ("tinyint", "smallint", "bit"):
            return INT
        if t.name in ("decimal", "numeric"):
            return SqlType("numeric", 0, 38, t.scale if name == "SUM" else max(t.scale, 6))
        if t.name in ("smallmoney",):
            return SqlType("money", 0, 19, 4)
        if t.name in ("real",):
            return FLOAT
        return t
    if name == "TW_CONCAT":
        total, unicode, mx = 0, False, False
        for p in parts:
            t = infer(p, lookup)
            if t is None:
                return SqlType("nvarchar", 4000)
            unicode = unicode or t.is_unicode
            if t.length < 0:
                mx = True
            total += t.length if t.name in sqltypes.CHAR_TYPES else 30
        name_ = "nvarchar" if unicode else "varchar"
        return SqlType(name_, -1 if mx or total > (4000 if unicode else 8000) else max(total, 1))
    if name in _SAME_AS_ARG and parts:
        t = infer(parts[0], lookup)
        if t is not None and name in ("TW_LEFT", "TW_RIGHT", "TW_SUBSTRING") and \
                t.name in ("char", "nchar"):
            return SqlType("n" * t.is_unicode + "varchar", t.length)
        return t
    return None
