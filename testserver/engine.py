# SPDX-License-Identifier: GPL-3.0-or-later
"""The SQL engine of the test server: logins, databases and sessions (see engine_api.md).

Each session has one SQLite connection (an empty in-memory main database) to which the database
files are ATTACHed under their own names, so USE and three-part names are only a matter of which
attached schema a name resolves to, and a transaction may span databases. Statements of a batch
run one after the other as the batch's iterator is read; a SELECT's rows are read from SQLite
while the protocol layer sends them.
"""
from __future__ import annotations

import os
import sqlite3
import threading
import time
from typing import Any, Iterator, Optional

import functions
import storage
from catalog import CatalogMixin
from catalog_procs import CatalogProcsMixin
from compile_check import check_statements
from control import ControlFlowMixin
from ddl import DdlMixin
from errors import BatchAborted, Cancelled, TERMINATED, is_terminating, map_error
from query import QueryMixin
from results import Done, Error, Flush, Info, Param, SqlError
from rpc import RpcMixin
from statements import StatementsMixin
from tsql_lexer import Statement, check_batch, split_statements, tokenize

MAX_ATTACHED = 9          # SQLite attaches at most 10 files (the main one counts)
VERSION = ("Microsoft SQL Server 2019 (RTM) - 15.0.2000.5 (X64) \n\tTarnwell test server "
           "(SQLite %s)\n" % sqlite3.sqlite_version)


class Engine:
    def __init__(self, data_dir: str, sa_password: str, sample: bool = False):
        self.data_dir = os.path.abspath(data_dir)
        self.sa_password = sa_password
        # CREATE LOGIN: lower-cased name -> (name, password); every login may do everything
        self.logins: dict[str, tuple[str, str]] = {}
        self.lock = threading.RLock()
        self._next_spid = 51
        self.sessions: dict[int, "Session"] = {}
        os.makedirs(self.data_dir, exist_ok=True)
        self.databases: dict[str, tuple[str, str, int]] = {}   # lower name -> name, path, id
        # lower name -> objects in its schema, learnt when a session attaches it (see begin_tran)
        self.schema_sizes: dict[str, int] = {}
        # lower names of databases where sp_describe_first_result_set tells no sources
        self.sources_hidden: set[str] = set()
        self._scan()
        if "master" not in self.databases:
            self.create_database("master", database_id=1)
        if sample:
            import sample as sample_module
            sample_module.create_missing(self)

    def _scan(self) -> None:
        with self.lock:
            self.databases.clear()
            for name, path in storage.database_files(self.data_dir):
                db_id = storage.read_database_id(path)
                if db_id is not None:
                    self.databases[name.lower()] = (name, path, db_id)

    def find_database(self, name: str) -> Optional[tuple[str, str, int]]:
        with self.lock:
            return self.databases.get((name or "").lower())

    def create_login(self, name: str, password: str) -> None:
        with self.lock:
            if name.lower() == "sa" or name.lower() in self.logins:
                raise SqlError(15025, "The server principal '%s' already exists." % name)
            self.logins[name.lower()] = (name, password)

    def drop_login(self, name: str) -> None:
        with self.lock:
            if self.logins.pop(name.lower(), None) is None:
                raise SqlError(15151, "Cannot drop the login '%s', because it does not exist or "
                                      "you do not have permission." % name)

    def database_id(self, name: str) -> Optional[int]:
        db = self.find_database(name)
        return db[2] if db else None

    def database_name_by_id(self, db_id: int) -> Optional[str]:
        with self.lock:
            for name, _, i in self.databases.values():
                if i == db_id:
                    return name
        return None

    def database_list(self) -> list[tuple[str, str, int]]:
        with self.lock:
            return sorted(self.databases.values(), key=lambda d: d[2])

    def create_database(self, name: str, database_id: Optional[int] = None) -> str:
        with self.lock:
            if name.lower() in self.databases:
                raise SqlError(1801, "Database '%s' already exists. Choose a different database "
                                     "name." % name)
            if not name or any(c in name for c in "/\\\0:") or name.startswith("."):
                raise SqlError(102, "Incorrect syntax near '%s'." % name, 15)
            if database_id is None:
                database_id = max([5] + [d[2] + 1 for d in self.databases.values()])
            path = os.path.join(self.data_dir, name + ".sqlite")
            storage.create_database_file(path, database_id)
            self.databases[name.lower()] = (name, path, database_id)
            return path

    def set_describe_sources(self, database: str, enabled: bool) -> None:
        with self.lock:
            if enabled:
                self.sources_hidden.discard(database.lower())
            else:
                self.sources_hidden.add(database.lower())

    def describes_sources(self, database: str) -> bool:
        with self.lock:
            return database.lower() not in self.sources_hidden

    def drop_database(self, name: str) -> None:
        with self.lock:
            self.sources_hidden.discard(name.lower())
            db = self.databases.pop(name.lower(), None)
            if db is None:
                raise SqlError(3701, "Cannot drop the database '%s', because it does not exist or "
                                     "you do not have permission." % name)
            for suffix in ("", "-wal", "-shm"):
                try:
                    os.remove(db[1] + suffix)
                except FileNotFoundError:
                    pass

    def server_property(self, prop: Any) -> Any:
        p = str(prop or "").lower()
        return {"productversion": "15.0.2000.5", "edition": "Developer Edition (64-bit)",
                "servername": "TARNWELL", "machinename": "TARNWELL", "productlevel": "RTM",
                "collation": "SQL_Latin1_General_CP1_CI_AS", "engineedition": 3,
                "isintegratedsecurityonly": 0}.get(p)

    def login(self, user: str, password: str, database: Optional[str]) -> "Session":
        known = self.sa_password if (user or "").lower() == "sa" else \
            self.logins.get((user or "").lower(), (None, None))[1]
        if known is None or password != known:
            raise SqlError(18456, "Login failed for user '%s'." % (user or ""), 14, 1)
        name = database or "master"
        db = self.find_database(name)
        if db is None:
            raise SqlError(4060, 'Cannot open database "%s" requested by the login. The login '
                                 'failed.' % name, 11, 1)
        with self.lock:
            spid = self._next_spid
            self._next_spid += 1
        session = Session(self, db[0], user, spid)
        with self.lock:
            self.sessions[spid] = session
        return session

    def session_list(self) -> list["Session"]:
        with self.lock:
            return sorted(self.sessions.values(), key=lambda s: s.spid)


