# SPDX-License-Identifier: GPL-3.0-or-later
"""The system views a statement may read (sys.*, INFORMATION_SCHEMA.*): their columns and how
their rows are made from a database's catalog."""
from __future__ import annotations

from typing import Any

import sqltypes
from sqltypes import SqlType
from sysviews_objects import OBJ_COLS, OBJECT_VIEWS, obj_rows

S = SqlType
SYSNAME = S("nvarchar", 128)


def _info_columns(s, cat) -> list[tuple]:
    out = []
    for o in cat.objects(("U", "V")):
        for c in cat.columns(o.schema, o.name):
            t = c.type
            chars = t.name in sqltypes.CHAR_TYPES or t.name in sqltypes.BINARY_TYPES
            length = (-1 if t.length < 0 else t.length) if chars and t.length else \
                (2147483647 if t.name in ("text", "image") else
                 1073741823 if t.name == "ntext" else None)
            octets = None if length is None else (length * (2 if t.is_unicode and length > 0
                                                            else 1))
            numeric = t.name in sqltypes.INT_TYPES | sqltypes.DECIMAL_TYPES | \
                sqltypes.FLOAT_TYPES
            out.append((cat.name, o.schema, o.name, c.name, c.column_id, c.default,
                        "YES" if c.nullable else "NO", t.name, length, octets,
                        t.sys_precision if numeric else None,
                        (2 if t.name in sqltypes.FLOAT_TYPES else 10) if numeric else None,
                        t.sys_scale if numeric and t.name not in sqltypes.FLOAT_TYPES else None,
                        t.scale if t.name in sqltypes.DATE_TYPES else None,
                        "iso_1" if t.name in ("char", "varchar", "text") else
                        "UNICODE" if t.is_unicode else None,
                        "SQL_Latin1_General_CP1_CI_AS" if t.name in sqltypes.CHAR_TYPES
                        else None))
    return out


def _key_usage(s, cat) -> list[tuple]:
    out = []
    for o in cat.objects(("PK", "UQ")):
        parent = cat.by_id(o.parent_object_id)
        if parent is None:
            continue
        for n, col in enumerate((o.definition or "").split(","), 1):
            out.append((cat.name, o.schema, o.name, cat.name, parent.schema, parent.name, col, n))
    return out


