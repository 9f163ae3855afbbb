# SPDX-License-Identifier: GPL-3.0-or-later
"""The token stream of one request, built from the engine's items.

The engine yields items statement by statement; each DONE is held back until the next item shows
whether more results follow (DONE_MORE), so the last DONE of a batch is the one without it. After
PRINT and RAISERROR the engine asks for a flush: their messages and DONE (with DONE_MORE) leave
at once as a packet that is not the last, and should the batch end there, a final DONE ends it. An
attention (cancel) stops the stream; finish() then ends it with the DONE that acknowledges it.
"""
from __future__ import annotations

import struct
from typing import TYPE_CHECKING, Any, Iterable, Iterator, Optional, Sequence

import tds_tokens as tok
from results import Done, EnvChange, Error, Flush, Info, ResultSet, ReturnStatus, ReturnValue, SqlError

if TYPE_CHECKING:
    from tds import Connection


class Response:
    """Turns the engine's items into the token stream of one request."""

    def __init__(self, conn: "Connection"):
        self.conn = conn
        self.w = conn.writer
        self.pending: Optional[tuple[int, int, Optional[int], int]] = None  # a DONE held back
        self.error_seen = False

    def cancelled(self) -> bool:
        return self.conn.attention.is_set()

    def write(self, data: bytes) -> None:
        self.w.write(data)

    def _release_pending(self, more: bool = True) -> None:
        if self.pending is not None:
            token, status, count, cmd = self.pending
            self.w.write(tok.done(token, status | (tok.DONE_MORE if more else 0), count, cmd))
            self.pending = None

    def _hold(self, token: int, status: int, count: Optional[int], cmd: int = 0) -> None:
        self._release_pending()
        self.pending = (token, status, count, cmd)

    def error(self, e: Error) -> None:
        self._release_pending()
        self.conn.send_message(tok.ERROR, e.number, e.message, e.state, e.severity, e.procedure, e.line)
        self.error_seen = True

    def done_final(self) -> None:
        self._hold(tok.DONE, tok.DONE_ERROR if self.error_seen else 0, None)
        self.error_seen = False

    def run(self, start, rpc: bool, last: bool = True) -> None:
        """Streams the items of one batch or one RPC."""
        statuses: list[ReturnStatus] = []
        values: list[ReturnValue] = []
        open_rows: Optional[int] = None  # rows sent of a result set still waiting for its Done
        error_in_statement = False
        done_token = tok.DONEINPROC if rpc else tok.DONE
        iterator = None
        try:
            iterator = iter(start())
            for item in iterator:
                if self.cancelled():
                    break
                if isinstance(item, ResultSet):
                    if open_rows is not None:
                        self._hold(done_token, 0, open_rows, tok.CMD_SELECT)
                    self._release_pending()
                    try:
                        open_rows = self._result_set(item)
                    except SqlError as e:
                        # The rows before the failing one are already on their way, as SQL
                        # Server sends them; the error and its DONE follow them.
                        if self.cancelled():
                            break
                        error, aborts = self._result_failed(e)
                        self.error(error)
                        error_in_statement = True
                        if aborts:
                            break
                        continue
                    if open_rows is None:
                        break
                elif isinstance(item, Done):
                    status = tok.DONE_ERROR if item.error or error_in_statement else 0
                    # After rows, the count is what was sent, whatever the engine counted
                    # (none under NOCOUNT).
                    count = item.row_count if open_rows is None or item.row_count is None \
                        else open_rows
                    token = tok.DONEPROC if item.proc and not rpc else \
                        tok.DONEINPROC if item.in_proc or rpc else tok.DONE
                    self._hold(token, status, count, tok.CMD_SELECT if open_rows is not None else 0)
                    open_rows, error_in_statement = None, False
                elif isinstance(item, Error):
                    self.error(item)
                    error_in_statement = True
                elif isinstance(item, Info):
                    self._release_pending()
                    self.conn.send_message(tok.INFO, item.number, item.message, item.state, item.severity,
                                            item.procedure, item.line)
                elif isinstance(item, Flush):
                    # The message and its DONE leave now; the batch has more to say (if it has
                    # not, a final DONE ends it).
                    self._release_pending()
                    self.w.push()
                elif isinstance(item, EnvChange):
                    self._release_pending()
                    self.w.write(tok.envchange_text(tok.ENV_DATABASE, item.database, item.old_database))
                elif isinstance(item, ReturnStatus):
                    if rpc:
                        statuses.append(item)
                    else:
                        self._release_pending()
                        self.w.write(tok.returnstatus(item.value))
                elif isinstance(item, ReturnValue):
                    if rpc:
                        values.append(item)
                    else:
                        self._release_pending()
                        self.w.write(tok.returnvalue(item.ordinal, item.name, item.column, item.value))
                self.w.flush()
        except SqlError as e:
            if not self.cancelled():
                self.error(e.as_error())
                error_in_statement = True
        finally:
            close = getattr(iterator, "close", None)
            if close is not None:
                try:
                    close()
                except Exception:
                    pass
        if self.cancelled():
            return
        if open_rows is not None:
            self._hold(done_token, tok.DONE_ERROR if error_in_statement else 0, open_rows, tok.CMD_SELECT)
            error_in_statement = False
        if rpc:
            self._release_pending()
            self.w.write(tok.returnstatus(statuses[-1].value if statuses else 0))
            for index, value in enumerate(values):
                self.w.write(tok.returnvalue(value.ordinal or index, value.name, value.column, value.value))
            self._hold(tok.DONEPROC, tok.DONE_ERROR if error_in_statement or self.error_seen else 0, None)
            self.error_seen = False
        elif error_in_statement or self.pending is None:
            self._hold(tok.DONE, tok.DONE_ERROR if error_in_statement else 0, None)
        self.error_seen = False
        if not last:
            self._release_pending()

    def _result_failed(self, e: SqlError) -> tuple[Error, bool]:
        """The error that ended a result's rows, placed by the engine (its line, and whether
        it ends the batch, as under XACT_ABORT)."""
        session = getattr(self.conn, "session", None)
        if session is None:
            return e.as_error(), e.aborts_batch
        return session.result_failed(e)

    def _result_set(self, result: ResultSet) -> Optional[int]:
        """Sends metadata and rows; returns the number of rows, or None once cancelled."""
        metadata, codecs = tok.colmetadata(result.columns)
        self.w.write(metadata)
        if self.conn.browse_mode and any(c.source_table for c in result.columns):
            self.w.write(tok.browse_info(result.columns))
        encoder = tok.RowEncoder(codecs)
        batches = getattr(result.rows, "batches", None)
        write = self.w.write
        attention = self.conn.attention
        count = 0
        for size, columns in batches() if batches is not None else _batched(result.rows):
            if columns is None:
                self.w.push()
                continue
            try:
                data = encoder.encode_batch(size, columns)
            except Exception:
                # Send the rows before the one that does not encode, then its error.
                for row in tok.rows_of(size, columns):
                    try:
                        data = encoder.encode(row)
                    except Exception as e:
                        raise conversion_error(result.columns, codecs, row) from e
                    write(data)
                    count += 1
                continue
            write(data)
            count += size
            if attention.is_set():
                return None
        return count

    def finish(self) -> None:
        """Ends the response; answers an attention that arrived while it ran."""
        conn = self.conn
        with conn.lock:
            try:
                if conn.attention.is_set():
                    self._release_pending(more=True)
                    self.w.write(tok.done(tok.DONE, tok.DONE_ATTN, None))
                else:
                    if self.pending is None:
                        self.done_final()
                    self._release_pending(more=False)
                self.w.end()
            finally:
                conn.attention.clear()
                conn.busy = not conn.requests.empty()


