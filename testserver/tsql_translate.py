"""T-SQL query statements (SELECT, INSERT, UPDATE, DELETE, WITH) translated to SQLite.

This is the one place where T-SQL becomes SQLite. The rules:
- Names: [bracketed] and "quoted" identifiers become SQLite "quoted" ones. A table name in a table
  position (after FROM, JOIN, INTO, UPDATE, DELETE, and after commas in a FROM list) may have one
  to three parts, db.schema.name, db..name, schema.name or name; a missing database is the current
  one and a missing schema is dbo. Each database is an ATTACHed SQLite file named after it, and
  schema and name together form the SQLite table name: Shop.dbo.Customers -> "Shop"."dbo.Customers"
  AS "Customers" (the alias keeps Customers.Name and dbo.Customers.Name working). #name is a
  temporary table of the session. System views (sys.*, INFORMATION_SCHEMA.*) are temporary tables
  the session fills before the statement runs. Table hints WITH (NOLOCK) are dropped.
- SELECT TOP n / TOP (n) and ORDER BY ... OFFSET n ROWS FETCH NEXT m ROWS ONLY become LIMIT/OFFSET.
- INSERT without INTO and DELETE without FROM get the missing word.
- Literals: N'x' -> 'x', 0x0A -> X'0A'; @variables and most @@values become bound parameters
  (values are never pasted into the SQL text); @@ROWCOUNT and friends are read when the statement
  starts.
- Functions are mapped to SQLite's or to the session's Python functions (tw_*): GETDATE, ISNULL,
  LEN, DATALENGTH, CHARINDEX, LEFT, RIGHT, DATEADD, DATEDIFF, DATEPART, YEAR, MONTH, DAY, NEWID,
  DB_NAME, OBJECT_ID, CONCAT, CAST/CONVERT (to SQLite's storage class, decimals rounded to their
  scale), SCOPE_IDENTITY, COUNT_BIG, ...; '+', '/' and '%' see tsql_ops.
- select_name = expr becomes expr AS select_name.
- Constructs that have no faithful translation raise SqlError naming them ("The test server does
  not support 'MERGE'."): MERGE, PIVOT, APPLY, OUTPUT, SELECT INTO, FOR XML, TOP PERCENT/WITH TIES,
  table-valued functions, user-defined functions, DELETE/UPDATE with TOP.
"""
from __future__ import annotations

from dataclasses import dataclass, field
from typing import Any, Optional

import sqltypes
import tsql_ops
from results import SqlError
from tsql_lexer import HEX, IDENT, NSTR, NUM, OP, QIDENT, STR, SYSVAR, VAR, Token

UNSUPPORTED_CODE = 40001


def unsupported(what: str) -> SqlError:
    return SqlError(UNSUPPORTED_CODE, "The test server does not support '%s'." % what, 16,
                    aborts_batch=True)


def syntax_error(t: Optional[Token]) -> SqlError:
    if t is None:
        return SqlError(102, "Incorrect syntax near ')'.", 15, aborts_batch=True)
    if t.kind == IDENT and t.upper in tsql_ops.KEYWORDS:
        return SqlError(156, "Incorrect syntax near the keyword '%s'." % t.upper, 15,
                        aborts_batch=True)
    text = t.value if t.kind in (IDENT, QIDENT) else t.text
    return SqlError(102, "Incorrect syntax near '%s'." % text, 15, aborts_batch=True)


def quote(name: str) -> str:
    """An identifier for SQLite; backticks, because SQLite reads an unknown "name" as a string."""
    return "`" + name.replace("`", "``") + "`"


def bracket(name: str) -> str:
    """A T-SQL [bracketed] identifier."""
    return "[" + name.replace("]", "]]") + "]"


def sql_literal(v: Any) -> str:
    if v is None:
        return "NULL"
    if isinstance(v, (int, float)):
        return repr(v)
    if isinstance(v, bytes):
        return "X'%s'" % v.hex()
    return "'" + str(v).replace("'", "''") + "'"


