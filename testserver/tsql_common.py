# SPDX-License-Identifier: GPL-3.0-or-later
"""What the T-SQL translation shares with the rest of the engine: the translation result, the
context it resolves names through, error helpers, and small readers of token lists (comma lists,
type names, select items, common table expression names)."""
from __future__ import annotations

from dataclasses import dataclass, field
from typing import Any, Optional

import sqltypes
import tsql_ops
from results import SqlError
from tsql_lexer import IDENT, NSTR, NUM, OP, QIDENT, STR, Token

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
        return self.sql_from(0)

    @property
    def probe_sql(self) -> str:
        """The SQL with NULL for every parameter (views cannot hold parameters)."""
        return self.sql_from(0, "NULL")

    def sql_from(self, start: int, param: str = "?") -> str:
        return "".join(param if isinstance(p, _Param) else p.text(self) if isinstance(p, Later)
                       else p for p in self.pieces[start:])


class _Param:
    pass


class Later:
    """A piece whose text is known only once the whole statement is translated, for example
    because it depends on the types of columns of tables named after it."""

    def __init__(self, make):
        self.make = make

    def text(self, tr: "Translation") -> str:
        return self.make(tr)


class Context:
    """What translation needs from the session."""

    def resolve_table(self, parts: list[str], written: str) -> TableRef:
        raise NotImplementedError

    def variable(self, name: str) -> Any:
        raise NotImplementedError

    def sysvar(self, name: str) -> Any:
        raise NotImplementedError


# Function names that map one to one.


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
