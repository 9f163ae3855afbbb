# SPDX-License-Identifier: GPL-3.0-or-later
"""Answers the server must give exactly as SQL Server gives them, because clients that were only
ever tried against a kinder server break on the real one: rows before an error, exact decimals,
sql_variant values, fractions of a second, lock waits, character data."""
from __future__ import annotations

import datetime as dt
import decimal
import struct
import threading
import time
import unittest

import pyodbc

from test_protocol import RUN_DIR, RawClient, ServerCase, odbc_describe, unique_name

ERROR, DONE = 0xAA, 0xFD
DONE_ERROR = 0x02


def tokens_after_error(reply: bytes, number: int) -> bytes:
    """What follows the ERROR token with the given number in a raw reply."""
    at = 0
    while True:
        at = reply.index(bytes([ERROR]), at)
        length = struct.unpack("<H", reply[at + 1:at + 3])[0]
        if struct.unpack("<i", reply[at + 3:at + 7])[0] == number:
            return reply[at + 3 + length:]
        at += 1


@unittest.skipUnless(RUN_DIR, "TARNWELL_TEST_SERVER_DIR is not set (run through ctest)")
class RowsBeforeErrorTest(ServerCase):
    """SQL Server sends every row computed before a failing one, then the error, then a DONE with
    the error bit; the batch goes on after a statement-level error."""

    def setUp(self):
        super().setUp()
        self.conn = self.connect()
        self.table = self.create_table(self.conn, "upto", "id int PRIMARY KEY")
        self.conn.cursor().execute(f"INSERT INTO [{self.table}] SELECT n + 1 FROM ({self.create_numbers(self.conn, 4)}) x "
                                   f"WHERE n < 2000")

    def test_rows_up_to_the_failing_one_then_the_error(self):
        # the failing row at several distances from any block a server might send rows in
        for failing in (1, 2, 200, 201, 1000, 1001, 1500):
            with self.subTest(failing=failing):
                cur = self.conn.cursor()
                seen = []
                with self.assertRaises(pyodbc.Error) as caught:
                    cur.execute(f"SELECT id, 10 / ({failing} - id) AS q FROM [{self.table}] ORDER BY id; "
                                f"SELECT 'after'")
                    while (row := cur.fetchone()) is not None:
                        seen.append(row.id)
                self.assertIn("(8134)", str(caught.exception))
                self.assertEqual(seen, list(range(1, failing)))
                if seen:    # (pyodbc drops the statement when its execute fails)
                    self.assertTrue(cur.nextset())
                    self.assertEqual(cur.fetchval(), "after")

    def test_error_token_is_followed_by_done_with_error_bit(self):
        client = RawClient(self.port)
        self.addCleanup(client.sock.close)
        client.login("sa", self.password)
        reply = client.batch(f"SELECT id, 10 / (1500 - id) AS q FROM [{self.table}] ORDER BY id")
        self.assertIn(b"\xd1" + struct.pack("<i", 1499), reply)   # the last good row was sent
        rest = tokens_after_error(reply, 8134)
        self.assertEqual(rest[0], DONE)
        self.assertTrue(struct.unpack("<H", rest[1:3])[0] & DONE_ERROR)