@dataclass
class TableRef:
    database: str
    schema: str
    name: str
    sql: str                   # how SQLite names it
    object_id: int = 0
    kind: str = "U"            # U table, V view, S system view, T temporary table

    @property
    def display(self) -> str:
        return "%s.%s" % (self.schema, self.name)


@dataclass
class SelectItem:
    tokens: list[Token]        # the expression, after operator rewriting
    alias: Optional[str] = None
    star: bool = False


@dataclass
class Translation:
    pieces: list = field(default_factory=list)     # str, or _Param
    params: list = field(default_factory=list)
    items: list[SelectItem] = field(default_factory=list)
    tables: dict = field(default_factory=dict)     # alias (lower) -> TableRef
    target: Optional[TableRef] = None              # INSERT/UPDATE/DELETE target
    insert_columns: list[str] = field(default_factory=list)
    kind: str = ""
    source_start: Optional[int] = None             # piece where an INSERT's rows begin

    @property
    def sql(self) -> str:
        return "".join("?" if isinstance(p, _Param) else p for p in self.pieces)

    @property
    def probe_sql(self) -> str:
        """The SQL with NULL for every parameter (views cannot hold parameters)."""
        return "".join("NULL" if isinstance(p, _Param) else p for p in self.pieces)


class _Param:
    pass


class Context:
    """What translation needs from the session."""

    def resolve_table(self, parts: list[str], written: str) -> TableRef:
        raise NotImplementedError

    def variable(self, name: str) -> Any:
        raise NotImplementedError

    def sysvar(self, name: str) -> Any:
        raise NotImplementedError


# Function names that map one to one.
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
    "OBJECT_NAME": "tw_object_name", "SERVERPROPERTY": "tw_serverproperty", "ISNUMERIC": "tw_isnumeric",
    "ISDATE": "tw_isdate", "RAND": "tw_rand", "FLOOR": "floor", "POWER": "pow", "LOG": "ln",
    "LOG10": "log10", "ASCII": "unicode", "UNICODE": "unicode", "CHAR": "char", "NCHAR": "char",
    "STUFF": "tw_stuff", "EOMONTH": "tw_eomonth", "SIGN": "sign", "ATN2": "atan2",
    "DATEFROMPARTS": "tw_datefromparts", "FORMAT": "tw_format", "PATINDEX": "tw_patindex",
    "SCOPE_IDENTITY": "tw_scope_identity", "IDENT_CURRENT": "tw_ident_current",
    "ERROR_MESSAGE": "tw_error_message", "ERROR_NUMBER": "tw_error_number",
}
_DATEPART_FUNCS = {"DATEADD": "tw_dateadd", "DATEDIFF": "tw_datediff", "DATEPART": "tw_datepart",
                   "DATENAME": "tw_datename", "DATEDIFF_BIG": "tw_datediff"}
_NO_PAREN_FUNCS = {"CURRENT_TIMESTAMP": "tw_getdate()", "CURRENT_USER": "'dbo'",
                   "SESSION_USER": "'dbo'", "SYSTEM_USER": "'sa'", "USER": "'dbo'"}
_UNSUPPORTED_WORDS = {"MERGE": "MERGE", "PIVOT": "PIVOT", "UNPIVOT": "UNPIVOT", "APPLY": "APPLY",
                      "OUTPUT": "OUTPUT", "CONTAINS": "CONTAINS", "FREETEXT": "FREETEXT",
                      "OPENQUERY": "OPENQUERY", "OPENROWSET": "OPENROWSET",
                      "TABLESAMPLE": "TABLESAMPLE", "GROUPING": "GROUPING SETS"}
# Words after which an identifier is not a table alias.
_NOT_ALIAS = tsql_ops.KEYWORDS | {"NATURAL", "USING", "LIMIT", "GO", "MERGE", "PIVOT",
                                  "UNPIVOT", "OPTION", "FOR", "WINDOW", "CROSS", "OUTER"}
_TABLE_HINTS = ("NOLOCK", "READUNCOMMITTED", "READCOMMITTED", "ROWLOCK", "PAGLOCK", "TABLOCK",
                "TABLOCKX", "UPDLOCK", "HOLDLOCK", "XLOCK", "NOWAIT", "READPAST",
                "SERIALIZABLE", "REPEATABLEREAD", "INDEX", "FORCESEEK", "FORCESCAN")
