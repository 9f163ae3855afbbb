# SPDX-License-Identifier: GPL-3.0-or-later
"""Tokens of T-SQL text and the split of a batch into statements.

T-SQL needs no semicolons between statements, so a batch is split where a new statement keyword
starts at bracket depth 0 and cannot continue the statement before it (SELECT after UNION, SET in
an UPDATE, SELECT as the source of an INSERT, ...). Strings, bracketed and quoted identifiers and
comments (nested /* */ as SQL Server allows) never split anything.
"""
from __future__ import annotations

from dataclasses import dataclass

from results import SqlError

# Token kinds
IDENT = "ident"       # plain word (keywords too); value is the word
QIDENT = "qident"     # [bracketed] or "quoted" identifier; value is the name
STR = "str"           # 'text'; value is the text
NSTR = "nstr"         # N'text'
NUM = "num"           # 12, 1.5, 1e3
HEX = "hex"           # 0x0AFF; value is the bytes
VAR = "var"           # @name
SYSVAR = "sysvar"     # @@name
OP = "op"             # operators and punctuation


@dataclass
class Token:
    kind: str
    text: str          # as written
    value: object
    pos: int
    line: int

    def is_kw(self, *words: str) -> bool:
        return self.kind == IDENT and self.value.upper() in words

    def is_op(self, *ops: str) -> bool:
        return self.kind == OP and self.text in ops

    @property
    def upper(self) -> str:
        return self.value.upper() if self.kind == IDENT else ""


_OPS3 = ()
_OPS2 = ("<=", ">=", "<>", "!=", "!<", "!>", "||", "+=", "-=", "*=", "/=", "::")


def tokenize(sql: str) -> list[Token]:
    toks: list[Token] = []
    i, n, line = 0, len(sql), 1
    while i < n:
        c = sql[i]
        if c == "\n":
            line += 1
            i += 1
            continue
        if c.isspace():
            i += 1
            continue
        if sql.startswith("--", i):
            j = sql.find("\n", i)
            i = n if j < 0 else j
            continue
        if sql.startswith("/*", i):
            depth, j = 1, i + 2
            while j < n and depth:
                if sql.startswith("/*", j):
                    depth, j = depth + 1, j + 2
                elif sql.startswith("*/", j):
                    depth, j = depth - 1, j + 2
                else:
                    j += 1
            if depth:
                raise SqlError(113, "Missing end comment mark '*/'.", 15)
            line += sql.count("\n", i, j)
            i = j
            continue
        start = i
        if c in "'" or (c in "Nn" and i + 1 < n and sql[i + 1] == "'"):
            kind = NSTR if c != "'" else STR
            j = i + (2 if kind == NSTR else 1)
            parts = []
            while True:
                k = sql.find("'", j)
                if k < 0:
                    raise SqlError(105, "Unclosed quotation mark after the character string '%s'."
                                   % sql[j:], 15)
                parts.append(sql[j:k])
                if k + 1 < n and sql[k + 1] == "'":
                    parts.append("'")
                    j = k + 2
                    continue
                j = k + 1
                break
            value = "".join(parts)
            toks.append(Token(kind, sql[start:j], value, start, line))
            line += sql.count("\n", start, j)
            i = j
            continue
        if c == "[" or c == '"':
            close = "]" if c == "[" else '"'
            j = i + 1
            parts = []
            while True:
                k = sql.find(close, j)
                if k < 0:
                    what = "Unclosed quotation mark after the character string '%s'." % sql[j:]
                    raise SqlError(105, what, 15)
                parts.append(sql[j:k])
                if k + 1 < n and sql[k + 1] == close:
                    parts.append(close)
                    j = k + 2
                    continue
                j = k + 1
                break
            toks.append(Token(QIDENT, sql[start:j], "".join(parts), start, line))
            line += sql.count("\n", start, j)
            i = j
            continue
        if c == "0" and i + 1 < n and sql[i + 1] in "xX":
            j = i + 2
            while j < n and sql[j] in "0123456789abcdefABCDEF":
                j += 1
            digits = sql[i + 2:j]
            if len(digits) % 2:
                digits = "0" + digits
            toks.append(Token(HEX, sql[start:j], bytes.fromhex(digits), start, line))
            i = j
            continue
        if c.isdigit() or (c == "." and i + 1 < n and sql[i + 1].isdigit()):
            j = i
            while j < n and sql[j].isdigit():
                j += 1
            if j < n and sql[j] == ".":
                j += 1
                while j < n and sql[j].isdigit():
                    j += 1
            if j < n and sql[j] in "eE" and j + 1 < n and (sql[j + 1].isdigit() or
                                                          sql[j + 1] in "+-"):
                j += 2
                while j < n and sql[j].isdigit():
                    j += 1
            toks.append(Token(NUM, sql[start:j], sql[start:j], start, line))
            i = j
            continue
        if c == "@":
            j = i + 1
            kind = VAR
            if j < n and sql[j] == "@":
                kind = SYSVAR
                j += 1
            while j < n and (sql[j].isalnum() or sql[j] in "_@#$"):
                j += 1
            toks.append(Token(kind, sql[start:j], sql[start:j], start, line))
            i = j
            continue
        if c.isalpha() or c in "_#":
            j = i + 1
            while j < n and (sql[j].isalnum() or sql[j] in "_@#$"):
                j += 1
            toks.append(Token(IDENT, sql[start:j], sql[start:j], start, line))
            i = j
            continue
        two = sql[i:i + 2]
        if two in _OPS2:
            toks.append(Token(OP, two, two, start, line))
            i += 2
            continue
        toks.append(Token(OP, c, c, start, line))
        i += 1
    return toks