@unittest.skipUnless(RUN_DIR, "TARNWELL_TEST_SERVER_DIR is not set (run through ctest)")
class ExactNumbersTest(ServerCase):
    """Decimals keep every digit through literals, casts, arithmetic and storage; a double in
    between would round past the 15th."""

    D = decimal.Decimal
    CASES = [  # expression, value the client reads
        ("CAST('12345678901234567890123456789012345678' AS decimal(38,0))",
         D("12345678901234567890123456789012345678")),
        ("CAST('-0.12345678901234567890123456789012345678' AS decimal(38,38))",
         D("-0.12345678901234567890123456789012345678")),
        ("CAST(1234567890123456789 AS decimal(19,0))", D("1234567890123456789")),
        ("1234567890.123456789", D("1234567890.123456789")),
        ("CAST('1.005' AS decimal(5,2))", D("1.01")),              # half up, from the text
        ("CAST(922337203685477.5807 AS money)", D("922337203685477.5807")),
        ("CAST('12345678901234567890123456789012345678' AS decimal(38,0)) - 1",
         D("12345678901234567890123456789012345677")),
        ("CAST(1234567890123456.78 AS decimal(18,2)) * 3", D("3703703670370370.34")),
        ("CAST(-9223372036854775808 AS bigint)", -9223372036854775808),
        ("-9223372036854775808", D("-9223372036854775808")),
    ]

    def test_values_keep_every_digit(self):
        cur = self.connect().cursor()
        for expression, expected in self.CASES:
            with self.subTest(expression=expression):
                self.assertEqual(cur.execute(f"SELECT {expression}").fetchval(), expected)

    def test_stored_values_keep_every_digit(self):
        conn = self.connect()
        table = self.create_table(conn, "exact", "id int PRIMARY KEY, m money, d decimal(19,4), "
                                                 "w decimal(38,6), b bigint")
        rows = [
            (1, "922337203685477.5807", "999999999999999.9999", "12345678901234567890123456789012.123456",
             "-9223372036854775808"),
            (2, "-922337203685477.5808", "0.0001", "-0.000001", "9223372036854775807"),
        ]
        cur = conn.cursor()
        for row in rows:
            cur.execute(f"INSERT INTO [{table}] VALUES ({', '.join(map(str, row))})")
        cur.execute(f"INSERT INTO [{table}] VALUES (3, ?, ?, ?, ?)", self.D("123456789012345.1234"),
                    self.D("-123456789012345.6789"), self.D("-1" + "0" * 31 + ".5"), -2 ** 63)
        got = cur.execute(f"SELECT id, m, d, w, b FROM [{table}] ORDER BY id").fetchall()
        expected = [(i, self.D(m), self.D(d), self.D(w), int(b)) for i, m, d, w, b in rows]
        expected.append((3, self.D("123456789012345.1234"), self.D("-123456789012345.6789"),
                         self.D("-1" + "0" * 31 + ".5"), -2 ** 63))
        self.assertEqual([tuple(r) for r in got], expected)

    def test_values_that_do_not_fit_are_refused(self):
        cur = self.connect().cursor()
        for expression, number in [("CAST('1234' AS decimal(3,0))", 8115),
                                   ("CAST(99.995 AS decimal(4,2))", 8115),
                                   ("CAST('abc' AS decimal(5,2))", 8114)]:
            with self.subTest(expression=expression):
                with self.assertRaises(pyodbc.Error) as caught:
                    cur.execute(f"SELECT {expression}").fetchall()
                self.assertIn(f"({number})", str(caught.exception))


@unittest.skipUnless(RUN_DIR, "TARNWELL_TEST_SERVER_DIR is not set (run through ctest)")
class SeventhFractionDigitTest(ServerCase):
    """datetime2(7), time(7) and datetimeoffset(7) keep hundreds of nanoseconds, in casts and
    in stored values."""

    # the ODBC structures the driver fills: fields up to the fraction in nanoseconds
    LAYOUT = {93: "<6hI", -154: "<3H2xI", -155: "<6hI2h"}

    def read_raw(self, sql):
        conn = self.connect()
        for sql_type in self.LAYOUT:
            conn.add_output_converter(sql_type, lambda raw, t=sql_type: struct.unpack(self.LAYOUT[t], raw))
        return conn.cursor().execute(sql).fetchone()

    def test_casts_and_stored_values_keep_the_seventh_digit(self):
        conn = self.connect()
        table = self.create_table(conn, "fraction", "a datetime2, b time, c datetimeoffset, d datetime2(7)")
        conn.cursor().execute(f"INSERT INTO [{table}] VALUES ('2020-01-02 10:00:00.1234567', "
                              f"'23:59:59.9999999', '2020-01-02 10:00:00.0000001 -05:00', "
                              f"'0001-01-01 00:00:00.0000009')")
        cases = [  # expression, the fields the client reads
            ("CAST('2020-01-02 10:00:00.1234567' AS datetime2(7))", (2020, 1, 2, 10, 0, 0, 123456700)),
            ("CAST('10:00:00.1234567' AS time(7))", (10, 0, 0, 123456700)),
            ("CAST('2020-01-02 10:00:00.9999999 +02:00' AS datetimeoffset(7))",
             (2020, 1, 2, 10, 0, 0, 999999900, 2, 0)),
            ("CAST('2020-01-02 10:00:00.1234567' AS datetime2(6))", (2020, 1, 2, 10, 0, 0, 123457000)),
            (f"(SELECT a FROM [{table}])", (2020, 1, 2, 10, 0, 0, 123456700)),
            (f"(SELECT b FROM [{table}])", (23, 59, 59, 999999900)),
            (f"(SELECT c FROM [{table}])", (2020, 1, 2, 10, 0, 0, 100, -5, 0)),
            (f"(SELECT d FROM [{table}])", (1, 1, 1, 0, 0, 0, 900)),
        ]
        for expression, expected in cases:
            with self.subTest(expression=expression):
                self.assertEqual(self.read_raw(f"SELECT {expression}")[0], expected)


