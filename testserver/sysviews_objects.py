# SPDX-License-Identifier: GPL-3.0-or-later
"""The catalog views that describe a table's make-up and the modules' text, as SQL Server's
documentation names their columns: sys.columns, identity_columns, computed_columns,
default_constraints, check_constraints, key_constraints, foreign_keys, foreign_key_columns,
indexes, index_columns, sql_modules, parameters, triggers, and the old sysobjects view. Their rows come
from the catalog tables and __tw_meta (table_meta.py)."""
from __future__ import annotations

from typing import Any

import sqltypes
from sqltypes import SqlType

S = SqlType
SYSNAME = S("nvarchar", 128)
DEFAULT_COLLATION = "SQL_Latin1_General_CP1_CI_AS"
TYPE_DESC = {"U": "USER_TABLE", "V": "VIEW", "P": "SQL_STORED_PROCEDURE",
             "PK": "PRIMARY_KEY_CONSTRAINT", "UQ": "UNIQUE_CONSTRAINT",
             "F": "FOREIGN_KEY_CONSTRAINT", "D": "DEFAULT_CONSTRAINT", "C": "CHECK_CONSTRAINT",
             "FN": "SQL_SCALAR_FUNCTION", "IF": "SQL_INLINE_TABLE_VALUED_FUNCTION",
             "TF": "SQL_TABLE_VALUED_FUNCTION", "TR": "SQL_TRIGGER"}
OBJECT_TYPES = ("U", "V", "P", "PK", "UQ", "F", "D", "C", "FN", "IF", "TF", "TR")
MODULE_TYPES = ("V", "P", "FN", "IF", "TF", "TR")
OBJ_COLS = [("name", SYSNAME), ("object_id", S("int")), ("principal_id", S("int")),
            ("schema_id", S("int")), ("parent_object_id", S("int")), ("type", S("char", 2)),
            ("type_desc", S("nvarchar", 60)), ("create_date", S("datetime")),
            ("modify_date", S("datetime")), ("is_ms_shipped", S("bit")),
            ("is_published", S("bit")), ("is_schema_published", S("bit"))]
_ACTIONS = {"NO_ACTION": 0, "CASCADE": 1, "SET_NULL": 2, "SET_DEFAULT": 3}


def obj_row(cat, o) -> tuple:
    return (o.name, o.object_id, None, cat.schema_id(o.schema), o.parent_object_id,
            o.type.ljust(2), TYPE_DESC.get(o.type, o.type), o.create_date, o.create_date, 0, 0, 0)


def obj_rows(cat, types) -> list[tuple]:
    return [obj_row(cat, o) for o in cat.objects(types)]


def _system_named(o) -> int:
    return int("__" in o.name and o.name[:2] in ("PK", "UQ", "FK", "DF", "CK"))


def _column_ids(cat, table) -> dict[str, int]:
    return {c.name.lower(): c.column_id for c in cat.columns(table.schema, table.name)}


def _defaults(cat) -> dict[tuple[int, str], Any]:
    """(table id, lower column name) -> its default constraint."""
    return {(d.parent_object_id, cat.meta(d.object_id).get("column", "").lower()): d
            for d in cat.objects(("D",))}


def _columns(s, cat) -> list[tuple]:
    out = []
    defaults = _defaults(cat)
    for o in cat.objects(("U", "V")):
        facts = cat.meta(o.object_id).get("columns", {})
        for c in cat.columns(o.schema, o.name):
            t, f = c.type, facts.get(c.name.lower(), {})
            chars = t.name in sqltypes.CHAR_TYPES
            default = defaults.get((o.object_id, c.name.lower()))
            out.append((o.object_id, c.name, c.column_id, sqltypes.SYSTEM_TYPE_ID.get(t.name, 0),
                        sqltypes.SYSTEM_TYPE_ID.get(t.name, 0), t.max_length, t.sys_precision,
                        t.sys_scale, f.get("collation", DEFAULT_COLLATION) if chars else None,
                        int(c.nullable), int(chars or t.name in sqltypes.BINARY_TYPES),
                        int(bool(f.get("rowguidcol"))), int(c.identity), int(c.computed),
                        default.object_id if default else 0, int(bool(f.get("sparse")))))
    return out


def _computed_columns(s, cat) -> list[tuple]:
    out = []
    for o in cat.objects(("U",)):
        facts = cat.meta(o.object_id).get("columns", {})
        for c in cat.columns(o.schema, o.name):
            f = facts.get(c.name.lower(), {})
            if c.computed:
                out.append((o.object_id, c.name, c.column_id, f.get("computed"),
                            int(bool(f.get("persisted")))))
    return out


