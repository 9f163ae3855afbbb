# SPDX-License-Identifier: GPL-3.0-or-later
"""The control flow of a batch: IF/ELSE, WHILE with BREAK/CONTINUE, BEGIN...END blocks,
BEGIN TRY...END CATCH, RETURN; and the evaluation of conditions and expressions."""
from __future__ import annotations

from typing import Iterator

import tsql_translate
from errors import Cancelled
from results import Done, Error, SqlError
from tsql_common import Translation, syntax_error
from tsql_lexer import Statement, Token

class _Return(Exception):
    def __init__(self, value: int = 0):
        self.value = value


class _Break(Exception):
    pass


class _Continue(Exception):
    pass


def _block_kind(st: Statement) -> str:
    """"TRY", "CATCH" or "" for BEGIN TRY / BEGIN CATCH / BEGIN."""
    if st.first() == "BEGIN" and len(st.tokens) > 1 and st.tokens[1].is_kw("TRY", "CATCH"):
        return st.tokens[1].upper
    return ""


def _is_block_end(st: Statement, kind: str) -> bool:
    if st.first() != "END":
        return False
    if kind:
        return len(st.tokens) == 2 and st.tokens[1].is_kw(kind)
    return len(st.tokens) == 1


def _is_block_begin(st: Statement) -> bool:
    return st.first() == "BEGIN" and (len(st.tokens) == 1 or not st.tokens[1].is_kw(
        "TRAN", "TRANSACTION", "DISTRIBUTED"))


class ControlFlowMixin:
    # -- control flow --
    def unit_end(self, sts: list[Statement], i: int) -> int:
        if i >= len(sts):
            raise SqlError(102, "Incorrect syntax near the end of the batch.", 15,
                           aborts_batch=True)
        w = sts[i].first()
        if w == "IF":
            end = self.unit_end(sts, i + 1)
            if end < len(sts) and sts[end].first() == "ELSE" and len(sts[end].tokens) == 1:
                end = self.unit_end(sts, end + 1)
            return end
        if w == "WHILE":
            return self.unit_end(sts, i + 1)
        if _is_block_begin(sts[i]):
            kind = _block_kind(sts[i])
            depth = 0
            for j in range(i, len(sts)):
                if _is_block_begin(sts[j]) and _block_kind(sts[j]) == kind:
                    depth += 1
                elif _is_block_end(sts[j], kind):
                    depth -= 1
                    if depth == 0:
                        if kind == "TRY":          # a TRY block is followed by its CATCH block
                            if j + 1 >= len(sts) or _block_kind(sts[j + 1]) != "CATCH":
                                raise SqlError(102, "Incorrect syntax near 'TRY'.", 15,
                                               aborts_batch=True)
                            return self.unit_end(sts, j + 1)
                        return j + 1
            raise SqlError(102, "Incorrect syntax near the end of the batch; BEGIN has no END.",
                           15, aborts_batch=True)
        return i + 1

    def try_catch(self, sts: list[Statement], i: int, end: int, in_proc: bool) -> Iterator:
        """BEGIN TRY ... END TRY BEGIN CATCH ... END CATCH: an error in the first block goes to
        the second instead of the client."""
        depth, try_end = 0, i
        for j in range(i, end):
            if _block_kind(sts[j]) == "TRY" and _is_block_begin(sts[j]):
                depth += 1
            elif _is_block_end(sts[j], "TRY"):
                depth -= 1
                if depth == 0:
                    try_end = j
                    break
        j, failed = i + 1, None
        while j < try_end and failed is None:
            units = self.run_unit(sts, j, in_proc)
            try:
                item = next(units)
                while True:
                    if isinstance(item, Error):
                        failed = item
                        units.close()
                        break
                    item = units.send((yield item))
            except StopIteration as done:
                j, stop = done.value
                if stop and failed is None:
                    return end, True
        if failed is None:
            return end, False
        self.last_error_number, self.last_error_message = failed.number, failed.message
        outer, self.caught = getattr(self, "caught", None), failed
        try:
            j = try_end + 2
            while j < end - 1:
                j, stop = yield from self.run_unit(sts, j, in_proc)
                if stop:
                    return end, True
            return end, False
        finally:
            self.caught = outer            # THROW; rethrows only inside its CATCH block

    def run_unit(self, sts: list[Statement], i: int, in_proc: bool) -> Iterator:
        """Run the statement or block at i; returns (next index, stop the batch)."""
        st = sts[i]
        w = st.first()
        try:
            if w in ("IF", "WHILE", "ELSE", "END") or _is_block_begin(st):
                end = self.unit_end(sts, i)
        except SqlError as e:
            yield e.as_error(line=st.line, procedure=self.procedure)
            yield Done(error=True, in_proc=in_proc)
            return len(sts), True
        if w == "IF":
            ok, value = yield from self._condition(st)
            if not ok:
                return len(sts), True
            body_end = self.unit_end(sts, i + 1)
            has_else = body_end < len(sts) and sts[body_end].first() == "ELSE" and \
                len(sts[body_end].tokens) == 1
            if value:
                _, stop = yield from self.run_unit(sts, i + 1, in_proc)
            elif has_else:
                _, stop = yield from self.run_unit(sts, body_end + 1, in_proc)
            else:
                stop = False
            return end, stop
        if w == "WHILE":
            guard = 0
            while True:
                ok, value = yield from self._condition(st)
                if not ok:
                    return len(sts), True
                if not value:
                    return end, False
                guard += 1
                if self._cancel.is_set():
                    raise Cancelled()
                try:
                    _, stop = yield from self.run_unit(sts, i + 1, in_proc)
                except _Break:
                    return end, False
                except _Continue:
                    continue
                if stop:
                    return end, True
        if _is_block_begin(st) and _block_kind(st) == "TRY":
            return (yield from self.try_catch(sts, i, end, in_proc))
        if _is_block_begin(st):
            j = i + 1
            while j < end - 1:
                j, stop = yield from self.run_unit(sts, j, in_proc)
                if stop:
                    return end, True
            return end, False
        if w in ("ELSE", "END"):
            err = syntax_error(st.tokens[0])
            yield err.as_error(line=st.line, procedure=self.procedure)
            yield Done(error=True, in_proc=in_proc)
            return len(sts), True
        if w == "BREAK":
            raise _Break()
        if w == "CONTINUE":
            raise _Continue()
        if w == "RETURN":
            value = 0
            if len(st.tokens) > 1:
                value = int(self.evaluate(st.tokens[1:]) or 0)
            raise _Return(value)
        ok = yield from self.run_statement(st, in_proc)
        return i + 1, not ok

    def _condition(self, st: Statement) -> Iterator:
        try:
            cond = st.tokens[1:]
            if not cond:
                raise syntax_error(st.tokens[0])
            tr = Translation()
            tr.pieces.append("SELECT CASE WHEN ")
            tsql_translate.translate_expression(cond, self.context(), tr)
            tr.pieces.append(" THEN 1 ELSE 0 END")
            row = self.run_sql(tr).fetchone()
            return True, bool(row and row[0])
        except SqlError as e:
            yield e.as_error(line=st.line, procedure=self.procedure)
            yield Done(error=True)
            return False, False

    def evaluate(self, tokens: list[Token]):
        """The value of a T-SQL expression, as SQLite stores it."""
        tr = Translation()
        tr.pieces.append("SELECT ")
        tsql_translate.translate_expression(tokens, self.context(), tr)
        return self.run_sql(tr).fetchone()[0]

    # -- single statements --
