# SPDX-License-Identifier: GPL-3.0-or-later
"""ALTER TABLE: add a column or a constraint, drop a column or a constraint.

SQLite cannot add a constraint to a table, so the table is rebuilt: a copy is made from its own
CREATE TABLE text with the constraint added, the rows move over (checked against the new
constraint), and the old table's triggers and indexes are made again on the copy.
"""
from __future__ import annotations

import sqlite3
import sqltypes
from ddl_table import _read_object_name, column_sql, constraint_sql, register_constraints
from results import SqlError
from sqltypes import Origin
from storage import quote
from table_meta import TableFacts, register_facts, set_disabled
from tsql_common import syntax_error, unsupported
from tsql_lexer import IDENT, QIDENT, Token

_CONSTRAINT_WORDS = ("CONSTRAINT", "PRIMARY", "UNIQUE", "FOREIGN", "CHECK")


class AlterTableMixin:
    def alter_table(self, toks: list[Token]) -> None:
        parts, k = _read_object_name(toks, 2)
        ref = self.resolve_table(parts, ".".join(parts))
        if ref.kind != "U":
            raise unsupported("ALTER TABLE on this object")
        self._ddl_table = ref.name
        self._facts = TableFacts()
        while k < len(toks) and toks[k].is_kw("WITH") and k + 1 < len(toks) and \
                toks[k + 1].is_kw("CHECK", "NOCHECK"):
            k += 2
        verb = toks[k].upper if k < len(toks) else ""
        rest = toks[k + 1:]
        if verb == "ADD" and rest and rest[0].is_kw(*_CONSTRAINT_WORDS):
            self._add_constraint(ref, rest)
        elif verb == "ADD" and rest and rest[0].kind in (IDENT, QIDENT):
            self._add_column(ref, rest)
        elif verb == "DROP" and rest and rest[0].is_kw("COLUMN"):
            for t in rest[1:]:
                if t.kind in (IDENT, QIDENT):
                    self._drop_column(ref, t.value)
        elif verb == "ALTER" and rest and rest[0].is_kw("COLUMN") and len(rest) > 2:
            self._alter_column(ref, rest[1:])
        elif verb == "DROP" and rest and rest[0].is_kw("CONSTRAINT"):
            self._drop_constraint(ref, rest[1].value if len(rest) > 1 else "")
        elif verb in ("CHECK", "NOCHECK") and rest and rest[0].is_kw("CONSTRAINT"):
            self._switch_constraints(ref, rest[1:], verb == "NOCHECK")
        else:
            raise unsupported("ALTER TABLE ... " + verb)

    def _add_column(self, ref, part) -> None:
        cat = self.catalog(ref.database)
        keys: list = []
        col = self._column_def(part, keys, [], [], ref.database, cat)
        if keys or col.identity is not None:
            raise unsupported("ALTER TABLE ADD with keys or IDENTITY")
        n = max(c.column_id for c in cat.columns(ref.schema, ref.name)) + 1
        d = "%s %s" % (quote(col.name), sqltypes.decltype(col.type, Origin(
            cat.database_id, ref.object_id, n)))
        if col.nullable is False:
            if col.default is None:
                raise SqlError(4901, "ALTER TABLE only allows columns to be added that can "
                                     "contain nulls, or have a DEFAULT definition specified.")
            d += " NOT NULL"
        if col.type.name in sqltypes.CHAR_TYPES:
            d += " COLLATE " + sqltypes.COLLATE_CI
        if col.default is not None:
            d += " DEFAULT (%s)" % col.default
        self.con.execute("ALTER TABLE %s ADD COLUMN %s" % (ref.sql, d))
        register_facts(cat, ref.schema, ref.object_id, ref.name, self._facts)

    def _add_constraint(self, ref, part) -> None:
        cat = self.catalog(ref.database)
        checks: list[str] = []
        keys: list = []
        fks: list = []
        self._table_constraint(part, checks, keys, fks, ref.database, cat)
        for kind, _, _ in keys:
            if kind == "PK" and any(c.type == "PK" for c in cat.constraints(ref.object_id)):
                raise SqlError(1779, "Table '%s' already has a primary key defined on it." %
                               ref.name)
        self._rebuild(ref, cat, extra=constraint_sql(keys, fks) + checks)
        register_constraints(cat, ref.schema, ref.object_id, keys, fks)
        register_facts(cat, ref.schema, ref.object_id, ref.name, self._facts)

    def _switch_constraints(self, ref, names, off: bool) -> None:
        """NOCHECK / CHECK CONSTRAINT ALL or a list of names. SQLite cannot leave out one
        table's foreign keys, so while any are off this session checks none (the flag is kept
        in the catalog, where sys.foreign_keys and sys.check_constraints show it)."""
        cat = self.catalog(ref.database)
        words = [t.value for t in names if t.kind in (IDENT, QIDENT)]
        every = len(words) == 1 and names[0].is_kw("ALL")
        set_disabled(cat, ref.object_id, None if every else words, off)
        if off:
            self.nochecked.add(ref.object_id)
        else:
            self.nochecked.discard(ref.object_id)
        if not self.trancount:
            self.con.execute("PRAGMA foreign_keys = %s" % ("OFF" if self.nochecked else "ON"))

    def _drop_constraint(self, ref, name: str) -> None:
        cat = self.catalog(ref.database)
        found = [c for c in cat.constraints(ref.object_id) if c.name.lower() == name.lower()
                 and c.type != "TR"]
        if not found:
            raise SqlError(3728, "'%s' is not a constraint." % name)
        if found[0].type == "D":      # a default lives in its column's definition
            column = cat.meta(found[0].object_id).get("column", "")
            self._rebuild(ref, cat, replace=(column, None))
        else:
            self._rebuild(ref, cat, drop=name)
        cat.drop_object(found[0].object_id)

    def _alter_column(self, ref, part) -> None:
        """ALTER COLUMN c type [NULL | NOT NULL]: the table is rebuilt with the new definition;
        values that do not fit the new type are refused as SQL Server refuses them."""
        cat = self.catalog(ref.database)
        old = {c.name.lower(): c for c in cat.columns(ref.schema, ref.name)}.get(
            part[0].value.lower())
        if old is None:
            raise SqlError(4924, "ALTER TABLE ALTER COLUMN failed because column '%s' does not "
                                 "exist in table '%s'." % (part[0].value, ref.name))
        if old.identity:
            raise unsupported("ALTER COLUMN of an IDENTITY column")
        col = self._column_def(part, [], [], [], ref.database, cat)
        if col.default is not None or col.identity is not None:
            raise syntax_error(part[-1])
        col.name = old.name
        col.default = old.default
        definition = column_sql(col, Origin(cat.database_id, ref.object_id, old.column_id),
                                old.key_ordinal > 0)
        self._rebuild(ref, cat, replace=(old.name, definition))

    def _drop_column(self, ref, name: str) -> None:
        try:
            self.con.execute("ALTER TABLE %s DROP COLUMN %s" % (ref.sql, quote(name)))
        except sqlite3.Error as e:
            raise SqlError(5074, "ALTER TABLE DROP COLUMN %s failed: %s" % (name, e))

    def _rebuild(self, ref, cat, extra=(), drop: str = "", replace=None) -> None:
        """Make the table again from its own definition, with constraints added or one gone."""
        if self.trancount:
            raise unsupported("adding or dropping a constraint inside a transaction")
        table = ref.schema + "." + ref.name
        master = cat.q("sqlite_master")
        sql = self.con.execute("SELECT sql FROM %s WHERE type = 'table' AND name = ?" % master,
                               (table,)).fetchone()[0]
        others = self.con.execute("SELECT sql FROM %s WHERE tbl_name = ? AND type IN "
                                   "('index', 'trigger') AND sql IS NOT NULL" % master,
                                   (table,)).fetchall()
        body = sql[sql.index("(") + 1:sql.rindex(")")]
        lines = _definitions(body)
        if drop:
            lines = [line for line in lines
                     if not line.upper().startswith("CONSTRAINT %s " % quote(drop).upper())]
        if replace is not None:
            head = quote(replace[0]).lower() + " "
            lines = [(replace[1] or _without_default(line)) if line.lower().startswith(head)
                     else line for line in lines]
        lines += list(extra)
        temp_name = "%s.%s" % (cat.alias, quote(table + "__tw_rebuild"))
        self.con.execute("PRAGMA foreign_keys = OFF")
        try:
            self.con.execute("BEGIN")
            try:
                self.con.execute("CREATE TABLE %s (\n  %s\n)" % (temp_name, ",\n  ".join(lines)))
                # computed columns make themselves
                stored = ", ".join(quote(c.name) for c in cat.columns(ref.schema, ref.name)
                                   if not c.computed)
                self.con.execute("INSERT INTO %s (%s) SELECT %s FROM %s" % (
                    temp_name, stored, stored, ref.sql))
                bad = self.con.execute("PRAGMA %s.foreign_key_check(%s)" % (
                    cat.alias, quote(table + "__tw_rebuild"))).fetchone()
                if bad is not None:
                    raise SqlError(547, 'The ALTER TABLE statement conflicted with the FOREIGN '
                                        'KEY constraint. The conflict occurred in database '
                                        '"%s", table "%s".' % (cat.name, bad[2]))
                self.con.execute("DROP TABLE %s" % ref.sql)
                self.con.execute("ALTER TABLE %s RENAME TO %s" % (temp_name, quote(table)))
                for (text,) in others:
                    self.con.execute(text.replace("CREATE TRIGGER ", "CREATE TRIGGER %s." %
                                                  cat.alias, 1).replace(
                        "CREATE INDEX ", "CREATE INDEX %s." % cat.alias, 1).replace(
                        "CREATE UNIQUE INDEX ", "CREATE UNIQUE INDEX %s." % cat.alias, 1))
                self.con.execute("COMMIT")
            except BaseException as e:
                self.con.execute("ROLLBACK")
                if isinstance(e, sqlite3.Error):
                    err = self.sqlerror(e)
                    err.message = err.message.replace("__tw_rebuild", "").replace(
                        "INSERT fails", "UPDATE fails")       # name the table the user knows
                    raise err from None
                raise
        finally:
            self.con.execute("PRAGMA foreign_keys = %s" % ("OFF" if self.nochecked else "ON"))


def _without_default(line: str) -> str:
    """A column's SQLite definition without its DEFAULT (...) clause."""
    start = line.find(" DEFAULT (")
    if start < 0:
        return line
    depth, k, quoted = 0, start + len(" DEFAULT "), False
    for k in range(k, len(line)):
        if line[k] == "'":
            quoted = not quoted           # '' inside a text turns it off and on again
        elif not quoted:
            depth += {"(": 1, ")": -1}.get(line[k], 0)
            if depth == 0:
                break
    return line[:start] + line[k + 1:]


def _definitions(body: str) -> list[str]:
    """The column and constraint definitions of a CREATE TABLE body (commas at depth 0)."""
    out, cur, depth, quote_char = [], [], 0, None
    for c in body:
        if quote_char:
            cur.append(c)
            if c == quote_char:
                quote_char = None
            continue
        if c in "'\"`[":
            quote_char = "]" if c == "[" else c
        elif c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
        elif c == "," and depth == 0:
            out.append("".join(cur).strip())
            cur = []
            continue
        cur.append(c)
    if "".join(cur).strip():
        out.append("".join(cur).strip())
    return out
