# SPDX-License-Identifier: GPL-3.0-or-later
"""What SQL Server finds wrong with a batch before it runs any of it.

SQL Server compiles a whole batch first: a syntax error anywhere in it ends the batch before its
first statement runs. Names are resolved later, statement by statement (an unknown table is
error 208 when its statement's turn comes). So each statement is translated here with every
table name standing for a table that does not exist, and SQLite parses the result without
running it: a syntax error is reported, a missing table or column is left for later.
"""
from __future__ import annotations

import sqlite3
from typing import Any

import tsql_dml
import tsql_translate
from errors import map_error
from results import SqlError
from tsql_common import Context, TableRef, Translation, syntax_error
from tsql_lexer import IDENT, QIDENT, STATEMENT_WORDS, VAR, Statement
from tsql_ops import KEYWORDS

SYNTAX_ERRORS = (102, 156)
_QUERY_WORDS = ("SELECT", "WITH", "INSERT", "UPDATE", "DELETE")
_KNOWN = {"USE", "SET", "DECLARE", "PRINT", "RAISERROR", "THROW", "BEGIN", "COMMIT", "ROLLBACK",
          "SAVE", "WAITFOR", "EXEC", "EXECUTE", "CREATE", "DROP", "ALTER", "TRUNCATE", "IF",
          "WHILE", "RETURN", "BREAK", "CONTINUE"}
_REFUSED = {"MERGE", "BULK", "DBCC", "BACKUP", "RESTORE", "GRANT", "REVOKE", "DENY", "OPEN",
            "CLOSE", "FETCH", "DEALLOCATE", "KILL", "GOTO", "CHECKPOINT", "RECONFIGURE",
            "SHUTDOWN"}


class _Unresolved(Context):
    """Names and values as the parse sees them: every table unknown, every value NULL."""

    def resolve_table(self, parts: list[str], written: str) -> TableRef:
        return TableRef("", "dbo", parts[-1] if parts else "", "main.`tw unresolved`")

    def variable(self, name: str) -> Any:
        return None

    def sysvar(self, name: str) -> Any:
        return None


def check_statements(session, statements: list[Statement]) -> None:
    """Raises the first syntax error of the batch as SqlError, with its statement's line in
    the `line` attribute."""
    if any(st.first() in _REFUSED for st in statements):
        return          # how such a statement ends is not known here; it is refused when it runs
    i = 0
    while i < len(statements):
        i = _unit(session, statements, i)


def _fail(e: SqlError, st: Statement) -> SqlError:
    e.line = st.line
    return e


def _unit(session, sts: list[Statement], i: int) -> int:
    """Checks the statement or block at i; returns the index after it."""
    st = sts[i]
    w = st.first()
    if w in ("IF", "WHILE", "ELSE", "END") or _block(st):
        try:
            end = session.unit_end(sts, i)
        except SqlError as e:
            raise _fail(e, st)
    if w in ("ELSE", "END"):
        raise _fail(syntax_error(st.tokens[0]), st)
    if w in ("IF", "WHILE"):
        if len(st.tokens) < 2:
            raise _fail(syntax_error(st.tokens[0]), st)
        _expression(session, st, st.tokens[1:], "SELECT CASE WHEN %s THEN 1 END")
        j = _unit(session, sts, i + 1)
        if w == "IF" and j < len(sts) and sts[j].first() == "ELSE" and len(sts[j].tokens) == 1:
            j = _unit(session, sts, j + 1)
        return j
    if _block(st):
        j = i + 1
        while j < end - 1:
            if sts[j].first() == "END" and len(sts[j].tokens) == 2 or \
                    sts[j].first() == "BEGIN" and len(sts[j].tokens) == 2 and \
                    sts[j].tokens[1].is_kw("CATCH"):
                j += 1              # END TRY / BEGIN CATCH between the two blocks of a TRY
                continue
            j = _unit(session, sts, j)
        return end
    _statement(session, st, first=i == 0)
    return i + 1


def _block(st: Statement) -> bool:
    return st.first() == "BEGIN" and (len(st.tokens) == 1 or not st.tokens[1].is_kw(
        "TRAN", "TRANSACTION", "DISTRIBUTED"))


def _statement(session, st: Statement, first: bool) -> None:
    toks = st.tokens
    w = st.first()
    if w in _QUERY_WORDS or toks[0].is_op("("):
        if w == "SELECT" and len(toks) > 2 and toks[1].kind == VAR and toks[2].is_op("="):
            return          # SELECT @v = ...: its own form, checked when it runs
        if w in ("INSERT", "UPDATE", "DELETE"):
            if any(t.is_kw("EXEC", "EXECUTE") for t in toks):
                return
            toks = tsql_dml.rewrite(toks)
        elif any(t.is_kw("INTO") for t in toks):
            return          # SELECT ... INTO: the new table's statements are made when it runs
        _parse(session, st, lambda ctx, tr: tsql_translate.translate(toks, ctx), "%s")
        return
    if w in ("SET", "PRINT"):
        if w == "SET" and len(toks) > 3 and toks[1].kind == VAR and toks[2].kind == "op":
            _expression(session, st, toks[3:], "SELECT %s")
        elif w == "PRINT" and len(toks) > 1:
            _expression(session, st, toks[1:], "SELECT %s")
        elif w == "PRINT":
            raise _fail(syntax_error(toks[0]), st)
        return
    if w in _KNOWN:
        return
    t = toks[0]
    if t.kind in (IDENT, QIDENT) and t.upper not in STATEMENT_WORDS and t.upper not in KEYWORDS:
        return              # a procedure named without EXEC
    if t.kind == IDENT and t.upper in STATEMENT_WORDS:
        return              # refused with its own error when it runs
    raise _fail(syntax_error(t), st)


def _expression(session, st: Statement, tokens, template: str) -> None:
    def translate(ctx, tr):
        tsql_translate.translate_expression(tokens, ctx, tr)
        return tr
    _parse(session, st, translate, template)


def _parse(session, st: Statement, translate, template: str) -> None:
    try:
        tr = translate(_Unresolved(), Translation())
        sql = template % tr.probe_sql
    except SqlError as e:
        if e.number in SYNTAX_ERRORS:
            raise _fail(e, st)
        return
    except Exception:       # left to the statement's run, which reports what it finds
        return
    try:
        session.con.execute("EXPLAIN " + sql)
    except sqlite3.Error as e:
        text = str(e)
        if "syntax error" in text or text.startswith("incomplete input"):
            raise _fail(map_error(e, session), st)
    except Exception:
        return
