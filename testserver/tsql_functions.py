# SPDX-License-Identifier: GPL-3.0-or-later
"""T-SQL built-in function calls in translation: names mapped to SQLite's or the session's tw_*
functions, date parts passed as text, CAST and CONVERT to SQLite's storage classes."""
from __future__ import annotations

import sqltypes
from results import SqlError
from tsql_common import (Later, Translation, parse_type, split_commas, sql_literal,
                         syntax_error, unsupported)
from tsql_lexer import IDENT, QIDENT, STR, Token

_RENAMES = {
    "ISNULL": "ifnull", "LEN": "tw_len", "DATALENGTH": "tw_datalength", "SUBSTRING": "tw_substring",
    "CHARINDEX": "tw_charindex", "LEFT": "tw_left", "RIGHT": "tw_right", "NEWID": "tw_newid",
    "GETDATE": "tw_getdate", "SYSDATETIME": "tw_sysdatetime", "GETUTCDATE": "tw_getutcdate",
    "SYSUTCDATETIME": "tw_sysutcdatetime", "SYSDATETIMEOFFSET": "tw_sysdatetimeoffset",
    "YEAR": "tw_year", "MONTH": "tw_month", "DAY": "tw_day", "DB_NAME": "tw_db_name",
    "DB_ID": "tw_db_id", "OBJECT_ID": "tw_object_id", "CONCAT": "tw_concat",
    "REPLICATE": "tw_replicate", "SPACE": "tw_space", "REVERSE": "tw_reverse", "STR": "tw_str",
    "COUNT_BIG": "count", "CEILING": "ceil", "SQUARE": "tw_square", "USER_NAME": "tw_user_name",
    "SUSER_SNAME": "tw_suser_sname", "SUSER_NAME": "tw_suser_sname", "SCHEMA_NAME": "tw_schema_name",
    "OBJECT_NAME": "tw_object_name", "OBJECT_DEFINITION": "tw_object_definition", "SERVERPROPERTY": "tw_serverproperty", "ISNUMERIC": "tw_isnumeric",
    "ISDATE": "tw_isdate", "RAND": "tw_rand", "FLOOR": "floor", "POWER": "pow", "LOG": "ln",
    "LOG10": "log10", "ASCII": "unicode", "UNICODE": "unicode", "CHAR": "char", "NCHAR": "char",
    "STUFF": "tw_stuff", "EOMONTH": "tw_eomonth", "SIGN": "sign", "ATN2": "atan2",
    "DATEFROMPARTS": "tw_datefromparts", "FORMAT": "tw_format", "PATINDEX": "tw_patindex",
    "SCOPE_IDENTITY": "tw_scope_identity", "IDENT_CURRENT": "tw_ident_current",
    "ERROR_MESSAGE": "tw_error_message", "ERROR_NUMBER": "tw_error_number",
    "ERROR_SEVERITY": "tw_error_severity", "ERROR_STATE": "tw_error_state",
    "ERROR_LINE": "tw_error_line", "ERROR_PROCEDURE": "tw_error_procedure",
}
_DATEPART_FUNCS = {"DATEADD": "tw_dateadd", "DATEDIFF": "tw_datediff", "DATEPART": "tw_datepart",
                   "DATENAME": "tw_datename", "DATEDIFF_BIG": "tw_datediff"}
_NO_PAREN_FUNCS = {"CURRENT_TIMESTAMP": "tw_getdate()", "CURRENT_USER": "'dbo'",
                   "SESSION_USER": "'dbo'", "SYSTEM_USER": "'sa'", "USER": "'dbo'"}


# Aggregates that skip NULLs, with the warning SQL Server gives for it.
_AGGREGATES = frozenset(("SUM", "AVG", "MIN", "MAX", "COUNT"))