def _variant(base_type: int, props: bytes, value: bytes) -> bytes:
    body = bytes([base_type, len(props)]) + props + value
    return struct.pack("<I", len(body)) + body


COLLATION = bytes([0x09, 0x04, 0xD0, 0x00, 0x00])   # the server's default collation
DAY_2020_01_02 = (dt.date(2020, 1, 2).toordinal() - 1).to_bytes(3, "little")


@unittest.skipUnless(RUN_DIR, "TARNWELL_TEST_SERVER_DIR is not set (run through ctest)")
class VariantTest(ServerCase):
    """A sql_variant travels as its base type, properties (precision and scale, scale, length,
    collation) and the value in the base type's own form."""

    CASES = [  # expression cast to sql_variant, its wire form
        ("CAST(1 AS bit)", _variant(0x32, b"", b"\x01")),
        ("CAST(5 AS tinyint)", _variant(0x30, b"", b"\x05")),
        ("CAST(-2 AS smallint)", _variant(0x34, b"", struct.pack("<h", -2))),
        ("-2", _variant(0x38, b"", struct.pack("<i", -2))),
        ("CAST(5000000000 AS bigint)", _variant(0x7F, b"", struct.pack("<q", 5000000000))),
        ("CAST(12.5 AS decimal(5,2))", _variant(0x6A, bytes([5, 2]), b"\x01" + struct.pack("<I", 1250))),
        ("CAST(-1 AS numeric(20,0))", _variant(0x6C, bytes([20, 0]), b"\x00" + (1).to_bytes(12, "little"))),
        ("CAST(1.5 AS float)", _variant(0x3E, b"", struct.pack("<d", 1.5))),
        ("CAST(1.5 AS real)", _variant(0x3B, b"", struct.pack("<f", 1.5))),
        ("CAST(3 AS money)", _variant(0x3C, b"", struct.pack("<iI", 0, 30000))),
        ("CAST(3 AS smallmoney)", _variant(0x7A, b"", struct.pack("<i", 30000))),
        ("CAST('2020-01-02' AS date)", _variant(0x28, b"", DAY_2020_01_02)),
        ("CAST('10:00:00.5' AS time(1))", _variant(0x29, b"\x01", (360005).to_bytes(3, "little"))),
        ("CAST('2020-01-02 10:00' AS datetime)",
         _variant(0x3D, b"", struct.pack("<iI", (dt.date(2020, 1, 2) - dt.date(1900, 1, 1)).days, 36000 * 300))),
        ("CAST('2020-01-02 10:00' AS datetime2(0))",
         _variant(0x2A, b"\x00", (36000).to_bytes(3, "little") + DAY_2020_01_02)),
        ("CAST('2020-01-02 12:00 +02:00' AS datetimeoffset(0))",
         _variant(0x2B, b"\x00", (36000).to_bytes(3, "little") + DAY_2020_01_02 + struct.pack("<h", 120))),
        ("'abc'", _variant(0xA7, COLLATION + struct.pack("<H", 3), b"abc")),
        ("CAST('ab' AS char(3))", _variant(0xAF, COLLATION + struct.pack("<H", 3), b"ab ")),
        ("N'\u00e4'", _variant(0xE7, COLLATION + struct.pack("<H", 2), "\u00e4".encode("utf-16-le"))),
        ("CAST(N'x' AS nchar(2))", _variant(0xEF, COLLATION + struct.pack("<H", 4), "x ".encode("utf-16-le"))),
        ("0x0102", _variant(0xA5, struct.pack("<H", 2), b"\x01\x02")),
        ("CAST(0x01 AS binary(2))", _variant(0xAD, struct.pack("<H", 2), b"\x01\x00")),
        ("CAST('12345678-1234-5678-9abc-def012345678' AS uniqueidentifier)",
         _variant(0x24, b"", bytes.fromhex("78563412341278569abcdef012345678"))),
    ]

    def test_each_base_type_in_its_wire_form(self):
        client = RawClient(self.port)
        self.addCleanup(client.sock.close)
        client.login("sa", self.password)
        for expression, wire in self.CASES:
            with self.subTest(expression=expression):
                self.assertIn(wire, client.batch(f"SELECT CAST({expression} AS sql_variant)"))

    def test_column_of_mixed_values_decodes_in_the_client(self):
        conn = self.connect()
        table = self.create_table(conn, "variant", "id int PRIMARY KEY, v sql_variant")
        conn.cursor().execute(
            f"INSERT INTO [{table}] VALUES (1, CAST('abc' AS sql_variant)), "
            f"(2, CAST(CAST(12.5 AS decimal(5,2)) AS sql_variant)), (3, CAST(N'x' AS sql_variant)), "
            f"(4, CAST(CAST('2020-01-02' AS date) AS sql_variant)), (5, NULL)")
        # (FreeTDS 1.3 misreads an integer or float that follows a string in a variant column:
        # it converts the bytes with the previous value's character set. A decimal or date is
        # read right.)
        out = self.tsql(f"SELECT v FROM [{table}] ORDER BY id\ngo\n")
        self.assertIn("abc\n12.50\nx\nJan  2 2020 12:00AM\nNULL\n", out)


