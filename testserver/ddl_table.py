# SPDX-License-Identifier: GPL-3.0-or-later
"""CREATE TABLE: each column's T-SQL type kept in SQLite's declared type (sqltypes.decltype),
CHECK constraints that make SQLite refuse what SQL Server refuses (too long strings, text in number
columns, numbers out of range), an identity trigger for IDENTITY columns, triggers that keep dates
and times in one text form, and the table and its key constraints registered in the catalog.
"""
from __future__ import annotations

import sqlite3
import uuid
from dataclasses import dataclass, field
from typing import Optional

import exprtypes
import sqltypes
import storage
import tsql_translate
from results import SqlError
from sqltypes import Origin, SqlType
from storage import quote
from tsql_common import Translation, parse_type, split_commas, syntax_error, type_token_count
from tsql_common import unsupported
from tsql_lexer import IDENT, QIDENT, Token
from tsql_ops import _match
from table_meta import TableFacts, definition_text, register_facts

@dataclass
class _ColumnDef:
    name: str
    type: SqlType
    nullable: Optional[bool] = None
    identity: Optional[tuple[int, int]] = None
    default: Optional[str] = None
    collate: Optional[str] = None
    extra: list = field(default_factory=list)       # SQLite column constraints
    computed: Optional[str] = None                  # SQLite expression of a computed column
    persisted: bool = False


def _names(toks: list[Token]) -> list[str]:
    return [t.value for t in toks if t.kind in (IDENT, QIDENT)]


def _read_object_name(toks: list[Token], i: int) -> tuple[list[str], int]:
    parts: list[str] = []
    expect = True
    while i < len(toks):
        t = toks[i]
        if expect and t.kind in (IDENT, QIDENT):
            parts.append(t.value)
            expect = False
        elif t.is_op("."):
            if expect:
                parts.append("")
            expect = True
        else:
            break
        i += 1
    if not parts:
        raise syntax_error(toks[i] if i < len(toks) else None)
    return parts, i