_ITEM_END = {"FROM", "INTO", "WHERE", "GROUP", "ORDER", "HAVING", "UNION", "EXCEPT", "INTERSECT",
             "OPTION", "FOR"}


@dataclass
class _Level:
    clause: str = ""
    limit: Optional["Translation"] = None
    item_start: int = -1        # index in tokens where the current select item begins
    alias: Optional[str] = None # alias of the current item given as alias = expr
    alias_out: int = -1
    record_items: bool = False


def translate(tokens: list[Token], ctx: Context, kind: str = "") -> Translation:
    """Translate one statement (SELECT/INSERT/UPDATE/DELETE/WITH) to SQLite."""
    toks = tsql_ops.rewrite(tokens)
    tr = Translation(kind=kind or (tokens[0].upper if tokens else ""))
    _Emitter(toks, ctx, tr).run()
    return tr


def translate_expression(tokens: list[Token], ctx: Context, tr: Translation) -> None:
    """Translate an expression (no table positions) into tr.pieces."""
    _Emitter(tsql_ops.rewrite(tokens), ctx, tr, expression=True).run()


class _Emitter:
    def __init__(self, toks: list[Token], ctx: Context, tr: Translation, expression=False):
        self.t = toks
        self.ctx = ctx
        self.tr = tr
        self.out = tr.pieces
        self.expression = expression
        self.levels = [_Level()]
        self.expect_table = False
        self.head = "" if expression or not toks else toks[0].upper
        if self.head == "WITH":
            self.head = _main_word(toks)
        self.ctes = _cte_names(toks) if toks and toks[0].is_kw("WITH") else set()
        self.depth0_select_seen = False

    # -- helpers --
    def peek(self, i: int) -> Optional[Token]:
        return self.t[i] if 0 <= i < len(self.t) else None

    def emit(self, s: str) -> None:
        if self.out and isinstance(self.out[-1], str) and self.out[-1] and s and \
                (self.out[-1][-1].isalnum() or self.out[-1][-1] in "_\"'?)") and \
                (s[0].isalnum() or s[0] in "_\"'?(@"):
            self.out.append(" ")
        elif self.out and isinstance(self.out[-1], _Param) and s and (s[0].isalnum() or s[0] in "_\"'"):
            self.out.append(" ")
        self.out.append(s)

    def emit_param(self, value: Any) -> None:
        if self.out and isinstance(self.out[-1], str) and self.out[-1] and \
                (self.out[-1][-1].isalnum() or self.out[-1][-1] == '"'):
            self.out.append(" ")
        self.out.append(_Param())
        self.tr.params.append(sqltypes.to_sqlite(value))

    def mark_source(self) -> None:
        if self.head == "INSERT" and self.tr.source_start is None:
            self.tr.source_start = len(self.out)

    def emit_limit(self, sub: "Translation") -> None:
        self.out.append(" LIMIT ")
        self.out.extend(sub.pieces)
        self.tr.params.extend(sub.params)

    def match(self, i: int) -> int:
        return tsql_ops._match(self.t, i)

    # -- main loop --
    def run(self) -> None:
        i = 0
        n = len(self.t)
        while i < n:
            i = self.step(i)
        self.end_item(n)
        lvl = self.levels[0]
        if lvl.limit is not None:
            self.emit_limit(lvl.limit)

    def step(self, i: int) -> int:
        t = self.t[i]
        lvl = self.levels[-1]
        if self.expect_table and not t.is_op("("):
            self.expect_table = False
            return self.table(i)
        if self.expect_table:
            self.expect_table = False
        if t.kind == OP:
            return self.op(i, t, lvl)
        if t.kind == IDENT:
            return self.word(i, t, lvl)
        if t.kind == QIDENT:
            return self.name(i)
        if t.kind in (STR, NSTR):
            if lvl.record_items and lvl.item_start == i and self.is_alias_eq(i):
                return self.alias_eq(i, lvl)
            self.emit(sql_literal(t.value))
            return i + 1
        if t.kind == NUM:
            exact = sqltypes.needs_exact(t.text)
            self.emit(sql_literal(sqltypes.EXACT + t.text) if exact else t.text)
            return i + 1
        if t.kind == HEX:
            self.emit("X'%s'" % t.value.hex())
            return i + 1
        if t.kind == VAR:
            if lvl.record_items and lvl.item_start == i and self.peek(i + 1) is not None and \
                    self.peek(i + 1).is_op("="):
                raise unsupported("SELECT @variable = ...")
            self.emit_param(self.ctx.variable(t.value))
            return i + 1
        if t.kind == SYSVAR:
            self.emit_param(self.ctx.sysvar(t.value))
            return i + 1
        raise syntax_error(t)

    def op(self, i: int, t: Token, lvl: _Level) -> int:
        if t.text == "(":
            self.emit("(")
            self.levels.append(_Level())
            if self.peek(i + 1) is not None and self.peek(i + 1).is_kw("SELECT"):
                pass
            return i + 1
        if t.text == ")":
            self.end_item(i)
            done = self.levels.pop() if len(self.levels) > 1 else None
            if done is None:
                raise syntax_error(t)
            if done.limit is not None:
                self.emit_limit(done.limit)
            self.emit(")")
            return i + 1
        if t.text == ",":
            self.end_item(i)
            self.emit(",")
            if lvl.clause == "FROM":
                self.expect_table = True
            if lvl.record_items:
                lvl.item_start = i + 1
            return i + 1
        nxt = self.peek(i + 1)
        if t.text in ("-", "+") and nxt is not None and nxt.kind == NUM and \
                sqltypes.needs_exact(nxt.text) and self._unary(i):
            self.emit(sql_literal(sqltypes.EXACT + t.text.strip("+") + nxt.text))
            return i + 2
        if t.text in ("!<", "!>"):
            self.emit(">=" if t.text == "!<" else "<=")
            return i + 1
        if t.text == "::" or t.text in ("+=", "-=", "*=", "/="):
            raise syntax_error(t)
        if t.text == ";":
            return i + 1
        self.emit(t.text)
        return i + 1

    def _unary(self, i: int) -> bool:
        prev = self.peek(i - 1)
        if prev is None:
            return True
        if prev.kind == OP:
            return prev.text != ")"
        return prev.kind == IDENT and prev.upper in tsql_ops.KEYWORDS and \
            prev.upper not in ("NULL", "END")

    def word(self, i: int, t: Token, lvl: _Level) -> int:
        u = t.upper
        nxt = self.peek(i + 1)
        if u in _UNSUPPORTED_WORDS and not (nxt is not None and nxt.is_op(".")):
            if u != "OUTPUT" or len(self.levels) == 1:
                raise unsupported(_UNSUPPORTED_WORDS[u])
        if lvl.record_items and lvl.item_start == i and self.is_alias_eq(i):
            return self.alias_eq(i, lvl)
        if nxt is not None and nxt.is_op("(") and (u not in tsql_ops.KEYWORDS | {"VALUES", "IN"}
                                                   or u in ("LEFT", "RIGHT")):
            return self.function(i, t)
        if nxt is not None and nxt.is_op(".") and u not in tsql_ops.KEYWORDS:
            return self.name(i)
        if u == "SELECT":
            return self.select(i, lvl)
        if u in ("FROM", "JOIN"):
            self.end_item(i)
            lvl.record_items = False
            lvl.clause = "FROM"
            self.emit(t.value)
            if u == "FROM" and self.head in ("DELETE",) and len(self.levels) == 1 and \
                    self.tr.target is not None:
                raise unsupported("DELETE ... FROM ... JOIN")
            self.expect_table = True
            return i + 1
        if u == "INTO":
            if lvl.clause == "SELECT" or (self.head == "SELECT" and len(self.levels) == 1 and
                                          self.depth0_select_seen):
                raise unsupported("SELECT INTO here")
            self.emit("INTO")
            self.expect_table = True
            lvl.clause = "INTO"
            return i + 1
        if u == "INSERT" and self.head == "INSERT" and len(self.levels) == 1:
            self.emit("INSERT")
            if nxt is not None and not nxt.is_kw("INTO"):
                self.emit("INTO")
                self.expect_table = True
            return i + 1
        if u == "UPDATE" and self.head == "UPDATE" and len(self.levels) == 1:
            self.emit("UPDATE")
            if nxt is not None and nxt.is_kw("TOP"):
                raise unsupported("UPDATE TOP")
            self.expect_table = True
            lvl.clause = "UPDATE"
            return i + 1
        if u == "DELETE" and self.head == "DELETE" and len(self.levels) == 1:
            self.emit("DELETE")
            if nxt is not None and nxt.is_kw("TOP"):
                raise unsupported("DELETE TOP")
            if nxt is not None and nxt.is_kw("FROM"):
                self.emit("FROM")
                i += 1
            else:
                self.emit("FROM")
            self.expect_table = True
            lvl.clause = "DELETE"
            return i + 1
        if u == "VALUES" and len(self.levels) == 1:
            self.mark_source()
        if u in ("WHERE", "GROUP", "ORDER", "HAVING", "UNION", "EXCEPT", "INTERSECT", "SET",
                 "VALUES", "ON"):
            self.end_item(i)
            lvl.record_items = False
            if u != "ON":
                lvl.clause = u
            self.emit(t.value)
            return i + 1
        if u == "OFFSET" and lvl.clause == "ORDER":
            return self.offset_fetch(i, lvl)
        if u == "OPTION" and nxt is not None and nxt.is_op("("):
            return self.match(i + 1) + 1          # query hints change no result
        if u == "FOR" and nxt is not None and nxt.is_kw("XML", "JSON", "BROWSE"):
            raise unsupported("FOR " + nxt.upper)
        if u == "COLLATE" and nxt is not None:
            cs = "_CS" in nxt.value.upper() or "BIN" in nxt.value.upper()
            self.emit("COLLATE " + ("BINARY" if cs else "NOCASE"))
            return i + 2
        if u in _NO_PAREN_FUNCS:
            self.emit(_NO_PAREN_FUNCS[u])
            return i + 1
        if u == "WITH" and nxt is not None and nxt.is_op("(") and lvl.clause in ("FROM",):
            return self.match(i + 1) + 1
        if u == "TOP":
            raise syntax_error(t)
        if u == "NULL" or u in tsql_ops.KEYWORDS:
            self.emit(t.value)
            return i + 1
        return self.name(i)

    def select(self, i: int, lvl: _Level) -> int:
        if len(self.levels) == 1:
            self.depth0_select_seen = True
            self.mark_source()
        self.end_item(i)
        self.emit("SELECT")
        i += 1
        if self.peek(i) is not None and self.peek(i).is_kw("DISTINCT", "ALL"):
            self.emit(self.t[i].upper)
            i += 1
        if self.peek(i) is not None and self.peek(i).is_kw("TOP"):
            i = self.top(i + 1, lvl)
        lvl.clause = "SELECT"
        record = len(self.levels) == 1 and not self.tr.items and not self.expression and \
            self.head in ("SELECT", "(")
        lvl.record_items = record
        lvl.item_start = i
        return i

    def top(self, i: int, lvl: _Level) -> int:
        t = self.peek(i)
        if t is None:
            raise syntax_error(self.peek(i - 1))
        sub = Translation()
        if t.is_op("("):
            j = self.match(i)
            translate_expression(self.t[i + 1:j], self.ctx, sub)
            i = j + 1
        elif t.kind in (NUM, VAR):
            translate_expression([t], self.ctx, sub)
            i += 1
        else:
            raise syntax_error(t)
        nxt = self.peek(i)
        if nxt is not None and nxt.is_kw("PERCENT"):
            raise unsupported("TOP PERCENT")
        if nxt is not None and nxt.is_kw("WITH") and self.peek(i + 1) is not None and \
                self.peek(i + 1).is_kw("TIES"):
            raise unsupported("TOP WITH TIES")
        lvl.limit = sub
        return i

    def offset_fetch(self, i: int, lvl: _Level) -> int:
        j = i + 1
        start = j
        while j < len(self.t) and not self.t[j].is_kw("ROWS", "ROW"):
            j += 1
        off = Translation()
        translate_expression(self.t[start:j], self.ctx, off)
        j += 1
        limit = "-1"
        if self.peek(j) is not None and self.peek(j).is_kw("FETCH"):
            j += 2                        # FETCH NEXT/FIRST
            start = j
            while j < len(self.t) and not self.t[j].is_kw("ROWS", "ROW"):
                j += 1
            lim = Translation()
            translate_expression(self.t[start:j], self.ctx, lim)
            limit = lim.sql
            j += 1
            if self.peek(j) is not None and self.peek(j).is_kw("ONLY"):
                j += 1
            if lim.params:
                raise unsupported("FETCH NEXT @variable")
        if off.params:
            raise unsupported("OFFSET @variable")
        self.emit("LIMIT %s OFFSET %s" % (limit, off.sql))
        return j

    # -- select items --
    def is_alias_eq(self, i: int) -> bool:
        t = self.peek(i)
        nxt = self.peek(i + 1)
        return t is not None and t.kind in (IDENT, QIDENT, STR, NSTR) and nxt is not None and \
            nxt.is_op("=") and not (t.kind == IDENT and t.upper in tsql_ops.KEYWORDS)

    def alias_eq(self, i: int, lvl: _Level) -> int:
        lvl.alias = self.t[i].value
        lvl.item_start = i + 2
        return i + 2

    def end_item(self, i: int) -> None:
        lvl = self.levels[-1]
        if not lvl.record_items or lvl.item_start < 0:
            return
        toks = self.t[lvl.item_start:i]
        if lvl.alias is not None:
            self.emit(" AS " + quote(lvl.alias))
            self.tr.items.append(SelectItem(toks, lvl.alias))
        elif toks:
            self.tr.items.append(_item(toks))
        lvl.alias = None
        lvl.item_start = -1

    # -- names --
    def read_name(self, i: int) -> tuple[list[str], int, str]:
        """Parts of a dotted name starting at i (empty parts for db..name)."""
        parts: list[str] = []
        written: list[str] = []
        expect_part = True
        while i < len(self.t):
            t = self.t[i]
            if expect_part and t.kind in (IDENT, QIDENT):
                parts.append(t.value)
                written.append(t.value)
                expect_part = False
                i += 1
            elif t.is_op("."):
                if expect_part:
                    parts.append("")
                    written.append("")
                expect_part = True
                i += 1
            elif expect_part and t.is_op("*"):
                parts.append("*")
                written.append("*")
                expect_part = False
                i += 1
            else:
                break
        return parts, i, ".".join(written)

    def name(self, i: int) -> int:
        parts, j, written = self.read_name(i)
        if self.peek(j) is not None and self.peek(j).is_op("(") and len(parts) > 1:
            raise unsupported("user-defined function %s" % written)
        if len(parts) > 2:
            parts = parts[-2:]
        self.emit(".".join("*" if p == "*" else quote(p) for p in parts))
        return j

    def function(self, i: int, t: Token) -> int:
        u = t.upper
        j = self.match(i + 1)
        if u in ("CAST", "TRY_CAST"):
            return self.cast(i, j)
        if u in ("CONVERT", "TRY_CONVERT"):
            return self.convert(i, j)
        if u in _DATEPART_FUNCS:
            part = self.peek(i + 2)
            if part is None or part.kind not in (IDENT, QIDENT, STR):
                raise syntax_error(part)
            self.emit(_DATEPART_FUNCS[u] + "(" + sql_literal(part.value.lower()))
            self.levels.append(_Level())
            return i + 3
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

    def convert(self, i: int, j: int) -> int:
        inner = self.t[i + 2:j]
        parts = split_commas(inner)
        if len(parts) < 2:
            raise syntax_error(self.t[j])
        target = parse_type(parts[0], cast=True)
        self._emit_cast(parts[1], target, parts[2] if len(parts) > 2 else None)
        return j + 1

    def _emit_cast(self, expr: list[Token], target: sqltypes.SqlType, style=None) -> None:
        sub = Translation()
        translate_expression(expr, self.ctx, sub)
        if sub.params:
            self.tr.params.extend(sub.params)
        body = sub.pieces
        if target.name in ("decimal", "numeric"):
            self.out.append(" round(CAST(")
            self.out.extend(body)
            self.out.append(" AS REAL), %d)" % target.scale)
        elif target.name in ("money", "smallmoney"):
            self.out.append(" round(CAST(")
            self.out.extend(body)
            self.out.append(" AS REAL), 4)")
        elif target.name in sqltypes.DATE_TYPES:
            fn = {"date": "tw_todate", "time": "tw_totime"}.get(target.name, "tw_todatetime")
            self.out.append(" %s(" % fn)
            self.out.extend(body)
            self.out.append(")")
        elif target.name == "bit":
            self.out.append(" tw_tobit(")
            self.out.extend(body)
            self.out.append(")")
        elif target.name in sqltypes.CHAR_TYPES and target.length > 0:
            self.out.append(" substr(tw_totext(")
            self.out.extend(body)
            self.out.append("), 1, %d)" % target.length)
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

    def table(self, i: int) -> int:
        t = self.t[i]
        if t.kind == IDENT and t.upper in tsql_ops.KEYWORDS:
            raise syntax_error(t)
        parts, j, written = self.read_name(i)
        if not parts:
            raise syntax_error(self.t[i])
        if self.peek(j) is not None and self.peek(j).is_op("(") and self.head != "INSERT":
            hint = self.peek(j + 1)
            if hint is not None and hint.is_kw(*_TABLE_HINTS):
                return self._table_rest(j, self.ctx.resolve_table(parts, written), True)
            raise unsupported("table-valued function %s" % written)
        if len(parts) == 1 and parts[0].lower() in self.ctes:
            ref = TableRef("", "", parts[0], quote(parts[0]), 0, "C")
        else:
            ref = self.ctx.resolve_table(parts, written)
        return self._table_rest(j, ref, False)

    def _table_rest(self, j: int, ref: TableRef, hinted: bool) -> int:
        """After a table name: its alias and table hints; records the statement's target."""
        if hinted:                      # FROM t (NOLOCK)
            j = self.match(j) + 1
        self.emit(ref.sql)
        alias = None
        t = self.peek(j)
        if t is not None and t.is_kw("AS"):
            alias = self.peek(j + 1)
            if alias is None:
                raise syntax_error(t)
            j += 2
        elif t is not None and t.kind in (IDENT, QIDENT) and \
                not (t.kind == IDENT and t.upper in _NOT_ALIAS):
            alias = t
            j += 1
        name = alias.value if alias is not None else ref.name
        if self.head == "INSERT" and self.tr.target is None:
            self.tr.target = ref
            self.emit("AS " + quote(name))
            if self.peek(j) is not None and self.peek(j).is_op("("):
                k = self.match(j)
                self.tr.insert_columns = [x.value for x in self.t[j + 1:k]
                                          if x.kind in (IDENT, QIDENT)]
            elif not (self.peek(j) is not None and self.peek(j).is_kw("DEFAULT")):
                default = getattr(self.ctx, "default_insert_columns", None)
                cols = default(ref) if default is not None else None
                if cols is not None:
                    self.emit("(" + ",".join(quote(c) for c in cols) + ")")
        else:
            if self.head in ("UPDATE", "DELETE") and self.tr.target is None:
                self.tr.target = ref
            self.emit("AS " + quote(name))
        self.tr.tables[name.lower()] = ref
        t = self.peek(j)
        if t is not None and t.is_kw("WITH") and self.peek(j + 1) is not None and \
                self.peek(j + 1).is_op("("):
            j = self.match(j + 1) + 1
        elif t is not None and t.is_op("(") and self.peek(j + 1) is not None and \
                self.peek(j + 1).is_kw(*_TABLE_HINTS):
            j = self.match(j) + 1
        return j


