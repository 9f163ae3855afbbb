# SPDX-License-Identifier: GPL-3.0-or-later
"""System views and the catalog facts that functions and error messages need (OBJECT_ID, the
constraint named in a duplicate-key or foreign-key error).

A system view named in a statement becomes a temporary table of the session, filled from the
catalog just before the statement runs, so that SQLite can join and filter it like any table.
"""
from __future__ import annotations

from typing import Optional

import sqltypes
import storage
from results import SqlError
from sysviews import SYSTEM_VIEWS
from sysviews_objects import MODULE_TYPES, OBJECT_TYPES
from tsql_common import TableRef

def _name_parts(name: str) -> list[str]:
    """The parts of a dotted object name, [bracketed] (]] for ]) and "quoted" ("" for ") ones
    unquoted, as OBJECT_ID reads them."""
    parts, part, i = [], [], 0
    while i < len(name):
        c = name[i]
        if c in "[\"":
            close = "]" if c == "[" else '"'
            i += 1
            while i < len(name):
                if name[i] == close:
                    if name[i + 1:i + 2] == close:
                        part.append(close)
                        i += 2
                        continue
                    break
                part.append(name[i])
                i += 1
        elif c == ".":
            parts.append("".join(part).strip())
            part = []
        else:
            part.append(c)
        i += 1
    parts.append("".join(part).strip())
    return parts


