# SPDX-License-Identifier: GPL-3.0-or-later
"""Arithmetic operators whose SQLite meaning differs from T-SQL's.

T-SQL's '+' joins strings, '+' and '-' with a date and a number move the date by days, '/' and
'%' raise "Divide by zero" where SQLite answers NULL, and decimals too long for a double are
computed exactly. Before translation, every binary '+' and '-'
whose operands are not both plain numbers becomes tw_add(a, b) / tw_sub(a, b) ('||' when both sides
of '+' are string literals), and every '*', '/' and '%' becomes tw_mul, tw_div or tw_mod; those
functions (registered by the session) decide at run time as SQL Server would.
"""
from __future__ import annotations

from typing import Optional

from tsql_lexer import HEX, IDENT, NSTR, NUM, OP, QIDENT, STR, SYSVAR, VAR, Token

# Words that end an operand run (everything else that is a word is a name or a function).
KEYWORDS = {
    "SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "AS", "ON", "THEN", "WHEN", "ELSE", "END",
    "IS", "IN", "LIKE", "BETWEEN", "ESCAPE", "ORDER", "GROUP", "BY", "HAVING", "UNION", "ALL",
    "DISTINCT", "TOP", "INTO", "VALUES", "SET", "JOIN", "INNER", "LEFT", "RIGHT", "FULL", "OUTER",
    "CROSS", "ASC", "DESC", "EXISTS", "CASE", "COLLATE", "OVER", "PARTITION", "WITH", "TIES",
    "PERCENT", "OPTION", "UPDATE", "DELETE", "INSERT", "OUTPUT", "EXCEPT", "INTERSECT", "OFFSET",
    "FETCH", "ROWS", "ROW", "NEXT", "ONLY", "DEFAULT", "DECLARE", "PRINT", "RETURN", "IF",
    "WHILE", "BEGIN", "EXEC", "EXECUTE", "FOR", "USE", "SOME", "ANY", "APPLY", "PIVOT",
    "UNPIVOT", "TABLE", "VIEW", "PROCEDURE", "PROC", "CREATE", "DROP", "ALTER", "PRIMARY", "KEY",
    "REFERENCES", "UNIQUE", "CHECK", "CONSTRAINT", "FOREIGN", "IDENTITY", "NULL_KW",
}
_NUMERIC_KINDS = (NUM,)
_STRING_KINDS = (STR, NSTR)
_OPERAND_KINDS = (IDENT, QIDENT, STR, NSTR, NUM, HEX, VAR, SYSVAR)


def _synthetic(text: str, near: Token, kind: str = OP) -> Token:
    return Token(kind, text, text, near.pos, near.line)


def _match(toks: list[Token], i: int) -> int:
    depth = 0
    for j in range(i, len(toks)):
        if toks[j].is_op("("):
            depth += 1
        elif toks[j].is_op(")"):
            depth -= 1
            if depth == 0:
                return j
    return len(toks) - 1


def _match_case(toks: list[Token], i: int) -> int:
    depth = 0
    for j in range(i, len(toks)):
        if toks[j].is_kw("CASE"):
            depth += 1
        elif toks[j].is_kw("END"):
            depth -= 1
            if depth == 0:
                return j
    return len(toks) - 1


def _is_operand_token(t: Token) -> bool:
    if t.kind == IDENT:
        return t.upper not in KEYWORDS
    return t.kind in _OPERAND_KINDS


def rewrite(toks: list[Token]) -> list[Token]:
    """Return toks with '+', '/' and '%' rewritten as the module text says."""
    if not any(t.kind == OP and t.text in ("+", "-", "*", "/", "%") for t in toks):
        return toks
    # atoms: (kind, tokens) with kind "operand", "op" or "other"
    atoms: list[tuple[str, list[Token]]] = []
    i = 0
    while i < len(toks):
        t = toks[i]
        # The count of TOP n / TOP (n) stands alone: in "TOP 5 * FROM" the star is the select list.
        after_top = bool(atoms) and atoms[-1][0] == "other" and atoms[-1][1][-1].is_kw("TOP")
        if t.is_op("("):
            j = _match(toks, i)
            group = [t] + rewrite(toks[i + 1:j]) + ([toks[j]] if j > i else [])
            if after_top:
                atoms.append(("other", group))
            elif atoms and atoms[-1][0] == "operand" and atoms[-1][1][-1].kind == IDENT and \
                    len(atoms[-1][1]) == 1 and atoms[-1][1][0].upper not in ("IN", "EXISTS"):
                atoms[-1] = ("operand", atoms[-1][1] + group)          # function call
            else:
                atoms.append(("operand", group))
            i = j + 1
            continue
        if t.is_kw("CASE"):
            j = _match_case(toks, i)
            atoms.append(("operand", _rewrite_case(toks[i:j + 1])))
            i = j + 1
            continue
        if t.is_op(".") and atoms and i + 1 < len(toks):
            atoms[-1] = (atoms[-1][0], atoms[-1][1] + [t, toks[i + 1]])
            i += 2
            continue
        if t.is_kw("LEFT", "RIGHT") and i + 1 < len(toks) and toks[i + 1].is_op("("):
            atoms.append(("operand", [t]))
        elif after_top:
            atoms.append(("other", [t]))
        elif t.kind == OP and t.text in "+-*/%":
            atoms.append(("op", [t]))
        elif _is_operand_token(t):
            atoms.append(("operand", [t]))
        else:
            atoms.append(("other", [t]))
        i += 1

    out: list[Token] = []
    seg: list[tuple[str, list[Token]]] = []
    for kind, group in atoms:
        if kind == "other" or (kind == "operand" and seg and seg[-1][0] == "operand"):
            out += _segment(seg)
            seg = []
            if kind == "other":
                out += group
                continue
        seg.append((kind, group))
    out += _segment(seg)
    return out


