# SPDX-License-Identifier: GPL-3.0-or-later
"""The SQLite files behind the databases, and the catalog tables kept in each of them.

Every database is one SQLite file DIR/<name>.sqlite. Besides the user tables (SQLite table name
"schema.name", see sqltypes for the declared column types) each file holds:
  __tw_info      key/value: database_id, next_object_id
  __tw_schemas   schema_id, name
  __tw_objects   object_id, schema_id, name, type (U table, V view, P procedure, PK/UQ/F/C
                 constraints, with parent_object_id), definition (T-SQL text of views and
                 procedures; the column list of key constraints), create_date
                 D/C defaults and checks (definition: the T-SQL text of the expression),
                 IX/UX indexes; FN/IF/TF functions and TR triggers with their text
  __tw_meta      object_id, info: what SQL Server's catalog views tell of an object beyond the
                 above, as JSON (see table_meta.py)
  __tw_identity  object_id, column_id, seed, increment, current
  __tw_users     database users for sp_helpuser
Identity columns are filled by an AFTER INSERT trigger that draws from __tw_identity.
"""
from __future__ import annotations

import datetime as dt
import hashlib
import json
import os
import sqlite3
from dataclasses import dataclass
from typing import Optional

import sqltypes

CATALOG_DDL = """
CREATE TABLE IF NOT EXISTS __tw_info(key TEXT PRIMARY KEY, value);
CREATE TABLE IF NOT EXISTS __tw_schemas(schema_id INTEGER PRIMARY KEY,
    name TEXT COLLATE NOCASE UNIQUE);
CREATE TABLE IF NOT EXISTS __tw_objects(object_id INTEGER PRIMARY KEY, schema_id INT,
    name TEXT COLLATE NOCASE, type TEXT, parent_object_id INT DEFAULT 0, definition TEXT,
    create_date TEXT);
CREATE TABLE IF NOT EXISTS __tw_meta(object_id INTEGER PRIMARY KEY, info TEXT);
CREATE TABLE IF NOT EXISTS __tw_identity(object_id INTEGER PRIMARY KEY, column_id INT,
    seed INT, increment INT, current INT);
CREATE TABLE IF NOT EXISTS __tw_users(user_id INTEGER PRIMARY KEY, name TEXT COLLATE NOCASE,
    role TEXT, login TEXT, default_schema TEXT, sid BLOB);
"""

BUILTIN_SCHEMAS = [(1, "dbo"), (2, "guest"), (3, "INFORMATION_SCHEMA"), (4, "sys")]
BUILTIN_USERS = [  # user_id, name, role, login, default schema, sid
    (1, "dbo", "db_owner", "sa", "dbo", b"\x01"),
    (2, "guest", "public", None, "guest", b"\x00"),
    (3, "INFORMATION_SCHEMA", "public", None, None, None),
    (4, "sys", "public", None, None, None),
]


def now_text() -> str:
    return sqltypes.format_datetime(dt.datetime.now())


def create_database_file(path: str, database_id: int) -> None:
    con = sqlite3.connect(path, isolation_level=None)
    try:
        con.execute("PRAGMA journal_mode=WAL")
        con.executescript(CATALOG_DDL)
        con.execute("BEGIN")
        con.execute("INSERT OR REPLACE INTO __tw_info VALUES ('database_id', ?)", (database_id,))
        con.execute("INSERT OR IGNORE INTO __tw_info VALUES ('next_object_id', ?)",
                    (database_id * 100000 + 1000,))
        con.execute("INSERT OR IGNORE INTO __tw_info VALUES ('create_date', ?)", (now_text(),))
        con.executemany("INSERT OR IGNORE INTO __tw_schemas VALUES (?, ?)", BUILTIN_SCHEMAS)
        con.executemany("INSERT OR IGNORE INTO __tw_users VALUES (?, ?, ?, ?, ?, ?)",
                        BUILTIN_USERS)
        con.execute("COMMIT")
    finally:
        con.close()


def read_database_id(path: str) -> Optional[int]:
    try:
        con = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
        try:
            row = con.execute("SELECT value FROM __tw_info WHERE key='database_id'").fetchone()
            return int(row[0]) if row else None
        finally:
            con.close()
    except sqlite3.Error:
        return None


@dataclass
class ObjectInfo:
    object_id: int
    schema: str
    name: str
    type: str
    definition: Optional[str] = None
    create_date: str = ""
    parent_object_id: int = 0


@dataclass
class ColumnInfo:
    column_id: int
    name: str
    type: sqltypes.SqlType
    nullable: bool
    identity: bool
    key_ordinal: int          # position in the primary key, 0 when not part of it
    default: Optional[str]
    computed: bool = False    # a computed column (SQLite's generated column)