class TableDdlMixin:
    def create_table(self, toks: list[Token], i: int) -> None:
        parts, i = _read_object_name(toks, i)
        if i >= len(toks) or not toks[i].is_op("("):
            raise syntax_error(toks[i] if i < len(toks) else toks[-1])
        close = _match(toks, i)
        db, schema, name = self.split_name(parts)
        temp = name.startswith("#")
        self._ddl_table = name
        self._facts = TableFacts()
        cat = None if temp else self.catalog(db)
        if cat is not None:
            if cat.schema_id(schema) is None:
                raise SqlError(2760, "The specified schema name \"%s\" either does not exist or "
                                     "you do not have permission to use it." % schema)
            if cat.find(schema, name, ("U", "V", "P")) is not None:
                raise SqlError(2714, "There is already an object named '%s' in the database."
                               % name)
        object_id = cat.next_object_id() if cat else 0
        db_id = cat.database_id if cat else 2
        columns: list[_ColumnDef] = []
        table_constraints: list[str] = []
        keys: list[tuple[str, str, list[str]]] = []           # (type, name, columns)
        fks: list[tuple[str, list[str], str, list[str], str]] = []
        for part in split_commas(toks[i + 1:close]):
            if not part:
                raise syntax_error(toks[close])
            head = part[0].upper if part[0].kind == IDENT else ""
            if head in ("CONSTRAINT", "PRIMARY", "UNIQUE", "FOREIGN", "CHECK", "INDEX"):
                self._table_constraint(part, table_constraints, keys, fks, db, cat)
                continue
            if len(part) > 1 and part[1].is_kw("AS"):
                columns.append(self._computed_column(part, columns, db))
                continue
            col = self._column_def(part, keys, fks, table_constraints, db, cat)
            columns.append(col)
        if not columns:
            raise syntax_error(toks[close])
        pk = [k for k in keys if k[0] == "PK"]
        if len(pk) > 1:
            raise SqlError(8110, "Cannot add multiple PRIMARY KEY constraints to table '%s'."
                           % name)
        pk_cols = {c.lower() for c in pk[0][2]} if pk else set()
        defs = [column_sql(col, Origin(db_id, object_id, n, col.identity is not None),
                           col.name.lower() in pk_cols)
                for n, col in enumerate(columns, 1)]
        defs += constraint_sql(keys, fks) + table_constraints
        table = "temp." + quote(name) if temp else cat.sqlite_table(schema, name)
        try:
            self.con.execute("CREATE TABLE %s (\n  %s\n)" % (table, ",\n  ".join(defs)))
        except sqlite3.Error as e:       # a definition SQLite refuses
            raise self.sqlerror(e)
        if temp:
            self._identity_trigger(None, table, name, columns, object_id)
            return
        cat.add_object(object_id, schema, name, "U")
        register_constraints(cat, schema, object_id, keys, fks)
        register_facts(cat, schema, object_id, name, self._facts)
        self._identity_trigger(cat, table, name, columns, object_id)
        self._date_triggers(cat, table, columns, object_id)
        self._rowversion_triggers(cat, table, columns, object_id)

    def _rowversion_triggers(self, cat, table: str, columns, object_id: int) -> None:
        """A rowversion column takes the database's next 8-byte value with every insert and
        update of its row (@@DBTS counts in the database's __tw_dbts)."""
        versions = [c for c in columns if c.type.name == "timestamp"]
        if not versions:
            return
        if len(versions) > 1:
            raise SqlError(2738, "A table can only have one timestamp column. Because table '%s' "
                                 "already has one, the column '%s' cannot be added."
                           % (table.split(".")[-1].strip('"'), versions[1].name))
        col = quote(versions[0].name)
        local_table = table.split(".", 1)[1]
        self.con.execute("CREATE TABLE IF NOT EXISTS %s.__tw_dbts (value INTEGER NOT NULL)"
                         % cat.alias)
        self.con.execute("INSERT INTO %s.__tw_dbts SELECT 2000 WHERE NOT EXISTS "
                         "(SELECT 1 FROM %s.__tw_dbts)" % (cat.alias, cat.alias))
        body = ("UPDATE __tw_dbts SET value = value + 1; UPDATE %s SET %s = tw_rowversion("
                "(SELECT value FROM __tw_dbts)) WHERE rowid = NEW.rowid;" % (local_table, col))
        def trigger(kind):
            return "%s.%s" % (cat.alias, quote("tw_rowversion_%s_%d" % (kind, object_id)))
        # SQL Server refuses an explicit value (273); the database sets it
        self.con.execute("CREATE TRIGGER %s BEFORE INSERT ON %s WHEN NEW.%s IS NOT NULL BEGIN "
                         "SELECT RAISE(ABORT, 'tw_rowversion_explicit'); END"
                         % (trigger("check"), local_table, col))
        self.con.execute("CREATE TRIGGER %s AFTER INSERT ON %s BEGIN %s END"
                         % (trigger("insert"), local_table, body))
        self.con.execute("CREATE TRIGGER %s AFTER UPDATE ON %s WHEN NEW.%s IS OLD.%s BEGIN %s END"
                         % (trigger("update"), local_table, col, col, body))

    def _date_triggers(self, cat, table: str, columns, object_id: int) -> None:
        """Dates and times are kept in one text form, so that they compare as values."""
        dates = [c for c in columns if c.type.name in ("date", "time", "datetime", "datetime2",
                                                       "smalldatetime", "datetimeoffset")]
        if not dates:
            return
        local_table = table.split(".", 1)[1]
        sets = ", ".join("%s = tw_canon_%s(%s)" % (quote(c.name), c.type.name, quote(c.name))
                         for c in dates)
        # the rewrite runs only for values not already in the stored form (checked natively)
        odd = " OR ".join("NOT %s" % _canonical_check("NEW." + quote(c.name), c.type.name)
                          for c in dates)
        for event, when in (("INSERT", "INSERT"), ("UPDATE", "UPDATE OF " + ", ".join(
                quote(c.name) for c in dates))):
            trigger = "%s.%s" % (cat.alias, quote("tw_dates_%s_%d" % (event.lower(), object_id)))
            self.con.execute("CREATE TRIGGER %s AFTER %s ON %s WHEN %s BEGIN UPDATE %s SET %s "
                             "WHERE rowid = NEW.rowid; END" % (trigger, when, local_table, odd,
                                                              local_table, sets))

    def _identity_trigger(self, cat, table: str, name: str, columns, object_id: int) -> None:
        idents = [(n, c) for n, c in enumerate(columns, 1) if c.identity is not None]
        if not idents:
            return
        if len(idents) > 1:
            raise SqlError(2744, "Multiple identity columns specified for table '%s'. Only one "
                                 "identity column per table is allowed." % name)
        n, col = idents[0]
        seed, inc = col.identity
        if cat is None:
            raise unsupported("IDENTITY in temporary tables")
        ident = cat.q("__tw_identity")
        self.con.execute("INSERT INTO %s VALUES (?, ?, ?, ?, ?)" % ident,
                         (object_id, n, seed, inc, seed - inc))
        local_table = table.split(".", 1)[1]
        trigger = "%s.%s" % (cat.alias, quote("tw_identity_%d" % object_id))
        self.con.execute(
            "CREATE TRIGGER %s AFTER INSERT ON %s WHEN NEW.%s IS NULL BEGIN "
            "UPDATE __tw_identity SET current = current + increment WHERE object_id = %d; "
            "UPDATE %s SET %s = (SELECT current FROM __tw_identity WHERE object_id = %d) "
            "WHERE rowid = NEW.rowid; END" % (trigger, local_table, quote(col.name), object_id,
                                              local_table, quote(col.name), object_id))

    def _column_def(self, part, keys, fks, checks, db, cat) -> _ColumnDef:
        if part[0].kind not in (IDENT, QIDENT):
            raise syntax_error(part[0])
        name = part[0].value
        n = type_token_count(part, 1)
        col = _ColumnDef(name, parse_type(part[1:1 + n]))
        k = 1 + n
        cname = None
        while k < len(part):
            t = part[k]
            u = t.upper
            if u == "NOT" and k + 1 < len(part) and part[k + 1].is_kw("NULL"):
                col.nullable, k = False, k + 2
            elif u == "NULL":
                col.nullable, k = True, k + 1
            elif u == "IDENTITY":
                seed, inc, k = 1, 1, k + 1
                if k < len(part) and part[k].is_op("("):
                    close = _match(part, k)
                    args = split_commas(part[k + 1:close])
                    seed, inc = (int("".join(x.text for x in a)) for a in args[:2])
                    k = close + 1
                col.identity = (seed, inc)
            elif u == "CONSTRAINT":
                cname, k = part[k + 1].value, k + 2
            elif u == "PRIMARY" or u == "UNIQUE":
                kind = "PK" if u == "PRIMARY" else "UQ"
                k += 2 if u == "PRIMARY" else 1
                clustered = None
                while k < len(part) and part[k].is_kw("CLUSTERED", "NONCLUSTERED"):
                    clustered = part[k].is_kw("CLUSTERED")
                    k += 1
                key_name = cname or self._constraint_name(kind, cat, len(keys))
                keys.append((kind, key_name, [name]))
                self._facts.keys[key_name.lower()] = {"clustered": clustered, "desc": [False]}
                cname = None
            elif u == "DEFAULT":
                start = k + 1
                k, col.default = self._default(part, k + 1, db)
                self._facts.defaults.append((cname, name, definition_text(part[start:k])))
                cname = None
            elif u == "REFERENCES":
                k = self._references(part, k, [name], cname, fks, db, cat)
                cname = None
            elif u == "FOREIGN":
                k += 2
            elif u == "CHECK":
                nfr = _not_for_replication(part, k + 1)
                k += 3 if nfr else 0
                close = _match(part, k + 1)
                checks.append(self._check(part[k + 2:close], cname, db, name, nfr))
                k = close + 1
                cname = None
            elif u == "COLLATE":
                self._facts.column(name)["collation"] = part[k + 1].value
                cs = "_CS" in part[k + 1].value.upper() or "BIN" in part[k + 1].value.upper()
                col.collate = sqltypes.COLLATE_CS if cs else sqltypes.COLLATE_CI
                k += 2
            elif u in ("ROWGUIDCOL", "SPARSE"):
                self._facts.column(name)[u.lower()] = True
                k += 1
            elif u in ("FILESTREAM", "CLUSTERED", "NONCLUSTERED"):
                k += 1
            else:
                raise syntax_error(t)
        return col

    def _computed_column(self, part, columns, db) -> _ColumnDef:
        """name AS (expression) [PERSISTED [NOT NULL]]: SQLite's generated column, VIRTUAL or
        STORED, of the type the expression has (sql_variant when that cannot be told)."""
        if part[0].kind not in (IDENT, QIDENT):
            raise syntax_error(part[0])
        k = 2
        if k < len(part) and part[k].is_op("("):
            end = _match(part, k) + 1
        else:
            end = next((n for n in range(k, len(part)) if part[n].is_kw("PERSISTED", "NOT")),
                       len(part))
        expr = part[k:end]
        if not expr:
            raise syntax_error(part[-1])
        known = {c.name.lower(): c.type for c in columns}
        inferred = exprtypes.infer(expr, lambda names: known.get(names[-1].lower()))
        if inferred is None:
            inferred = SqlType("sql_variant")
        elif inferred.name not in sqltypes.DECIMAL_TYPES | sqltypes.CHAR_TYPES | \
                sqltypes.BINARY_TYPES | sqltypes.DATE_TYPES:
            inferred = SqlType(inferred.name)
        tr = Translation()
        tsql_translate.translate_expression(expr, self.context(db), tr)
        if tr.params:
            raise unsupported("variables in a computed column")
        col = _ColumnDef(part[0].value, inferred, computed=tr.sql)
        rest = part[end:]
        if rest and rest[0].is_kw("PERSISTED"):
            col.persisted, rest = True, rest[1:]
        if len(rest) == 2 and rest[0].is_kw("NOT") and rest[1].is_kw("NULL") and col.persisted:
            col.nullable = False
        elif rest:
            raise syntax_error(rest[0])
        facts = self._facts.column(col.name)
        facts["computed"] = definition_text(expr)
        facts["persisted"] = col.persisted
        return col

    def _constraint_name(self, kind: str, cat, n: int) -> str:
        table_id = cat.next_object_id() if cat is not None else n
        return storage.constraint_name(kind, getattr(self, "_ddl_table", "t"), table_id)

    def _table_constraint(self, part, checks, keys, fks, db, cat) -> None:
        k = 0
        cname = None
        if part[0].is_kw("CONSTRAINT"):
            cname, k = part[1].value, 2
        u = part[k].upper
        if u in ("PRIMARY", "UNIQUE"):
            kind = "PK" if u == "PRIMARY" else "UQ"
            k += 2 if u == "PRIMARY" else 1
            clustered = None
            while k < len(part) and part[k].is_kw("CLUSTERED", "NONCLUSTERED"):
                clustered = part[k].is_kw("CLUSTERED")
                k += 1
            close = _match(part, k)
            cols, desc = key_columns(part[k + 1:close])
            key_name = cname or self._constraint_name(kind, cat, len(keys))
            keys.append((kind, key_name, cols))
            self._facts.keys[key_name.lower()] = {"clustered": clustered, "desc": desc}
        elif u == "FOREIGN":
            k += 2
            close = _match(part, k)
            cols = _names(part[k + 1:close])
            self._references(part, close + 1, cols, cname, fks, db, cat)
        elif u == "CHECK":
            nfr = _not_for_replication(part, k + 1)
            k += 3 if nfr else 0
            close = _match(part, k + 1)
            checks.append(self._check(part[k + 2:close], cname, db, None, nfr))
        else:
            raise unsupported("table constraint " + u)

    def _references(self, part, k, cols, cname, fks, db, cat) -> int:
        if not part[k].is_kw("REFERENCES"):
            raise syntax_error(part[k])
        parts, k = _read_object_name(part, k + 1)
        rdb, rschema, rname = self.split_name(parts)
        if cat is None or rdb.lower() != db.lower():
            raise unsupported("foreign keys across databases")
        own = rname.lower() == getattr(self, "_ddl_table", "").lower()     # itself
        if cat.find(rschema, rname, ("U",)) is None and not own:
            raise SqlError(1767, "Foreign key '%s' references invalid table '%s'." %
                           (cname or "FK", ".".join(parts)))
        tcols: list[str] = []
        if k < len(part) and part[k].is_op("("):
            close = _match(part, k)
            tcols = _names(part[k + 1:close])
            k = close + 1
        actions = []
        facts = {"delete": "NO_ACTION", "update": "NO_ACTION", "nfr": False, "disabled": False}
        while k < len(part) and (part[k].is_kw("ON") or _not_for_replication(part, k)):
            if part[k].is_kw("NOT"):
                facts["nfr"], k = True, k + 3
                continue
            verb = part[k + 1].upper
            if part[k + 2].is_kw("NO"):
                act, k = "NO ACTION", k + 4
            elif part[k + 2].is_kw("SET"):
                act, k = "SET " + part[k + 3].upper, k + 4
            else:
                act, k = part[k + 2].upper, k + 3
            actions.append("ON %s %s" % (verb, act))
            facts[verb.lower()] = act.replace(" ", "_")
        name = cname or storage.constraint_name(
            "FK", "%s__%s" % (getattr(self, "_ddl_table", "t")[:8], cols[0][:8]),
            cat.next_object_id())
        self._facts.fks[name.lower()] = facts
        target = quote(rschema + "." + rname)
        fks.append((name, cols, target, tcols, " ".join(actions)))
        return k

    def _default(self, part, k, db) -> tuple[int, str]:
        start = k
        if k < len(part) and part[k].is_op("("):
            k = _match(part, k) + 1
        else:
            k += 1
            if k < len(part) and part[k].is_op("(") and part[start].kind == IDENT:
                k = _match(part, k) + 1
        expr = part[start:k]
        words = [t.upper for t in expr if t.kind == IDENT]
        if words and words[0] in ("GETDATE", "SYSDATETIME", "CURRENT_TIMESTAMP"):
            return k, "strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')"
        if words and words[0] in ("GETUTCDATE", "SYSUTCDATETIME"):
            return k, "strftime('%Y-%m-%d %H:%M:%f', 'now')"
        tr = Translation()
        tsql_translate.translate_expression(expr, self.context(db), tr)
        if tr.params:
            raise unsupported("variables in DEFAULT")
        return k, tr.sql

    def _check(self, expr, cname, db, column=None, nfr=False) -> str:
        tr = Translation()
        tsql_translate.translate_expression(expr, self.context(db), tr)
        if tr.params:
            raise unsupported("variables in CHECK")
        # Named always, as SQL Server names them: SQLite would report an unnamed check that
        # follows a named one under that one's name (here one of this server's own checks).
        cname = cname or "CK__%s" % uuid.uuid4().hex[:8].upper()
        self._facts.checks.append((cname, column, definition_text(expr), nfr))
        return "CONSTRAINT %s CHECK (%s)" % (quote(cname), tr.sql)


