# SPDX-License-Identifier: GPL-3.0-or-later
"""The catalog procedures ODBC drivers and tools call: sp_tables, sp_columns, sp_pkeys,
sp_statistics, sp_special_columns, sp_fkeys, sp_databases, sp_stored_procedures,
sp_datatype_info, sp_server_info, sp_helpuser, sp_who and sp_describe_first_result_set; and this
server's own sp_tw_describe_sources."""
from __future__ import annotations

import re
from typing import Any, Iterator, Optional

import sqltypes
from functions import like_to_regex
from results import Done, ResultSet, SqlError
from sqltypes import SqlType
from sysviews import S, SYSNAME, SYSTEM_VIEWS


def _pattern(value: Any) -> Optional[re.Pattern]:
    """A LIKE pattern from a catalog procedure's argument (None/'' matches everything)."""
    if value is None or value == "":
        return None
    return like_to_regex(str(value))


def _match(p: Optional[re.Pattern], text: Optional[str]) -> bool:
    return p is None or (text is not None and p.match(text) is not None)


def _odbc_type(t: SqlType, odbc3: bool) -> tuple[int, int, int]:
    """(DATA_TYPE, SQL_DATA_TYPE, SQL_DATETIME_SUB) as sp_columns reports them."""
    n = t.name
    fixed = {"bit": -7, "tinyint": -6, "smallint": 5, "int": 4, "bigint": -5, "real": 7,
             "float": 6, "decimal": 3, "numeric": 2, "money": 3, "smallmoney": 3, "char": 1,
             "varchar": 12, "text": -1, "nchar": -8, "nvarchar": -9, "ntext": -10, "xml": -152,
             "binary": -2, "varbinary": -3, "image": -4, "uniqueidentifier": -11,
             "time": -154, "datetimeoffset": -155, "sql_variant": -150}
    if n in ("varchar", "nvarchar", "varbinary") and t.length < 0:
        return {"varchar": -1, "nvarchar": -10, "varbinary": -4}[n], \
            {"varchar": -1, "nvarchar": -10, "varbinary": -4}[n], None
    if n in fixed:
        return fixed[n], fixed[n], None
    if n == "date":
        return (91, 9, 1) if odbc3 else (9, 9, 1)
    return (93, 9, 3) if odbc3 else (11, 9, 3)


