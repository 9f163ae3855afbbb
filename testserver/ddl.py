# SPDX-License-Identifier: GPL-3.0-or-later
"""CREATE / DROP / ALTER / TRUNCATE of databases, schemas, views, procedures and indexes, and the
dispatch of CREATE (tables are made in ddl_table.py)."""
from __future__ import annotations

from typing import Iterator

from ddl_alter import AlterTableMixin
import tsql_translate
from ddl_table import TableDdlMixin, _names, _read_object_name, key_columns
from table_meta import definition_text
from tsql_common import Translation
from results import SqlError
from storage import quote
from tsql_common import split_commas, syntax_error, unsupported
from tsql_lexer import IDENT, NSTR, OP, QIDENT, STR, VAR, Token
from tsql_ops import _match

FUNCTION_TYPES = ("FN", "IF", "TF")


class DdlMixin(TableDdlMixin, AlterTableMixin):
    def st_create(self, toks: list[Token], in_proc: bool) -> Iterator:
        k = 1
        unique = False
        if k + 1 < len(toks) and toks[k].is_kw("OR") and toks[k + 1].is_kw("ALTER"):
            yield from self._replace_module(toks[:1] + toks[3:], must_exist=False)
            return
        if k < len(toks) and toks[k].is_kw("UNIQUE"):
            unique, k = True, k + 1
        while k < len(toks) and toks[k].is_kw("CLUSTERED", "NONCLUSTERED"):
            k += 1
        what = toks[k].upper if k < len(toks) else ""
        if what == "TABLE":
            self.create_table(toks, k + 1)
        elif what == "VIEW":
            self.create_view(toks, k + 1)
        elif what in ("PROCEDURE", "PROC"):
            self.create_procedure(toks, k + 1)
        elif what == "FUNCTION":
            self.create_function(toks, k + 1)
        elif what == "TRIGGER":
            self.create_trigger(toks, k + 1)
        elif what == "INDEX":
            self.create_index(toks, k + 1, unique, any(t.is_kw("CLUSTERED") for t in toks[1:k]))
        elif what == "DATABASE":
            self.engine.create_database(toks[k + 1].value)
        elif what == "LOGIN":
            # CREATE LOGIN name WITH PASSWORD = 'text' (other options are not kept)
            rest = toks[k + 2:]
            if len(rest) < 4 or not rest[0].is_kw("WITH") or rest[1].upper != "PASSWORD" or \
                    not rest[2].is_op("=") or rest[3].kind not in (STR, NSTR):
                raise syntax_error(rest[0] if rest else toks[-1])
            self.engine.create_login(toks[k + 1].value, rest[3].value)
        elif what == "SCHEMA":
            cat = self.catalog()
            name = toks[k + 1].value
            if cat.schema_id(name) is not None:
                raise SqlError(2714, "There is already an object named '%s' in the database."
                               % name)
            cat.add_schema(name)
        else:
            raise unsupported("CREATE " + what)
        return
        yield

    # -- views, procedures, indexes --
    def create_view(self, toks: list[Token], i: int) -> None:
        parts, i = _read_object_name(toks, i)
        db, schema, name = self.split_name(parts)
        if i < len(toks) and toks[i].is_op("("):
            raise unsupported("view column lists")
        while i < len(toks) and not toks[i].is_kw("AS"):
            i += 1
        if i >= len(toks):
            raise syntax_error(toks[-1])
        cat = self.catalog(db)
        if cat.find(schema, name, ("U", "V", "P")) is not None:
            raise SqlError(2714, "There is already an object named '%s' in the database." % name)
        body = toks[i + 1:]
        tr = self.translate(body, local_db=cat.name)
        sql_text = self._module_text(toks)
        self.con.execute("CREATE VIEW %s AS %s" % (cat.sqlite_table(schema, name), tr.probe_sql))
        cat.add_object(cat.next_object_id(), schema, name, "V", sql_text)

    def create_procedure(self, toks: list[Token], i: int) -> None:
        parts, i = _read_object_name(toks, i)
        db, schema, name = self.split_name(parts)
        cat = self.catalog(db)
        if cat.find(schema, name, ("U", "V", "P")) is not None:
            raise SqlError(2714, "There is already an object named '%s' in the database." % name)
        cat.add_object(cat.next_object_id(), schema, name, "P", self._module_text(toks))

    def create_function(self, toks: list[Token], i: int) -> None:
        """A function is kept (its text, for the catalog and scripting), not run: RETURNS
        TABLE makes it inline (IF), RETURNS @name TABLE multi-statement (TF), else scalar (FN)."""
        parts, i = _read_object_name(toks, i)
        db, schema, name = self.split_name(parts)
        cat = self.catalog(db)
        if cat.find(schema, name, ("U", "V", "P") + FUNCTION_TYPES) is not None:
            raise SqlError(2714, "There is already an object named '%s' in the database." % name)
        returns = next((k for k in range(i, len(toks)) if toks[k].is_kw("RETURNS")), None)
        if returns is None or returns + 1 >= len(toks):
            raise syntax_error(toks[-1])
        after = toks[returns + 1]
        kind = "IF" if after.is_kw("TABLE") else "TF" if after.kind == VAR else "FN"
        cat.add_object(cat.next_object_id(), schema, name, kind, self._module_text(toks))

    def create_trigger(self, toks: list[Token], i: int) -> None:
        """A trigger is kept (its text and table, for the catalog and scripting), not run."""
        parts, i = _read_object_name(toks, i)
        if i >= len(toks) or not toks[i].is_kw("ON"):
            raise syntax_error(toks[i] if i < len(toks) else toks[-1])
        table_parts, k = _read_object_name(toks, i + 1)
        ref = self.resolve_table(table_parts, ".".join(table_parts))
        if ref.kind != "U":
            raise unsupported("triggers on this object")
        cat = self.catalog(ref.database)
        name = parts[-1]
        if cat.find(ref.schema, name, ("U", "V", "P", "TR") + FUNCTION_TYPES) is not None:
            raise SqlError(2714, "There is already an object named '%s' in the database." % name)
        instead = k + 1 < len(toks) and toks[k].is_kw("INSTEAD") and toks[k + 1].is_kw("OF")
        oid = cat.next_object_id()
        cat.add_object(oid, ref.schema, name, "TR", self._module_text(toks), ref.object_id)
        cat.set_meta(oid, {"instead_of": instead})

    def _module_text(self, toks: list[Token]) -> str:
        """A view's or procedure's definition as the user wrote it, from CREATE to its last
        word; after ALTER or CREATE OR ALTER it reads CREATE, as SQL Server keeps it."""
        text = self.batch_text
        def at(t):
            return text[t.pos:t.pos + len(t.text)] == t.text
        if len(toks) < 2 or not at(toks[1]) or not at(toks[-1]):
            return _source_text(toks)
        end = toks[-1].pos + len(toks[-1].text)
        if at(toks[0]) and toks[0].is_kw("CREATE") and \
                not text[toks[0].pos + 6:toks[1].pos].strip():
            return text[toks[0].pos:end]
        return "CREATE " + text[toks[1].pos:end]

    def create_index(self, toks: list[Token], i: int, unique: bool, clustered: bool) -> None:
        iname = toks[i].value
        if not toks[i + 1].is_kw("ON"):
            raise syntax_error(toks[i + 1])
        parts, k = _read_object_name(toks, i + 2)
        ref = self.resolve_table(parts, ".".join(parts))
        close = _match(toks, k)
        cols = [t for t in toks[k + 1:close] if t.kind in (IDENT, QIDENT, OP)]
        text = " ".join(quote(t.value) if t.kind == QIDENT or (t.kind == IDENT and not t.is_kw(
            "ASC", "DESC")) else t.text for t in cols)
        schema, table = ref.sql.split(".", 1) if ref.kind != "T" else ("temp", ref.sql[5:])
        include, filter_toks, k = [], [], close + 1
        if k < len(toks) and toks[k].is_kw("INCLUDE"):
            end = _match(toks, k + 1)
            include, k = _names(toks[k + 2:end]), end + 1
        if k < len(toks) and toks[k].is_kw("WHERE"):
            end = next((n for n in range(k + 1, len(toks)) if toks[n].is_kw("WITH", "ON")),
                       len(toks))
            filter_toks = toks[k + 1:end]
        where = ""
        if filter_toks:
            tr = Translation()
            tsql_translate.translate_expression(filter_toks, self.context(ref.database), tr)
            where = " WHERE " + tr.sql
        self.con.execute("CREATE %sINDEX %s.%s ON %s (%s)%s" % (
            "UNIQUE " if unique else "", schema, quote(ref.name + "." + iname), table, text,
            where))
        if ref.kind == "U":
            cat = self.catalog(ref.database)
            oid = cat.next_object_id()
            names, desc = key_columns(cols)
            cat.add_object(oid, ref.schema, iname, "IX" if not unique else "UX", ",".join(names),
                           ref.object_id)
            cat.set_meta(oid, {"clustered": clustered, "desc": desc, "include": include,
                               "filter": definition_text(filter_toks) if filter_toks else None})

    # -- drop, alter, truncate --
    def st_drop(self, toks: list[Token], in_proc: bool) -> Iterator:
        what = toks[1].upper if len(toks) > 1 else ""
        k = 2
        if_exists = False
        if k + 1 < len(toks) and toks[k].is_kw("IF") and toks[k + 1].is_kw("EXISTS"):
            if_exists, k = True, k + 2
        if what == "LOGIN":
            self.engine.drop_login(toks[k].value)
            return
        if what == "DATABASE":
            name = toks[k].value
            if self.database.lower() == name.lower():
                raise SqlError(3702, "Cannot drop database \"%s\" because it is currently in use."
                               % name)
            if if_exists and self.engine.find_database(name) is None:
                return
            self.detach(name)
            self.engine.drop_database(name)
            return
        kinds = {"TABLE": ("U",), "VIEW": ("V",), "PROCEDURE": ("P",), "PROC": ("P",),
                 "FUNCTION": FUNCTION_TYPES, "TRIGGER": ("TR",)}
        if what == "INDEX":
            self.drop_index(toks[k:], if_exists)
            return
        if what == "SCHEMA":
            raise unsupported("DROP SCHEMA")
        if what not in kinds:
            raise unsupported("DROP " + what)
        for part in split_commas(toks[k:]):
            parts, _ = _read_object_name(part, 0)
            db, schema, name = self.split_name(parts)
            written = ".".join(parts)
            if name.startswith("#"):
                self.con.execute("DROP TABLE %s temp.%s" % ("IF EXISTS" if if_exists else "",
                                                            quote(name)))
                continue
            cat = self.catalog(db)
            obj = cat.find(schema, name, kinds[what])
            if obj is None:
                if if_exists:
                    continue
                label = {"TABLE": "table", "VIEW": "view", "FUNCTION": "function",
                         "TRIGGER": "trigger"}.get(what, "procedure")
                raise SqlError(3701, "Cannot drop the %s '%s', because it does not exist or you "
                                     "do not have permission." % (label, written))
            if obj.type == "U":
                self._refuse_referenced(cat, obj)
                self.con.execute("DROP TABLE %s" % cat.sqlite_table(obj.schema, obj.name))
            elif obj.type == "V":
                self.con.execute("DROP VIEW %s" % cat.sqlite_table(obj.schema, obj.name))
            cat.drop_object(obj.object_id)
        return
        yield

    def drop_index(self, toks: list[Token], if_exists: bool) -> None:
        """DROP INDEX ix ON table, or DROP INDEX table.ix."""
        on = next((k for k, t in enumerate(toks) if t.is_kw("ON")), -1)
        if on > 0:
            index = toks[0].value
            parts, _ = _read_object_name(toks, on + 1)
        else:
            names, _ = _read_object_name(toks, 0)
            if len(names) < 2:
                raise syntax_error(toks[-1] if toks else None)
            parts, index = names[:-1], names[-1]
        ref = self.resolve_table(parts, ".".join(parts))
        cat = self.catalog(ref.database)
        found = [c for c in cat.constraints(ref.object_id) if c.type in ("IX", "UX") and
                 c.name.lower() == index.lower()]
        if not found:
            if if_exists:
                return
            raise SqlError(3701, "Cannot drop the index '%s.%s', because it does not exist or "
                                 "you do not have permission." % (ref.display, index))
        self.con.execute("DROP INDEX %s.%s" % (cat.alias, quote(ref.name + "." + found[0].name)))
        cat.drop_object(found[0].object_id)

    def _refuse_referenced(self, cat, obj) -> None:
        target = quote(obj.schema + "." + obj.name).lower()
        for fk in cat.objects(("F",)):
            if fk.parent_object_id == obj.object_id:
                continue
            if fk.definition and fk.definition.split("|")[1].lower().startswith(target):
                raise SqlError(3726, "Could not drop object '%s.%s' because it is referenced by a "
                                     "FOREIGN KEY constraint." % (obj.schema, obj.name))

    def _replace_module(self, create: list[Token], must_exist: bool) -> Iterator:
        """CREATE OR ALTER / ALTER of a view or procedure: the old one goes, the new one comes."""
        what = create[1].upper if len(create) > 1 else ""
        kinds = {"VIEW": ("V",), "PROCEDURE": ("P",), "PROC": ("P",), "FUNCTION": FUNCTION_TYPES,
                 "TRIGGER": ("TR",)}
        if what not in kinds:
            raise unsupported("ALTER " + what)
        parts, _ = _read_object_name(create, 2)
        db, schema, name = self.split_name(parts)
        cat = self.catalog(db)
        obj = cat.find(schema, name, kinds[what])
        if obj is None and must_exist:
            raise SqlError(208, "Invalid object name '%s'." % ".".join(parts), 16,
                           aborts_batch=True)
        if obj is not None:
            if obj.type == "V":
                self.con.execute("DROP VIEW %s" % cat.sqlite_table(obj.schema, obj.name))
            cat.drop_object(obj.object_id)
        yield from self.st_create(create, False)

    def st_alter(self, toks: list[Token], in_proc: bool) -> Iterator:
        if len(toks) > 1 and toks[1].is_kw("VIEW", "PROCEDURE", "PROC", "FUNCTION", "TRIGGER"):
            yield from self._replace_module([Token(IDENT, "CREATE", "CREATE", toks[0].pos,
                                                   toks[0].line)] + toks[1:], must_exist=True)
            return
        if len(toks) > 1 and toks[1].is_kw("TABLE"):
            self.alter_table(toks)
            return
        raise unsupported("ALTER " + " ".join(t.upper for t in toks[1:2]))
        yield

    def st_truncate(self, toks: list[Token], in_proc: bool) -> Iterator:
        if len(toks) < 3 or not toks[1].is_kw("TABLE"):
            raise syntax_error(toks[-1])
        parts, _ = _read_object_name(toks, 2)
        ref = self.resolve_table(parts, ".".join(parts))
        if ref.kind not in ("U", "T"):
            raise SqlError(4708, "Could not truncate object '%s' because it is not a table." %
                           ref.display)
        try:
            self.con.execute("DELETE FROM %s" % ref.sql)
        except Exception as e:
            raise self.sqlerror(e)
        if ref.kind == "U":
            cat = self.catalog(ref.database)
            self.con.execute("UPDATE %s SET current = seed - increment WHERE object_id = ?"
                             % cat.q("__tw_identity"), (ref.object_id,))
        return
        yield


def _source_text(toks: list[Token]) -> str:
    """The statement as the user wrote it: its tokens joined by single spaces, and by line
    breaks where the user's lines broke, so that a procedure's messages can name its lines."""
    out = []
    line = toks[0].line if toks else 1
    for t in toks:
        if out:
            out.append("\n" * (t.line - line) if t.line > line else " ")
        out.append(t.text)
        line = t.line + t.text.count("\n")
    return "".join(out)