def _identity_columns(s, cat) -> list[tuple]:
    out = []
    for o in cat.objects(("U",)):
        row = cat.identity(o.object_id)
        if row is None:
            continue
        column_id, seed, increment, current = row
        col = next(c for c in cat.columns(o.schema, o.name) if c.column_id == column_id)
        out.append((o.object_id, col.name, column_id, sqltypes.SYSTEM_TYPE_ID.get(
            col.type.name, 0), seed, increment, None if current < seed else current, 0))
    return out


def _default_rows(s, cat) -> list[tuple]:
    out = []
    for d in cat.objects(("D",)):
        table = cat.by_id(d.parent_object_id)
        column = cat.meta(d.object_id).get("column", "")
        out.append(obj_row(cat, d) + (_column_ids(cat, table).get(column.lower(), 0),
                                      d.definition, _system_named(d)))
    return out


def _check_rows(s, cat) -> list[tuple]:
    out = []
    for c in cat.objects(("C",)):
        info = cat.meta(c.object_id)
        column = info.get("column")
        table = cat.by_id(c.parent_object_id)
        out.append(obj_row(cat, c) + (int(bool(info.get("disabled"))), int(bool(info.get("nfr"))),
                                      int(bool(info.get("disabled"))),
                                      _column_ids(cat, table).get(column.lower(), 0)
                                      if column else 0, c.definition, _system_named(c)))
    return out


class _Indexes:
    """A table's indexes as SQL Server numbers them: the clustered one 1 (or a heap, 0), the
    others from 2 in the order they were made."""

    def __init__(self, cat, table):
        self.rows = []
        keyed = [c for c in cat.constraints(table.object_id) if c.type in ("PK", "UQ", "IX",
                                                                              "UX")]
        metas = {c.object_id: cat.meta(c.object_id) for c in keyed}
        clustered = [c for c in keyed if metas[c.object_id].get("clustered")]
        next_id = 2
        if not clustered:
            self.rows.append((None, 0, {}))
        for c in keyed:
            if c in clustered[:1]:
                self.rows.append((c, 1, metas[c.object_id]))
            else:
                self.rows.append((c, next_id, metas[c.object_id]))
                next_id += 1
        self.rows.sort(key=lambda r: r[1])

    def index_id(self, constraint_id: int) -> int:
        return next((n for c, n, _ in self.rows if c and c.object_id == constraint_id), 0)


def _index_rows(s, cat) -> list[tuple]:
    out = []
    for t in cat.objects(("U",)):
        for c, n, info in _Indexes(cat, t).rows:
            kind = 1 if info.get("clustered") else 0 if c is None else 2
            out.append((t.object_id, c.name if c else None, n, kind,
                        ("HEAP", "CLUSTERED", "NONCLUSTERED")[kind],
                        int(c is not None and c.type in ("PK", "UQ", "UX")), 1, 0,
                        int(c is not None and c.type == "PK"),
                        int(c is not None and c.type == "UQ"), 0, 0, 0, 0, 1, 1,
                        int(bool(info.get("filter"))), info.get("filter")))
    return out


def _index_column_rows(s, cat) -> list[tuple]:
    out = []
    for t in cat.objects(("U",)):
        ids = _column_ids(cat, t)
        for c, n, info in _Indexes(cat, t).rows:
            if c is None:
                continue
            keys = (c.definition or "").split(",")
            desc = info.get("desc") or [False] * len(keys)
            columns = [(k, d, 0) for k, d in zip(keys, desc)] + \
                [(k, False, 1) for k in info.get("include", [])]
            for pos, (name, is_desc, included) in enumerate(columns, 1):
                out.append((t.object_id, n, pos, ids.get(name.lower(), 0),
                            0 if included else pos, 0, int(is_desc), included))
    return out


def _foreign_key_parts(cat, fk):
    cols, target, tcols = (fk.definition or "||").split("|")
    full = target.strip('"').replace('""', '"')      # "schema.name": either may hold a dot
    ref = next((found for n, c in enumerate(full) if c == "."
                for found in [cat.find(full[:n], full[n + 1:], ("U",))] if found), None)
    return cols.split(","), ref, tcols.split(",") if tcols else []


