# SPDX-License-Identifier: GPL-3.0-or-later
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

import re
from dataclasses import dataclass
from typing import Any, Optional

import sqltypes
import tsql_ops
from tsql_common import (Context, SelectItem, TableRef, Translation, _cte_names, _item,
                         _main_word, _Param, quote, sql_literal, syntax_error, unsupported)
from tsql_functions import _NO_PAREN_FUNCS, FunctionsMixin
from tsql_lexer import HEX, IDENT, NSTR, NUM, OP, QIDENT, STR, SYSVAR, VAR, Token


_UNSUPPORTED_WORDS = {"MERGE": "MERGE", "PIVOT": "PIVOT", "UNPIVOT": "UNPIVOT", "APPLY": "APPLY",
                      "OUTPUT": "OUTPUT", "CONTAINS": "CONTAINS", "FREETEXT": "FREETEXT",
                      "OPENQUERY": "OPENQUERY", "OPENROWSET": "OPENROWSET",
                      "TABLESAMPLE": "TABLESAMPLE", "GROUPING": "GROUPING SETS"}
# Words after which an identifier is not a table alias.
_NOT_ALIAS = tsql_ops.KEYWORDS | {"NATURAL", "USING", "LIMIT", "GO", "MERGE", "PIVOT",
                                  "UNPIVOT", "OPTION", "FOR", "WINDOW", "CROSS", "OUTER"}
_COMPARISONS = ("=", "<>", "!=", "<", ">", "<=", ">=", "!<", "!>")
_LOOKS_LIKE_DATE = re.compile(r"\s*(\d{1,4}[-/.]\d{1,2}[-/.]\d{1,4}|\d{8}|[A-Za-z]{3}\w*\.? +\d|"
                              r"\d{1,2}:\d{2})")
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
    close: str = ")"            # what the closing parenthesis emits


def translate(tokens: list[Token], ctx: Context, kind: str = "") -> Translation:
    """Translate one statement (SELECT/INSERT/UPDATE/DELETE/WITH) to SQLite."""
    toks = tsql_ops.rewrite(tokens)
    tr = Translation(kind=kind or (tokens[0].upper if tokens else ""))
    _Emitter(toks, ctx, tr).run()
    return tr


def translate_expression(tokens: list[Token], ctx: Context, tr: Translation) -> None:
    """Translate an expression (no table positions) into tr.pieces."""
    _Emitter(tsql_ops.rewrite(tokens), ctx, tr, expression=True).run()


class _Emitter(FunctionsMixin):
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
        last = self.out[-1] if self.out and isinstance(self.out[-1], str) else ""
        if last and s and last[-1] in "-/*" and s[0] in "-/*":
            self.out.append(" ")          # never "--" or "/*" by accident: they open comments
            self.out.append(s)
            return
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

    def push_level(self) -> None:
        self.levels.append(_Level())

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
            self.emit(sql_literal(self.date_literal(i, t.value)))
            return i + 1
        if t.kind == NUM:
            exact = sqltypes.needs_exact(t.text)
            self.emit(sql_literal(sqltypes.EXACT + t.text) if exact else t.text)
            return i + 1
        if t.kind == HEX:
            near = (self.peek(i - 1) if i > 0 else None, self.peek(i + 1))
            if len(t.value) <= 8 and any(x is not None and x.is_op("&", "|", "^") for x in near):
                self.emit(str(int.from_bytes(t.value, "big")))  # sysstat & 0xf: a number
            else:
                self.emit("X'%s'" % t.value.hex())
            return i + 1
        if t.kind == VAR:
            if lvl.record_items and lvl.item_start == i and self.peek(i + 1) is not None and \
                    self.peek(i + 1).is_op("="):
                raise unsupported("SELECT @variable = ...")
            value = self.ctx.variable(t.value)
            if isinstance(value, str):  # a text compared with a date column is read as its type
                value = self.date_literal(i, value)
            self.emit_param(value)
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
            self.emit(done.close)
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
            signed = t.text.strip("+") + nxt.text
            # -9223372036854775808 is a bigint only with its sign
            self.emit(sql_literal(sqltypes.EXACT + signed) if sqltypes.needs_exact(signed)
                      else signed)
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

    def date_literal(self, i: int, text: str) -> str:
        """A text compared with a date or time column, in the column's stored form, so that
        '2024-01-01' matches the datetime stored as '2024-01-01 00:00:00'."""
        if not _LOOKS_LIKE_DATE.match(text):
            return text
        partner = self._comparison_partner(i)
        lookup = getattr(self.ctx, "column_type", None)
        if partner is None or lookup is None:
            return text
        t = lookup(self.tr, partner)
        if t is None or t.name not in sqltypes.DATE_TYPES:
            return text
        try:
            return sqltypes.canonical_date_text(text, t.name)
        except (ValueError, TypeError, OverflowError):
            return text

    def _comparison_partner(self, i: int) -> Optional[list[str]]:
        """The dotted column name on the other side of the comparison literal i is part of."""
        def name_before(k):
            parts = []
            while k >= 0 and self.t[k].kind in (IDENT, QIDENT):
                parts.insert(0, self.t[k].value)
                if k >= 1 and self.t[k - 1].is_op("."):
                    k -= 2
                else:
                    break
            return parts or None
        prev = self.peek(i - 1)
        if prev is None:
            return None
        if prev.kind == OP and prev.text in _COMPARISONS:
            return name_before(i - 2)
        if prev.is_kw("BETWEEN"):
            return name_before(i - 2)
        if prev.is_kw("AND") and i >= 3 and self.t[i - 3].is_kw("BETWEEN"):
            return name_before(i - 4)
        nxt = self.peek(i + 1)
        if nxt is not None and nxt.kind == OP and nxt.text in _COMPARISONS:
            k = i + 2
            parts = []
            while k < len(self.t) and self.t[k].kind in (IDENT, QIDENT):
                parts.append(self.t[k].value)
                if k + 1 < len(self.t) and self.t[k + 1].is_op("."):
                    k += 2
                else:
                    break
            return parts or None
        return None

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
            self.emit("COLLATE " + (sqltypes.COLLATE_CS if cs else sqltypes.COLLATE_CI))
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