class CatalogProcsMixin:
    def catalog_procedure(self, name: str):
        return {
            "sp_helpuser": self.sp_helpuser, "sp_tables": self.sp_tables,
            "sp_columns": self.sp_columns, "sp_pkeys": self.sp_pkeys,
            "sp_statistics": self.sp_statistics, "sp_databases": self.sp_databases,
            "sp_describe_first_result_set": self.sp_describe_first_result_set,
            "sp_special_columns": self.sp_special_columns, "sp_fkeys": self.sp_fkeys,
            "sp_stored_procedures": self.sp_stored_procedures,
            "sp_server_info": self.sp_server_info, "sp_datatype_info": self.sp_datatype_info,
            "sp_who": self.sp_who, "sp_sproc_columns": self.sp_sproc_columns,
            "sp_datatype_info_90": self.sp_datatype_info,
            "sp_datatype_info_100": self.sp_datatype_info,
            "sp_tw_describe_sources": self.sp_tw_describe_sources,
            "sp_tw_pause_rows": self.sp_tw_pause_rows,
        }.get(name)

    def _args(self, params, names: list[str]) -> dict[str, Any]:
        out: dict[str, Any] = {n: None for n in names}
        pos = 0
        for p in params:
            if p.name:
                key = p.name.lstrip("@").lower()
                if key not in out:
                    raise SqlError(8145, "%s is not a parameter for this procedure." % p.name,
                                   16, 1)
                out[key] = p.value
            else:
                if pos < len(names):
                    out[names[pos]] = p.value
                pos += 1
        return out

    def _result(self, cols: list[tuple[str, SqlType]], rows: list[tuple]) -> Iterator:
        columns = [sqltypes.column(n, t) for n, t in cols]
        pads = {i: t.length for i, (_, t) in enumerate(cols)
                if t.name in ("char", "nchar") and t.length > 0}
        if pads:      # fixed-length texts are padded, as the server stores them
            rows = [tuple(v.ljust(pads[i]) if isinstance(v, str) and i in pads else v
                          for i, v in enumerate(r)) for r in rows]
        yield ResultSet(columns, rows)
        yield Done(None if self.nocount else len(rows), True)
        self.rowcount = len(rows)

    def _qualifier_check(self, qualifier) -> str:
        if qualifier not in (None, "", "%") and qualifier.lower() != self.database.lower():
            raise SqlError(15250, "The database name component of the object qualifier must be "
                                  "the name of the current database.", 16, 1)
        return self.database

    def sp_helpuser(self, params) -> Iterator:
        args = self._args(params, ["name_in_db"])
        cat = self.catalog()
        rows = []
        for uid, name, role, login, schema, sid in cat.users():
            if args["name_in_db"] and name.lower() != str(args["name_in_db"]).lower():
                continue
            rows.append((name, role, login, "master" if login else None, schema, uid, sid))
        if args["name_in_db"] and not rows:
            raise SqlError(15198, "The name supplied (%s) is not a user, role, or aliased login."
                           % args["name_in_db"], 16, 1)
        yield from self._result([("UserName", SYSNAME), ("RoleName", SYSNAME),
                                 ("LoginName", SYSNAME), ("DefDBName", SYSNAME),
                                 ("DefSchemaName", SYSNAME), ("UserID", S("smallint")),
                                 ("SID", S("varbinary", 85))], rows)

    _TABLE_COLS = [("TABLE_QUALIFIER", SYSNAME), ("TABLE_OWNER", SYSNAME),
                   ("TABLE_NAME", SYSNAME), ("TABLE_TYPE", S("varchar", 32)),
                   ("REMARKS", S("varchar", 254))]

    def sp_tables(self, params) -> Iterator:
        a = self._args(params, ["table_name", "table_owner", "table_qualifier", "table_type",
                                "fusepattern"])
        name, owner, qual = a["table_name"], a["table_owner"], a["table_qualifier"]
        if qual == "%" and owner == "" and name == "":
            rows = [(n, None, None, None, None) for n, _, _ in
                    sorted(self.engine.database_list(), key=lambda d: d[0].lower())]
            yield from self._result(self._TABLE_COLS, rows)
            return
        if owner == "%" and qual == "" and name == "":
            rows = [(None, n, None, None, None) for _, n in sorted(self.catalog().schemas(),
                                                                   key=lambda x: x[1].lower())]
            yield from self._result(self._TABLE_COLS, rows)
            return
        if a["table_type"] == "%" and qual == "" and owner == "" and name == "":
            rows = [(None, None, None, t, None) for t in ("SYSTEM TABLE", "TABLE", "VIEW")]
            yield from self._result(self._TABLE_COLS, rows)
            return
        db = self._qualifier_check(qual)
        types = None
        if a["table_type"]:
            types = {t.strip().strip("'\"").upper() for t in str(a["table_type"]).split(",")}
        pn, po = _pattern(name), _pattern(owner)
        cat = self.catalog(db)
        rows = []
        for o in cat.objects(("U", "V")):
            kind = "TABLE" if o.type == "U" else "VIEW"
            if (types is None or kind in types) and _match(pn, o.name) and _match(po, o.schema):
                rows.append((cat.name, o.schema, o.name, kind, None))
        if types is None or "SYSTEM TABLE" in types:
            for schema, view in SYSTEM_VIEWS:
                owner_name = "sys" if schema == "sys" else "INFORMATION_SCHEMA"
                vname = view if schema == "sys" else view.upper()
                if _match(pn, vname) and _match(po, owner_name):
                    rows.append((cat.name, owner_name, vname, "SYSTEM TABLE", None))
        rows.sort(key=lambda r: (r[3], r[1].lower(), r[2].lower()))
        yield from self._result(self._TABLE_COLS, rows)

    def _objects_like(self, a, types=("U", "V")):
        db = self._qualifier_check(a.get("table_qualifier"))
        cat = self.catalog(db)
        pn, po = _pattern(a.get("table_name")), _pattern(a.get("table_owner"))
        return cat, [o for o in cat.objects(types) if _match(pn, o.name) and _match(po, o.schema)]

    def sp_columns(self, params) -> Iterator:
        a = self._args(params, ["table_name", "table_owner", "table_qualifier", "column_name",
                                "odbcver"])
        odbc3 = a["odbcver"] is not None and int(a["odbcver"]) >= 3
        cat, objs = self._objects_like(a)
        pc = _pattern(a["column_name"])
        rows = []
        for o in objs:
            for c in cat.columns(o.schema, o.name):
                if not _match(pc, c.name):
                    continue
                t = c.type
                data_type, sql_type, sub = _odbc_type(t, odbc3)
                if t.name in sqltypes.CHAR_TYPES | {"binary", "varbinary"}:
                    prec = t.length if t.length > 0 else (2147483647 if t.name in ("text",
                                                          "image", "varchar", "varbinary")
                                                          else 1073741823)
                    length = t.max_length if t.length > 0 else prec * (2 if t.is_unicode else 1)
                elif t.name in sqltypes.DATE_TYPES:
                    prec = {"date": 10, "time": 8 + (t.scale + 1 if t.scale else 0),
                            "datetime": 23, "smalldatetime": 16}.get(t.name, t.sys_precision)
                    length = {"date": 6, "time": 12, "datetime": 16, "smalldatetime": 16,
                              "datetime2": 16, "datetimeoffset": 20}[t.name]
                elif t.name == "uniqueidentifier":
                    prec, length = 36, 16
                else:
                    prec, length = t.sys_precision, t.max_length
                    if t.name in ("float", "real"):
                        prec = 15 if t.name == "float" else 7
                    if t.name in ("decimal", "numeric"):
                        length = t.precision + 2
                    if t.name in ("money", "smallmoney"):
                        length = 21 if t.name == "money" else 12
                radix = 10 if t.name in sqltypes.INT_TYPES | sqltypes.DECIMAL_TYPES else \
                    2 if t.name in sqltypes.FLOAT_TYPES else None
                scale = t.sys_scale if t.name in sqltypes.INT_TYPES | sqltypes.DECIMAL_TYPES | \
                    {"datetime2", "time", "datetimeoffset", "datetime"} else None
                type_name = t.name + (" identity" if c.identity else "")
                octets = length if t.name in sqltypes.CHAR_TYPES | sqltypes.BINARY_TYPES else None
                rows.append((cat.name, o.schema, o.name, c.name, data_type, type_name, prec,
                             length, scale, radix, int(c.nullable), None, c.default, sql_type,
                             sub, octets, c.column_id, "YES" if c.nullable else "NO",
                             sqltypes.SYSTEM_TYPE_ID.get(t.name, 0)))
        cols = [("TABLE_QUALIFIER", SYSNAME), ("TABLE_OWNER", SYSNAME), ("TABLE_NAME", SYSNAME),
                ("COLUMN_NAME", SYSNAME), ("DATA_TYPE", S("smallint")), ("TYPE_NAME", SYSNAME),
                ("PRECISION", S("int")), ("LENGTH", S("int")), ("SCALE", S("smallint")),
                ("RADIX", S("smallint")), ("NULLABLE", S("smallint")),
                ("REMARKS", S("varchar", 254)), ("COLUMN_DEF", S("nvarchar", 4000)),
                ("SQL_DATA_TYPE", S("smallint")), ("SQL_DATETIME_SUB", S("smallint")),
                ("CHAR_OCTET_LENGTH", S("int")), ("ORDINAL_POSITION", S("int")),
                ("IS_NULLABLE", S("varchar", 254)), ("SS_DATA_TYPE", S("tinyint"))]
        yield from self._result(cols, rows)

    def sp_pkeys(self, params) -> Iterator:
        a = self._args(params, ["table_name", "table_owner", "table_qualifier"])
        cat, objs = self._objects_like(a, ("U",))
        rows = []
        for o in objs:
            for c in cat.constraints(o.object_id):
                if c.type == "PK":
                    for n, col in enumerate((c.definition or "").split(","), 1):
                        rows.append((cat.name, o.schema, o.name, col, n, c.name))
        rows.sort(key=lambda r: (r[1], r[2], r[4]))
        yield from self._result([("TABLE_QUALIFIER", SYSNAME), ("TABLE_OWNER", SYSNAME),
                                 ("TABLE_NAME", SYSNAME), ("COLUMN_NAME", SYSNAME),
                                 ("KEY_SEQ", S("smallint")), ("PK_NAME", SYSNAME)], rows)

    def sp_statistics(self, params) -> Iterator:
        a = self._args(params, ["table_name", "table_owner", "table_qualifier", "index_name",
                                "is_unique", "accuracy"])
        cat, objs = self._objects_like(a, ("U",))
        unique_only = str(a["is_unique"] or "N").upper() == "Y"
        rows = []
        for o in objs:
            count = self.con.execute("SELECT count(*) FROM %s" %
                                     cat.sqlite_table(o.schema, o.name)).fetchone()[0]
            rows.append((cat.name, o.schema, o.name, None, None, None, 0, None, None, None,
                         count, max(1, count // 50), None))
            for c in cat.constraints(o.object_id):
                if c.type not in ("PK", "UQ", "UX", "IX"):
                    continue
                unique = c.type != "IX"
                if unique_only and not unique:
                    continue
                for n, col in enumerate((c.definition or "").split(","), 1):
                    rows.append((cat.name, o.schema, o.name, 0 if unique else 1, o.name, c.name,
                                 1 if c.type == "PK" else 3, n, col, "A", count,
                                 max(1, count // 50), None))
        yield from self._result([("TABLE_QUALIFIER", SYSNAME), ("TABLE_OWNER", SYSNAME),
                                 ("TABLE_NAME", SYSNAME), ("NON_UNIQUE", S("smallint")),
                                 ("INDEX_QUALIFIER", SYSNAME), ("INDEX_NAME", SYSNAME),
                                 ("TYPE", S("smallint")), ("SEQ_IN_INDEX", S("smallint")),
                                 ("COLUMN_NAME", SYSNAME), ("COLLATION", S("char", 1)),
                                 ("CARDINALITY", S("int")), ("PAGES", S("int")),
                                 ("FILTER_CONDITION", S("varchar", 128))], rows)

    def sp_special_columns(self, params) -> Iterator:
        a = self._args(params, ["table_name", "table_owner", "table_qualifier", "col_type",
                                "scope", "nullable", "odbcver"])
        cat, objs = self._objects_like(a, ("U",))
        rows = []
        if str(a["col_type"] or "R").upper() == "R":
            for o in objs:
                cols = {c.name.lower(): c for c in cat.columns(o.schema, o.name)}
                for c in cat.constraints(o.object_id):
                    if c.type == "PK":
                        for col in (c.definition or "").split(","):
                            ci = cols[col.lower()]
                            dt, _, _ = _odbc_type(ci.type, False)
                            rows.append((1, ci.name, dt, ci.type.name, ci.type.sys_precision or
                                         ci.type.length, ci.type.max_length, ci.type.sys_scale,
                                         1))
        yield from self._result([("SCOPE", S("smallint")), ("COLUMN_NAME", SYSNAME),
                                 ("DATA_TYPE", S("smallint")), ("TYPE_NAME", SYSNAME),
                                 ("PRECISION", S("int")), ("LENGTH", S("int")),
                                 ("SCALE", S("smallint")), ("PSEUDO_COLUMN", S("smallint"))],
                                rows)

    def sp_fkeys(self, params) -> Iterator:
        a = self._args(params, ["pktable_name", "pktable_owner", "pktable_qualifier",
                                "fktable_name", "fktable_owner", "fktable_qualifier"])
        cat = self.catalog()
        rows = []
        for fk in cat.objects(("F",)):
            cols, ref, tcols = (fk.definition or "||").split("|")
            ref_schema, _, ref_name = ref.split(" ")[0].strip('"').partition(".")
            parent = cat.by_id(fk.parent_object_id)
            if a["pktable_name"] and ref_name.lower() != str(a["pktable_name"]).lower():
                continue
            if a["fktable_name"] and parent.name.lower() != str(a["fktable_name"]).lower():
                continue
            tlist = tcols.split(",") if tcols else [
                c.split(",") for c in [x.definition for x in cat.constraints(
                    cat.find(ref_schema, ref_name, ("U",)).object_id) if x.type == "PK"]][0]
            for n, (c, t) in enumerate(zip(cols.split(","), tlist), 1):
                rows.append((cat.name, ref_schema, ref_name, t, cat.name, parent.schema,
                             parent.name, c, n, 1, 1, fk.name, None, 7))
        yield from self._result([("PKTABLE_QUALIFIER", SYSNAME), ("PKTABLE_OWNER", SYSNAME),
                                 ("PKTABLE_NAME", SYSNAME), ("PKCOLUMN_NAME", SYSNAME),
                                 ("FKTABLE_QUALIFIER", SYSNAME), ("FKTABLE_OWNER", SYSNAME),
                                 ("FKTABLE_NAME", SYSNAME), ("FKCOLUMN_NAME", SYSNAME),
                                 ("KEY_SEQ", S("smallint")), ("UPDATE_RULE", S("smallint")),
                                 ("DELETE_RULE", S("smallint")), ("FK_NAME", SYSNAME),
                                 ("PK_NAME", SYSNAME), ("DEFERRABILITY", S("smallint"))], rows)

    def sp_databases(self, params) -> Iterator:
        rows = [(n, 0, None) for n, _, _ in sorted(self.engine.database_list(),
                                                   key=lambda d: d[0].lower())]
        yield from self._result([("DATABASE_NAME", SYSNAME), ("DATABASE_SIZE", S("int")),
                                 ("REMARKS", S("varchar", 254))], rows)

    def sp_stored_procedures(self, params) -> Iterator:
        a = self._args(params, ["sp_name", "sp_owner", "sp_qualifier", "fusepattern"])
        cat = self.catalog()
        pn = _pattern(a["sp_name"])
        rows = [(cat.name, o.schema, o.name + ";1", -1, -1, -1, None, 2)
                for o in cat.objects(("P",)) if _match(pn, o.name)]
        yield from self._result([("PROCEDURE_QUALIFIER", SYSNAME), ("PROCEDURE_OWNER", SYSNAME),
                                 ("PROCEDURE_NAME", S("nvarchar", 134)),
                                 ("NUM_INPUT_PARAMS", S("int")), ("NUM_OUTPUT_PARAMS", S("int")),
                                 ("NUM_RESULT_SETS", S("int")), ("REMARKS", S("varchar", 254)),
                                 ("PROCEDURE_TYPE", S("smallint"))], rows)

    def sp_describe_first_result_set(self, params) -> Iterator:
        from describe_first import describe_first_result_set
        yield from describe_first_result_set(self, params)

    def sp_tw_describe_sources(self, params) -> Iterator:
        """This server's own switch, for tests: with @enabled = 0, sp_describe_first_result_set
        run in @database tells no column's source (NULL source_* and key columns), as some
        servers answer; 1 restores the answer. Per database, so that tests running at the same
        time in databases of their own do not meet each other's setting."""
        a = self._args(params, ["database", "enabled"])
        db = self.engine.find_database(str(a["database"] or ""))
        if db is None:
            raise SqlError(911, "Database '%s' does not exist. Make sure that the name is "
                                "entered correctly." % a["database"], 16, 1)
        self.engine.set_describe_sources(db[0], a["enabled"] is None or bool(int(a["enabled"])))
        return
        yield

    def sp_tw_pause_rows(self, params) -> Iterator:
        """This server's own switch, for tests: the next result of this session that has more
        than @after rows stops for @seconds once that many are sent, as a result does on a real
        server when its next row is locked by another session. A cancel ends the pause."""
        a = self._args(params, ["after", "seconds"])
        self.pause_rows = (int(a["after"] or 0), float(a["seconds"] or 0))
        return
        yield

    # (TYPE_NAME, DATA_TYPE, PRECISION, prefix, suffix, CREATE_PARAMS, CASE_SENSITIVE,
    #  SEARCHABLE, MONEY, MINIMUM_SCALE, MAXIMUM_SCALE, SQL_DATA_TYPE, SQL_DATETIME_SUB, RADIX)
    _TYPE_INFO = [
        ("bit", -7, 1, None, None, None, 0, 2, 0, 0, 0, -7, None, None),
        ("tinyint", -6, 3, None, None, None, 0, 2, 0, 0, 0, -6, None, 10),
        ("bigint", -5, 19, None, None, None, 0, 2, 0, 0, 0, -5, None, 10),
        ("image", -4, 2147483647, "0x", None, None, 0, 0, 0, None, None, -4, None, None),
        ("varbinary", -3, 8000, "0x", None, "max length", 0, 2, 0, None, None, -3, None, None),
        ("binary", -2, 8000, "0x", None, "length", 0, 2, 0, None, None, -2, None, None),
        ("text", -1, 2147483647, "'", "'", None, 0, 1, 0, None, None, -1, None, None),
        ("uniqueidentifier", -11, 36, "'", "'", None, 0, 2, 0, None, None, -11, None, None),
        ("ntext", -10, 1073741823, "N'", "'", None, 0, 1, 0, None, None, -10, None, None),
        ("nvarchar", -9, 4000, "N'", "'", "max length", 0, 3, 0, None, None, -9, None, None),
        ("nchar", -8, 4000, "N'", "'", "length", 0, 3, 0, None, None, -8, None, None),
        ("char", 1, 8000, "'", "'", "length", 0, 3, 0, None, None, 1, None, None),
        ("numeric", 2, 38, None, None, "precision,scale", 0, 2, 0, 0, 38, 2, None, 10),
        ("decimal", 3, 38, None, None, "precision,scale", 0, 2, 0, 0, 38, 3, None, 10),
        ("money", 3, 19, "$", None, None, 0, 2, 1, 4, 4, 3, None, 10),
        ("smallmoney", 3, 10, "$", None, None, 0, 2, 1, 4, 4, 3, None, 10),
        ("int", 4, 10, None, None, None, 0, 2, 0, 0, 0, 4, None, 10),
        ("smallint", 5, 5, None, None, None, 0, 2, 0, 0, 0, 5, None, 10),
        ("float", 6, 53, None, None, None, 0, 2, 0, None, None, 6, None, 2),
        ("real", 7, 24, None, None, None, 0, 2, 0, None, None, 7, None, 2),
        ("varchar", 12, 8000, "'", "'", "max length", 0, 3, 0, None, None, 12, None, None),
        ("date", 91, 10, "'", "'", None, 0, 2, 0, None, None, 9, 1, None),
        ("time", 92, 16, "'", "'", "scale", 0, 2, 0, 0, 7, -154, 0, None),
        ("datetime2", 93, 27, "'", "'", "scale", 0, 2, 0, 0, 7, 9, 3, None),
        ("datetime", 93, 23, "'", "'", None, 0, 2, 0, 3, 3, 9, 3, None),
        ("smalldatetime", 93, 16, "'", "'", None, 0, 2, 0, 0, 0, 9, 3, None),
        ("datetimeoffset", -155, 34, "'", "'", "scale", 0, 2, 0, 0, 7, -155, 0, None),
        ("xml", -152, 0, "N'", "'", None, 1, 0, 0, None, None, -152, None, None),
    ]

    def sp_datatype_info(self, params) -> Iterator:
        a = self._args(params, ["data_type", "odbcver"])
        want = a["data_type"]
        rows = []
        for (name, dtype, prec, pre, suf, create, cs, search, money, mins, maxs, sqlt, sub,
             radix) in self._TYPE_INFO:
            if want not in (None, 0) and int(want) != dtype:
                continue
            rows.append((name, dtype, prec, pre, suf, create, 1, cs, search,
                         None if radix is None else 0, money, 0, name, mins, maxs, sqlt, sub,
                         radix, None, 0))
        rows.sort(key=lambda r: r[1])          # stable: datetime2 leads the timestamps
        yield from self._result([
            ("TYPE_NAME", SYSNAME), ("DATA_TYPE", S("smallint")), ("PRECISION", S("int")),
            ("LITERAL_PREFIX", S("varchar", 32)), ("LITERAL_SUFFIX", S("varchar", 32)),
            ("CREATE_PARAMS", S("varchar", 32)), ("NULLABLE", S("smallint")),
            ("CASE_SENSITIVE", S("smallint")), ("SEARCHABLE", S("smallint")),
            ("UNSIGNED_ATTRIBUTE", S("smallint")), ("MONEY", S("smallint")),
            ("AUTO_INCREMENT", S("smallint")), ("LOCAL_TYPE_NAME", SYSNAME),
            ("MINIMUM_SCALE", S("smallint")), ("MAXIMUM_SCALE", S("smallint")),
            ("SQL_DATA_TYPE", S("smallint")), ("SQL_DATETIME_SUB", S("smallint")),
            ("NUM_PREC_RADIX", S("int")), ("INTERVAL_PRECISION", S("smallint")),
            ("USERTYPE", S("smallint"))], rows)

    def sp_who(self, params) -> Iterator:
        rows = [(s.spid, 0, "runnable" if s is self else "sleeping", s.login, "", "0",
                 s.database, "SELECT" if s is self else "AWAITING COMMAND", 0)
                for s in self.engine.session_list()]
        yield from self._result([("spid", S("smallint")), ("ecid", S("smallint")),
                                 ("status", S("nchar", 30)), ("loginame", SYSNAME),
                                 ("hostname", S("nchar", 128)), ("blk", S("char", 5)),
                                 ("dbname", SYSNAME), ("cmd", S("nchar", 16)),
                                 ("request_id", S("int"))], rows)

    def sp_sproc_columns(self, params) -> Iterator:
        from rpc import parse_declarations, procedure_parts
        a = self._args(params, ["procedure_name", "procedure_owner", "procedure_qualifier",
                                "column_name", "odbcver", "fusepattern"])
        cat = self.catalog()
        pn = _pattern(str(a["procedure_name"] or "").split(";")[0] or None)
        pc = _pattern(a["column_name"])
        rows = []
        for o in cat.objects(("P",)):
            if not _match(pn, o.name):
                continue
            decls = parse_declarations(procedure_parts(o.definition or "")[0])
            entries = [("@RETURN_VALUE", SqlType("int"), 5)] + \
                [(n, t, 2 if out else 1) for n, t, _, out in decls]
            for pos, (name, t, kind) in enumerate(entries):
                if not _match(pc, name):
                    continue
                data_type, sql_type, sub = _odbc_type(t, True)
                rows.append((cat.name, o.schema, o.name + ";1", name, kind, data_type,
                             t.name, t.sys_precision or t.length, t.max_length, t.sys_scale,
                             10 if t.name in sqltypes.INT_TYPES | sqltypes.DECIMAL_TYPES
                             else None, 1, None, None, sql_type, sub,
                             t.max_length if t.name in sqltypes.CHAR_TYPES else None, pos,
                             "YES", sqltypes.SYSTEM_TYPE_ID.get(t.name, 0)))
        yield from self._result([
            ("PROCEDURE_QUALIFIER", SYSNAME), ("PROCEDURE_OWNER", SYSNAME),
            ("PROCEDURE_NAME", S("nvarchar", 134)), ("COLUMN_NAME", SYSNAME),
            ("COLUMN_TYPE", S("smallint")), ("DATA_TYPE", S("smallint")), ("TYPE_NAME", SYSNAME),
            ("PRECISION", S("int")), ("LENGTH", S("int")), ("SCALE", S("smallint")),
            ("RADIX", S("smallint")), ("NULLABLE", S("smallint")), ("REMARKS", S("varchar", 254)),
            ("COLUMN_DEF", S("nvarchar", 4000)), ("SQL_DATA_TYPE", S("smallint")),
            ("SQL_DATETIME_SUB", S("smallint")), ("CHAR_OCTET_LENGTH", S("int")),
            ("ORDINAL_POSITION", S("int")), ("IS_NULLABLE", S("varchar", 254)),
            ("SS_DATA_TYPE", S("tinyint"))], rows)

    def sp_server_info(self, params) -> Iterator:
        rows = [(1, "DBMS_NAME", "Microsoft SQL Server"), (2, "DBMS_VER",
                                                            "Microsoft SQL Server 2019 - 15.0"),
                (500, "SYS_SPROC_VERSION", "15.00.2000")]
        yield from self._result([("attribute_id", S("int")), ("attribute_name",
                                                               S("varchar", 60)),
                                 ("attribute_value", S("varchar", 255))], rows)
