# SPDX-License-Identifier: GPL-3.0-or-later
"""Statements that are not queries: USE, SET, DECLARE, PRINT, RAISERROR, THROW, transactions,
WAITFOR; and the dispatch of each statement to its handler (control flow is in control.py)."""
from __future__ import annotations

import re
import time
from typing import Iterator

import sqltypes
import tsql_common
import tsql_dml
import tsql_ops
from errors import Cancelled
from results import Done, EnvChange, Info, SqlError
from tsql_common import parse_type, split_commas, syntax_error, unsupported
from tsql_lexer import IDENT, NUM, QIDENT, STATEMENT_WORDS, VAR, Statement, Token
from tsql_lexer import tokenize as tokenize_sql
from tsql_ops import KEYWORDS

# Objects in a database's schema above which BEGIN TRAN leaves it unattached (see begin_tran).
LARGE_SCHEMA = 2000

_IGNORED_SET = {
    "ANSI_NULLS", "ANSI_PADDING", "ANSI_WARNINGS", "ANSI_NULL_DFLT_ON", "ARITHABORT",
    "CONCAT_NULL_YIELDS_NULL", "QUOTED_IDENTIFIER", "TEXTSIZE", "DATEFORMAT", "LANGUAGE",
    "TRANSACTION", "NO_BROWSETABLE", "IMPLICIT_TRANSACTIONS",
    "CURSOR_CLOSE_ON_COMMIT", "DEADLOCK_PRIORITY", "NUMERIC_ROUNDABORT", "ANSI_DEFAULTS",
    "DATEFIRST", "STATISTICS", "SHOWPLAN_TEXT", "QUERY_GOVERNOR_COST_LIMIT", "ARITHIGNORE",
    "CONTEXT_INFO", "NOEXEC", "PARSEONLY", "FORCEPLAN", "REMOTE_PROC_TRANSACTIONS",
}