class CatalogMixin:
    # -- system views --
    def system_view(self, db: str, schema: str, name: str, written: str) -> TableRef:
        spec = SYSTEM_VIEWS.get((schema.lower(), name.lower()))
        if spec is None:
            raise SqlError(208, "Invalid object name '%s'." % written, aborts_batch=True)
        cols, rows_of = spec
        cat = self.catalog(db)
        canonical_schema = "sys" if schema.lower() == "sys" else "INFORMATION_SCHEMA"
        table = storage.quote("%s.%s.%s" % (cat.name, canonical_schema, name.lower()))
        self.con.execute("DROP TABLE IF EXISTS temp.%s" % table)
        self.con.execute("CREATE TEMP TABLE %s (%s)" % (table, ", ".join(
            "%s %s%s" % (storage.quote(c), sqltypes.decltype(t),
                         " COLLATE " + sqltypes.COLLATE_CI if t.name in sqltypes.CHAR_TYPES else "")
            for c, t in cols)))
        rows = rows_of(self, cat)
        if rows:
            marks = ",".join("?" * len(cols))
            self.con.executemany("INSERT INTO temp.%s VALUES (%s)" % (table, marks),
                                 [tuple(sqltypes.to_sqlite(v) for v in r) for r in rows])
        return TableRef(cat.name, canonical_schema, name, "temp." + table, 0, "S")

    # -- helpers used by built-in functions --
    def object_id(self, name: Optional[str], type_: Optional[str] = None) -> Optional[int]:
        if not name:
            return None
        parts = _name_parts(name)
        try:
            db, schema, obj = self.split_name(parts)
            if obj.startswith("#"):
                row = self.con.execute("SELECT 1 FROM temp.sqlite_master WHERE name = ?",
                                       (obj,)).fetchone()
                return -1 if row else None
            if self.engine.find_database(db) is None:
                return None
            types = (type_.strip().upper(),) if type_ else OBJECT_TYPES
            found = self.catalog(db).find(schema, obj, types)
            return found.object_id if found else None
        except SqlError:
            return None

    def object_name(self, object_id: Optional[int], db_id: Optional[int] = None) -> Optional[str]:
        if object_id is None:
            return None
        db = self.engine.database_name_by_id(db_id) if db_id else self.database
        if db is None:
            return None
        o = self.catalog(db).by_id(object_id)
        return o.name if o else None

    def object_definition(self, object_id: Optional[int]) -> Optional[str]:
        """OBJECT_DEFINITION: a module's text, a default's or check's expression."""
        o = self.catalog().by_id(object_id) if object_id is not None else None
        return o.definition if o and o.type in MODULE_TYPES + ("D", "C") else None

    def schema_name(self, schema_id: Optional[int]) -> Optional[str]:
        return None if schema_id is None else self.catalog().schema_name(schema_id)

    def ident_current(self, name: Optional[str]) -> Optional[int]:
        oid = self.object_id(name, "U")
        if oid is None:
            return None
        db, _, _ = self.split_name(str(name).split("."))
        row = self.catalog(db).identity(oid)
        return None if row is None else max(row[3], row[1])

    # -- errors that need the catalog --
    def duplicate_key_error(self, tr, cols: list[str]) -> SqlError:
        target = tr.target if tr is not None else None
        if target is None or target.kind != "U":
            return SqlError(2627, "Violation of UNIQUE KEY constraint. Cannot insert duplicate "
                                  "key.", 14, 1)
        cat = self.catalog(target.database)
        want = [c.lower() for c in cols]
        kind, cname = "UQ", None
        for c in cat.constraints(target.object_id):
            if c.type in ("PK", "UQ", "UX") and [x.lower() for x in
                                                 (c.definition or "").split(",")] == want:
                kind, cname = c.type, c.name
                break
        value = self._duplicate_value(tr, cols)
        shown = "(%s)" % ", ".join("NULL" if v is None else str(v) for v in value) \
            if value is not None else "(?)"
        obj = "%s.%s" % (target.schema, target.name)
        if kind == "UX":
            return SqlError(2601, "Cannot insert duplicate key row in object '%s' with unique "
                                  "index '%s'. The duplicate key value is %s." %
                            (obj, cname, shown), 14, 1)
        label = "PRIMARY KEY" if kind == "PK" else "UNIQUE KEY"
        return SqlError(2627, "Violation of %s constraint '%s'. Cannot insert duplicate key in "
                              "object '%s'. The duplicate key value is %s." %
                        (label, cname or "?", obj, shown), 14, 1)

    def _duplicate_value(self, tr, cols: list[str]) -> Optional[tuple]:
        """The key value that collided, found by re-reading an INSERT's source rows."""
        if tr.kind != "INSERT" or getattr(tr, "source_start", None) is None:
            return None
        try:
            names = tr.insert_columns or [c.name for c in self.table_columns(tr.target)
                                          if not c.identity]
            src = tr.sql_from(tr.source_start)
            rows = self.con.execute("SELECT * FROM (%s)" % src, tr.params).fetchall()
            idx = [[n.lower() for n in names].index(c.lower()) for c in cols]
            seen = set()
            where = " AND ".join("%s = ?" % storage.quote(c) for c in cols)
            for r in rows:
                key = tuple(r[i] for i in idx)
                if key in seen or self.con.execute("SELECT 1 FROM %s WHERE %s" % (
                        tr.target.sql, where), key).fetchone():
                    return key
                seen.add(key)
        except Exception:      # best effort only: the error is reported either way
            return None
        return None

    def foreign_key_error(self, tr, verb: str) -> SqlError:
        target = tr.target if tr is not None else None
        if target is None or target.kind != "U":
            return SqlError(547, "The %s statement conflicted with a FOREIGN KEY constraint." %
                            verb, 16, 0)
        cat = self.catalog(target.database)
        own = storage.quote(target.schema + "." + target.name).lower()
        if verb == "DELETE" or verb == "UPDATE":
            for fk in cat.objects(("F",)):
                cols, ref, _ = (fk.definition or "||").split("|")
                if ref.lower().startswith(own) and fk.parent_object_id != target.object_id:
                    parent = cat.by_id(fk.parent_object_id)
                    return SqlError(547, 'The %s statement conflicted with the REFERENCE '
                                         'constraint "%s". The conflict occurred in database '
                                         '"%s", table "%s.%s", column \'%s\'.' %
                                    (verb, fk.name, cat.name, parent.schema, parent.name,
                                     cols.split(",")[0]), 16, 0)
        for fk in cat.constraints(target.object_id):
            if fk.type == "F":
                cols, ref, tcols = (fk.definition or "||").split("|")
                ref_table = ref.split(" ")[0].strip('"')
                return SqlError(547, 'The %s statement conflicted with the FOREIGN KEY '
                                     'constraint "%s". The conflict occurred in database "%s", '
                                     'table "%s", column \'%s\'.' %
                                (verb, fk.name, cat.name, ref_table,
                                 (tcols or cols).split(",")[0]), 16, 0)
        return SqlError(547, "The %s statement conflicted with a FOREIGN KEY constraint." % verb,
                        16, 0)

    # -- catalog procedures --
