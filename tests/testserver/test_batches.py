# SPDX-License-Identifier: GPL-3.0-or-later
"""Rows go out in batches, converted and encoded column by column. The bytes on the wire and the
values the engine hands over must be exactly those of the row-by-row path, for every kind of value
a column can hold (the stored kind or an odd one), with NULLs anywhere, and the rows before a
failing one must still go before its error."""
from __future__ import annotations

import datetime as dt
import decimal
import os
import sys
import threading
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testserver"))

import tds_tokens as tok  # noqa: E402
from query import _fast  # noqa: E402
from results import Column, ResultSet, RowBatches, SqlError  # noqa: E402
from sqltypes import SqlType  # noqa: E402
from tds_response import Response  # noqa: E402

D = decimal.Decimal
T = dt.datetime


def columns_of(rows, width):
    return [[row[c] if c < len(row) else None for row in rows] for c in range(width)]


class EncodeBatchTest(unittest.TestCase):
    """encode_batch over columns gives the bytes of encode() over each row."""

    BENCH = [Column("id", "int", nullable=False), Column("name", "nvarchar", 40),
             Column("amount", "decimal", precision=12, scale=2), Column("at", "datetime"),
             Column("flag", "bit")]

    CASES = [
        ("usual values", BENCH, [
            (1, "customer 1", D("0.37"), T(2020, 1, 1, 0, 0, 7), True),
            (-2147483648, "", D("-9999999999.99"), T(1753, 1, 1), False),
            (2147483647, "Ünïcødé ЖЖ 日本 😀", D("0.00"), T(9999, 12, 31, 23, 59, 59, 997000), True)]),
        ("NULLs in some rows", BENCH, [
            (1, None, D("1.50"), T(2020, 1, 1), None),
            (2, "b", None, None, False),
            (3, "c", D("2.25"), T(2020, 1, 2), True),
            (4, None, None, None, None)]),
        ("values of other kinds than stored", BENCH, [
            (True, 12, 3.5, "2021-03-05 14:30:00", 1),
            ("7", "x" * 40, "-0.004", dt.date(1899, 12, 30), 0),
            (8.0, b"bytes", 1, T(2020, 2, 29, 23, 59, 59, 999000), 2)]),
        ("decimals that round or are long", [Column("d", "decimal", precision=5, scale=2),
                                             Column("w", "decimal", precision=38, scale=10)], [
            (D("1.005"), D("12345678901234567890.1234567890")),
            (D("-1.004"), D("-0.00000000005")),
            (D("-0"), D("99999999999999999999999999.9999999999"))]),
        ("texts cut, padded and re-encoded", [Column("v", "varchar", 5), Column("n", "nvarchar", 3),
                                              Column("c", "nchar", 4), Column("m", "nvarchar", -1)], [
            ("abcdefg", "ab😀", "x", "long " * 100),
            ("€ ok", "d😀e", "ЖЖЖЖ", ""),
            ("日本", "", "", "☃")]),
        ("NOT NULL fixed forms with a NULL row", [
            Column("b", "bit", nullable=False), Column("t", "tinyint", nullable=False),
            Column("s", "smallint", nullable=False), Column("g", "bigint", nullable=False),
            Column("f", "float", nullable=False), Column("r", "real", nullable=False),
            Column("m", "money", nullable=False), Column("dt", "datetime", nullable=False)], [
            (True, 255, -32768, -2 ** 63, 1.5, 0.25, D("922337203685477.5807"), T(2000, 1, 1)),
            (None, None, None, None, None, None, None, None),
            (0, 0, 7, 2 ** 63 - 1, -0.0, 1e30, D("-0.0001"), T(1900, 1, 1, 12))]),
        ("other types", [Column("u", "uniqueidentifier"), Column("bin", "varbinary", 4),
                         Column("x", "xml"), Column("dt2", "datetime2", scale=7),
                         Column("day", "date"), Column("tm", "time", scale=3)], [
            ("6F9619FF-8B86-D011-B42D-00C04FC964FF", b"\x00\x01", "<a/>", T(1, 1, 1),
             dt.date(1, 1, 1), dt.time(23, 59, 59, 999000)),
            (None, b"\xff" * 9, None, None, None, None)]),
        ("rows shorter and longer than the columns", BENCH[:3], [(1,), (2, "b", D("1"), "extra"), (3, "c")]),
    ]

    def test_same_bytes_as_row_by_row(self):
        for name, columns, rows in self.CASES:
            with self.subTest(name):
                _, codecs = tok.colmetadata(columns)
                encoder = tok.RowEncoder(codecs)
                expected = b"".join(encoder.encode(row) for row in rows)
                width = max(len(row) for row in rows)
                self.assertEqual(encoder.encode_batch(len(rows), columns_of(rows, width)), expected)
                # one row at a time too: each kind of value alone in its column
                for row in rows:
                    self.assertEqual(encoder.encode_batch(1, columns_of([row], width)), encoder.encode(row))

    def test_value_that_does_not_fit_raises_as_row_by_row(self):
        _, codecs = tok.colmetadata([Column("n", "int", nullable=False), Column("d", "decimal", precision=3)])
        encoder = tok.RowEncoder(codecs)
        for bad in [(2 ** 31, D("1")), (1, D("10000000000")), (1, "not a number")]:
            with self.subTest(bad=bad):
                with self.assertRaises(Exception):
                    encoder.encode(bad)
                with self.assertRaises(Exception):
                    encoder.encode_batch(2, columns_of([(1, D("1")), bad], 2))


