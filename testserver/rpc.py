# SPDX-License-Identifier: GPL-3.0-or-later
"""Procedure calls: RPC requests from the client driver and EXEC in batches.

sp_executesql / sp_prepare / sp_execute / sp_prepexec / sp_unprepare bind their values as
variables of the statement (they reach SQLite as bound parameters, never as SQL text). User
procedures are kept as their CREATE PROCEDURE text and run with their parameters as variables.
"""
from __future__ import annotations

import re
from typing import Any, Iterator

import sqltypes
from results import Column, Done, Param, ResultSet, ReturnStatus, ReturnValue, SqlError
from control import _Return
from tsql_lexer import IDENT, QIDENT, VAR, split_statements, tokenize
from tsql_ops import _match
from tsql_common import parse_type, split_commas, syntax_error, type_token_count

_DEFAULT = object()


def parse_declarations(text: str) -> list[tuple[str, sqltypes.SqlType, Any, bool]]:
    """'@P1 int, @P2 nvarchar(50) = N'x' OUTPUT' -> [(name, type, default, output)]."""
    out = []
    for part in split_commas(tokenize(text or "")):
        if not part:
            continue
        if part[0].kind != VAR:
            raise syntax_error(part[0])
        k = 1
        if k < len(part) and part[k].is_kw("AS"):
            k += 1
        n = type_token_count(part, k)
        t = parse_type(part[k:k + n])
        k += n
        default = _DEFAULT
        output = False
        while k < len(part):
            if part[k].is_op("="):
                v = part[k + 1]
                if v.kind == IDENT and v.upper == "NULL":
                    default = None
                elif v.is_op("-") and k + 2 < len(part):
                    default = -float(part[k + 2].text) if "." in part[k + 2].text else \
                        -int(part[k + 2].text)
                    k += 1
                else:
                    default = v.value if v.kind != "num" else (
                        float(v.text) if "." in v.text or "e" in v.text.lower() else int(v.text))
                k += 2
            elif part[k].is_kw("OUTPUT", "OUT"):
                output = True
                k += 1
            elif part[k].is_kw("READONLY"):
                k += 1
            else:
                raise syntax_error(part[k])
        out.append((part[0].value, t, default, output))
    return out


def procedure_parts(definition: str) -> tuple[str, str]:
    """A stored CREATE PROCEDURE text split into its parameter declarations and its body."""
    toks = tokenize(definition)
    k = 2
    while k < len(toks) and not (toks[k].kind == VAR or toks[k].is_kw("AS") or
                                 toks[k].is_op("(")):
        k += 1
    start = k
    depth = 0
    while k < len(toks):
        if toks[k].is_op("("):
            depth += 1
        elif toks[k].is_op(")"):
            depth -= 1
        elif depth == 0 and toks[k].is_kw("AS") and not (k > start and toks[k - 1].kind == VAR):
            break
        k += 1
    header = toks[start:k]
    if header and header[0].is_op("(") and header[-1].is_op(")"):
        header = header[1:-1]
    body = definition[toks[k].pos + 2:] if k < len(toks) else ""
    return " ".join(t.text for t in header), body


def _bind(decls, params: list[Param]) -> tuple[dict, list]:
    """Variables for declarations from positional or named values; the output parameters."""
    values: dict[str, Any] = {}
    types: dict[str, sqltypes.SqlType] = {}
    outputs = []
    by_name = {p.name.lower(): p for p in params if p.name}
    positional = [p for p in params if not p.name]
    for idx, (name, t, default, output) in enumerate(decls):
        p = by_name.get(name.lower())
        if p is None and idx < len(positional):
            p = positional[idx]
        if p is None:
            if default is _DEFAULT:
                raise SqlError(8178, "The parameterized query '(%s)' expects the parameter '%s', "
                                     "which was not supplied." % (
                                         ",".join("%s %s" % (d[0], d[1]) for d in decls), name),
                               16, 1)
            value = default
        else:
            value = p.value
        values[name.lower()] = sqltypes.to_sqlite(value)
        values["\0type" + name.lower()] = t
        types[name.lower()] = t
        if output or (p is not None and p.output):
            outputs.append((name, t, p))
    return values, outputs


