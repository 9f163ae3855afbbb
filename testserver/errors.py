# SPDX-License-Identifier: GPL-3.0-or-later
"""SQLite's failures turned into SQL Server's error numbers and texts."""
from __future__ import annotations

import re
import sqlite3
from typing import Optional

from results import SqlError
from tsql_ops import KEYWORDS

TERMINATED = (3621, "The statement has been terminated.")

# Statement-level errors after which SQL Server sends 3621 and goes on with the batch.
TERMINATING = {2627, 2601, 515, 547, 8152, 544, 245, 241, 8115}


class Cancelled(Exception):
    """The client sent an attention: stop the batch without a further error."""


class BatchAborted(Cancelled):
    """An error under XACT_ABORT ended the batch inside a procedure or EXEC: its callers end
    too, without a further error."""


def map_error(e: sqlite3.Error, session, tr=None) -> SqlError:
    """The SqlError SQL Server would raise for the SQLite failure e."""
    if session.function_error is not None:
        err = session.function_error
        session.function_error = None
        return err
    msg = str(e)
    verb = (tr.kind if tr is not None and tr.kind in ("INSERT", "UPDATE", "DELETE")
            else "INSERT")
    target = tr.target if tr is not None else None
    if msg == "interrupted":
        raise Cancelled()
    m = re.match(r"no such column: (.*)", msg)
    if m:
        name = m.group(1)
        if "." in name:
            return SqlError(4104, 'The multi-part identifier "%s" could not be bound.' % name,
                            aborts_batch=True)
        return SqlError(207, "Invalid column name '%s'." % name, aborts_batch=True)
    m = re.match(r"ambiguous column name: (.*)", msg)
    if m:
        return SqlError(209, "Ambiguous column name '%s'." % m.group(1).split(".")[-1],
                        aborts_batch=True)
    m = re.match(r"no such table: (.*)", msg)
    if m:
        return SqlError(208, "Invalid object name '%s'." % m.group(1).split(".", 1)[-1],
                        aborts_batch=True)
    m = re.match(r"(UNIQUE|PRIMARY KEY) constraint failed: (.*)", msg)
    if m:
        return session.duplicate_key_error(tr, [c.strip().rsplit(".", 1)[-1]
                                                for c in m.group(2).split(",")])
    m = re.match(r"NOT NULL constraint failed: (.*)", msg)
    if m:
        table, _, col = m.group(1).rpartition(".")
        return SqlError(515, "Cannot insert the value NULL into column '%s', table '%s.%s'; "
                             "column does not allow nulls. %s fails." %
                        (col, session.database, table, verb), 16, 2)
    if msg.startswith("FOREIGN KEY constraint failed"):
        return session.foreign_key_error(tr, verb)
    m = re.match(r"CHECK constraint failed: (.*)", msg)
    if m:
        name = m.group(1).strip()
        if name.startswith("tw_len_"):
            return SqlError(8152, "String or binary data would be truncated.", 16, 14)
        if name.startswith("tw_range_"):
            kind = name[len("tw_range_"):].split("_", 1)[0]
            return SqlError(8115, "Arithmetic overflow error converting expression to data type "
                                  "%s." % ("numeric" if kind == "decimal" else kind), 16, 1)
        if name.startswith("tw_type_"):
            return SqlError(245, "Conversion failed when converting a value to the data type of "
                                 "column '%s'." % name[len("tw_type_"):], 16, 1)
        where = target.display if target is not None else "?"
        return SqlError(547, 'The %s statement conflicted with the CHECK constraint "%s". The '
                             'conflict occurred in database "%s", table "%s".' %
                        (verb, name, session.database, where), 16, 0)
    if msg == "tw_rowversion_explicit":
        return SqlError(273, "Cannot insert an explicit value into a timestamp column. Use INSERT "
                             "with a column list to exclude the timestamp column, or insert a "
                             "DEFAULT into the timestamp column.", 16, 1)
    if "database is locked" in msg or "database table is locked" in msg:
        return SqlError(1222, "Lock request time out period exceeded.", 16, 56)
    m = re.match(r'near "(.*)": syntax error', msg)
    if m:
        if m.group(1).upper() in KEYWORDS:
            return SqlError(156, "Incorrect syntax near the keyword '%s'." % m.group(1).upper(),
                            15, aborts_batch=True)
        return SqlError(102, "Incorrect syntax near '%s'." % m.group(1), 15, aborts_batch=True)
    if msg.startswith("incomplete input"):
        return SqlError(102, "Incorrect syntax near the end of the statement.", 15,
                        aborts_batch=True)
    m = re.match(r"wrong number of arguments to function (\w+)\(\)", msg)
    if m:
        return SqlError(174, "The %s function requires a different number of arguments." %
                        m.group(1).replace("tw_", ""), 15, aborts_batch=True)
    m = re.match(r"table (.*) has (\d+) columns but (\d+) values were supplied", msg)
    if m or msg.endswith("values for") or re.search(r"\d+ values for \d+ columns", msg):
        return SqlError(213, "Column name or number of supplied values does not match table "
                             "definition.", 16, aborts_batch=True)
    m = re.match(r"sub-select returns (\d+) columns - expected 1", msg)
    if m:
        return SqlError(116, "Only one expression can be specified in the select list when the "
                             "subquery is not introduced with EXISTS.", 16, aborts_batch=True)
    if "misuse of aggregate" in msg:
        return SqlError(147, "An aggregate may not appear in the WHERE clause unless it is in a "
                             "subquery contained in a HAVING clause or a select list, and the "
                             "column being aggregated is an outer reference.", 15,
                        aborts_batch=True)
    if "is not in an aggregate" in msg or "GROUP BY" in msg:
        return SqlError(8120, "Column is invalid in the select list because it is not contained "
                              "in either an aggregate function or the GROUP BY clause.",
                        aborts_batch=True)
    if "integer overflow" in msg or "too big" in msg:
        return SqlError(8115, "Arithmetic overflow error converting expression to data type "
                              "int.")
    return SqlError(40002, "The test server could not run the statement: %s" % msg, 16,
                    aborts_batch=True)


def is_terminating(e: SqlError) -> bool:
    return e.number in TERMINATING


def first_word(msg: Optional[str]) -> str:
    return (msg or "").split(" ", 1)[0]