class FunctionsMixin:
    """The function-call part of the translator (see tsql_translate._Emitter)."""

    def function(self, i: int, t: Token) -> int:
        u = t.upper
        j = self.match(i + 1)
        if u in ("CAST", "TRY_CAST"):
            return self.cast(i, j)
        if u in ("CONVERT", "TRY_CONVERT"):
            return self.convert(i, j)
        if u == "DATALENGTH":
            return self.datalength(i, j)
        if u in _DATEPART_FUNCS:
            part = self.peek(i + 2)
            if part is None or part.kind not in (IDENT, QIDENT, STR):
                raise syntax_error(part)
            self.emit(_DATEPART_FUNCS[u] + "(" + sql_literal(part.value.lower()))
            self.push_level()
            return i + 3
        if u == "TW_DIV":
            # a decimal quotient depends on the operands' declared types, which the stored values
            # do not carry (36778.00 is kept as the integer 36778): name the result's scale
            whole = self.t[i:j + 1]
            self.out.append(Later(lambda tr, ctx=self.ctx: _division(whole, ctx, tr)))
            return i + 1
        if u in _AGGREGATES and j > i + 2 and not self.t[i + 2].is_op("*"):
            # The argument goes through tw_nn, which notes a NULL the aggregate skips.
            distinct = self.t[i + 2].is_kw("DISTINCT") or self.t[i + 2].is_kw("ALL")
            self.emit(t.value + "(" + (self.t[i + 2].text + " " if distinct else "") + "tw_nn(")
            self.push_level()
            self.levels[-1].close = "))"
            return i + (3 if distinct else 2)
        if u in ("IIF", "COALESCE", "NULLIF", "ABS", "ROUND", "UPPER", "LOWER", "LTRIM", "RTRIM",
                 "TRIM", "REPLACE", "MIN", "MAX", "SUM", "AVG", "COUNT", "SQRT", "EXP", "PI",
                 "SIN", "COS", "TAN", "ASIN", "ACOS", "ATAN", "DEGREES", "RADIANS",
                 "ROW_NUMBER", "RANK", "DENSE_RANK", "NTILE", "LAG", "LEAD", "FIRST_VALUE",
                 "LAST_VALUE", "EXISTS") or u.startswith("TW_"):
            self.emit(t.value)
            return i + 1
        if u in _RENAMES:
            self.emit(_RENAMES[u])
            return i + 1
        if u in ("STRING_AGG", "STRING_SPLIT", "OPENJSON", "JSON_VALUE", "CHOOSE", "TRANSLATE",
                 "CHECKSUM", "HASHBYTES", "COMPRESS"):
            raise unsupported(u)
        raise SqlError(195, "'%s' is not a recognized built-in function name." % t.value, 15,
                       aborts_batch=True)

    def cast(self, i: int, j: int) -> int:
        inner = self.t[i + 2:j]
        depth = 0
        k = None
        for idx, x in enumerate(inner):
            if x.is_op("("):
                depth += 1
            elif x.is_op(")"):
                depth -= 1
            elif depth == 0 and x.is_kw("AS"):
                k = idx
        if k is None:
            raise syntax_error(self.t[j])
        target = parse_type(inner[k + 1:], cast=True)
        self._emit_cast(inner[:k], target)
        return j + 1

    def datalength(self, i: int, j: int) -> int:
        """DATALENGTH counts bytes of the argument's type, which the value alone does not tell."""
        from tsql_translate import translate_expression
        expr = self.t[i + 2:j]
        sub = Translation()
        translate_expression(expr, self.ctx, sub)
        self.tr.params.extend(sub.params)
        self.out.append(" tw_datalength_as(")
        self.out.extend(sub.pieces)
        self.out.append(", ")
        self.out.append(Later(lambda tr, ctx=self.ctx: sql_literal(_length_kind(expr, ctx, tr))))
        self.out.append(")")
        return j + 1

    def convert(self, i: int, j: int) -> int:
        inner = self.t[i + 2:j]
        parts = split_commas(inner)
        if len(parts) < 2:
            raise syntax_error(self.t[j])
        target = parse_type(parts[0], cast=True)
        self._emit_cast(parts[1], target, parts[2] if len(parts) > 2 else None)
        return j + 1

    def _emit_cast(self, expr: list[Token], target: sqltypes.SqlType, style=None) -> None:
        from tsql_translate import translate_expression
        sub = Translation()
        translate_expression(expr, self.ctx, sub)
        if sub.params:
            self.tr.params.extend(sub.params)
        body = sub.pieces
        if target.name in sqltypes.CHAR_TYPES:
            # A datetimeoffset as SQL Server writes it: a space before the offset, which the
            # stored form lacks (the source's type is known once its tables are).
            def open_text(tr, ctx=self.ctx):
                source = _type_of(expr, ctx, tr)
                return " tw_offset_text(" if source is not None and source.name == "datetimeoffset" else " ("
            body = [Later(open_text)] + list(body) + [")"]
        if target.name in ("decimal", "numeric", "money", "smallmoney"):
            # exact: a double would lose digits past its 15th
            self.out.append(" tw_todecimal(")
            self.out.extend(body)
            self.out.append(", %d, %d)" % (target.precision, target.scale))
        elif target.name in sqltypes.DATE_TYPES:
            fn = {"date": "tw_todate", "time": "tw_totime"}.get(target.name, "tw_todatetime")
            self.out.append(" %s(" % fn)
            self.out.extend(body)
            self.out.append(")")
        elif target.name == "sql_variant":
            # the value keeps its own type, which the wire form of sql_variant carries
            self.out.append(" tw_variant(")
            self.out.extend(body)
            self.out.append(", ")
            self.out.append(Later(lambda tr, ctx=self.ctx: sql_literal(_variant_spec(expr, ctx, tr))))
            self.out.append(")")
        elif target.name == "bit":
            self.out.append(" tw_tobit(")
            self.out.extend(body)
            self.out.append(")")
        elif target.name in sqltypes.CHAR_TYPES and target.length > 0:
            self.out.append(" tw_fit(")
            self.out.extend(body)
            self.out.append(", %d, %d, %d)" % (target.length, target.is_unicode,
                                                target.name in ("char", "nchar")))
        elif target.name in sqltypes.CHAR_TYPES:
            self.out.append(" tw_totext(")
            self.out.extend(body)
            self.out.append(")")
        elif target.name in sqltypes.INT_TYPES:
            self.out.append(" tw_toint(")
            self.out.extend(body)
            self.out.append(")")
        else:
            self.out.append(" CAST(")
            self.out.extend(body)
            self.out.append(" AS %s)" % sqltypes.sqlite_cast_type(target))