class RpcMixin:
    def rpc(self, proc: str, params: list[Param], from_exec: bool = False) -> Iterator:
        name = re.sub(r"[\[\]]", "", proc or "")
        short = name.split(".")[-1].lower()
        system = {
            "sp_executesql": self.sp_executesql, "sp_prepare": self.sp_prepare,
            "sp_execute": self.sp_execute, "sp_prepexec": self.sp_prepexec,
            "sp_unprepare": self.sp_unprepare,
        }
        handler = system.get(short) or self.catalog_procedure(short)
        if handler is not None:
            parts = name.split(".")
            db = parts[-3] if len(parts) >= 3 and parts[-3] else None
            if db is None or db.lower() == self.database.lower():
                yield from handler(params)
                return
            self.attach(db)                      # Shop..sp_tables runs in Shop
            outer, self.database = self.database, self.engine.find_database(db)[0]
            try:
                yield from handler(params)
            finally:
                self.database = outer
            return
        yield from self.run_procedure(name, params)

    # -- parameterised SQL --
    def _run_with(self, sql: str, decl_text: str, params: list[Param]) -> Iterator:
        decls = parse_declarations(decl_text)
        values, outputs = _bind(decls, params)
        outer = self.scopes
        self.scopes = outer + [values]
        returned = []
        try:
            try:
                yield from self.run_batch_body(sql, True)
            except _Return:
                pass
            for name, t, p in outputs:
                returned.append(ReturnValue(name, sqltypes.to_python(t)(
                    self.scopes[-1].get(name.lower())), sqltypes.column(name, t), 0))
        finally:
            self.scopes = outer
        yield from returned

    def run_batch_body(self, sql: str, in_proc: bool, first_line: int = 1) -> Iterator:
        """A batch run by EXEC or sp_executesql, or a procedure's body (whose first line is
        first_line of its definition: messages count lines from the definition's start)."""
        tokens = tokenize(sql)
        if first_line != 1:
            for t in tokens:
                t.line += first_line - 1
        outer, self.batch_text = self.batch_text, sql
        try:
            yield from self.run_checked(tokens, in_proc)
        finally:
            self.batch_text = outer

    def sp_executesql(self, params: list[Param]) -> Iterator:
        if not params:
            raise SqlError(201, "Procedure or function 'sp_executesql' expects parameter "
                                "'@statement', which was not supplied.", 16, 4)
        stmt = params[0].value
        decl, rest = "", params[1:]
        if len(params) > 1 and (params[1].name == "" or params[1].name.lower() == "@params"):
            decl, rest = params[1].value, params[2:]
        yield from self._run_with(stmt or "", decl or "", rest)

    def _new_handle(self, sql: str, decl: str) -> int:
        handle = self._next_handle
        self._next_handle += 1
        self.prepared[handle] = (sql, decl)
        return handle

    def _describe_only(self, sql: str, decl: str) -> Iterator:
        """Column metadata (no rows) of the statement's first result, if it has one."""
        decls = parse_declarations(decl)
        values = {d[0].lower(): None for d in decls}
        outer = self.scopes
        self.scopes = outer + [values]
        try:
            statements = split_statements(tokenize(sql))
            for st in statements:
                if st.first() in ("SELECT", "WITH"):
                    tr = self.translate(st.tokens)
                    columns, _, pending = self.describe(tr)
                    yield ResultSet(columns, [])
                    return
        finally:
            self.scopes = outer

    def sp_prepare(self, params: list[Param]) -> Iterator:
        # @handle OUTPUT, @params, @stmt, @options
        decl = params[1].value if len(params) > 1 else ""
        sql = params[2].value if len(params) > 2 else ""
        handle = self._new_handle(sql or "", decl or "")
        yield from self._describe_only(sql or "", decl or "")
        yield ReturnValue(params[0].name if params and params[0].name else "@handle", handle,
                          Column("", "int"), 0)

    def sp_execute(self, params: list[Param]) -> Iterator:
        if not params or params[0].value not in self.prepared:
            raise SqlError(8179, "Could not find prepared statement with handle %s." %
                           (params[0].value if params else "NULL"), 16, 1)
        sql, decl = self.prepared[params[0].value]
        yield from self._run_with(sql, decl, params[1:])

    def sp_prepexec(self, params: list[Param]) -> Iterator:
        decl = params[1].value if len(params) > 1 else ""
        sql = params[2].value if len(params) > 2 else ""
        handle = self._new_handle(sql or "", decl or "")
        yield ReturnValue(params[0].name if params and params[0].name else "@handle", handle,
                          Column("", "int"), 0)
        yield from self._run_with(sql or "", decl or "", params[3:])

    def sp_unprepare(self, params: list[Param]) -> Iterator:
        if params:
            self.prepared.pop(params[0].value, None)
        return
        yield

    # -- EXEC in a batch --
    def st_exec(self, toks, in_proc) -> Iterator:
        k = 1
        if k < len(toks) and toks[k].is_op("("):
            close = _match(toks, k)
            sql = self.evaluate(toks[k + 1:close])
            outer = self.scopes
            self.scopes = outer + [{}]
            try:
                yield from self.run_batch_body(str(sql or ""), in_proc)
            finally:
                self.scopes = outer
            return
        status_var = None
        if k + 1 < len(toks) and toks[k].kind == VAR and toks[k + 1].is_op("="):
            status_var, k = toks[k].value, k + 2
        parts = []
        while k < len(toks) and (toks[k].kind in (IDENT, QIDENT) or toks[k].is_op(".")):
            if toks[k].is_op("."):
                if not parts or (k > 0 and toks[k - 1].is_op(".")):
                    parts.append("")            # Shop..proc
            else:
                parts.append(toks[k].value)
                if not (k + 1 < len(toks) and toks[k + 1].is_op(".")):
                    k += 1
                    break                        # the name ends; its arguments follow
            k += 1
        if not parts:
            raise syntax_error(toks[k] if k < len(toks) else toks[-1])
        params: list[Param] = []
        targets: dict[str, str] = {}
        for arg in split_commas(toks[k:]):
            pname = ""
            if len(arg) > 1 and arg[0].kind == VAR and arg[1].is_op("="):
                pname, arg = arg[0].value, arg[2:]
            output = bool(arg) and arg[-1].is_kw("OUTPUT", "OUT")
            if output:
                arg = arg[:-1]
            if len(arg) == 1 and arg[0].is_kw("DEFAULT"):
                continue
            if not arg:
                raise syntax_error(toks[-1])
            if len(arg) == 1 and arg[0].kind == IDENT and not arg[0].is_kw("NULL"):
                value = arg[0].value                 # EXEC p abc passes the word as a string
            else:
                value = self.evaluate(arg)
            if output and arg[0].kind == VAR:
                targets[(pname or "#%d" % (len(params) + 1)).lower()] = arg[0].value
            params.append(Param(pname, value, sqltypes.column("", sqltypes.type_of_value(value)),
                                output))
        name = ".".join(parts)
        status = None
        for item in self.rpc(name, params, from_exec=True):
            if isinstance(item, ReturnValue):
                target = targets.get(item.name.lower()) or targets.get("#%d" % item.ordinal)
                if target is not None:
                    self.scopes[-1][target.lower()] = sqltypes.to_sqlite(item.value)
                continue
            if isinstance(item, ReturnStatus):
                status = item
                if status_var is not None:
                    self.scopes[-1][status_var.lower()] = item.value
            yield item
        if not in_proc:       # an EXEC in a batch ends with the procedure's status and DONEPROC
            if status is None:
                yield ReturnStatus(0)
            yield Done(None, proc=True)

    # -- user procedures --
    def run_procedure(self, name: str, params: list[Param]) -> Iterator:
        parts = [p for p in name.split(".")]
        db, schema, pname = self.split_name(parts)
        cat = self.catalog(db) if self.engine.find_database(db) else None
        obj = cat.find(schema, pname, ("P",)) if cat is not None else None
        if obj is None:
            raise SqlError(2812, "Could not find stored procedure '%s'." % name, 16, 62)
        decl_text, body = procedure_parts(obj.definition)
        decls = parse_declarations(decl_text)
        for p in params:
            if p.name and p.name.lower() not in {d[0].lower() for d in decls}:
                raise SqlError(8145, "%s is not a parameter for procedure %s." % (p.name, pname),
                               16, 1)
        if len([p for p in params if not p.name]) > len(decls):
            raise SqlError(8144, "Procedure or function %s has too many arguments specified." %
                           pname, 16, 2)
        values, outputs = _bind(decls, params)
        outer_db, outer_scopes, outer_proc = self.database, self.scopes, self.procedure
        self.database = cat.name
        self.scopes = outer_scopes + [values]
        self.procedure = obj.name
        status = 0
        returned = []
        first_line = obj.definition[:len(obj.definition) - len(body)].count("\n") + 1
        try:
            try:
                yield from self.run_batch_body(body, True, first_line)
            except _Return as r:
                status = r.value
            order = [d[0].lower() for d in decls]
            for name_, t, p in outputs:
                returned.append(ReturnValue(name_, sqltypes.to_python(t)(self.scopes[-1].get(
                    name_.lower())), sqltypes.column(name_, t), order.index(name_.lower()) + 1))
        finally:
            self.database, self.scopes, self.procedure = outer_db, outer_scopes, outer_proc
        yield ReturnStatus(status)
        yield from returned