class StatementsMixin:
    def dispatch(self, st: Statement, in_proc: bool) -> Iterator:
        toks = st.tokens
        w = st.first()
        if w in ("SELECT", "WITH") or (toks and toks[0].is_op("(")):
            if w == "SELECT" and len(toks) > 2 and toks[1].kind == VAR and toks[2].is_op("="):
                yield from self.assign_select(toks, in_proc)
                return
            into = _depth0_index(toks, "INTO") if w == "SELECT" else -1
            if into > 0:
                yield from self.select_into(toks, into, in_proc)
                return
            yield from self.query(toks, in_proc)
            return
        if w in ("INSERT", "UPDATE", "DELETE"):
            if w == "INSERT" and any(t.is_kw("EXEC", "EXECUTE") for t in toks):
                raise unsupported("INSERT ... EXEC")
            yield from self.dml(self.translate(tsql_dml.rewrite(toks)), in_proc)
            return
        handler = {
            "USE": self.st_use, "SET": self.st_set, "DECLARE": self.st_declare,
            "PRINT": self.st_print, "RAISERROR": self.st_raiserror, "THROW": self.st_throw,
            "BEGIN": self.st_begin, "COMMIT": self.st_commit, "ROLLBACK": self.st_rollback,
            "SAVE": self.st_save, "WAITFOR": self.st_waitfor, "EXEC": self.st_exec,
            "EXECUTE": self.st_exec, "CREATE": self.st_create, "DROP": self.st_drop,
            "ALTER": self.st_alter, "TRUNCATE": self.st_truncate,
        }.get(w)
        if handler is None and toks and toks[0].kind in (IDENT, QIDENT) and \
                toks[0].upper not in STATEMENT_WORDS and toks[0].upper not in KEYWORDS:
            handler = self.st_exec          # a batch may start with a bare procedure name
            toks = [Token(IDENT, "EXEC", "EXEC", toks[0].pos, toks[0].line)] + toks
        if handler is None:
            if toks and toks[0].kind == IDENT and toks[0].upper not in (
                    "GO",) and len(toks) > 0 and w in ("MERGE", "BULK", "DBCC", "BACKUP",
                                                       "RESTORE", "GRANT", "REVOKE", "DENY",
                                                       "OPEN", "CLOSE", "FETCH", "DEALLOCATE",
                                                       "KILL", "GOTO", "CHECKPOINT",
                                                       "RECONFIGURE", "SHUTDOWN"):
                raise unsupported(w)
            raise syntax_error(toks[0] if toks else None)
        yield from handler(toks, in_proc)

    def st_use(self, toks, in_proc):
        if len(toks) != 2 or toks[1].kind not in (IDENT, QIDENT):
            raise syntax_error(toks[-1])
        name = toks[1].value
        db = self.engine.find_database(name)
        if db is None:
            raise SqlError(911, "Database '%s' does not exist. Make sure that the name is "
                                "entered correctly." % name, 16, 1, aborts_batch=True)
        self.attach(db[0])
        old, self.database = self.database, db[0]
        yield EnvChange(db[0], old)
        yield Info(5701, "Changed database context to '%s'." % db[0], 2, 0, self.procedure,
                   toks[0].line)

    def st_set(self, toks, in_proc):
        if len(toks) < 2:
            raise syntax_error(toks[0])
        if toks[1].kind == VAR:
            yield from self.set_variable(toks)
            return
        opt = toks[1].upper
        value = toks[-1].upper if len(toks) > 2 else ""
        if opt == "NOCOUNT":
            self.nocount = value == "ON"
        elif opt == "XACT_ABORT":
            self.xact_abort = value == "ON"
        elif opt == "FMTONLY":
            self.fmtonly = value == "ON"
        elif opt == "IDENTITY_INSERT":
            name = [t.value for t in toks[2:-1] if t.kind in (IDENT, QIDENT)]
            ref = self.resolve_table(name, ".".join(name))
            if value == "ON":
                self.identity_insert.add(ref.object_id)
            else:
                self.identity_insert.discard(ref.object_id)
        elif opt == "LOCK_TIMEOUT":
            text = "".join(t.text for t in toks[2:])
            if not re.fullmatch(r"-?\d+", text) or int(text) < -1:
                raise syntax_error(toks[-1])
            self.set_lock_timeout(int(text))
        elif opt == "ROWCOUNT":
            if not (toks[2].kind == NUM and int(toks[2].text) == 0):
                raise unsupported("SET ROWCOUNT")
        elif opt not in _IGNORED_SET and not opt.startswith("ANSI_"):
            raise SqlError(195, "'%s' is not a recognized SET option." % toks[1].value, 15,
                           aborts_batch=True)
        return
        yield

    def select_into(self, toks, into, in_proc):
        """SELECT ... INTO new_table FROM ...: a table with the result's columns, then its rows."""
        k = into + 1
        parts = []
        while k < len(toks) and toks[k].kind in (IDENT, QIDENT):
            parts.append(toks[k].value)
            k += 1
            if k < len(toks) and toks[k].is_op("."):
                k += 1
            else:
                break
        if not parts:
            raise syntax_error(toks[k] if k < len(toks) else toks[-1])
        select = toks[:into] + toks[k:]
        columns, _, _ = self.describe(self.translate(select))
        defs = []
        for c in columns:
            if not c.name:
                raise SqlError(1038, "An object or column name is missing or empty. For SELECT "
                                     "INTO statements, verify each column has a name.", 15,
                               aborts_batch=True)
            t = sqltypes.type_of_column(c)
            defs.append("%s %s%s" % (tsql_common.bracket(c.name), t,
                                     "" if c.nullable else " NOT NULL"))
        name = ".".join(tsql_common.bracket(p) for p in parts)
        create = tokenize_sql("CREATE TABLE %s (%s)" % (name, ", ".join(defs)))
        yield from self.dispatch(Statement(create), in_proc)
        insert = tokenize_sql("INSERT INTO %s " % name) + select
        yield from self.dml(self.translate(insert), in_proc)

    def assign_select(self, toks, in_proc):
        """SELECT @a = expr, @b = expr [FROM ...]: the last row's values go to the variables."""
        end = len(toks)
        depth = 0
        for k, t in enumerate(toks):
            if t.is_op("("):
                depth += 1
            elif t.is_op(")"):
                depth -= 1
            elif depth == 0 and k > 0 and t.upper in ("FROM", "WHERE", "ORDER", "GROUP"):
                end = k
                break
        names, exprs = [], []
        for part in split_commas(toks[1:end]):
            if len(part) < 3 or part[0].kind != VAR or not part[1].is_op("="):
                raise SqlError(141, "A SELECT statement that assigns a value to a variable must "
                                    "not be combined with data-retrieval operations.", 15,
                               aborts_batch=True)
            names.append(part[0].value)
            exprs.append(part[2:])
        new = [toks[0]]
        for k, e in enumerate(exprs):
            if k:
                new.append(Token("op", ",", ",", e[0].pos, e[0].line))
            new += e
        new += toks[end:]
        tr = self.translate(new)
        rows = self.run_sql(tr).fetchall()
        for name in names:
            self.get_variable(name)
        if rows:
            for k, name in enumerate(names):
                self.scopes[-1][name.lower()] = rows[-1][k]
        self.rowcount = len(rows)
        yield Done(None if self.nocount else len(rows), in_proc)

    def set_variable(self, toks):
        name = toks[1].value
        self.get_variable(name)
        if len(toks) < 4 or toks[2].kind != "op" or toks[2].text not in ("=", "+=", "-=",
                                                                         "*=", "/="):
            raise syntax_error(toks[2] if len(toks) > 2 else toks[1])
        op = toks[2].text
        expr = toks[3:]
        if op != "=":
            expr = [toks[1], Token("op", op[0], op[0], toks[2].pos, toks[2].line),
                    Token("op", "(", "(", 0, 0)] + expr + [Token("op", ")", ")", 0, 0)]
        self.scopes[-1][name.lower()] = self._typed(name, self.evaluate(expr))
        return
        yield

    def _typed(self, name: str, value):
        t = self.scopes[-1].get("\0type" + name.lower())
        if t is None or value is None:
            return value
        v = sqltypes.to_python(t)(value)
        if t.name in sqltypes.CHAR_TYPES and t.length > 0 and isinstance(v, str):
            v = v[:t.length]
        return sqltypes.to_sqlite(v)

    def st_declare(self, toks, in_proc):
        for part in split_commas(toks[1:]):
            if not part or part[0].kind != VAR:
                if part and part[0].upper == "CURSOR" or any(t.is_kw("CURSOR") for t in part):
                    raise unsupported("cursors")
                raise syntax_error(part[0] if part else toks[0])
            name = part[0].value
            k = 1
            if k < len(part) and part[k].is_kw("AS"):
                k += 1
            if k < len(part) and part[k].is_kw("TABLE"):
                raise unsupported("table variables")
            n = tsql_common.type_token_count(part, k)
            t = parse_type(part[k:k + n])
            scope = self.scopes[-1]
            scope[name.lower()] = None
            scope["\0type" + name.lower()] = t
            rest = part[k + n:]
            if rest:
                if not rest[0].is_op("="):
                    raise syntax_error(rest[0])
                scope[name.lower()] = self._typed(name, self.evaluate(rest[1:]))
        return
        yield

    def st_print(self, toks, in_proc):
        value = self.evaluate(toks[1:])
        text = "" if value is None else sqltypes.to_python(sqltypes.SqlType("nvarchar", -1))(value)
        yield Info(0, text, 1, 0, self.procedure, toks[0].line)

    def _message_args(self, parts):
        return [self.evaluate(p) for p in parts]

    def st_raiserror(self, toks, in_proc):
        if len(toks) < 2 or not toks[1].is_op("("):
            raise syntax_error(toks[1] if len(toks) > 1 else toks[0])
        close = tsql_ops._match(toks, 1)
        args = self._message_args(split_commas(toks[2:close]))
        if len(args) < 3:
            raise SqlError(102, "Incorrect syntax near ')'.", 15, aborts_batch=True)
        msg, severity, state = args[0], int(args[1]), int(args[2])
        number = 50000
        if isinstance(msg, int):
            number, msg = msg, "Error %d." % msg
        text = _format_message(str(msg), args[3:])
        if len(text) > 2047:        # SQL Server keeps 2,044 characters and an ellipsis
            text = text[:2044] + "..."
        self.error_number = number if severity > 10 else 0
        if severity <= 10:
            yield Info(number, text, state, severity, self.procedure, toks[0].line)
        else:
            raise SqlError(number, text, min(severity, 18), state)

    def st_throw(self, toks, in_proc):
        parts = split_commas(toks[1:])
        caught = getattr(self, "caught", None)
        if not parts and caught is not None:          # THROW; in a CATCH block: rethrow
            raise SqlError(caught.number, caught.message, caught.severity, caught.state,
                           aborts_batch=True)
        if not parts:
            raise SqlError(10704, "To rethrow an error, a THROW statement must be used inside a "
                                  "CATCH block.", 15, aborts_batch=True)
        if len(parts) != 3:
            raise syntax_error(toks[-1])
        number, msg, state = (self.evaluate(p) for p in parts)
        raise SqlError(int(number), str(msg), 16, int(state), aborts_batch=True)
        yield

    def begin_tran(self):
        if self.trancount == 0:
            for name, _, _ in self.engine.database_list():
                # Attaching parses the whole schema: a database of thousands of tables (the
                # benchmark's) would cost every transaction half a second, so only one this
                # session has named already is attached then.
                large = self.engine.schema_sizes.get(name.lower(), 0) > LARGE_SCHEMA
                if (len(self.attached) < 9 and not large) or name.lower() in self.attached:
                    try:
                        self.attach(name)
                    except SqlError as e:
                        # Dropped by another session since the list was taken: this session
                        # never named it, so its transaction has nothing to hold there.
                        if e.number != 911:
                            raise
            self.tx_pending = True
        self.trancount += 1

    def st_begin(self, toks, in_proc):
        if len(toks) >= 2 and toks[1].is_kw("TRAN", "TRANSACTION"):
            self.begin_tran()
            return
        raise unsupported("BEGIN " + (toks[1].value if len(toks) > 1 else ""))
        yield

    def st_commit(self, toks, in_proc):
        if self.trancount == 0:
            raise SqlError(3902, "The COMMIT TRANSACTION request has no corresponding BEGIN "
                                 "TRANSACTION.", 16, 1)
        self.trancount -= 1
        if self.trancount == 0:
            self.end_transaction("COMMIT")
        return
        yield

    def st_rollback(self, toks, in_proc):
        if self.trancount == 0:
            raise SqlError(3903, "The ROLLBACK TRANSACTION request has no corresponding BEGIN "
                                 "TRANSACTION.", 16, 1)
        if len(toks) >= 3 and toks[1].is_kw("TRAN", "TRANSACTION") and \
                toks[2].kind in (IDENT, QIDENT) and toks[2].value.lower() in self.savepoints:
            self.con.execute("ROLLBACK TO %s" % tsql_common.quote(toks[2].value))
            return
        self.trancount = 0
        self.savepoints = set()
        self.end_transaction("ROLLBACK")
        return
        yield

    savepoints: set = set()

    def st_save(self, toks, in_proc):
        if len(toks) < 3 or not toks[1].is_kw("TRAN", "TRANSACTION"):
            raise syntax_error(toks[-1])
        if self.trancount == 0:
            raise SqlError(628, "Cannot issue SAVE TRANSACTION when there is no active "
                                "transaction.", 16, 1)
        self.savepoints = set(self.savepoints) | {toks[2].value.lower()}
        self.con.execute("SAVEPOINT %s" % tsql_common.quote(toks[2].value))
        return
        yield

    def st_waitfor(self, toks, in_proc):
        if len(toks) != 3 or not toks[1].is_kw("DELAY", "TIME"):
            raise unsupported("WAITFOR " + (toks[1].value if len(toks) > 1 else ""))
        value = self.evaluate([toks[2]])
        m = re.fullmatch(r"\s*(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,3}))?)?\s*", str(value))
        if not m:
            raise SqlError(148, "Incorrect time syntax in time string '%s' used with WAITFOR."
                           % value, 15, aborts_batch=True)
        h, mi, s, ms = (int(x or 0) for x in m.groups())
        seconds = h * 3600 + mi * 60 + s + int((m.group(4) or "0").ljust(3, "0")) / 1000
        if toks[1].is_kw("TIME"):
            now = time.localtime()
            seconds = (seconds - (now.tm_hour * 3600 + now.tm_min * 60 + now.tm_sec)) % 86400
        if self._cancel.wait(seconds):
            raise Cancelled()
        return
        yield


def _depth0_index(toks: list[Token], word: str) -> int:
    depth = 0
    for k, t in enumerate(toks):
        if t.is_op("("):
            depth += 1
        elif t.is_op(")"):
            depth -= 1
        elif depth == 0 and t.is_kw(word):
            return k
    return -1


def _format_message(msg: str, args: list) -> str:
    """RAISERROR's printf-style substitution (%d, %i, %s, %u, %x and widths)."""
    it = iter(args)

    def sub(m):
        if m.group(0) == "%%":
            return "%"
        try:
            v = next(it)
        except StopIteration:
            return "(null)"
        conv = m.group(2)
        if conv in "diu":
            return str(int(v)) if v is not None else "(null)"
        if conv in "xX":
            return format(int(v), conv)
        return str(v) if v is not None else "(null)"
    return re.sub(r"%%|%([-+ #0]?\d*(?:\.\d+)?)(?:I64|l|h)?([disuxXoc])", sub, msg)