def _main_word(toks: list[Token]) -> str:
    """The verb of a WITH statement: the first SELECT/INSERT/UPDATE/DELETE after its CTEs."""
    depth = 0
    for t in toks[1:]:
        if t.is_op("("):
            depth += 1
        elif t.is_op(")"):
            depth -= 1
        elif depth == 0 and t.kind == IDENT and t.upper in ("SELECT", "INSERT", "UPDATE",
                                                             "DELETE"):
            return t.upper
    return "SELECT"


def _cte_names(toks: list[Token]) -> set[str]:
    """Names defined by WITH name [(columns)] AS (...), name AS (...)."""
    names = set()
    i = 1
    while i < len(toks) and toks[i].kind in (IDENT, QIDENT):
        names.add(toks[i].value.lower())
        i += 1
        if i < len(toks) and toks[i].is_op("("):
            i = tsql_ops._match(toks, i) + 1
        if i < len(toks) and toks[i].is_kw("AS"):
            i += 1
        if i < len(toks) and toks[i].is_op("("):
            i = tsql_ops._match(toks, i) + 1
        if i < len(toks) and toks[i].is_op(","):
            i += 1
            continue
        break
    return names


def _item(toks: list[Token]) -> SelectItem:
    """A select item: find its alias (expr AS a, expr a) and whether it is a star."""
    if toks and toks[-1].is_op("*") and (len(toks) == 1 or toks[-2].is_op(".")):
        return SelectItem(toks, None, True)
    if len(toks) >= 3 and toks[-2].is_kw("AS") and toks[-1].kind in (IDENT, QIDENT, STR, NSTR):
        return SelectItem(toks[:-2], toks[-1].value)
    if len(toks) >= 2 and toks[-1].kind in (IDENT, QIDENT, STR) and \
            not (toks[-1].kind == IDENT and toks[-1].upper in tsql_ops.KEYWORDS) and \
            not toks[-2].is_op(".") and (toks[-2].kind != OP or toks[-2].text == ")") and \
            not toks[-2].is_kw("CASE", "WHEN", "THEN", "ELSE", "AND", "OR", "NOT", "IS", "LIKE",
                               "IN", "BETWEEN", "ESCAPE"):
        return SelectItem(toks[:-1], toks[-1].value)
    return SelectItem(toks)


