# SPDX-License-Identifier: GPL-3.0-or-later
"""Queries and data changes: name resolution, result metadata and rows, DML row counts.

A result's columns are described by creating a temporary view over the translated query and
reading its declared column types (see sqltypes): plain columns carry their table's T-SQL type
and origin; other expressions are typed by exprtypes, and failing that by their first value.
"""
from __future__ import annotations

import datetime as dt
import operator
import re
import sqlite3
from typing import Any, Iterator, Optional

import exprtypes
import sqltypes
import storage
import tsql_translate
from errors import Cancelled
from results import Column, Done, Info, ResultSet, RowBatches, SqlError
from sqltypes import SqlType
from tsql_common import Context, SelectItem, TableRef, Translation
from tsql_lexer import IDENT, QIDENT, Token


# Rows are read, converted and sent this many at a time: enough to make the per-batch work
# vanish, few enough that the first rows leave at once.
_BATCH_ROWS = 256


def _convert(row: tuple, pairs: list) -> tuple:
    r = list(row)
    for i, f in pairs:
        r[i] = f(r[i])
    return tuple(r)


class _SessionContext(Context):
    def __init__(self, session, local_db: Optional[str] = None):
        self.s = session
        self.local_db = local_db

    def resolve_table(self, parts: list[str], written: str) -> TableRef:
        return self.s.resolve_table(parts, written, self.local_db)

    def variable(self, name: str) -> Any:
        return self.s.get_variable(name)

    def sysvar(self, name: str) -> Any:
        return self.s.sysvar(name)

    def default_insert_columns(self, ref: TableRef) -> Optional[list[str]]:
        return self.s.default_insert_columns(ref)

    def column_type(self, tr: Translation, parts: list[str]) -> Optional[SqlType]:
        return self.s._lookup(tr, parts, {})