def key_columns(toks: list[Token]) -> tuple[list[str], list[bool]]:
    """The columns of a key or index column list, and which of them are DESC."""
    cols: list[str] = []
    desc: list[bool] = []
    for t in toks:
        if t.is_kw("ASC", "DESC") and cols:
            desc[-1] = t.is_kw("DESC")
        elif t.kind in (IDENT, QIDENT):
            cols.append(t.value)
            desc.append(False)
    return cols, desc


def _not_for_replication(part: list[Token], k: int) -> bool:
    return k + 2 < len(part) and part[k].is_kw("NOT") and part[k + 1].is_kw("FOR") and \
        part[k + 2].is_kw("REPLICATION")


def column_sql(col: _ColumnDef, origin: Origin, in_key: bool) -> str:
    """A column's SQLite definition: declared type with origin, NOT NULL, collation, default and
    the checks that keep SQL Server's rules."""
    d = "%s %s" % (quote(col.name), sqltypes.decltype(col.type, origin))
    if col.computed is not None:
        return d + " GENERATED ALWAYS AS (%s) %s%s" % (
            col.computed, "STORED" if col.persisted else "VIRTUAL",
            " NOT NULL" if col.nullable is False else "")
    nullable = col.nullable if col.nullable is not None else True
    if in_key or col.identity is not None:
        nullable = False
    if not nullable and col.identity is None:
        d += " NOT NULL"
    if col.type.name in sqltypes.CHAR_TYPES or col.type.name == "uniqueidentifier":
        d += " COLLATE " + (col.collate or sqltypes.COLLATE_CI)
    if col.default is not None:
        d += " DEFAULT (%s)" % col.default
    d += "".join(" " + e for e in col.extra)
    return d + _type_checks(col)