class ColumnConversionTest(unittest.TestCase):
    """A column of stored values converts to what converting each value gives."""

    CASES = [
        (SqlType("int"), [1, None, -5, 2.0, "7", b"\x01"]),
        (SqlType("int"), [1, 2, 3]),
        (SqlType("bigint"), [None, None]),
        (SqlType("nvarchar", 10), ["a", None, "#12", "\ufdd0nvarchar\ufdd0x", 3.5, b"b"]),
        (SqlType("nvarchar", 10), ["a", "b"]),
        (SqlType("float"), [1.5, 2, None, "#1.25"]),
        (SqlType("varbinary", 10), [b"a", "text", None]),
        (SqlType("bit"), [0, 1, 1]),
        (SqlType("bit"), [0, 2, None, "TRUE", "0", 1.0]),
        (SqlType("datetime"), ["2020-01-01 00:00:07", "1753-01-01 00:00:00", "2020-01-01 10:00:00.123"]),
        (SqlType("datetime2", scale=7), ["2020-01-01 00:00:00.1234567", "2020-01-01 00:00:00.5"]),
        (SqlType("datetime"), ["2020-01-01T10:00:00+02:00", "2020-01-01 10:00:00"]),
        (SqlType("datetime"), ["20200105", "Mar 5 2021 2:30PM", None, "2020-01-01"]),
        (SqlType("smalldatetime"), ["2020-01-01 10:00:00", "2020-06-30 23:59:00"]),
        (SqlType("decimal", precision=12, scale=2), [1.5, 0.1, None, "#123.456", 7]),
    ]

    def test_same_values_as_each_one(self):
        for t, values in self.CASES:
            with self.subTest(type=t.name, values=values):
                convert = _fast(t)
                expected = []
                for v in values:
                    try:
                        expected.append(convert(v))
                    except SqlError as e:
                        expected.append(("error", e.number))
                if any(isinstance(e, tuple) and e[:1] == ("error",) for e in expected):
                    with self.assertRaises(SqlError):
                        convert.column(values)
                    continue
                got = list(convert.column(values))
                self.assertEqual(got, expected)
                self.assertEqual([type(v) for v in got], [type(v) for v in expected])


class _Writer:
    def __init__(self):
        self.data = bytearray()

    def write(self, data):
        self.data += data

    def flush(self):
        pass


class _Conn:
    def __init__(self):
        self.writer = _Writer()
        self.attention = threading.Event()
        self.browse_mode = False


class ResponseRowsTest(unittest.TestCase):
    """The rows before one that cannot be sent go before the error, batch or not."""

    def test_rows_before_a_failing_value_are_sent(self):
        columns = [Column("n", "int", nullable=False)]
        _, codecs = tok.colmetadata(columns)
        encode = tok.RowEncoder(codecs).encode
        for failing in (0, 1, 255, 256, 257, 600):
            values = list(range(failing)) + [2 ** 40] + [1, 2]
            for kind, rows in (("plain rows", [(v,) for v in values]),
                               ("batches", RowBatches(iter([(len(values[:300]), [values[:300]]),
                                                            (len(values[300:]), [values[300:]])]
                                                           if values[300:] else [(len(values), [values])])))):
                with self.subTest(failing=failing, kind=kind):
                    conn = _Conn()
                    response = Response(conn)
                    with self.assertRaises(SqlError) as caught:
                        response._result_set(ResultSet(columns, rows))
                    self.assertEqual(caught.exception.number, 8115)
                    metadata, _ = tok.colmetadata(columns)
                    sent = bytes(conn.writer.data[len(metadata):])
                    self.assertEqual(sent, b"".join(encode((v,)) for v in range(failing)))

    def test_rows_read_before_an_engine_error_are_sent(self):
        def rows():
            for n in range(300):
                yield (n,)
            raise SqlError(8134, "Divide by zero error encountered.")
        columns = [Column("n", "int")]
        conn = _Conn()
        with self.assertRaises(SqlError):
            Response(conn)._result_set(ResultSet(columns, rows()))
        metadata, codecs = tok.colmetadata(columns)
        encode = tok.RowEncoder(codecs).encode
        self.assertEqual(bytes(conn.writer.data[len(metadata):]), b"".join(encode((n,)) for n in range(300)))


if __name__ == "__main__":
    unittest.main()
