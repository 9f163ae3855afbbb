# SPDX-License-Identifier: GPL-3.0-or-later
"""T-SQL's UPDATE ... FROM and DELETE ... FROM forms, rewritten into forms SQLite runs.

    UPDATE o SET o.Amount = 0 FROM dbo.Orders o JOIN dbo.Customers c ON c.CustomerID = o.CustomerID
        WHERE c.City = 'Cork'
 -> UPDATE dbo.Orders AS o SET Amount = 0 FROM dbo.Customers c
        WHERE (c.CustomerID = o.CustomerID) AND (c.City = 'Cork')

    DELETE o FROM dbo.Orders o JOIN dbo.Customers c ON ... WHERE ...
 -> DELETE FROM dbo.Orders WHERE rowid IN (SELECT o.rowid FROM dbo.Orders o JOIN ... WHERE ...)

Only inner and cross joins are rewritten (an outer join would change which rows qualify); the
statement is left alone when its target is not one of the FROM sources.
"""
from __future__ import annotations

from typing import Optional

from tsql_common import unsupported
from tsql_lexer import IDENT, OP, QIDENT, Token
from tsql_ops import KEYWORDS


def _word(text: str, near: Token) -> Token:
    return Token(IDENT, text, text, near.pos, near.line)


def _op(text: str, near: Token) -> Token:
    return Token(OP, text, text, near.pos, near.line)


def _depth0(toks: list[Token], start: int, *words: str) -> int:
    depth = 0
    for k in range(start, len(toks)):
        t = toks[k]
        if t.is_op("("):
            depth += 1
        elif t.is_op(")"):
            depth -= 1
        elif depth == 0 and t.is_kw(*words):
            return k
    return -1


def _name(toks: list[Token], k: int) -> tuple[list[str], int]:
    parts: list[str] = []
    while k < len(toks) and toks[k].kind in (IDENT, QIDENT) and \
            not (toks[k].kind == IDENT and toks[k].upper in KEYWORDS):
        parts.append(toks[k].value)
        k += 1
        if k < len(toks) and toks[k].is_op("."):
            k += 1
        else:
            break
    return parts, k


class _Source:
    def __init__(self, tokens: list[Token], on: list[Token]):
        self.tokens = tokens          # the table reference as written (name, alias, hints)
        self.on = on                  # its join condition, if any
        self.parts, end = _name(tokens, 0)
        self.name_tokens = tokens[:end]
        k = end + 1 if end < len(tokens) and tokens[end].is_kw("AS") else end
        self.alias = tokens[k].value if k < len(tokens) and tokens[k].kind in (IDENT, QIDENT) \
            and not tokens[k].is_kw("WITH") else None

    def called(self, target: list[str]) -> bool:
        if len(target) == 1 and self.alias is not None:
            return self.alias.lower() == target[0].lower()
        return bool(self.parts) and [p.lower() for p in self.parts[-len(target):]] == \
            [p.lower() for p in target]


def _sources(toks: list[Token]) -> list[_Source]:
    """The FROM list split into its tables with their ON conditions (inner joins only)."""
    out: list[_Source] = []
    cur: list[Token] = []
    on: Optional[list[Token]] = None
    k = 0
    depth = 0

    def flush():
        if cur:
            out.append(_Source(list(cur), list(on or [])))

    while k < len(toks):
        t = toks[k]
        if t.is_op("("):
            depth += 1
        elif t.is_op(")"):
            depth -= 1
        if depth == 0 and (t.is_op(",") or t.is_kw("JOIN", "INNER", "CROSS", "LEFT", "RIGHT",
                                                      "FULL")):
            if t.is_kw("LEFT", "RIGHT", "FULL"):
                raise unsupported("outer joins in UPDATE/DELETE ... FROM")
            flush()
            cur, on = [], None
            while k < len(toks) and (toks[k].is_op(",") or toks[k].is_kw("JOIN", "INNER",
                                                                         "CROSS")):
                k += 1
            continue
        if depth == 0 and t.is_kw("ON") and on is None:
            on = []
        elif on is not None:
            on.append(t)
        else:
            cur.append(t)
        k += 1
    flush()
    return out