class Catalog:
    """Catalog reads and writes on one attached database of a session's connection."""

    def __init__(self, con: sqlite3.Connection, alias: str, name: str, database_id: int):
        self.con = con
        self.alias = alias           # quoted schema name of the attached file
        self.name = name
        self.database_id = database_id

    def q(self, table: str) -> str:
        return "%s.%s" % (self.alias, table)

    def schemas(self) -> list[tuple[int, str]]:
        return self.con.execute("SELECT schema_id, name FROM %s ORDER BY schema_id"
                                % self.q("__tw_schemas")).fetchall()

    def schema_id(self, name: str) -> Optional[int]:
        row = self.con.execute("SELECT schema_id FROM %s WHERE name = ?" % self.q("__tw_schemas"),
                               (name,)).fetchone()
        return row[0] if row else None

    def schema_name(self, schema_id: int) -> Optional[str]:
        row = self.con.execute("SELECT name FROM %s WHERE schema_id = ?" %
                               self.q("__tw_schemas"), (schema_id,)).fetchone()
        return row[0] if row else None

    def add_schema(self, name: str) -> None:
        self.con.execute("INSERT INTO %s(name) VALUES (?)" % self.q("__tw_schemas"), (name,))

    _OBJ_SELECT = ("SELECT o.object_id, s.name, o.name, o.type, o.definition, o.create_date, "
                   "o.parent_object_id FROM %s o JOIN %s s ON s.schema_id = o.schema_id")

    def _objects_sql(self) -> str:
        return self._OBJ_SELECT % (self.q("__tw_objects"), self.q("__tw_schemas"))

    def find(self, schema: str, name: str, types=("U", "V", "P")) -> Optional[ObjectInfo]:
        marks = ",".join("?" * len(types))
        row = self.con.execute(self._objects_sql() + " WHERE s.name = ? AND o.name = ? AND "
                               "o.type IN (%s)" % marks, (schema, name, *types)).fetchone()
        return ObjectInfo(*row) if row else None

    def by_id(self, object_id: int) -> Optional[ObjectInfo]:
        row = self.con.execute(self._objects_sql() + " WHERE o.object_id = ?",
                               (object_id,)).fetchone()
        return ObjectInfo(*row) if row else None

    def objects(self, types=("U", "V")) -> list[ObjectInfo]:
        marks = ",".join("?" * len(types))
        rows = self.con.execute(self._objects_sql() + " WHERE o.type IN (%s) "
                                "ORDER BY s.name, o.name" % marks, types).fetchall()
        return [ObjectInfo(*r) for r in rows]

    def constraints(self, parent_id: int) -> list[ObjectInfo]:
        rows = self.con.execute(self._objects_sql() + " WHERE o.parent_object_id = ? "
                                "ORDER BY o.object_id", (parent_id,)).fetchall()
        return [ObjectInfo(*r) for r in rows]

    def next_object_id(self) -> int:
        # One statement, so that sessions creating objects at the same moment never draw the
        # same id.
        row = self.con.execute("UPDATE %s SET value = value + 1 WHERE key='next_object_id' "
                               "RETURNING value - 1" % self.q("__tw_info")).fetchone()
        return int(row[0])

    def add_object(self, object_id: int, schema: str, name: str, type_: str,
                   definition: Optional[str] = None, parent: int = 0) -> None:
        sid = self.schema_id(schema)
        self.con.execute("INSERT INTO %s VALUES (?, ?, ?, ?, ?, ?, ?)" % self.q("__tw_objects"),
                         (object_id, sid, name, type_, parent, definition, now_text()))

    def meta(self, object_id: int) -> dict:
        row = self.con.execute("SELECT info FROM %s WHERE object_id = ?" % self.q("__tw_meta"),
                               (object_id,)).fetchone()
        return json.loads(row[0]) if row else {}

    def set_meta(self, object_id: int, info: dict) -> None:
        self.con.execute("INSERT OR REPLACE INTO %s VALUES (?, ?)" % self.q("__tw_meta"),
                         (object_id, json.dumps(info)))

    def drop_object(self, object_id: int) -> None:
        self.con.execute("DELETE FROM %s WHERE object_id IN (SELECT object_id FROM %s WHERE "
                         "object_id = ? OR parent_object_id = ?)" % (
                             self.q("__tw_meta"), self.q("__tw_objects")),
                         (object_id, object_id))
        self.con.execute("DELETE FROM %s WHERE object_id = ? OR parent_object_id = ?"
                         % self.q("__tw_objects"), (object_id, object_id))
        self.con.execute("DELETE FROM %s WHERE object_id = ?" % self.q("__tw_identity"),
                         (object_id,))

    def sqlite_table(self, schema: str, name: str) -> str:
        return "%s.%s" % (self.alias, quote(schema + "." + name))

    def columns(self, schema: str, name: str) -> list[ColumnInfo]:
        # table_xinfo: computed columns too (hidden 2 and 3), in their places
        rows = self.con.execute("PRAGMA %s.table_xinfo(%s)" %
                                (self.alias, quote(schema + "." + name))).fetchall()
        out = []
        for cid, cname, decl, notnull, dflt, pk, hidden in rows:
            if hidden == 1:
                continue
            t, origin = sqltypes.parse_decltype(decl)
            if t is None:
                t = sqltypes.SqlType("sql_variant")
            identity = bool(origin and origin.identity)
            out.append(ColumnInfo(cid + 1, cname, t, not notnull and not identity and not pk,
                                  identity, pk, dflt, hidden in (2, 3)))
        return out

    def identity(self, object_id: int) -> Optional[tuple[int, int, int, int]]:
        return self.con.execute("SELECT column_id, seed, increment, current FROM %s "
                                "WHERE object_id = ?" % self.q("__tw_identity"),
                                (object_id,)).fetchone()

    def users(self) -> list[tuple]:
        return self.con.execute("SELECT user_id, name, role, login, default_schema, sid FROM %s "
                                "ORDER BY user_id" % self.q("__tw_users")).fetchall()


def quote(name: str) -> str:
    return '"' + name.replace('"', '""') + '"'


def constraint_name(prefix: str, table: str, object_id: int) -> str:
    """SQL Server's style for system-named constraints: PK__Customer__1B0C8F6A3E7D2C11."""
    digest = hashlib.md5(("%s%d" % (table, object_id)).encode()).hexdigest().upper()[:16]
    return "%s__%s__%s" % (prefix, table[:8], digest)


def database_files(data_dir: str) -> list[tuple[str, str]]:
    out = []
    for f in sorted(os.listdir(data_dir)):
        if f.endswith(".sqlite"):
            out.append((f[:-len(".sqlite")], os.path.join(data_dir, f)))
    return out