_BATCH_ROWS = 256


def _batched(rows: Iterable[Sequence[Any]]) -> Iterator[tuple[int, list]]:
    """Rows of any kind as batches of columns (see results.RowBatches); a row of another width
    goes alone, and rows read before an error still go before it."""
    batch: list = []
    width = None
    try:
        for row in rows:
            if width is None:
                width = len(row)
            elif len(row) != width:
                if batch:
                    yield len(batch), list(zip(*batch))
                yield 1, [[v] for v in row] if row else []
                batch = []
                continue
            batch.append(row)
            if len(batch) == _BATCH_ROWS:
                yield len(batch), list(zip(*batch))
                batch = []
    except Exception:
        if batch:
            yield len(batch), list(zip(*batch))
        raise
    if batch:
        yield len(batch), list(zip(*batch))


def conversion_error(columns, codecs, row) -> SqlError:
    """The error SQL Server would give for the first value that does not fit its column's type."""
    for column, codec, value in zip(columns, codecs, row):
        if value is None:
            continue
        try:
            codec.encode(value)
        except (OverflowError, struct.error):
            return SqlError(8115, f"Arithmetic overflow error converting expression to data type {column.type}.")
        except Exception:
            shown = str(value)[:100]
            return SqlError(245, f"Conversion failed when converting the value '{shown}' to data type "
                                 f"{column.type}.")
    return SqlError(245, "Conversion failed when converting a value of the result.")