class Session(ControlFlowMixin, StatementsMixin, QueryMixin, DdlMixin, CatalogMixin,
              CatalogProcsMixin, RpcMixin):
    def __init__(self, engine: Engine, database: str, login: str, spid: int):
        self.engine = engine
        self.database = database
        self.login = login
        self.spid = spid
        self.con = sqlite3.connect(":memory:", isolation_level=None, check_same_thread=False,
                                   timeout=self._WAIT_SLICE, factory=_WaitingConnection)
        self.con.waits_on = self.waits_on
        self.lock_timeout = -1                     # SET LOCK_TIMEOUT, in ms; -1: no limit
        self.con.execute("PRAGMA foreign_keys=ON")
        self.attached: dict[str, str] = {}         # lower name -> quoted alias
        self.trancount = 0
        self.nocount = False
        self.fmtonly = False
        self.xact_abort = False
        self.rowcount = 0
        self.error_number = 0
        self.last_identity: Optional[int] = None
        self.last_error_message: Optional[str] = None
        self.last_error_number: Optional[int] = None
        self.identity_insert: set[int] = set()
        self.batch_text = ""                       # the text the running statements come from
        self.nochecked: set[int] = set()          # tables under ALTER TABLE ... NOCHECK
        self.function_error: Optional[SqlError] = None
        self.defer_function_errors = False        # see QueryMixin.query
        self.null_eliminated = False              # an aggregate skipped a NULL (warning 8153)
        self.scopes: list[dict] = [{}]             # variables of the batch / procedure
        self.procedure = ""                        # the procedure running, for its messages
        self.result_at = (1, "")                   # line and procedure of the result being sent
        self.prepared: dict[int, tuple[str, str]] = {}
        self._next_handle = 1
        self._cancel = threading.Event()
        self.open_results: list = []              # row generators of the current request
        functions.register(self.con, self)
        self.attach(database)

    # -- databases --
    def attach(self, name: str) -> str:
        """The quoted schema name under which database name is attached (attaching it now)."""
        db = self.engine.find_database(name)
        if db is None:
            raise SqlError(911, "Database '%s' does not exist. Make sure that the name is "
                                "entered correctly." % name, 16, 1, aborts_batch=True)
        key = db[0].lower()
        alias = self.attached.get(key)
        if alias is None:
            if self.trancount:
                raise SqlError(40003, "The test server cannot open database '%s' inside a "
                                      "transaction; refer to it before BEGIN TRAN." % db[0])
            alias = storage.quote(db[0])
            if len(self.attached) >= MAX_ATTACHED:
                self._detach_one()
            self.con.execute("ATTACH DATABASE ? AS %s" % alias, (db[1],))
            # a larger page cache keeps big inserts in key order from thrashing
            self.con.execute("PRAGMA %s.cache_size = -32768" % alias)
            self.attached[key] = alias
            self.engine.schema_sizes[key] = self.con.execute(
                "SELECT count(*) FROM %s.sqlite_schema" % alias).fetchone()[0]
        return alias

    def _detach_one(self) -> None:
        """Make room under SQLite's limit of attached files: let go of a database not in use."""
        for key in list(self.attached):
            if key != self.database.lower():
                self.detach(key)
                return

    def detach(self, name: str) -> None:
        alias = self.attached.pop(name.lower(), None)
        if alias is not None:
            self.con.execute("DETACH DATABASE %s" % alias)

    def catalog(self, name: Optional[str] = None) -> storage.Catalog:
        db = self.engine.find_database(name or self.database)
        if db is None:
            raise SqlError(911, "Database '%s' does not exist. Make sure that the name is "
                                "entered correctly." % name, 16, 1, aborts_batch=True)
        return storage.Catalog(self.con, self.attach(db[0]), db[0], db[2])

    # -- the engine interface --
    def execute(self, sql: str, params: Optional[list[Param]] = None) -> Iterator:
        self.close_results()
        self._cancel.clear()
        self.scopes = [{}]
        if params:
            for p in params:
                if p.name:
                    self.scopes[0][p.name.lower()] = p.value
        yield from self.run_batch(sql)

    def run_batch(self, sql: str) -> Iterator:
        self.batch_text = sql
        try:
            yield from self.run_checked(tokenize(sql), False, nested=False)
        except Cancelled:
            return

    def run_checked(self, tokens: list, in_proc: bool, nested: bool = True) -> Iterator:
        """A batch's statements, once the whole batch has been found free of syntax errors (a
        batch with one is answered with its error alone)."""
        try:
            check_batch(tokens)
            statements = split_statements(tokens)
            if len(statements) > 1:     # (a lone statement's errors come before it runs anyway)
                check_statements(self, statements)
        except SqlError as e:
            line = getattr(e, "line", tokens[-1].line if tokens else 1)
            yield e.as_error(line=line, procedure=self.procedure)
            if nested:              # the batch that ran this one goes on
                yield Done(error=True, in_proc=in_proc)
            return
        yield from self.run_block(statements, in_proc)

    def run_block(self, statements: list[Statement], in_proc: bool = False) -> Iterator:
        """Run statements; returns normally, or raises Cancelled or _Return."""
        i = 0
        while i < len(statements):
            if self._cancel.is_set():
                raise Cancelled()
            i, stop = yield from self.run_unit(statements, i, in_proc)
            if stop:
                return

    def call(self, proc: str, params: list[Param]) -> Iterator:
        self.close_results()
        self._cancel.clear()
        try:
            yield from self.rpc(proc, params)
        except Cancelled:
            return
        except SqlError as e:
            self.error_number = e.number
            yield e.as_error()
            yield Done(error=True, in_proc=True)

    def begin_transaction(self) -> None:
        self.begin_tran()

    def commit(self) -> None:
        if self.trancount:
            self.trancount = 0
            self.end_transaction("COMMIT")

    def rollback(self) -> None:
        if self.trancount:
            self.trancount = 0
            self.end_transaction("ROLLBACK")

    # SQLite locks a whole database file, SQL Server single rows. The SQLite transaction starts
    # with the first statement that touches data (a BEGIN TRAN alone locks nothing), and one that
    # has only read and is refused a write because another session writes, or has written since,
    # starts over after a short wait: read committed, as SQL Server reads by default.
    tx_pending = False
    tx_changes = 0
    _NO_DATA = frozenset(("BEGIN", "COMMIT", "ROLLBACK", "SET", "DECLARE", "PRINT", "WAITFOR",
                          "USE", "RAISERROR", "THROW", "IF", "WHILE", "RETURN", "BREAK",
                          "CONTINUE", "END"))
    _RESTARTS = 120  # with the back-off below, about ten seconds
    # A wait without a limit is made of SQLite waits this long, so that a cancel ends it.
    _WAIT_SLICE = 0.2

    def set_lock_timeout(self, ms: int) -> None:
        self.lock_timeout = ms
        self.con.execute("PRAGMA busy_timeout = %d" % (ms if ms >= 0 else self._WAIT_SLICE * 1000))

    def waits_on(self, e: Exception, waited: float) -> bool:
        """Whether a statement that waited in vain for another session's lock should wait more:
        with no LOCK_TIMEOUT it waits until the client cancels, as SQL Server does."""
        if not _lock_error(e) or self.lock_timeout >= 0 or waited < self._WAIT_SLICE / 2:
            return False     # (refused at once: waiting does not help, see below)
        if self._cancel.is_set():
            raise Cancelled()
        return True

    def start_pending_transaction(self, st: Statement) -> None:
        if not self.tx_pending or st.first() in self._NO_DATA:
            return
        self.tx_pending = False
        self.con.execute("BEGIN")
        self.tx_changes = self.con.total_changes

    def can_restart_transaction(self, e: Exception, waited: float) -> bool:
        """SQLite refuses at once when a transaction that has read wants to write while another
        session writes, or has written since. Such a transaction, if it has changed nothing yet,
        may start over (a refusal that came after the full lock wait is a real time-out)."""
        return (_lock_error(e) and waited < self._WAIT_SLICE / 2 and self.lock_timeout != 0
                and self.trancount > 0 and self.con.in_transaction and not self.savepoints
                and self.con.total_changes == self.tx_changes)

    def restart_transaction(self, attempt: int) -> None:
        self.con.execute("ROLLBACK")
        time.sleep(min(0.005 * (2 ** attempt), 0.1))  # let the other writer finish
        self.con.execute("BEGIN")
        self.tx_changes = self.con.total_changes

    def end_transaction(self, verb: str) -> None:
        if self.tx_pending:        # nothing ran inside it: there is nothing to end
            self.tx_pending = False
            return
        self.con.execute(verb)

    def interrupt(self) -> None:
        self._cancel.set()
        try:
            self.con.interrupt()
        except sqlite3.Error:
            pass

    def close(self) -> None:
        with self.engine.lock:
            self.engine.sessions.pop(self.spid, None)
        self.interrupt()
        try:
            if self.trancount:
                self.end_transaction("ROLLBACK")
            self.con.close()
        except sqlite3.Error:
            pass

    # -- statements and their errors --
    def run_statement(self, st: Statement, in_proc: bool = False) -> Iterator:
        """One statement, with SQL Server's error behaviour; returns False to end the batch."""
        try:
            self.start_pending_transaction(st)
            for attempt in range(self._RESTARTS + 1):
                started = time.monotonic()
                try:
                    ended = yield from _ended(self.dispatch(st, in_proc))
                    break
                except (sqlite3.OperationalError, SqlError) as e:
                    waited = time.monotonic() - started
                    if attempt == self._RESTARTS or not self.can_restart_transaction(e, waited):
                        raise
                    if self._cancel.is_set():      # a client's cancel ends the wait for a lock
                        raise Cancelled()
                    self.restart_transaction(attempt)
            self.error_number = 0
            if not ended and st.first() != "DECLARE":
                yield Done(None, in_proc)   # every statement but a declaration has its DONE
            if st.first() in _FLUSHED:
                yield Flush()
            return True
        except sqlite3.Error as e:
            err = map_error(e, self)
        except SqlError as e:
            err = e
        except RecursionError:
            err = SqlError(191, "Some part of your SQL statement is nested too deeply. Rewrite "
                                "the query or break it up into smaller queries.", 15,
                           aborts_batch=True)
        except (Cancelled, GeneratorExit):
            raise
        except IndexError:       # the statement ended where more was expected
            err = SqlError(102, "Incorrect syntax near the end of the statement.", 15,
                           aborts_batch=True)
        except Exception as e:   # a fault of this server: report it, never drop the session
            err = SqlError(40000, "The test server failed on this statement: %s: %s" %
                           (type(e).__name__, e), 16, aborts_batch=True)
        self.error_number = err.number
        self.last_error_number = err.number
        self.last_error_message = err.message
        xact = self._xact_abort(err)
        aborts = err.aborts_batch or xact
        yield err.as_error(line=st.line, procedure=self.procedure)
        if xact and len(self.scopes) > 1:      # in a procedure, EXEC or sp_executesql
            raise BatchAborted()        # not only this procedure's body: the whole batch ends
        if is_terminating(err) and not aborts:
            yield Info(TERMINATED[0], TERMINATED[1], 1, 0, self.procedure, st.line)
        if not aborts:
            yield Done(error=True, in_proc=in_proc)
            if st.first() in _FLUSHED:
                yield Flush()
        return not aborts

    def _xact_abort(self, err: SqlError) -> bool:
        """Whether err ends the batch under SET XACT_ABORT ON, which also rolls back."""
        if not (self.xact_abort and err.severity > 10):
            return False
        if self.trancount:
            self.trancount = 0
            self.savepoints = set()
            self.end_transaction("ROLLBACK")
        return True

    def result_failed(self, e: SqlError) -> tuple[Error, bool]:
        """The rows of the result being sent ended in e: its Error item, with the line of its
        query, and whether the batch ends there."""
        self.error_number = self.last_error_number = e.number
        self.last_error_message = e.message
        aborts = e.aborts_batch or self._xact_abort(e)
        line, procedure = self.result_at
        return e.as_error(line=line, procedure=procedure), aborts

    def sqlerror(self, e: sqlite3.Error, tr=None) -> SqlError:
        return map_error(e, self, tr)


class _WaitingConnection(sqlite3.Connection):
    """Waits for another session's lock in slices, so that the wait can last as long as SQL
    Server's and still end at once when the client cancels. Only the one SQLite statement that
    was refused is tried again: it changed nothing."""
    waits_on = None

    def execute(self, sql, parameters=()):
        while True:
            started = time.monotonic()
            try:
                return super().execute(sql, parameters)
            except sqlite3.OperationalError as e:
                if self.waits_on is None or not self.waits_on(e, time.monotonic() - started):
                    raise


# Statements whose messages leave at once, with their DONE, so that a client can show them
# while the batch still runs.
_FLUSHED = ("PRINT", "RAISERROR")


def _ended(items: Iterator) -> Iterator:
    """Passes a statement's items on; returns whether its last item was its DONE."""
    last = None
    for item in items:
        if not isinstance(item, Flush):
            last = item
        yield item
    return isinstance(last, Done)


def _lock_error(e: Exception) -> bool:
    if isinstance(e, SqlError):
        return e.number == 1222
    return "locked" in str(e)
