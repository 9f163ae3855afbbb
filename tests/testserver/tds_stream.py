# SPDX-License-Identifier: GPL-3.0-or-later
"""A reader of the token stream a batch gets back, for tests that must see every token and when
it arrived: the results, DONEs, messages and errors in order, which the driver manager hides
once a statement of the batch has failed. Understands the column types the tests select."""
from __future__ import annotations

import socket
import struct
import time

from test_protocol import RawClient

COLMETADATA, ROW, NBCROW = 0x81, 0xD1, 0xD2
DONE, DONEPROC, DONEINPROC = 0xFD, 0xFE, 0xFF
INFO, ERROR, ENVCHANGE, RETURNSTATUS, ORDER = 0xAB, 0xAA, 0xE3, 0x79, 0xA9
DONE_MORE, DONE_ERROR, DONE_COUNT, DONE_ATTN = 0x01, 0x02, 0x10, 0x20

_FIXED = {0x30: 1, 0x32: 1, 0x34: 2, 0x38: 4, 0x7F: 8, 0x3B: 4, 0x3E: 8, 0x3C: 8, 0x7A: 4,
          0x3D: 8, 0x3A: 4, 0x1F: 0}
_BYTE_LEN = {0x26, 0x68, 0x6D, 0x6E, 0x6F, 0x24, 0x6A, 0x6C, 0x28, 0x29, 0x2A, 0x2B}
_SHORT_LEN = {0xA7, 0xAF, 0xE7, 0xEF, 0xA5, 0xAD}
_WIDE = {0xE7, 0xEF}


class _Cursor:
    def __init__(self, data: bytes):
        self.data, self.at = data, 0

    def take(self, n: int) -> bytes:
        if self.at + n > len(self.data):
            raise EOFError
        out = self.data[self.at:self.at + n]
        self.at += n
        return out

    def unpack(self, fmt: str):
        s = struct.Struct("<" + fmt)
        values = s.unpack(self.take(s.size))
        return values[0] if len(values) == 1 else values

    def text(self, length_fmt: str) -> str:
        return self.take(2 * self.unpack(length_fmt)).decode("utf-16-le")


def _column(c: _Cursor) -> tuple[int, int]:
    """(type, max length) of one COLMETADATA column; the cursor moves past its name."""
    c.unpack("IH")
    kind = c.unpack("B")
    size = _FIXED.get(kind, 0)
    if kind in (0x6A, 0x6C):
        size = c.unpack("B")
        c.take(2)
    elif kind in (0x29, 0x2A, 0x2B):
        c.take(1)
    elif kind in _BYTE_LEN and kind != 0x28:
        size = c.unpack("B")
    elif kind in _SHORT_LEN:
        size = c.unpack("H")
        if kind not in (0xA5, 0xAD):
            c.take(5)
    elif kind not in _FIXED and kind != 0x28:
        raise ValueError("column type 0x%02x is not read by this test client" % kind)
    c.text("B")
    return kind, size


def _value(c: _Cursor, kind: int, size: int):
    if kind in _FIXED:
        raw = c.take(_FIXED[kind])
    elif kind in _BYTE_LEN:
        raw = c.take(c.unpack("B"))
        if not raw:
            return None
    elif size == 0xFFFF:                       # (max): chunked
        if c.unpack("Q") == 0xFFFFFFFFFFFFFFFF:
            return None
        raw = b""
        while (n := c.unpack("I")):
            raw += c.take(n)
    else:
        n = c.unpack("H")
        if n == 0xFFFF:
            return None
        raw = c.take(n)
    if kind in _WIDE:
        return raw.decode("utf-16-le")
    if kind in (0x30, 0x34, 0x38, 0x7F, 0x26):
        return int.from_bytes(raw, "little", signed=kind != 0x30)
    if kind in (0xA7, 0xAF):
        return raw.decode("cp1252")
    return raw