def constraint_sql(keys: list, fks: list) -> list[str]:
    """SQLite table constraints for parsed keys (kind, name, columns) and foreign keys."""
    defs = []
    for kind, cname, cols in keys:
        defs.append("CONSTRAINT %s %s (%s)" % (quote(cname), "PRIMARY KEY" if kind == "PK"
                                               else "UNIQUE", ", ".join(quote(c) for c in cols)))
    for cname, cols, target, tcols, actions in fks:
        defs.append("CONSTRAINT %s FOREIGN KEY (%s) REFERENCES %s%s%s" % (
            quote(cname), ", ".join(quote(c) for c in cols), target,
            " (%s)" % ", ".join(quote(c) for c in tcols) if tcols else "",
            " " + actions if actions else ""))
    return defs


def register_constraints(cat, schema: str, object_id: int, keys: list, fks: list) -> None:
    for kind, cname, cols in keys:
        cat.add_object(cat.next_object_id(), schema, cname, kind, ",".join(cols), object_id)
    for cname, cols, target, tcols, _ in fks:
        cat.add_object(cat.next_object_id(), schema, cname, "F",
                       "%s|%s|%s" % (",".join(cols), target, ",".join(tcols)), object_id)


_D = "[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]"
_T = "[0-2][0-9]:[0-5][0-9]:[0-5][0-9]"