class QueryMixin:
    # -- names --
    def context(self, local_db: Optional[str] = None) -> Context:
        return _SessionContext(self, local_db)

    def split_name(self, parts: list[str]) -> tuple[str, str, str]:
        """(database, schema, name) of a one- to four-part name."""
        parts = list(parts)
        if len(parts) > 4 or not parts or not parts[-1]:
            raise SqlError(117, "The object name '%s' contains more than the maximum number of "
                                "prefixes." % ".".join(parts), 15, aborts_batch=True)
        if len(parts) == 4:
            parts = parts[1:]
        name = parts[-1]
        schema = parts[-2] if len(parts) >= 2 and parts[-2] else "dbo"
        db = parts[-3] if len(parts) == 3 and parts[0] else self.database
        return db, schema, name

    def resolve_table(self, parts: list[str], written: str,
                      local_db: Optional[str] = None) -> TableRef:
        db, schema, name = self.split_name(parts)
        if name.startswith("#"):
            row = self.con.execute("SELECT 1 FROM temp.sqlite_master WHERE type='table' AND "
                                   "name = ?", (name,)).fetchone()
            if row is None:
                raise SqlError(208, "Invalid object name '%s'." % written, aborts_batch=True)
            return TableRef("tempdb", "dbo", name, "temp." + storage.quote(name), 0, "T")
        if schema.lower() in ("sys", "information_schema"):
            return self.system_view(db, schema, name, written)
        cat = self.catalog(db)
        obj = cat.find(schema, name, ("U", "V"))
        if obj is None and name.lower() == "sysobjects":     # the old compatibility view
            return self.system_view(db, "sys", name, written)
        if obj is None:
            raise SqlError(208, "Invalid object name '%s'." % written, aborts_batch=True)
        local = local_db is not None and local_db.lower() == cat.name.lower()
        sql = storage.quote(obj.schema + "." + obj.name) if local else \
            cat.sqlite_table(obj.schema, obj.name)
        return TableRef(cat.name, obj.schema, obj.name, sql, obj.object_id, obj.type)

    def table_columns(self, ref: TableRef) -> list[storage.ColumnInfo]:
        if ref.kind in ("T", "S"):
            schema, table = ref.sql.split(".", 1)
            rows = self.con.execute("PRAGMA %s.table_info(%s)" % (schema, table)).fetchall()
            out = []
            for cid, name, decl, notnull, dflt, pk in rows:
                t, origin = sqltypes.parse_decltype(decl)
                out.append(storage.ColumnInfo(cid + 1, name, t or SqlType("sql_variant"),
                                              not notnull, bool(origin and origin.identity), pk,
                                              dflt))
            return out
        return self.catalog(ref.database).columns(ref.schema, ref.name)

    def default_insert_columns(self, ref: TableRef) -> Optional[list[str]]:
        cols = self.table_columns(ref)
        if not any(c.identity or c.computed for c in cols):
            return None
        return [c.name for c in cols if not c.identity and not c.computed]

    # -- variables --
    def get_variable(self, name: str) -> Any:
        for scope in reversed(self.scopes[-1:]):
            if name.lower() in scope:
                return scope[name.lower()]
        raise SqlError(137, 'Must declare the scalar variable "%s".' % name, 15,
                       aborts_batch=True)

    def sysvar(self, name: str) -> Any:
        n = name.upper()
        values = {
            "@@ROWCOUNT": self.rowcount, "@@TRANCOUNT": self.trancount,
            "@@ERROR": self.error_number, "@@SPID": self.spid,
            "@@VERSION": self.engine_version(), "@@SERVERNAME": "TARNWELL",
            "@@SERVICENAME": "MSSQLSERVER", "@@LANGUAGE": "us_english",
            "@@IDENTITY": self.last_identity, "@@FETCH_STATUS": -1, "@@MAX_PRECISION": 38,
            "@@OPTIONS": 5496, "@@DATEFIRST": 7, "@@TEXTSIZE": 2147483647,
            "@@LOCK_TIMEOUT": self.lock_timeout, "@@NESTLEVEL": len(self.scopes) - 1, "@@PROCID": 0,
        }
        if n not in values:
            raise SqlError(137, 'Must declare the scalar variable "%s".' % name, 15,
                           aborts_batch=True)
        return values[n]

    def engine_version(self) -> str:
        from engine import VERSION
        return VERSION

    # -- running --
    def translate(self, tokens: list[Token], local_db: Optional[str] = None) -> Translation:
        return tsql_translate.translate(tokens, self.context(local_db))

    def run_sql(self, tr: Translation) -> sqlite3.Cursor:
        try:
            return self.con.execute(tr.sql, tr.params)
        except sqlite3.Error as e:
            raise self.sqlerror(e, tr)

    def query(self, tokens: list[Token], in_proc: bool = False) -> Iterator:
        tr = self.translate(tokens)
        if tr.kind == "WITH":
            main = _main_word(tokens)
            if main in ("INSERT", "UPDATE", "DELETE"):
                tr.kind = main
                yield from self.dml(tr, in_proc)
                return
        columns, convs, pending = self.describe(tr)
        if self.fmtonly:
            yield ResultSet(columns, [])
            yield Done(None, in_proc)
            return
        # SQLite's cursor computes a row ahead of the one it returns, so a function that raised
        # would take the row before the failing one with it. While a result streams, functions
        # therefore note their error and return NULL, and the rows stop after the last good one.
        self.function_error = None
        self.defer_function_errors = True
        self.null_eliminated = False
        try:
            cur = self.run_sql(tr)
            if self.function_error is not None:     # the first row failed: a statement error,
                cur.close()                         # which TRY ... CATCH can catch
                raise self.take_function_error()
            first: list = []
            failure = None
            if pending:     # type the remaining columns from their first values that are not NULL
                try:
                    for r in cur:
                        first.append(r)
                        if self.function_error is not None:
                            failure = self.take_function_error()
                            break
                        if len(first) == 200:
                            break
                except sqlite3.Error as e:
                    failure = self.sqlerror(e, tr)
                for i in pending:
                    value = next((r[i] for r in first if r[i] is not None), None)
                    t = sqltypes.type_of_value(value) if value is not None else SqlType("int")
                    columns[i] = sqltypes.column(columns[i].name, t, nullable=True, writable=False)
                    convs[i] = _fast(t)
        except BaseException:
            self.defer_function_errors = False
            raise
        state = [0]
        rows = RowBatches(self._rows(cur, first, convs, state, tr, failure))
        self.open_results.append(rows)
        # SQLite has computed the first row by now: a NULL its aggregates skipped is told before
        # the result, as SQL Server, which sends the columns with the first row, tells it.
        line = tokens[0].line if tokens else 1
        yield from self._null_warning(line)
        self.result_at = (line, self.procedure)
        yield ResultSet(columns, rows)
        self.rowcount = state[0]
        yield from self._null_warning(line)
        yield Done(None if self.nocount else state[0], in_proc)

    def _null_warning(self, line: int) -> Iterator:
        if self.null_eliminated:
            self.null_eliminated = False
            yield Info(8153, "Warning: Null value is eliminated by an aggregate or other SET operation.",
                       1, 10, self.procedure, line)

    def take_function_error(self) -> SqlError:
        err, self.function_error = self.function_error, None
        return err

    def _rows(self, cur, first, convs, state, tr, failure=None) -> Iterator[tuple[int, list]]:
        """The rows in batches of columns (see results.RowBatches), converted column by column.
        An error ends the rows after the last good one, as when they went one by one."""
        pairs = [(i, f) for i, f in enumerate(convs) if f is not None]
        whole = [(i, f.column) for i, f in pairs]

        def emit(rows: list) -> Iterator[tuple[int, list]]:
            columns = list(zip(*rows))
            try:
                for i, convert_column in whole:
                    columns[i] = convert_column(columns[i])
            except Exception:
                # Find the row that does not convert; the rows before it still go.
                good = []
                for r in rows:
                    try:
                        good.append(_convert(r, pairs))
                    except Exception:
                        state[0] += len(good) + 1
                        if good:
                            yield len(good), list(zip(*good))
                        raise
                columns = list(zip(*good))
            state[0] += len(rows)
            yield len(rows), columns

        try:
            if first:
                yield from emit(first)
            if failure is not None:
                raise failure
            cancel = self._cancel
            batch: list = []
            read_error: Optional[sqlite3.Error] = None
            try:
                for r in cur:
                    batch.append(r)
                    # The cursor has already computed the next row: did that fail?
                    if self.function_error is not None:
                        break
                    if len(batch) == _BATCH_ROWS:
                        yield from emit(batch)
                        batch = []
                        pause = getattr(self, "pause_rows", None)
                        if pause is not None and state[0] >= pause[0]:
                            self.pause_rows = None
                            yield 0, None      # what was read goes out before the pause
                            cancel.wait(pause[1])
                        if cancel.is_set():
                            return
            except sqlite3.Error as e:
                read_error = e
            if batch:
                yield from emit(batch)
            if self.function_error is not None:
                raise self.take_function_error()
            if read_error is not None:
                raise read_error
        except sqlite3.Error as e:
            if self._cancel.is_set():
                return
            try:
                raise self.sqlerror(e, tr)
            except Cancelled:
                return
        finally:
            self.defer_function_errors = False
            cur.close()         # ends SQLite's read of this result at once

    def close_results(self) -> None:
        """Finish the results of the previous request that the client left unread."""
        while self.open_results:
            self.open_results.pop().close()

    def dml(self, tr: Translation, in_proc: bool = False) -> Iterator:
        if self.fmtonly:
            yield Done(None, in_proc)
            return
        ident = None
        if tr.target is not None and tr.kind == "INSERT" and tr.target.kind in ("U",):
            ident = self._identity_check(tr)
        self.run_sql(tr)
        n = self.con.execute("SELECT changes()").fetchone()[0]
        if ident is not None and n > 0:
            self._identity_after(tr, ident)
        self.rowcount = n
        yield Done(None if self.nocount else n, in_proc)

    def _identity_check(self, tr: Translation) -> Optional[storage.ColumnInfo]:
        cols = self.table_columns(tr.target)
        idents = [c for c in cols if c.identity]
        if not idents:
            return None
        col = idents[0]
        explicit = col.name.lower() in [c.lower() for c in tr.insert_columns]
        if explicit and tr.target.object_id not in self.identity_insert:
            raise SqlError(544, "Cannot insert explicit value for identity column in table '%s' "
                                "when IDENTITY_INSERT is set to OFF." % tr.target.name, 16, 1)
        return col if not explicit else storage.ColumnInfo(-1, col.name, col.type, False, True,
                                                            0, None)

    def _identity_after(self, tr: Translation, col: storage.ColumnInfo) -> None:
        cat = self.catalog(tr.target.database)
        ident = cat.q("__tw_identity")
        if col.column_id == -1:     # explicit values under IDENTITY_INSERT: move the counter on
            self.con.execute("UPDATE %s SET current = max(current, (SELECT max(%s) FROM %s)) "
                             "WHERE object_id = ?" % (ident, storage.quote(col.name),
                                                      tr.target.sql), (tr.target.object_id,))
        row = self.con.execute("SELECT current FROM %s WHERE object_id = ?" % ident,
                               (tr.target.object_id,)).fetchone()
        if row:
            self.last_identity = row[0]

    # -- result metadata --
    def describe(self, tr: Translation) -> tuple[list[Column], list, list[int]]:
        """Columns of a query, their value converters, and the columns still to be typed."""
        try:
            self.con.execute("DROP VIEW IF EXISTS temp.tw_probe")
            self.con.execute("CREATE TEMP VIEW tw_probe AS " + tr.probe_sql)
            info = self.con.execute("PRAGMA temp.table_info(tw_probe)").fetchall()
            self.con.execute("DROP VIEW temp.tw_probe")
        except sqlite3.Error as e:
            raise self.sqlerror(e, tr)
        items = _map_items(tr.items, len(info))
        cache: dict = {}
        columns: list[Column] = []
        convs: list = []
        pending: list[int] = []
        for idx, (_, pname, decl, _, _, _) in enumerate(info):
            item = items[idx]
            name = re.sub(r":\d+$", "", pname)
            if item is not None and not item.star:
                if item.alias is not None:
                    name = item.alias
                elif not _plain_column(item.tokens):
                    name = ""
            t, origin = sqltypes.parse_decltype(decl)
            if t is None and item is not None and not item.star:
                t = exprtypes.infer(item.tokens, lambda parts: self._lookup(tr, parts, cache))
            if t is None:
                pending.append(idx)
                columns.append(sqltypes.column(name, SqlType("int")))
                convs.append(None)
                continue
            col = sqltypes.column(name, t, writable=origin is not None)
            if origin is not None:
                self._fill_origin(col, origin, cache)
            columns.append(col)
            convs.append(None if origin is not None and t.name in _TRUSTED else _fast(t))
        return columns, convs, pending

    def _fill_origin(self, col: Column, origin: sqltypes.Origin, cache: dict) -> None:
        key = (origin.database_id, origin.object_id)
        if key not in cache:
            found = None
            db = self.engine.database_name_by_id(origin.database_id)
            if db is not None:
                cat = self.catalog(db)
                obj = cat.by_id(origin.object_id)
                if obj is not None:
                    found = (db, obj, {c.column_id: c for c in cat.columns(obj.schema, obj.name)})
            cache[key] = found
        found = cache[key]
        if found is None:
            return
        db, obj, cols = found
        c = cols.get(origin.column_id)
        if c is None:
            return
        version = c.type.name == "timestamp"      # set by the database, never NULL
        col.nullable = c.nullable and not version
        col.identity = c.identity
        col.writable = not c.identity and not version
        col.source_database, col.source_schema = db, obj.schema
        col.source_table, col.source_column = obj.name, c.name
        col.key = c.key_ordinal > 0

    def _lookup(self, tr: Translation, parts: list[str], cache: dict) -> Optional[SqlType]:
        if parts and parts[-1].startswith("@"):
            return self.scopes[-1].get("\0type" + parts[-1].lower())
        want = parts[-1].lower()
        tables = tr.tables
        if len(parts) >= 2:
            ref = tables.get(parts[-2].lower())
            candidates = [ref] if ref is not None else []
        else:
            candidates = list(tables.values())
        for ref in candidates:
            key = ("cols", ref.sql)
            if key not in cache:
                try:
                    cache[key] = self.table_columns(ref)
                except (SqlError, sqlite3.Error):
                    cache[key] = []
            for c in cache[key]:
                if c.name.lower() == want:
                    return c.type
        return None