def _type_of(expr: list[Token], ctx, tr: Translation):
    """The SQL Server type of an expression, once the statement's tables are known (None when it
    cannot be told)."""
    import exprtypes
    lookup = getattr(ctx, "column_type", None)
    try:
        return exprtypes.infer(expr, lambda parts: lookup(tr, parts) if lookup else None)
    except (SqlError, LookupError, ValueError):    # a guess only: the value decides then
        return None


def _division(whole: list[Token], ctx, tr: Translation) -> str:
    """tw_div_sN when the quotient is a decimal of scale N, else the run-time tw_div."""
    t = _type_of(whole, ctx, tr)
    if t is not None and t.name in ("decimal", "numeric"):
        return " tw_div_s%d" % t.scale
    return " tw_div"


def _variant_spec(expr: list[Token], ctx, tr: Translation) -> str:
    """The declared type of an expression cast to sql_variant ("" when it cannot be told)."""
    t = _type_of(expr, ctx, tr)
    return "" if t is None or t.name == "sql_variant" else sqltypes.decltype(t)


def _length_kind(expr: list[Token], ctx, tr: Translation) -> str:
    t = _type_of(expr, ctx, tr)
    if t is None:
        return ""
    if t.name in ("char", "nchar") and t.length > 0:
        return "c%d" % t.max_length
    return "a" if t.name in ("char", "varchar", "text") else ""