def _canonical_check(x: str, type_name: str) -> str:
    """SQL that is true when x is NULL or already in the stored form of its date/time type."""
    if type_name == "date":
        forms = ["'%s'" % _D]
    elif type_name == "time":
        forms = ["'%s'" % _T, "'%s.[0-9]*'" % _T]
    elif type_name == "datetimeoffset":
        forms = ["'%s %s[+-][0-2][0-9]:[0-5][0-9]'" % (_D, _T),
                 "'%s %s.[0-9]*[+-][0-2][0-9]:[0-5][0-9]'" % (_D, _T)]
    elif type_name == "datetime":      # whole 1/300 seconds: .003, .007, .010, ...
        forms = ["'%s %s'" % (_D, _T), "'%s %s.[0-9][0-9][037]'" % (_D, _T)]
    elif type_name == "smalldatetime":
        forms = ["'%s [0-2][0-9]:[0-5][0-9]:00'" % _D]
    else:
        forms = ["'%s %s'" % (_D, _T), "'%s %s.[0-9]*'" % (_D, _T)]
    glob = " OR ".join("%s GLOB %s" % (x, f) for f in forms)
    if type_name == "datetimeoffset":  # "[0-9]*" takes a space too: the stored form has no other
        glob = "(%s) AND %s NOT GLOB '* * *'" % (glob, x)
    # with a modifier SQLite's date() rolls 2024-02-30 over into March: a real date comes back
    valid = "" if type_name == "time" else \
        " AND date(substr(%s, 1, 10), '+0 days') = substr(%s, 1, 10)" % (x, x)
    return "(%s IS NULL OR ((%s)%s))" % (x, glob, valid)