def parse(data: bytes) -> tuple[list[tuple], bytes]:
    """The complete tokens at the start of data, and what is left of a token still on its way.
    Each token is ("rows", [row, ...]) for a result (its COLMETADATA and ROWs),
    ("done", token, status, count), ("info" or "error", number, text, line), ("env",) or
    ("status", value)."""
    out: list[tuple] = []
    c = _Cursor(data)
    columns: list = []
    while c.at < len(data):
        start = c.at
        try:
            token = c.unpack("B")
            if token == COLMETADATA:
                columns = [_column(c) for _ in range(c.unpack("H"))]
                out.append(("rows", []))
            elif token in (ROW, NBCROW):
                nulls = b""
                if token == NBCROW:
                    nulls = c.take((len(columns) + 7) // 8)
                row = []
                for k, (kind, size) in enumerate(columns):
                    if nulls and nulls[k // 8] >> (k % 8) & 1:
                        row.append(None)
                    else:
                        row.append(_value(c, kind, size))
                out[-1][1].append(tuple(row))
            elif token in (DONE, DONEPROC, DONEINPROC):
                status, _cmd, count = c.unpack("HHQ")
                out.append(("done", token, status, count if status & DONE_COUNT else None))
            elif token in (INFO, ERROR):
                body = _Cursor(c.take(c.unpack("H")))
                number, _state, _severity = body.unpack("iBB")
                text = body.text("H")
                body.text("B")
                body.text("B")
                line = body.unpack("i")
                out.append(("info" if token == INFO else "error", number, text, line))
            elif token in (ENVCHANGE, ORDER):
                c.take(c.unpack("H"))
                out.append(("env",))
            elif token == RETURNSTATUS:
                out.append(("status", c.unpack("i")))
            else:
                raise ValueError("token 0x%02x is not read by this test client" % token)
        except EOFError:
            return out, data[start:]
    return out, b""


def describe(tokens: list[tuple]) -> list[str]:
    """Tokens in a short form to compare with a table of expectations:
    "rows 2" (a result of two rows), "DONE more count=1", "DONEINPROC more error",
    "error 8134 line 3", "info 0 line 1"; ENVCHANGEs are left out."""
    out = []
    for t in tokens:
        if t[0] == "rows":
            out.append("rows %d" % len(t[1]))
        elif t[0] == "done":
            name = {DONE: "DONE", DONEPROC: "DONEPROC", DONEINPROC: "DONEINPROC"}[t[1]]
            flags = [f for bit, f in ((DONE_MORE, "more"), (DONE_ERROR, "error"),
                                      (DONE_ATTN, "attn")) if t[2] & bit]
            if t[3] is not None:
                flags.append("count=%d" % t[3])
            out.append(" ".join([name] + flags))
        elif t[0] in ("info", "error"):
            out.append("%s %d line %d" % (t[0], t[1], t[3]))
        elif t[0] == "status":
            out.append("status %d" % t[1])
    return out


class StreamClient(RawClient):
    """A raw client that also hands out each packet of a reply as it arrives."""

    def __init__(self, port: int, password: str):
        super().__init__(port)
        self.login("sa", password)

    def start_batch(self, sql: str) -> None:
        headers = struct.pack("<IIHQI", 22, 18, 2, 0, 1)
        self.send(1, headers + sql.encode("utf-16-le"))

    def packets(self):
        """(arrival time, payload, last) of each packet of the reply."""
        while True:
            header = self._exact(8)
            payload = self._exact(struct.unpack(">H", header[2:4])[0] - 8)
            yield time.monotonic(), payload, bool(header[1] & 1)
            if header[1] & 1:
                return

    def run(self, sql: str) -> list[tuple]:
        self.start_batch(sql)
        tokens, rest = parse(self.receive())
        assert not rest, "a token was cut short"
        return tokens

    def timed(self, sql: str) -> list[tuple[float, tuple]]:
        """Each token of the reply with the time its last byte arrived."""
        self.start_batch(sql)
        data, out = b"", []
        for arrived, payload, _last in self.packets():
            data += payload
            tokens, _ = parse(data)
            out += [(arrived, t) for t in tokens[len(out):]]
        return out

    def close(self) -> None:
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.sock.close()