@unittest.skipUnless(RUN_DIR, "TARNWELL_TEST_SERVER_DIR is not set (run through ctest)")
class LockWaitTest(ServerCase):
    """A statement blocked by another session's lock fails with 1222 after SET LOCK_TIMEOUT's
    milliseconds; without it, it waits until the lock is free or the client cancels."""

    def setUp(self):
        super().setUp()
        self.holder = self.connect()
        self.table = self.create_table(self.holder, "locked", "id int PRIMARY KEY, v int")
        cur = self.holder.cursor()
        cur.execute(f"INSERT INTO [{self.table}] VALUES (1, 0)")
        cur.execute(f"BEGIN TRAN; UPDATE [{self.table}] SET v = 1 WHERE id = 1")
        self.addCleanup(self.release)     # (before the table is dropped)

    def release(self):
        try:
            self.holder.cursor().execute("ROLLBACK")
        except pyodbc.Error:
            pass

    def blocked_update(self, cur, value=2):
        start = time.monotonic()
        try:
            cur.execute(f"UPDATE [{self.table}] SET v = {value} WHERE id = 1")
            return cur.rowcount, time.monotonic() - start
        except pyodbc.Error as e:
            return str(e), time.monotonic() - start

    def test_lock_timeout_gives_1222_after_its_milliseconds(self):
        for ms, at_least in ((0, 0.0), (400, 0.35)):
            with self.subTest(ms=ms):
                conn = self.connect()
                cur = conn.cursor()
                cur.execute(f"SET LOCK_TIMEOUT {ms}")
                self.assertEqual(cur.execute("SELECT @@LOCK_TIMEOUT").fetchval(), ms)
                outcome, took = self.blocked_update(cur)
                self.assertIn("Lock request time out period exceeded. (1222)", outcome)
                self.assertGreaterEqual(took, at_least)
                self.assertLess(took, at_least + 3)
                self.assertEqual(cur.execute("SELECT 7").fetchval(), 7)     # the session goes on

    def test_without_lock_timeout_the_client_time_out_ends_the_wait(self):
        conn = self.connect()
        conn.timeout = 1
        cur = conn.cursor()
        self.assertEqual(cur.execute("SELECT @@LOCK_TIMEOUT").fetchval(), -1)
        outcome, took = self.blocked_update(cur)
        self.assertIn("HYT00", outcome)
        self.assertGreaterEqual(took, 0.9)
        self.assertLess(took, 5)
        self.release()
        self.assertEqual(self.blocked_update(cur, 3)[0], 1)    # cancelled, the session works
        self.assertEqual(cur.execute(f"SELECT v FROM [{self.table}]").fetchval(), 3)

    def test_without_lock_timeout_the_wait_ends_when_the_lock_is_released(self):
        cur = self.connect().cursor()
        timer = threading.Timer(1.5, self.release)
        timer.start()
        self.addCleanup(timer.cancel)
        outcome, took = self.blocked_update(cur)
        self.assertEqual(outcome, 1)
        self.assertGreaterEqual(took, 1.4)


