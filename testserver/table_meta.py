# SPDX-License-Identifier: GPL-3.0-or-later
"""What SQL Server's catalog views tell of a table beyond its SQLite definition, gathered while
CREATE TABLE, ALTER TABLE and CREATE INDEX read their text, and kept in the database's __tw_meta
(JSON per object):
  table (U)       {"columns": {lower name: {"collation", "sparse", "rowguidcol"}}}
  key (PK, UQ)    {"clustered": bool, "desc": [bool per column]}
  index (IX, UX)  the same, and "include": [names], "filter": T-SQL text or null
  foreign key (F) {"delete", "update": SQL Server's action words, "nfr", "disabled": bool}
  default (D)     {"column": name};  check (C) {"column": name or null, "nfr", "disabled"}
Defaults and checks are objects of their own whose definition is the expression's T-SQL text,
in parentheses, as SQL Server keeps it.
"""
from __future__ import annotations

from dataclasses import dataclass, field
from typing import Optional

import storage
from tsql_lexer import Token
from tsql_ops import _match


def expression_text(toks: list[Token]) -> str:
    """The expression as written, runs of white space (line breaks too) made one blank."""
    out = []
    for n, t in enumerate(toks):
        if n and toks[n - 1].pos + len(toks[n - 1].text) < t.pos:
            out.append(" ")
        out.append(t.text)
    return "".join(out)


def definition_text(toks: list[Token]) -> str:
    """An expression's definition as kept: the parentheses around all of it taken off, one pair
    put back, so that a definition written back in its own words is kept the same."""
    while len(toks) >= 2 and toks[0].is_op("(") and _match(toks, 0) == len(toks) - 1:
        toks = toks[1:-1]
    return "(%s)" % expression_text(toks)


@dataclass
class TableFacts:
    """Gathered from one CREATE TABLE or ALTER TABLE statement."""
    columns: dict = field(default_factory=dict)     # lower name -> column facts
    keys: dict = field(default_factory=dict)        # lower key name -> key facts
    fks: dict = field(default_factory=dict)         # lower key name -> foreign key facts
    checks: list = field(default_factory=list)      # (name, column or None, definition, nfr)
    defaults: list = field(default_factory=list)    # (name, column, definition)

    def column(self, name: str) -> dict:
        return self.columns.setdefault(name.lower(), {})


def register_facts(cat, schema: str, table_id: int, table_name: str,
                   facts: Optional[TableFacts]) -> None:
    """The facts of a new or altered table into its catalog: the table's own, its keys' and
    foreign keys', and its defaults and checks as objects of their own."""
    if facts is None:
        return
    if facts.columns:
        info = cat.meta(table_id)
        cols = info.setdefault("columns", {})
        for name, col in facts.columns.items():
            cols.setdefault(name, {}).update(col)
        cat.set_meta(table_id, info)
    children = cat.constraints(table_id)
    has_clustered = any(cat.meta(c.object_id).get("clustered") for c in children
                        if c.type in ("PK", "UQ", "IX", "UX"))
    for c in children:
        if c.type in ("PK", "UQ") and c.name.lower() in facts.keys:
            key = dict(facts.keys[c.name.lower()])
            if key.get("clustered") is None:
                key["clustered"] = c.type == "PK" and not has_clustered
            has_clustered = has_clustered or key["clustered"]
            cat.set_meta(c.object_id, key)
        elif c.type == "F" and c.name.lower() in facts.fks:
            cat.set_meta(c.object_id, facts.fks[c.name.lower()])
    for name, column, definition in facts.defaults:
        oid = cat.next_object_id()
        cat.add_object(oid, schema, name or storage.constraint_name(
            "DF", "%s__%s" % (table_name[:8], column[:5]), oid), "D", definition, table_id)
        cat.set_meta(oid, {"column": column})
    for name, column, definition, nfr in facts.checks:
        oid = cat.next_object_id()
        cat.add_object(oid, schema, name, "C", definition, table_id)
        cat.set_meta(oid, {"column": column, "nfr": nfr, "disabled": False})


def set_disabled(cat, table_id: int, names: Optional[list[str]], disabled: bool) -> None:
    """ALTER TABLE ... NOCHECK / CHECK CONSTRAINT: the table's foreign keys and checks, all
    (names None) or those named, marked off or on."""
    wanted = None if names is None else {n.lower() for n in names}
    for c in cat.constraints(table_id):
        if c.type in ("F", "C") and (wanted is None or c.name.lower() in wanted):
            info = cat.meta(c.object_id)
            info["disabled"] = disabled
            cat.set_meta(c.object_id, info)