# Words that begin a statement.
STATEMENT_WORDS = {
    "SELECT", "INSERT", "UPDATE", "DELETE", "CREATE", "DROP", "ALTER", "USE", "SET", "DECLARE",
    "EXEC", "EXECUTE", "PRINT", "RAISERROR", "BEGIN", "COMMIT", "ROLLBACK", "WAITFOR", "IF",
    "WHILE", "RETURN", "TRUNCATE", "WITH", "MERGE", "GO", "SAVE", "END", "ELSE", "GRANT", "REVOKE",
    "DENY", "THROW", "BREAK", "CONTINUE", "BULK", "DBCC", "BACKUP", "RESTORE", "OPEN", "CLOSE",
    "FETCH", "DEALLOCATE", "KILL", "CHECKPOINT", "RECONFIGURE", "SHUTDOWN", "GOTO",
}

# Words that cannot start a statement when the preceding token is one of these.
_CONTINUES = {"UNION", "ALL", "EXCEPT", "INTERSECT", "AS", "DISTINCT"}


def check_batch(tokens: list[Token]) -> None:
    """What SQL Server finds wrong with a batch's text before running any of it: unbalanced
    brackets, empty names ([] or ""), and statements that begin with something no statement
    begins with. The SqlError raised has the line of the fault in its `line` attribute."""
    def fail(number: int, text: str, at: Token) -> SqlError:
        e = SqlError(number, text, 15, aborts_batch=True)
        e.line = at.line
        return e
    depth = 0
    for t in tokens:
        if t.is_op("("):
            depth += 1
        elif t.is_op(")"):
            depth -= 1
            if depth < 0:
                raise fail(102, "Incorrect syntax near ')'.", t)
    empty = next((t for t in tokens if t.kind == QIDENT and t.value == ""), None)
    if empty is not None:
        raise fail(1038, 'An object or column name is missing or empty. For SELECT INTO '
                         'statements, verify each column has a name. For other statements, '
                         'look for empty alias names. Aliases defined as "" or [] are not '
                         'allowed. Change the alias to a valid name.', empty)
    if depth > 0:
        last = tokens[-1]
        near = last.value if last.kind in (IDENT, QIDENT) else last.text
        raise fail(102, "Incorrect syntax near '%s'." % near, last)
    for st in split_statements(tokens):
        first = st.tokens[0]
        if first.kind in (IDENT, QIDENT, VAR) or first.is_op("("):
            continue
        near = first.text if first.kind != STR else first.value
        raise fail(102, "Incorrect syntax near '%s'." % near, first)


@dataclass
class Statement:
    tokens: list[Token]

    @property
    def line(self) -> int:
        return self.tokens[0].line if self.tokens else 1

    def first(self) -> str:
        return self.tokens[0].upper if self.tokens else ""