@unittest.skipUnless(RUN_DIR, "TARNWELL_TEST_SERVER_DIR is not set (run through ctest)")
class CharacterDataTest(ServerCase):
    """Lengths as SQL Server counts them: UTF-16 units for the n-types (a character outside the
    Basic Multilingual Plane is two, and never cut in half), single bytes for char, varchar and
    text; fixed-width types padded with blanks; trailing blanks of varchar kept."""

    FACE = "\U0001F600"

    def test_lengths_casts_and_padding(self):
        cur = self.connect().cursor()
        face = self.FACE
        cases = [  # expression, value
            (f"LEN(N'a{face}b')", 4),
            (f"DATALENGTH(N'a{face}b')", 8),
            (f"CAST(N'a{face}' AS nvarchar(2))", "a"),
            (f"CAST(N'a{face}' AS nvarchar(3))", "a" + face),
            (f"CAST(N'{face}' AS nchar(3))", face + " "),
            ("DATALENGTH('abc')", 3),
            ("DATALENGTH('ab  ')", 4),
            ("DATALENGTH(N'abc')", 6),
            ("DATALENGTH(CAST('ab' AS char(5)))", 5),
            ("CAST('ab' AS char(4)) + 'x'", "ab  x"),
        ]
        for expression, expected in cases:
            with self.subTest(expression=expression):
                self.assertEqual(cur.execute(f"SELECT {expression}").fetchval(), expected)

    def test_stored_values(self):
        conn = self.connect()
        table = self.create_table(conn, "chars", "id int PRIMARY KEY, n nvarchar(3), f nchar(3), "
                                                 "v varchar(10), c char(4), t text")
        cur = conn.cursor()
        face = self.FACE
        cur.execute(f"INSERT INTO [{table}] VALUES (1, N'a{face}', N'{face}', 'ab  ', 'x', 'abc')")
        row = cur.execute(f"SELECT n, f, v, c, LEN(n), DATALENGTH(n), DATALENGTH(v), DATALENGTH(c), "
                          f"DATALENGTH(t) FROM [{table}]").fetchone()
        self.assertEqual(tuple(row), ("a" + face, face + " ", "ab  ", "x   ", 3, 6, 4, 4, 3))
        with self.assertRaises(pyodbc.Error) as caught:     # four units do not fit nvarchar(3)
            cur.execute(f"INSERT INTO [{table}] (id, n) VALUES (2, N'ab{face}')")
        self.assertIn("(8152)", str(caught.exception))


@unittest.skipUnless(RUN_DIR, "TARNWELL_TEST_SERVER_DIR is not set (run through ctest)")
class BatchTextTest(ServerCase):
    def test_set_option_then_a_statement_on_the_next_line(self):
        conn = self.connect()
        table = self.create_table(conn, "nocount", "id int PRIMARY KEY, v int")
        cur = conn.cursor()
        cur.execute(f"INSERT INTO [{table}] VALUES (1, 0)")
        for statement in (f"UPDATE [{table}] SET v = v + 1", f"DELETE FROM [{table}] WHERE id = 2",
                          f"INSERT INTO [{table}] VALUES (3, 3)"):
            with self.subTest(statement=statement):
                cur.execute(f"SET NOCOUNT ON\n{statement}\nSET NOCOUNT OFF")
        self.assertEqual([tuple(r) for r in cur.execute(f"SELECT id, v FROM [{table}] ORDER BY id")],
                         [(1, 1), (3, 3)])

    def test_long_raiserror_message_is_cut_with_an_ellipsis(self):
        cur = self.connect().cursor()
        for length, shown in ((2047, "x" * 2047), (2048, "x" * 2044 + "..."), (3000, "x" * 2044 + "...")):
            with self.subTest(length=length):
                with self.assertRaises(pyodbc.Error) as caught:
                    cur.execute(f"DECLARE @m nvarchar(max) = REPLICATE(N'x', {length}); RAISERROR(@m, 16, 1)")
                message = str(caught.exception)
                self.assertIn(shown + " (50000)", message)
                self.assertNotIn("x" * (len(shown) + 1), message)

    def test_empty_bracketed_name_is_refused(self):
        cur = self.connect().cursor()
        for sql in ("SELECT 1 AS []", "SELECT * FROM []", "SELECT 1 AS \"\""):
            with self.subTest(sql=sql):
                with self.assertRaises(pyodbc.Error) as caught:
                    cur.execute(sql)
                self.assertIn("(1038)", str(caught.exception))