SYSTEM_VIEWS: dict[tuple[str, str], tuple[list, Any]] = {
    **OBJECT_VIEWS,
    ("sys", "databases"): (
        [("name", SYSNAME), ("database_id", S("int")), ("source_database_id", S("int")),
         ("owner_sid", S("varbinary", 85)), ("create_date", S("datetime")),
         ("compatibility_level", S("tinyint")), ("collation_name", SYSNAME),
         ("user_access", S("tinyint")), ("user_access_desc", S("nvarchar", 60)),
         ("is_read_only", S("bit")), ("state", S("tinyint")), ("state_desc", S("nvarchar", 60)),
         ("recovery_model_desc", S("nvarchar", 60))],
        lambda s, cat: [(n, i, None, b"\x01", "2026-01-01 00:00:00", 150,
                         "SQL_Latin1_General_CP1_CI_AS", 0, "MULTI_USER", 0, 0, "ONLINE",
                         "SIMPLE") for n, _, i in s.engine.database_list()]),
    ("sys", "schemas"): (
        [("name", SYSNAME), ("schema_id", S("int")), ("principal_id", S("int"))],
        lambda s, cat: [(n, i, 1) for i, n in cat.schemas()]),
    ("sys", "tables"): (OBJ_COLS, lambda s, cat: obj_rows(cat, ("U",))),
    ("sys", "views"): (OBJ_COLS, lambda s, cat: obj_rows(cat, ("V",))),
    ("sys", "types"): (
        [("name", SYSNAME), ("system_type_id", S("tinyint")), ("user_type_id", S("int")),
         ("schema_id", S("int")), ("max_length", S("smallint")), ("precision", S("tinyint")),
         ("scale", S("tinyint")), ("is_nullable", S("bit")), ("is_user_defined", S("bit"))],
        lambda s, cat: [(n, i, i, 4, sqltypes.make_type(n).max_length,
                         sqltypes.make_type(n).sys_precision, sqltypes.make_type(n).sys_scale, 1,
                         0) for n, i in sorted(sqltypes.SYSTEM_TYPE_ID.items())]),
    ("sys", "database_principals"): (
        [("name", SYSNAME), ("principal_id", S("int")), ("type", S("char", 1)),
         ("type_desc", S("nvarchar", 60)), ("default_schema_name", SYSNAME),
         ("sid", S("varbinary", 85))],
        lambda s, cat: [(u[1], u[0], "S", "SQL_USER", u[4], u[5]) for u in cat.users()]),
    ("information_schema", "tables"): (
        [("TABLE_CATALOG", SYSNAME), ("TABLE_SCHEMA", SYSNAME), ("TABLE_NAME", SYSNAME),
         ("TABLE_TYPE", S("varchar", 10))],
        lambda s, cat: [(cat.name, o.schema, o.name, "BASE TABLE" if o.type == "U" else "VIEW")
                        for o in cat.objects(("U", "V"))]),
    ("information_schema", "views"): (
        [("TABLE_CATALOG", SYSNAME), ("TABLE_SCHEMA", SYSNAME), ("TABLE_NAME", SYSNAME),
         ("VIEW_DEFINITION", S("nvarchar", 4000)), ("CHECK_OPTION", S("varchar", 7)),
         ("IS_UPDATABLE", S("varchar", 2))],
        lambda s, cat: [(cat.name, o.schema, o.name, o.definition, "NONE", "NO")
                        for o in cat.objects(("V",))]),
    ("information_schema", "schemata"): (
        [("CATALOG_NAME", SYSNAME), ("SCHEMA_NAME", SYSNAME), ("SCHEMA_OWNER", SYSNAME)],
        lambda s, cat: [(cat.name, n, "dbo") for _, n in cat.schemas()]),
    ("information_schema", "routines"): (
        [("ROUTINE_CATALOG", SYSNAME), ("ROUTINE_SCHEMA", SYSNAME), ("ROUTINE_NAME", SYSNAME),
         ("ROUTINE_TYPE", S("nvarchar", 20)), ("ROUTINE_DEFINITION", S("nvarchar", 4000))],
        lambda s, cat: [(cat.name, o.schema, o.name, "PROCEDURE", o.definition)
                        for o in cat.objects(("P",))]),
    ("information_schema", "columns"): (
        [("TABLE_CATALOG", SYSNAME), ("TABLE_SCHEMA", SYSNAME), ("TABLE_NAME", SYSNAME),
         ("COLUMN_NAME", SYSNAME), ("ORDINAL_POSITION", S("int")),
         ("COLUMN_DEFAULT", S("nvarchar", 4000)), ("IS_NULLABLE", S("varchar", 3)),
         ("DATA_TYPE", SYSNAME), ("CHARACTER_MAXIMUM_LENGTH", S("int")),
         ("CHARACTER_OCTET_LENGTH", S("int")), ("NUMERIC_PRECISION", S("tinyint")),
         ("NUMERIC_PRECISION_RADIX", S("smallint")), ("NUMERIC_SCALE", S("int")),
         ("DATETIME_PRECISION", S("smallint")), ("CHARACTER_SET_NAME", SYSNAME),
         ("COLLATION_NAME", SYSNAME)], _info_columns),
    ("information_schema", "table_constraints"): (
        [("CONSTRAINT_CATALOG", SYSNAME), ("CONSTRAINT_SCHEMA", SYSNAME),
         ("CONSTRAINT_NAME", SYSNAME), ("TABLE_CATALOG", SYSNAME), ("TABLE_SCHEMA", SYSNAME),
         ("TABLE_NAME", SYSNAME), ("CONSTRAINT_TYPE", S("varchar", 11))],
        lambda s, cat: [(cat.name, o.schema, o.name, cat.name, p.schema, p.name,
                         {"PK": "PRIMARY KEY", "UQ": "UNIQUE", "F": "FOREIGN KEY"}[o.type])
                        for o in cat.objects(("PK", "UQ", "F"))
                        for p in [cat.by_id(o.parent_object_id)] if p is not None]),
    ("information_schema", "key_column_usage"): (
        [("CONSTRAINT_CATALOG", SYSNAME), ("CONSTRAINT_SCHEMA", SYSNAME),
         ("CONSTRAINT_NAME", SYSNAME), ("TABLE_CATALOG", SYSNAME), ("TABLE_SCHEMA", SYSNAME),
         ("TABLE_NAME", SYSNAME), ("COLUMN_NAME", SYSNAME), ("ORDINAL_POSITION", S("int"))],
        _key_usage),
}