def _foreign_key_rows(s, cat) -> list[tuple]:
    out = []
    for fk in cat.objects(("F",)):
        info = cat.meta(fk.object_id)
        _, ref, _ = _foreign_key_parts(cat, fk)
        delete, update = info.get("delete", "NO_ACTION"), info.get("update", "NO_ACTION")
        disabled = int(bool(info.get("disabled")))
        out.append(obj_row(cat, fk) + (ref.object_id if ref else 0, 1, disabled,
                                       int(bool(info.get("nfr"))), disabled, _ACTIONS[delete],
                                       delete, _ACTIONS[update], update, _system_named(fk)))
    return out


def _foreign_key_column_rows(s, cat) -> list[tuple]:
    out = []
    for fk in cat.objects(("F",)):
        cols, ref, tcols = _foreign_key_parts(cat, fk)
        if ref is None:
            continue
        if not tcols:
            pk = next((c for c in cat.constraints(ref.object_id) if c.type == "PK"), None)
            tcols = (pk.definition or "").split(",") if pk else []
        own = _column_ids(cat, cat.by_id(fk.parent_object_id))
        theirs = _column_ids(cat, ref)
        for n, (col, tcol) in enumerate(zip(cols, tcols), 1):
            out.append((fk.object_id, n, fk.parent_object_id, own.get(col.lower(), 0),
                        ref.object_id, theirs.get(tcol.lower(), 0)))
    return out


def _parameter_rows(s, cat) -> list[tuple]:
    from rpc import parse_declarations, procedure_parts
    out = []
    for p in cat.objects(("P",)):
        try:
            decls = parse_declarations(procedure_parts(p.definition or "")[0])
        except Exception:          # a header this server cannot read lists no parameters
            decls = []
        for n, (name, t, default, output) in enumerate(decls, 1):
            out.append((p.object_id, name, n, sqltypes.SYSTEM_TYPE_ID.get(t.name, 0),
                        sqltypes.SYSTEM_TYPE_ID.get(t.name, 0), t.max_length, t.sys_precision,
                        t.sys_scale, int(output), 0, 0, None, 0, 1))
    return out


def _sysobjects(s, cat) -> list[tuple]:
    status = {"U": 3, "V": 2, "P": 4, "TR": 8, "D": 6, "C": 7, "FN": 0, "IF": 0, "TF": 0}
    return [(o.name, o.object_id, o.type.ljust(2), cat.schema_id(o.schema), 0,
             o.parent_object_id, o.create_date, o.type.ljust(2), int(o.type == "U"),
             status.get(o.type, 0), 0) for o in cat.objects(OBJECT_TYPES)]