def split_case(body: list[Token]) -> list[tuple[Optional[Token], list[Token]]]:
    """The parts of a CASE body between its own WHEN, THEN and ELSE (not those of nested CASEs or
    parentheses), each with the keyword before it (None for the part before the first)."""
    parts: list[tuple[Optional[Token], list[Token]]] = [(None, [])]
    depth = case = 0
    for t in body:
        if t.is_op("("):
            depth += 1
        elif t.is_op(")"):
            depth -= 1
        if t.is_kw("CASE"):
            case += 1
        elif t.is_kw("END"):
            case -= 1
        if depth == 0 and case == 0 and t.is_kw("WHEN", "THEN", "ELSE"):
            parts.append((t, []))
        else:
            parts[-1][1].append(t)
    return parts


def _rewrite_case(toks: list[Token]) -> list[Token]:
    out = [toks[0]]
    for keyword, part in split_case(toks[1:-1]):
        if keyword is not None:
            out.append(keyword)
        out += rewrite(part)
    out.append(toks[-1])
    return out


def _segment(seg: list[tuple[str, list[Token]]]) -> list[Token]:
    """Rewrite one run of operands and arithmetic operators."""
    if not seg:
        return []
    terms: list[list[tuple[str, list[Token]]]] = [[]]
    add_ops: list[Token] = []
    expect_operand = True
    for kind, group in seg:
        if kind == "op":
            op = group[0]
            if expect_operand or op.text in "*/%":
                terms[-1].append((kind, group))
                expect_operand = True
                continue
            add_ops.append(op)
            terms.append([])
            expect_operand = True
        else:
            terms[-1].append((kind, group))
            expect_operand = False
    built = [_term(t) for t in terms]
    expr = built[0]
    plain = [len(t) == 1 and t[0][0] == "operand" and len(t[0][1]) == 1 for t in terms]
    for k, op in enumerate(add_ops):
        right = built[k + 1]
        left_kind = expr[0].kind if len(expr) == 1 else None
        right_kind = right[0].kind if plain[k + 1] else None
        if left_kind in _NUMERIC_KINDS and right_kind in _NUMERIC_KINDS:
            expr = expr + [op] + right
        elif op.text == "-":
            expr = [_synthetic("tw_sub", op, IDENT), _synthetic("(", op)] + expr + \
                   [_synthetic(",", op)] + right + [_synthetic(")", op)]
        elif left_kind in _STRING_KINDS and right_kind in _STRING_KINDS:
            expr = expr + [_synthetic("||", op)] + right
        else:
            expr = [_synthetic("tw_add", op, IDENT), _synthetic("(", op)] + expr + \
                   [_synthetic(",", op)] + right + [_synthetic(")", op)]
    return expr


def _small_int(toks: list[Token]) -> bool:
    """An int literal whose products SQLite computes exactly."""
    return len(toks) == 1 and toks[0].kind == NUM and toks[0].text.isdigit() and \
        int(toks[0].text) < 2 ** 31


def _term(term: list[tuple[str, list[Token]]]) -> list[Token]:
    out: list[Token] = []
    i = 0
    while i < len(term) and term[i][0] == "op":      # unary signs
        out += term[i][1]
        i += 1
    if i < len(term):
        out += term[i][1]
        i += 1
    while i < len(term):
        op = term[i][1][0]
        right: list[Token] = []
        i += 1
        while i < len(term) and term[i][0] == "op":  # signs of the right operand
            right += term[i][1]
            i += 1
        if i < len(term):
            right += term[i][1]
            i += 1
        if op.text == "*" and _small_int(out) and _small_int(right):
            out = out + [op] + right
        else:
            name = {"*": "tw_mul", "/": "tw_div"}.get(op.text, "tw_mod")
            out = [_synthetic(name, op, IDENT), _synthetic("(", op)] + out + \
                  [_synthetic(",", op)] + right + [_synthetic(")", op)]
    return out