def _and(parts: list[list[Token]], near: Token) -> list[Token]:
    out: list[Token] = []
    for p in parts:
        if out:
            out.append(_word("AND", near))
        out += [_op("(", near)] + p + [_op(")", near)]
    return out


def rewrite(toks: list[Token]) -> list[Token]:
    """toks unchanged, or the SQLite-friendly form of a T-SQL UPDATE/DELETE ... FROM."""
    if not toks:
        return toks
    if toks[0].is_kw("UPDATE"):
        return _update(toks) or toks
    if toks[0].is_kw("DELETE"):
        return _delete(toks) or toks
    return toks


def _update(toks: list[Token]) -> Optional[list[Token]]:
    set_at = _depth0(toks, 1, "SET")
    from_at = _depth0(toks, set_at + 1, "FROM") if set_at > 0 else -1
    if from_at < 0:
        return None
    target, _ = _name(toks, 1)
    where_at = _depth0(toks, from_at + 1, "WHERE", "OPTION")
    end = where_at if where_at > 0 else len(toks)
    sources = _sources(toks[from_at + 1:end])
    mine = [s for s in sources if s.called(target)]
    if len(mine) != 1:
        return None
    me = mine[0]
    near = toks[0]
    others = [s for s in sources if s is not me]
    out = [toks[0]] + me.name_tokens + [_word("AS", near)] + \
        [Token(QIDENT, me.alias or me.parts[-1], me.alias or me.parts[-1], near.pos, near.line)]
    out += _strip_set_qualifiers(toks[set_at:from_at])
    if others:
        out.append(_word("FROM", near))
        for n, s in enumerate(others):
            if n:
                out.append(_op(",", near))
            out += s.tokens
    conditions = [s.on for s in sources if s.on]
    if where_at > 0 and toks[where_at].is_kw("WHERE"):
        rest = toks[where_at + 1:]
        option = _depth0(rest, 0, "OPTION")
        conditions.append(rest[:option] if option >= 0 else rest)
    if conditions:
        out += [_word("WHERE", near)] + _and(conditions, near)
    return out


def _strip_set_qualifiers(toks: list[Token]) -> list[Token]:
    """SET o.Amount = ... -> SET Amount = ...: SQLite names only the column it assigns."""
    out: list[Token] = []
    k = 0
    depth = 0
    start = True
    while k < len(toks):
        t = toks[k]
        if start and t.kind in (IDENT, QIDENT) and not t.is_kw("SET"):
            parts, j = _name(toks, k)
            if j < len(toks) and toks[j].kind == OP and toks[j].text.endswith("=") and \
                    len(parts) > 1:
                out.append(toks[j - 1])
                k = j
                start = False
                continue
            start = False
        if t.is_op("("):
            depth += 1
        elif t.is_op(")"):
            depth -= 1
        out.append(t)
        if depth == 0 and (t.is_op(",") or t.is_kw("SET")):
            start = True
        k += 1
    return out


def _delete(toks: list[Token]) -> Optional[list[Token]]:
    k = 1
    if k < len(toks) and toks[k].is_kw("FROM"):
        k += 1
    target, k = _name(toks, k)
    if not target or k >= len(toks) or not toks[k].is_kw("FROM"):
        return None
    from_at = k
    where_at = _depth0(toks, from_at + 1, "WHERE")
    end = where_at if where_at > 0 else len(toks)
    sources = _sources(toks[from_at + 1:end])
    mine = [s for s in sources if s.called(target)]
    if len(mine) != 1:
        return None
    me = mine[0]
    near = toks[0]
    label = me.alias or me.parts[-1]
    select = [_word("SELECT", near), Token(QIDENT, label, label, near.pos, near.line),
              _op(".", near), _word("rowid", near)] + toks[from_at:]
    return [toks[0], _word("FROM", near)] + me.name_tokens + \
        [_word("WHERE", near), _word("rowid", near), _word("IN", near), _op("(", near)] + \
        select + [_op(")", near)]