def _type_checks(col: _ColumnDef) -> str:
    """CHECK constraints that refuse values SQL Server would not store in this column."""
    t, q = col.type, quote(col.name)
    if t.name in sqltypes.INT_TYPES:
        check = "typeof(%s) IN ('integer', 'null')" % q
        if t.name == "bit":
            check = "%s IN (0, 1)" % q
        elif t.name == "tinyint":
            check += " AND %s BETWEEN 0 AND 255" % q
        elif t.name == "smallint":
            check += " AND %s BETWEEN -32768 AND 32767" % q
        elif t.name == "int":
            check += " AND %s BETWEEN -2147483648 AND 2147483647" % q
        return " CONSTRAINT %s CHECK (%s)" % (quote("tw_type_" + col.name), check)
    if t.name in sqltypes.FLOAT_TYPES or t.name in sqltypes.DECIMAL_TYPES:
        check = " CONSTRAINT %s CHECK (typeof(%s) IN ('integer', 'real', 'null') OR " \
            "substr(%s, 1, 1) = '%s')" % (quote("tw_type_" + col.name), q, q, sqltypes.EXACT)
        if t.name in ("real", "decimal", "numeric"):
            # what overflows the column's range or digits, as SQL Server refuses it
            check += " CONSTRAINT %s CHECK (tw_fits(%s, '%s', %d, %d))" % (
                quote("tw_range_%s_%s" % (t.name, col.name)), q, t.name, t.precision, t.scale)
        return check
    if t.name in ("nchar", "nvarchar") and t.length > 0:
        # in UTF-16 units: a character outside the Basic Multilingual Plane takes two
        return " CONSTRAINT %s CHECK (length(%s) <= %d AND (length(%s) * 2 <= %d OR " \
            "tw_units(%s) <= %d))" % (quote("tw_len_" + col.name), q, t.length, q, t.length, q,
                                      t.length)
    if t.name in ("char", "varchar", "binary", "varbinary") and t.length > 0:
        return " CONSTRAINT %s CHECK (length(%s) <= %d)" % (quote("tw_len_" + col.name), q,
                                                            t.length)
    return ""