# Table columns whose stored values are already the right Python type: integer columns are
# checked to hold integers, character columns have SQLite's TEXT affinity.
_TRUSTED = {"tinyint", "smallint", "int", "bigint", "nvarchar", "varchar", "ntext", "text", "xml"}


def _fast(t: SqlType):
    """The converter of one stored value to the Python value of type t; its `column` attribute
    converts a whole column of a batch at once (see _column_converter)."""
    conv = sqltypes.to_python(t)
    kind = _PASS_THROUGH.get(t.name)
    if kind is not None:
        def f(v):
            return v if type(v) is kind else conv(v)
    else:
        f = conv
    f.column = _column_converter(t, f, kind)
    return f


# Stored values of these kinds are already the Python values of these types.
_PASS_THROUGH = {"tinyint": int, "smallint": int, "int": int, "bigint": int, "nvarchar": str,
                 "varchar": str, "ntext": str, "text": str, "xml": str, "float": float,
                 "varbinary": bytes, "image": bytes}
_NONE = type(None)
_tzinfo = operator.attrgetter("tzinfo")


def _column_converter(t: SqlType, f, kind):
    """Converts a column of stored values as map(f, values) would, but where every value has its
    usual stored kind without Python work per value (the kinds checked in one pass)."""
    def each(values):
        return list(map(f, values))
    if kind is not None:
        def passed(values):
            kinds = set(map(type, values))
            kinds.discard(_NONE)
            return values if kinds <= {kind} else each(values)
        return passed
    if t.name == "bit":
        def bits(values):
            return list(map(bool, values)) if set(map(type, values)) == {int} else each(values)
        return bits
    if t.name in ("datetime", "smalldatetime", "datetime2"):
        fromiso = dt.datetime.fromisoformat

        def stamps(values):
            # the stored text form; 27 characters carry a seventh fraction digit, which the
            # converter keeps beside the datetime
            if values and set(map(type, values)) == {str} and max(map(len, values)) < 27:
                try:
                    out = list(map(fromiso, values))
                except ValueError:
                    return each(values)
                if set(map(_tzinfo, out)) == {None}:
                    return out
            return each(values)
        return stamps
    return each


def _plain_column(toks: list[Token]) -> bool:
    return bool(toks) and all(t.kind in (IDENT, QIDENT) or t.is_op(".") for t in toks) and \
        toks[-1].kind in (IDENT, QIDENT) and not toks[-1].is_kw("NULL")


def _map_items(items: list[SelectItem], n: int) -> list[Optional[SelectItem]]:
    if not items:
        return [None] * n
    stars = [k for k, it in enumerate(items) if it.star]
    if not stars:
        return list(items) if len(items) == n else [None] * n
    before, after = items[:stars[0]], items[stars[-1] + 1:]
    out: list[Optional[SelectItem]] = [SelectItem([], None, True)] * n
    for k, it in enumerate(before):
        out[k] = it
    for k, it in enumerate(after):
        out[n - len(after) + k] = it
    return out


def _main_word(tokens: list[Token]) -> str:
    depth = 0
    for t in tokens[1:]:
        if t.is_op("("):
            depth += 1
        elif t.is_op(")"):
            depth -= 1
        elif depth == 0 and t.upper in ("SELECT", "INSERT", "UPDATE", "DELETE"):
            return t.upper
    return "SELECT"
