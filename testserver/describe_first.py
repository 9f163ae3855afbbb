# SPDX-License-Identifier: GPL-3.0-or-later
"""sp_describe_first_result_set: the columns of a batch's first result, as SQL Server documents.

With @browse_information_mode = 1 the source_* columns name the base column and
is_part_of_unique_key tells whether it belongs to the base table's primary key; key columns that
the query does not select are added as hidden columns (is_hidden = 1), so a client can always
identify the rows it reads. A database switched by sp_tw_describe_sources @enabled = 0 gets
NULL for all of these and no hidden columns, as some servers answer.
"""
from __future__ import annotations

from typing import Iterator

import sqltypes
from results import Column, Done, ResultSet, SqlError
from rpc import parse_declarations
from sqltypes import SqlType
from tsql_lexer import split_statements, tokenize

S = SqlType
SYSNAME = S("nvarchar", 128)
COLUMNS = [
    ("is_hidden", S("bit")), ("column_ordinal", S("int")), ("name", SYSNAME),
    ("is_nullable", S("bit")), ("system_type_id", S("int")),
    ("system_type_name", S("nvarchar", 256)), ("max_length", S("smallint")),
    ("precision", S("tinyint")), ("scale", S("tinyint")), ("collation_name", SYSNAME),
    ("user_type_id", S("int")), ("user_type_database", SYSNAME), ("user_type_schema", SYSNAME),
    ("user_type_name", SYSNAME), ("assembly_qualified_type_name", S("nvarchar", 4000)),
    ("xml_collection_id", S("int")), ("xml_collection_database", SYSNAME),
    ("xml_collection_schema", SYSNAME), ("xml_collection_name", SYSNAME),
    ("is_xml_document", S("bit")), ("is_case_sensitive", S("bit")),
    ("is_fixed_length_clr_type", S("bit")), ("source_server", SYSNAME),
    ("source_database", SYSNAME), ("source_schema", SYSNAME), ("source_table", SYSNAME),
    ("source_column", SYSNAME), ("is_identity_column", S("bit")),
    ("is_part_of_unique_key", S("bit")), ("is_updateable", S("bit")),
    ("is_computed_column", S("bit")), ("is_sparse_column_set", S("bit")),
    ("ordinal_in_order_by_list", S("smallint")), ("order_by_list_length", S("smallint")),
    ("order_by_is_descending", S("smallint")), ("tds_type_id", S("int")),
    ("tds_length", S("int")), ("tds_collation_id", S("int")),
    ("tds_collation_sort_id", S("tinyint")),
]
_TDS_TYPE = {"bit": 104, "tinyint": 38, "smallint": 38, "int": 38, "bigint": 38, "real": 109,
             "float": 109, "decimal": 106, "numeric": 108, "money": 110, "smallmoney": 110,
             "date": 40, "time": 41, "datetime": 111, "smalldatetime": 111, "datetime2": 42,
             "datetimeoffset": 43, "char": 175, "varchar": 167, "text": 35, "nchar": 239,
             "nvarchar": 231, "ntext": 99, "xml": 241, "binary": 173, "varbinary": 165,
             "image": 34, "uniqueidentifier": 36, "sql_variant": 98}


def _row(ordinal: int, c: Column, hidden: bool, browse: bool, sources: bool = True) -> tuple:
    t = sqltypes.type_of_column(c)
    chars = t.name in sqltypes.CHAR_TYPES
    source = browse and sources and c.source_table is not None
    return (
        hidden, ordinal, c.name or None, c.nullable, sqltypes.SYSTEM_TYPE_ID.get(t.name, 0),
        str(t), t.max_length, t.sys_precision, t.sys_scale,
        "SQL_Latin1_General_CP1_CI_AS" if chars else None,
        sqltypes.SYSTEM_TYPE_ID.get(t.name, 0), None, None, None, None, None, None, None, None,
        False, False, False, None,
        c.source_database if source else None, c.source_schema if source else None,
        c.source_table if source else None, c.source_column if source else None,
        c.identity, (c.key if source else None) if browse and sources else None,
        c.writable and c.source_table is not None, False, False, None, None, None,
        _TDS_TYPE.get(t.name, 0),
        t.max_length if t.max_length > 0 else (0 if t.length >= 0 else -1),
        0 if not chars else 13632521, 0 if not chars else 52)


def describe_first_result_set(session, params) -> Iterator:
    a = session._args(params, ["tsql", "params", "browse_information_mode"])
    if a["tsql"] is None:
        raise SqlError(201, "Procedure or function 'sp_describe_first_result_set' expects "
                            "parameter '@tsql', which was not supplied.", 16, 4)
    browse = int(a["browse_information_mode"] or 0) > 0
    decls = parse_declarations(a["params"] or "")
    values = {d[0].lower(): None for d in decls}
    for d in decls:
        values["\0type" + d[0].lower()] = d[1]
    outer = session.scopes
    session.scopes = outer + [values]
    columns: list[Column] = []
    try:
        for st in split_statements(tokenize(str(a["tsql"]))):
            w = st.first()
            if w in ("SELECT", "WITH") or (st.tokens and st.tokens[0].is_op("(")):
                tr = session.translate(st.tokens)
                columns, _, _ = session.describe(tr)
                break
            if w in ("SET", "DECLARE", "USE", "PRINT"):
                continue
            if w == "EXEC" or w == "EXECUTE":
                raise SqlError(11514, "The metadata could not be determined because statement '%s'"
                                      " invokes an extended stored procedure or a procedure whose "
                                      "result is not known." % str(a["tsql"])[:100], 16, 1)
            break
    finally:
        session.scopes = outer
    sources = session.engine.describes_sources(session.database)
    rows = [_row(i, c, False, browse, sources) for i, c in enumerate(columns, 1)]
    if browse and sources and columns:
        rows += _hidden_keys(session, columns, len(rows))
    cols = [sqltypes.column(n, t) for n, t in COLUMNS]
    yield ResultSet(cols, rows)
    yield Done(None if session.nocount else len(rows), True)


def _hidden_keys(session, columns: list[Column], n: int) -> list[tuple]:
    """Key columns of the single base table that the result leaves out."""
    tables = {(c.source_database, c.source_schema, c.source_table)
              for c in columns if c.source_table is not None}
    if len(tables) != 1:
        return []
    db, schema, table = tables.pop()
    present = {c.source_column.lower() for c in columns if c.source_column}
    out = []
    cat = session.catalog(db)
    for ci in cat.columns(schema, table):
        if ci.key_ordinal and ci.name.lower() not in present:
            n += 1
            col = sqltypes.column(ci.name, ci.type, nullable=ci.nullable, identity=ci.identity,
                                  writable=not ci.identity, source_database=db,
                                  source_schema=schema, source_table=table,
                                  source_column=ci.name, key=True)
            out.append(_row(n, col, True, True))
    return out
