# SPDX-License-Identifier: GPL-3.0-or-later
"""What SQL Server finds wrong with a batch before it runs any of it.

SQL Server compiles a whole batch first: a syntax error anywhere in it ends the batch before its
first statement runs. Names are resolved later, statement by statement (an unknown table is
error 208 when its statement's turn comes). So each statement is translated here with every
table name standing for a table that does not exist, and SQLite parses the result without
running it: a syntax error is reported, a missing table or column is left for later. A
variable must be declared above its use (or be a parameter), or the batch is refused with 137.
"""
from __future__ import annotations

import sqlite3
from typing import Any

import tsql_dml
import tsql_translate
from errors import map_error
from results import SqlError
from tsql_common import Context, TableRef, Translation, split_commas, syntax_error
from tsql_lexer import IDENT, QIDENT, VAR, Statement
from tsql_ops import KEYWORDS, _match

COMPILE_ERRORS = (102, 156, 137)
_QUERY_WORDS = ("SELECT", "WITH", "INSERT", "UPDATE", "DELETE")
_KNOWN = {"USE", "SET", "DECLARE", "PRINT", "RAISERROR", "THROW", "BEGIN", "COMMIT", "ROLLBACK",
          "SAVE", "WAITFOR", "EXEC", "EXECUTE", "CREATE", "DROP", "ALTER", "TRUNCATE", "IF",
          "WHILE", "RETURN", "BREAK", "CONTINUE"}
_REFUSED = {"MERGE", "BULK", "DBCC", "BACKUP", "RESTORE", "GRANT", "REVOKE", "DENY", "OPEN",
            "CLOSE", "FETCH", "DEALLOCATE", "KILL", "GOTO", "CHECKPOINT", "RECONFIGURE",
            "SHUTDOWN"}


class _Unresolved(Context):
    """Names and values as the parse sees them: every table unknown, every value NULL, the
    variables those declared so far."""

    def __init__(self, declared: set[str]):
        self.declared = declared

    def resolve_table(self, parts: list[str], written: str) -> TableRef:
        return TableRef("", "dbo", parts[-1] if parts else "", "main.`tw unresolved`")

    def variable(self, name: str) -> Any:
        if name.lower() not in self.declared:
            raise undeclared(name)
        return None

    def sysvar(self, name: str) -> Any:
        return None


def check_statements(session, statements: list[Statement]) -> None:
    """Raises the first syntax error of the batch as SqlError, with its statement's line in
    the `line` attribute."""
    if any(st.first() in _REFUSED for st in statements):
        return          # how such a statement ends is not known here; it is refused when it runs
    check = _Check(session, {k for k in session.scopes[-1] if not k.startswith("\0")})
    i = 0
    while i < len(statements):
        i = check.unit(statements, i)


def undeclared(name: str) -> SqlError:
    return SqlError(137, 'Must declare the scalar variable "%s".' % name, 15, aborts_batch=True)


def _fail(e: SqlError, st: Statement) -> SqlError:
    e.line = st.line
    return e


def _block(st: Statement) -> bool:
    return st.first() == "BEGIN" and (len(st.tokens) == 1 or not st.tokens[1].is_kw(
        "TRAN", "TRANSACTION", "DISTRIBUTED"))


class _Check:
    def __init__(self, session, declared: set[str]):
        self.session = session
        self.declared = declared

    def unit(self, sts: list[Statement], i: int) -> int:
        """Checks the statement or block at i; returns the index after it."""
        st = sts[i]
        w = st.first()
        if w in ("IF", "WHILE", "ELSE", "END") or _block(st):
            try:
                end = self.session.unit_end(sts, i)
            except SqlError as e:
                raise _fail(e, st)
        if w in ("ELSE", "END"):
            raise _fail(syntax_error(st.tokens[0]), st)
        if w in ("IF", "WHILE"):
            if len(st.tokens) < 2:
                raise _fail(syntax_error(st.tokens[0]), st)
            self.expression(st, st.tokens[1:], "SELECT CASE WHEN %s THEN 1 END")
            j = self.unit(sts, i + 1)
            if w == "IF" and j < len(sts) and sts[j].first() == "ELSE" and len(sts[j].tokens) == 1:
                j = self.unit(sts, j + 1)
            return j
        if _block(st):
            j = i + 1
            while j < end - 1:
                if sts[j].first() == "END" and len(sts[j].tokens) == 2 or \
                        sts[j].first() == "BEGIN" and len(sts[j].tokens) == 2 and \
                        sts[j].tokens[1].is_kw("CATCH"):
                    j += 1              # END TRY / BEGIN CATCH between the two blocks of a TRY
                    continue
                j = self.unit(sts, j)
            return end
        self.statement(st)
        return i + 1

    def statement(self, st: Statement) -> None:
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
            self.parse(st, lambda ctx, tr: tsql_translate.translate(toks, ctx), "%s")
        elif w == "SET" and len(toks) > 1 and toks[1].kind == VAR:
            if toks[1].value.lower() not in self.declared:
                raise _fail(undeclared(toks[1].value), st)
            if len(toks) > 3 and toks[2].kind == "op":
                self.expression(st, toks[3:], "SELECT %s")
        elif w == "PRINT":
            if len(toks) < 2:
                raise _fail(syntax_error(toks[0]), st)
            self.expression(st, toks[1:], "SELECT %s")
        elif w == "RAISERROR" and len(toks) > 2 and toks[1].is_op("("):
            self.expression(st, toks[2:_match(toks, 1)], "SELECT %s")
        elif w == "DECLARE":
            for part in split_commas(toks[1:]):
                if not part or part[0].kind != VAR:
                    return      # cursors and the like: refused when it runs
                eq = next((k for k, t in enumerate(part) if t.is_op("=")), -1)
                if eq > 0 and len(part) > eq + 1:
                    self.expression(st, part[eq + 1:], "SELECT %s")
                self.declared.add(part[0].value.lower())
        elif w not in _KNOWN:
            t = toks[0]
            if t.kind in (IDENT, QIDENT) and t.upper not in KEYWORDS:
                return          # a procedure named without EXEC, or a statement this server
                                # refuses with its own error when it runs
            raise _fail(syntax_error(t), st)

    def expression(self, st: Statement, tokens, template: str) -> None:
        def translate(ctx, tr):
            tsql_translate.translate_expression(tokens, ctx, tr)
            return tr
        self.parse(st, translate, template)

    def parse(self, st: Statement, translate, template: str) -> None:
        try:
            tr = translate(_Unresolved(self.declared), Translation())
            sql = template % tr.probe_sql
        except SqlError as e:
            if e.number in COMPILE_ERRORS:
                raise _fail(e, st)
            return
        except Exception:       # left to the statement's run, which reports what it finds
            return
        try:
            self.session.con.execute("EXPLAIN " + sql)
        except sqlite3.Error as e:
            text = str(e)
            if "syntax error" in text or text.startswith("incomplete input"):
                raise _fail(map_error(e, self.session), st)
        except Exception:
            return