def split_statements(tokens: list[Token]) -> list[Statement]:
    """Split a batch's tokens into statements (see the module text for the rules)."""
    out: list[Statement] = []
    cur: list[Token] = []
    depth = 0
    whole_batch = False    # CREATE PROCEDURE/VIEW/TRIGGER/FUNCTION take the rest of the batch

    def flush():
        if cur:
            out.append(Statement(list(cur)))
            cur.clear()

    for idx, t in enumerate(tokens):
        if whole_batch:
            cur.append(t)
            continue
        if t.is_op("("):
            depth += 1
        elif t.is_op(")"):
            depth = max(0, depth - 1)
        if t.is_op(";") and depth == 0:
            flush()
            continue
        if depth == 0 and cur and t.kind == IDENT and t.upper in STATEMENT_WORDS:
            if _starts_new(cur, t, tokens, idx):
                flush()
        cur.append(t)
        if len(cur) >= 2 and cur[0].upper in ("CREATE", "ALTER") and \
                cur[1].upper in ("PROCEDURE", "PROC", "VIEW", "TRIGGER", "FUNCTION"):
            whole_batch = True
        if len(cur) >= 4 and cur[0].upper == "CREATE" and cur[1].upper == "OR" and \
                cur[3].upper in ("PROCEDURE", "PROC", "VIEW", "TRIGGER", "FUNCTION"):
            whole_batch = True
    flush()
    return out


def _starts_new(cur: list[Token], t: Token, tokens: list[Token], idx: int) -> bool:
    word = t.upper
    prev = cur[-1]
    head = cur[0].upper
    if prev.upper in _CONTINUES or prev.is_op("("):
        return False
    if word == "SELECT":
        inserts = [k for k, x in enumerate(cur) if x.upper == "INSERT"]
        if inserts and (head == "INSERT" or head == "WITH") and \
                not any(x.upper in ("SELECT", "VALUES") for x in cur[inserts[-1]:]):
            return False
        if head == "WITH":
            return not _cte_open(cur)
        if head == "DECLARE" and any(x.upper == "CURSOR" for x in cur) and prev.upper == "FOR":
            return False
        return True
    if word == "SET":
        if head == "UPDATE" and not any(x.upper == "SET" for x in cur[1:]):
            return False
        if prev.upper in ("NULL", "DEFAULT") and head in ("ALTER", "CREATE"):  # ON DELETE SET NULL
            return False
        if prev.upper in ("DELETE", "UPDATE") and cur[-2].upper == "ON" and \
                head in ("ALTER", "CREATE"):         # ON UPDATE SET NULL in ALTER TABLE
            return False
        return True
    if word in ("INSERT", "UPDATE", "DELETE") and head == "WITH" and _cte_open(cur):
        return False
    if word in ("DELETE", "UPDATE"):
        # ON DELETE CASCADE in a table definition; not SET NOCOUNT ON followed by an UPDATE
        return prev.upper != "ON" or head not in ("CREATE", "ALTER")
    if word == "INSERT":
        return True
    if word == "WITH":
        # table hints WITH (NOLOCK), view options, WITH TIES, WITH CHECK: not a new statement
        nxt = tokens[idx + 1] if idx + 1 < len(tokens) else None
        if nxt is None or nxt.is_op("(") or nxt.upper in ("TIES", "CHECK", "NOCHECK", "LOG",
                                                           "NOWAIT", "SETERROR", "ROLLUP",
                                                           "CUBE", "OVERRIDE", "MARK",
                                                           "PASSWORD"):
            return False
        return True
    if word in ("BEGIN", "COMMIT", "ROLLBACK", "SAVE"):
        return True
    if word in ("END", "ELSE"):
        return not _inside_case(cur)
    if word == "EXEC" or word == "EXECUTE":
        return not (head == "INSERT" and prev.kind in (IDENT, QIDENT, OP))
    if word in ("IF", "WHILE"):
        return prev.upper not in ("DROP", "EXISTS") and not (head == "DROP" and len(cur) == 2)
    if word == "ALTER" and prev.upper == "OR":       # CREATE OR ALTER
        return False
    if head == "ALTER" and len(cur) > 1 and cur[1].upper == "TABLE" and \
            word in ("DROP", "ALTER", "SET"):
        return False                                 # ALTER TABLE t DROP COLUMN c
    if word == "FETCH":
        return prev.upper not in ("ROWS", "ROW")
    if word == "CLOSE" or word == "OPEN":
        return prev.upper not in ("SET",)
    return True


def _inside_case(cur: list[Token]) -> bool:
    depth = 0
    for x in cur:
        if x.upper == "CASE":
            depth += 1
        elif x.upper == "END" and depth:
            depth -= 1
    return depth > 0


def _cte_open(cur: list[Token]) -> bool:
    """True while a WITH ... AS (...) statement has not yet reached its main query."""
    depth = 0
    for x in cur:
        if x.is_op("("):
            depth += 1
        elif x.is_op(")"):
            depth -= 1
        elif depth == 0 and x.upper in ("SELECT", "INSERT", "UPDATE", "DELETE"):
            return False
    return True