def split_commas(toks: list[Token]) -> list[list[Token]]:
    parts: list[list[Token]] = [[]]
    depth = 0
    for t in toks:
        if t.is_op("("):
            depth += 1
        elif t.is_op(")"):
            depth -= 1
        if depth == 0 and t.is_op(","):
            parts.append([])
        else:
            parts[-1].append(t)
    return parts if parts != [[]] else []


def parse_type(toks: list[Token], cast: bool = False) -> sqltypes.SqlType:
    """A type written as tokens: nvarchar(50), decimal(10, 2), varchar(max), sysname, ..."""
    if not toks or toks[0].kind not in (IDENT, QIDENT):
        raise syntax_error(toks[0] if toks else None)
    name = toks[0].value
    k = 1
    if len(toks) > 1 and toks[1].kind == IDENT and name.lower() == "double" and \
            toks[1].upper == "PRECISION":
        name, k = "float", 2
    if len(toks) > k + 1 and toks[k].is_op(".") and name.lower() in ("sys", "dbo"):
        name, k = toks[k + 1].value, k + 2
    args: list[str] = []
    if len(toks) > k and toks[k].is_op("("):
        for x in toks[k + 1:]:
            if x.is_op(")"):
                break
            if x.kind in (NUM, IDENT):
                args.append(x.text)
    return sqltypes.make_type(name, args, in_cast=cast)


def type_token_count(toks: list[Token], i: int) -> int:
    """How many tokens the type starting at toks[i] takes."""
    j = i + 1
    if j < len(toks) and toks[j].is_kw("PRECISION"):
        j += 1
    if j < len(toks) and toks[j].is_op("("):
        j = tsql_ops._match(toks, j) + 1
    return j - i