@unittest.skipUnless(RUN_DIR, "TARNWELL_TEST_SERVER_DIR is not set (run through ctest)")
class LoginsTest(ServerCase):
    """CREATE LOGIN gives the server logins besides sa, so that clients can try passwords of
    any characters."""

    def test_created_login_connects_with_its_password_only(self):
        master = self.connect().cursor()
        name = unique_name("login")
        password = "p}w;{x}= '\"\u0416"
        master.execute(f"CREATE LOGIN [{name}] WITH PASSWORD = N'{password.replace(chr(39), chr(39) * 2)}'")
        self.addCleanup(lambda: self.connect().cursor().execute(f"DROP LOGIN [{name}]"))
        # FreeTDS takes a braced value up to the first "};" unchanged
        conn = pyodbc.connect(self.conn_string(user=name, password="{" + password + "}"), autocommit=True)
        self.addCleanup(conn.close)
        self.assertEqual(conn.cursor().execute("SELECT 1").fetchval(), 1)
        for wrong in ("{p}w}", "{" + password.upper() + "}"):
            with self.subTest(wrong=wrong):
                with self.assertRaises(pyodbc.Error) as caught:
                    pyodbc.connect(self.conn_string(user=name, password=wrong), autocommit=True)
                self.assertIn("(18456)", str(caught.exception))
        with self.assertRaises(pyodbc.Error) as caught:
            master.execute(f"CREATE LOGIN [{name}] WITH PASSWORD = 'x'")
        self.assertIn("(15025)", str(caught.exception))


@unittest.skipUnless(RUN_DIR, "TARNWELL_TEST_SERVER_DIR is not set (run through ctest)")
class RowVersionTest(ServerCase):
    """A rowversion (timestamp) column holds an 8-byte value, new with every insert and update
    of its row, described as the driver expects (type timestamp, not nullable)."""

    def test_value_changes_with_every_update_of_its_row(self):
        conn = self.connect()
        table = self.create_table(conn, "versions", "id int PRIMARY KEY, v int, rv rowversion")
        cur = conn.cursor()
        cur.execute(f"INSERT INTO [{table}] (id, v) VALUES (1, 1), (2, 2)")

        def versions():
            return dict(cur.execute(f"SELECT id, rv FROM [{table}]").fetchall())
        first = versions()
        self.assertTrue(all(isinstance(v, bytes) and len(v) == 8 for v in first.values()), first)
        self.assertNotEqual(first[1], first[2])
        cur.execute(f"UPDATE [{table}] SET v = 10 WHERE id = 1")
        second = versions()
        self.assertGreater(second[1], first[1])
        self.assertEqual(second[2], first[2])
        cur.execute(f"UPDATE [{table}] SET v = 11 WHERE id = 1")
        self.assertGreater(versions()[1], second[1])
        self.assertEqual(odbc_describe(self.conn_string(), f"SELECT rv FROM [{table}]"),
                         [("timestamp", 8, 0, False)])
        with self.assertRaises(pyodbc.Error) as caught:
            cur.execute(f"INSERT INTO [{table}] VALUES (3, 3, 0x01)")
        self.assertIn("(273)", str(caught.exception))


if __name__ == "__main__":
    unittest.main()
