# SPDX-License-Identifier: GPL-3.0-or-later
"""Reading TDS input: a bounds-checked cursor over one message."""
from __future__ import annotations

import struct
from typing import Any


class ProtocolError(Exception):
    """The client sent something this server cannot decode."""


class Reader:
    def __init__(self, data: bytes, pos: int = 0):
        self.data = data
        self.pos = pos

    def take(self, n: int) -> bytes:
        if n < 0 or self.pos + n > len(self.data):
            raise ProtocolError(f"message ends early (wanted {n} bytes at offset {self.pos})")
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def unpack(self, fmt: str) -> Any:
        values = struct.unpack(fmt, self.take(struct.calcsize(fmt)))
        return values[0] if len(values) == 1 else values

    def u8(self) -> int:
        return self.unpack("<B")

    def u16(self) -> int:
        return self.unpack("<H")

    def u32(self) -> int:
        return self.unpack("<I")

    def b_varchar(self) -> str:
        return self.take(self.u8() * 2).decode("utf-16-le", "replace")

    def us_varchar(self) -> str:
        return self.take(self.u16() * 2).decode("utf-16-le", "replace")

    def at_end(self) -> bool:
        return self.pos >= len(self.data)