_BIT, _INT, _TINY = S("bit"), S("int"), S("tinyint")
OBJECT_VIEWS: dict[tuple[str, str], tuple[list, Any]] = {
    ("sys", "objects"): (OBJ_COLS, lambda s, cat: obj_rows(cat, OBJECT_TYPES)),
    ("sys", "procedures"): (OBJ_COLS, lambda s, cat: obj_rows(cat, ("P",))),
    ("sys", "columns"): (
        [("object_id", _INT), ("name", SYSNAME), ("column_id", _INT),
         ("system_type_id", _TINY), ("user_type_id", _INT), ("max_length", S("smallint")),
         ("precision", _TINY), ("scale", _TINY), ("collation_name", SYSNAME),
         ("is_nullable", _BIT), ("is_ansi_padded", _BIT), ("is_rowguidcol", _BIT),
         ("is_identity", _BIT), ("is_computed", _BIT), ("default_object_id", _INT),
         ("is_sparse", _BIT)], _columns),
    ("sys", "identity_columns"): (
        [("object_id", _INT), ("name", SYSNAME), ("column_id", _INT), ("system_type_id", _TINY),
         ("seed_value", S("sql_variant")), ("increment_value", S("sql_variant")),
         ("last_value", S("sql_variant")), ("is_not_for_replication", _BIT)],
        _identity_columns),
    ("sys", "computed_columns"): (
        [("object_id", _INT), ("name", SYSNAME), ("column_id", _INT),
         ("definition", S("nvarchar", -1)), ("is_persisted", _BIT)], _computed_columns),
    ("sys", "default_constraints"): (
        OBJ_COLS + [("parent_column_id", _INT), ("definition", S("nvarchar", -1)),
                    ("is_system_named", _BIT)], _default_rows),
    ("sys", "check_constraints"): (
        OBJ_COLS + [("is_disabled", _BIT), ("is_not_for_replication", _BIT),
                    ("is_not_trusted", _BIT), ("parent_column_id", _INT),
                    ("definition", S("nvarchar", -1)), ("is_system_named", _BIT)],
        _check_rows),
    ("sys", "key_constraints"): (
        OBJ_COLS + [("unique_index_id", _INT), ("is_system_named", _BIT)],
        lambda s, cat: [obj_row(cat, k) + (_Indexes(cat, cat.by_id(k.parent_object_id))
                                           .index_id(k.object_id), _system_named(k))
                        for k in cat.objects(("PK", "UQ"))]),
    ("sys", "foreign_keys"): (
        OBJ_COLS + [("referenced_object_id", _INT), ("key_index_id", _INT),
                    ("is_disabled", _BIT), ("is_not_for_replication", _BIT),
                    ("is_not_trusted", _BIT), ("delete_referential_action", _TINY),
                    ("delete_referential_action_desc", S("nvarchar", 60)),
                    ("update_referential_action", _TINY),
                    ("update_referential_action_desc", S("nvarchar", 60)),
                    ("is_system_named", _BIT)], _foreign_key_rows),
    ("sys", "foreign_key_columns"): (
        [("constraint_object_id", _INT), ("constraint_column_id", _INT),
         ("parent_object_id", _INT), ("parent_column_id", _INT),
         ("referenced_object_id", _INT), ("referenced_column_id", _INT)],
        _foreign_key_column_rows),
    ("sys", "indexes"): (
        [("object_id", _INT), ("name", SYSNAME), ("index_id", _INT), ("type", _TINY),
         ("type_desc", S("nvarchar", 60)), ("is_unique", _BIT), ("data_space_id", _INT),
         ("ignore_dup_key", _BIT), ("is_primary_key", _BIT), ("is_unique_constraint", _BIT),
         ("fill_factor", _TINY), ("is_padded", _BIT), ("is_disabled", _BIT),
         ("is_hypothetical", _BIT), ("allow_row_locks", _BIT), ("allow_page_locks", _BIT),
         ("has_filter", _BIT), ("filter_definition", S("nvarchar", -1))], _index_rows),
    ("sys", "index_columns"): (
        [("object_id", _INT), ("index_id", _INT), ("index_column_id", _INT),
         ("column_id", _INT), ("key_ordinal", _TINY), ("partition_ordinal", _TINY),
         ("is_descending_key", _BIT), ("is_included_column", _BIT)], _index_column_rows),
    ("sys", "triggers"): (
        [("name", SYSNAME), ("object_id", _INT), ("parent_class", _TINY),
         ("parent_class_desc", S("nvarchar", 60)), ("parent_id", _INT), ("type", S("char", 2)),
         ("type_desc", S("nvarchar", 60)), ("create_date", S("datetime")),
         ("modify_date", S("datetime")), ("is_ms_shipped", _BIT), ("is_disabled", _BIT),
         ("is_not_for_replication", _BIT), ("is_instead_of_trigger", _BIT)],
        lambda s, cat: [(t.name, t.object_id, 1, "OBJECT_OR_COLUMN", t.parent_object_id, "TR",
                         "SQL_TRIGGER", t.create_date, t.create_date, 0, 0, 0,
                         int(bool(cat.meta(t.object_id).get("instead_of"))))
                        for t in cat.objects(("TR",))]),
    ("sys", "sql_modules"): (
        [("object_id", _INT), ("definition", S("nvarchar", -1)), ("uses_ansi_nulls", _BIT),
         ("uses_quoted_identifier", _BIT), ("is_schema_bound", _BIT)],
        lambda s, cat: [(o.object_id, o.definition, 1, 1, 0)
                        for o in cat.objects(MODULE_TYPES)]),
    ("sys", "parameters"): (
        [("object_id", _INT), ("name", SYSNAME), ("parameter_id", _INT),
         ("system_type_id", _TINY), ("user_type_id", _INT), ("max_length", S("smallint")),
         ("precision", _TINY), ("scale", _TINY), ("is_output", _BIT), ("is_cursor_ref", _BIT),
         ("has_default_value", _BIT), ("default_value", S("sql_variant")),
         ("is_readonly", _BIT), ("is_nullable", _BIT)], _parameter_rows),
    ("sys", "sysobjects"): (
        [("name", SYSNAME), ("id", _INT), ("xtype", S("char", 2)), ("uid", S("smallint")),
         ("info", S("smallint")), ("parent_obj", _INT), ("crdate", S("datetime")),
         ("type", S("char", 2)), ("userstat", _INT), ("sysstat", S("smallint")),
         ("category", _INT)], _sysobjects),
}
