# SPDX-License-Identifier: GPL-3.0-or-later
"""The test server's protocol side, driven through the real client stack (pyodbc over unixODBC and
the FreeTDS driver, and FreeTDS's tsql) against the server CTest started for this run."""
from __future__ import annotations

import ctypes
import datetime as dt
import decimal
import os
import socket
import struct
import subprocess
import threading
import time
import unittest

import pyodbc

RUN_DIR = os.environ.get("TARNWELL_TEST_SERVER_DIR", "")
_names = iter(range(1, 1_000_000))


def server():
    with open(os.path.join(RUN_DIR, "port")) as f:
        port = int(f.read().strip())
    with open(os.path.join(RUN_DIR, "password")) as f:
        password = f.read().strip()
    return port, password


def unique_name(stem: str) -> str:
    return f"proto_{stem}_{os.getpid()}_{next(_names)}"


def _datetimeoffset(raw):
    # SQL_SS_TIMESTAMPOFFSET_STRUCT: year, month, day, hour, minute, second, fraction (ns), offset
    if raw is None:
        return None
    y, mo, d, h, mi, s, ns, oh, om = struct.unpack("<6hI2h", raw)
    zone = dt.timezone(dt.timedelta(hours=oh, minutes=om))
    return dt.datetime(y, mo, d, h, mi, s, ns // 1000, tzinfo=zone)


def odbc_describe(conn_string: str, sql: str) -> list[tuple[str, int, int, bool]]:
    """(type name, column size, decimal digits, nullable) of each result column, as the ODBC
    driver reports them to a C program (pyodbc hides the driver's type names)."""
    odbc = ctypes.CDLL("libodbc.so.2")
    env, dbc, stmt = ctypes.c_void_p(), ctypes.c_void_p(), ctypes.c_void_p()

    def check(rc: int, what: str) -> None:
        if rc not in (0, 1):
            raise AssertionError(f"{what} failed ({rc})")

    check(odbc.SQLAllocHandle(1, None, ctypes.byref(env)), "SQLAllocHandle(ENV)")
    odbc.SQLSetEnvAttr(env, 200, ctypes.c_void_p(3), 0)  # ODBC 3
    check(odbc.SQLAllocHandle(2, env, ctypes.byref(dbc)), "SQLAllocHandle(DBC)")
    try:
        check(odbc.SQLDriverConnect(dbc, None, conn_string.encode(), -3, None, 0, None, 0), "SQLDriverConnect")
        check(odbc.SQLAllocHandle(3, dbc, ctypes.byref(stmt)), "SQLAllocHandle(STMT)")
        check(odbc.SQLExecDirect(stmt, sql.encode(), -3), "SQLExecDirect")
        count = ctypes.c_short()
        check(odbc.SQLNumResultCols(stmt, ctypes.byref(count)), "SQLNumResultCols")
        out = []
        for index in range(1, count.value + 1):
            name, name_length = ctypes.create_string_buffer(256), ctypes.c_short()
            sql_type, size, digits, nullable = ctypes.c_short(), ctypes.c_uint64(), ctypes.c_short(), ctypes.c_short()
            check(odbc.SQLDescribeCol(stmt, index, name, 256, ctypes.byref(name_length), ctypes.byref(sql_type),
                                      ctypes.byref(size), ctypes.byref(digits), ctypes.byref(nullable)),
                  "SQLDescribeCol")
            type_name, type_length = ctypes.create_string_buffer(256), ctypes.c_short()
            check(odbc.SQLColAttribute(stmt, index, 14, type_name, 256, ctypes.byref(type_length), None),
                  "SQLColAttribute(SQL_DESC_TYPE_NAME)")
            out.append((type_name.value.decode(), size.value, digits.value, nullable.value == 1))
        return out
    finally:
        if stmt:
            odbc.SQLFreeHandle(3, stmt)
        odbc.SQLDisconnect(dbc)
        odbc.SQLFreeHandle(2, dbc)
        odbc.SQLFreeHandle(1, env)


@unittest.skipUnless(RUN_DIR, "TARNWELL_TEST_SERVER_DIR is not set (run through ctest)")
class ServerCase(unittest.TestCase):
    def setUp(self):
        self.port, self.password = server()

    def conn_string(self, user="sa", password=None, database="master"):
        pw = self.password if password is None else password
        return (f"Driver={{FreeTDS}};Server=127.0.0.1;Port={self.port};TDS_Version=7.4;"
                f"UID={user};PWD={pw};Database={database}")

    def connect(self, database="master", autocommit=True):
        conn = pyodbc.connect(self.conn_string(database=database), autocommit=autocommit, timeout=10)
        conn.add_output_converter(-155, _datetimeoffset)
        self.addCleanup(conn.close)
        return conn

    def create_table(self, conn, stem, columns):
        name = unique_name(stem)
        conn.cursor().execute(f"CREATE TABLE [{name}] ({columns})")
        self.addCleanup(self._drop, name)
        return name

    def create_numbers(self, conn, digits):
        """A query yielding the numbers 0 .. 10**digits - 1, cross-joining a table of ten digits."""
        ten = self.create_table(conn, "digits", "d int PRIMARY KEY")
        conn.cursor().execute(f"INSERT INTO [{ten}] VALUES (0), (1), (2), (3), (4), (5), (6), (7), (8), (9)")
        aliases = [f"t{i}" for i in range(digits)]
        value = " + ".join(f"{a}.d * {10 ** i}" for i, a in enumerate(aliases))
        sources = ", ".join(f"[{ten}] {a}" for a in aliases)
        return f"SELECT {value} AS n FROM {sources}"

    def _drop(self, name):
        try:
            conn = pyodbc.connect(self.conn_string(), autocommit=True, timeout=10)
            try:
                conn.cursor().execute(f"DROP TABLE [{name}]")
            finally:
                conn.close()
        except pyodbc.Error:
            pass

    def tsql(self, script, database="master", password=None):
        args = ["tsql", "-H", "127.0.0.1", "-p", str(self.port), "-U", "sa",
                "-P", self.password if password is None else password, "-D", database]
        done = subprocess.run(args, input=script, capture_output=True, text=True, timeout=60)
        return done.stdout + done.stderr


class LoginTest(ServerCase):
    def test_login_opens_requested_database(self):
        for database in ("master", "Shop", "VORN"):
            with self.subTest(database=database):
                conn = self.connect(database)
                self.assertEqual(conn.getinfo(pyodbc.SQL_DATABASE_NAME), database)
                self.assertEqual(conn.cursor().execute("SELECT DB_NAME()").fetchval(), database)

    def test_login_errors(self):
        cases = [  # user, password, database, number, text
            ("sa", "wrong-password", "master", 18456, "Login failed for user 'sa'."),
            ("nobody", None, "master", 18456, "Login failed for user 'nobody'."),
            ("sa", None, "NoSuchDb", 4060,
             'Cannot open database "NoSuchDb" requested by the login. The login failed.'),
        ]
        for user, password, database, number, text in cases:
            with self.subTest(user=user, database=database):
                with self.assertRaises(pyodbc.Error) as caught:
                    pyodbc.connect(self.conn_string(user, password, database), timeout=10)
                message = str(caught.exception)
                self.assertIn(text, message)
                self.assertIn(f"({number})", message)

    def test_login_error_classes_seen_by_tsql(self):
        out = self.tsql("SELECT 1\ngo\n", password="wrong-password")
        self.assertIn("Msg 18456 (severity 14", out)
        out = self.tsql("SELECT 1\ngo\n", database="NoSuchDb")
        self.assertIn("Msg 4060 (severity 11", out)

    def test_server_survives_a_client_that_vanishes_mid_login(self):
        with socket.create_connection(("127.0.0.1", self.port), timeout=5) as s:
            s.sendall(b"\x12\x01\x00\x40")  # a prelogin header promising bytes that never come
        self.assertEqual(self.connect().cursor().execute("SELECT 7").fetchval(), 7)


class TypesTest(ServerCase):
    # column definition, T-SQL literal stored in it, value the client reads back
    CASES = [
        ("c_bit bit", "1", True),
        ("c_tinyint tinyint", "255", 255),
        ("c_smallint smallint", "-32768", -32768),
        ("c_int int", "-2147483648", -2147483648),
        ("c_bigint bigint", "9223372036854775807", 9223372036854775807),
        ("c_real real", "1.5", 1.5),
        ("c_float float", "-2.5E-300", -2.5e-300),
        ("c_decimal decimal(18,4)", "-12345678901234.5678", decimal.Decimal("-12345678901234.5678")),
        ("c_numeric numeric(38,10)", "1234567890123456789012345678.0123456789",
         decimal.Decimal("1234567890123456789012345678.0123456789")),
        ("c_money money", "-922337203685477.5808", decimal.Decimal("-922337203685477.5808")),
        ("c_smallmoney smallmoney", "214748.3647", decimal.Decimal("214748.3647")),
        ("c_date date", "'2024-02-29'", dt.date(2024, 2, 29)),
        ("c_time time", "'23:59:59.999999'", dt.time(23, 59, 59, 999999)),
        ("c_time0 time(0)", "'12:30:15'", dt.time(12, 30, 15)),
        # datetime keeps 1/300 s: .999 rounds up into the next day, .003 stays
        ("c_datetime datetime", "'1999-12-31T23:59:59.999'", dt.datetime(2000, 1, 1)),
        ("c_datetime_b datetime", "'1753-01-01T00:00:00.003'", dt.datetime(1753, 1, 1, 0, 0, 0, 3000)),
        ("c_smalldatetime smalldatetime", "'2024-02-29T13:45:00'", dt.datetime(2024, 2, 29, 13, 45)),
        ("c_datetime2 datetime2", "'0001-01-01T00:00:00.000001'", dt.datetime(1, 1, 1, 0, 0, 0, 1)),
        ("c_datetime2_max datetime2", "'9999-12-31T23:59:59.999999'", dt.datetime(9999, 12, 31, 23, 59, 59, 999999)),
        ("c_dto datetimeoffset", "'2024-02-29T13:45:30.123456-05:30'",
         dt.datetime(2024, 2, 29, 13, 45, 30, 123456, tzinfo=dt.timezone(-dt.timedelta(hours=5, minutes=30)))),
        ("c_char char(10)", "'abc'", "abc       "),
        ("c_varchar varchar(50)", "'café'", "café"),
        ("c_varcharmax varchar(max)", "'" + "x" * 20000 + "'", "x" * 20000),
        ("c_text text", "'some text'", "some text"),
        ("c_nchar nchar(5)", "N'äö'", "äö   "),
        ("c_nvarchar nvarchar(50)", "N'Ωmega ☃'", "Ωmega ☃"),
        ("c_nvarcharmax nvarchar(max)", "N'" + "☃" * 9000 + "'", "☃" * 9000),
        ("c_ntext ntext", "N'ntext ☃'", "ntext ☃"),
        ("c_xml xml", "N'<a>b</a>'", "<a>b</a>"),
        ("c_binary binary(4)", "0x0102", b"\x01\x02\x00\x00"),
        ("c_varbinary varbinary(10)", "0x00FF", b"\x00\xff"),
        ("c_varbinarymax varbinary(max)", "0x" + bytes(range(256)).hex() * 100, bytes(range(256)) * 100),
        ("c_image image", "0x474946383961", b"GIF89a"),
        ("c_guid uniqueidentifier", "'12345678-1234-5678-9abc-def012345678'", "12345678-1234-5678-9ABC-DEF012345678"),
    ]

    def test_every_type_and_null_round_trips(self):
        conn = self.connect()
        columns = ", ".join(c for c, _, _ in self.CASES)
        table = self.create_table(conn, "types", "id int NOT NULL PRIMARY KEY, " + columns)
        names = [c.split()[0] for c, _, _ in self.CASES]
        cur = conn.cursor()
        cur.execute(f"INSERT INTO [{table}] (id, {', '.join(names)}) "
                    f"VALUES (1, {', '.join(literal for _, literal, _ in self.CASES)})")
        cur.execute(f"INSERT INTO [{table}] (id) VALUES (2)")
        rows = cur.execute(f"SELECT {', '.join(names)} FROM [{table}] ORDER BY id").fetchall()
        self.assertEqual(len(rows), 2)
        for (column, _, expected), value, null in zip(self.CASES, rows[0], rows[1]):
            with self.subTest(column=column):
                self.assertEqual(value, expected)
                self.assertIsNone(null)

    # declared type -> what the ODBC driver reports: type name, column size, decimal digits.
    # (The driver names smallmoney "money" and smalldatetime "datetime", as with SQL Server.)
    DESCRIBED = [
        ("bit", "bit", 1, 0), ("tinyint", "tinyint", 3, 0), ("smallint", "smallint", 5, 0),
        ("int NOT NULL", "int", 10, 0), ("bigint", "bigint", 19, 0), ("real", "real", 24, 0),
        ("float", "float", 53, 0), ("decimal(18,4)", "decimal", 18, 4), ("numeric(30,6)", "numeric", 30, 6),
        ("money", "money", 19, 4), ("smallmoney NOT NULL", "money", 10, 4), ("date", "date", 10, 0),
        ("time(3)", "time", 12, 3), ("datetime", "datetime", 23, 3), ("smalldatetime", "datetime", 16, 0),
        ("datetime2", "datetime2", 27, 7), ("datetime2(3)", "datetime2", 23, 3),
        ("datetimeoffset", "datetimeoffset", 34, 7), ("char(10)", "char", 10, 0),
        ("varchar(50)", "varchar", 50, 0), ("varchar(max)", "varchar", 0, 0), ("text", "text", 2147483647, 0),
        ("nchar(5)", "nchar", 5, 0), ("nvarchar(40)", "nvarchar", 40, 0), ("nvarchar(max)", "nvarchar", 0, 0),
        ("ntext", "ntext", 1073741823, 0), ("xml", "xml", 0, 0), ("binary(4)", "binary", 4, 0),
        ("varbinary(12)", "varbinary", 12, 0), ("varbinary(max)", "varbinary", 0, 0),
        ("image", "image", 2147483647, 0), ("uniqueidentifier", "uniqueidentifier", 36, 0),
    ]

    def test_driver_reports_each_declared_type(self):
        conn = self.connect()
        columns = ", ".join(f"c{i} {declared}" for i, (declared, _, _, _) in enumerate(self.DESCRIBED))
        table = self.create_table(conn, "described", columns)
        described = odbc_describe(self.conn_string(), f"SELECT * FROM [{table}]")
        self.assertEqual(len(described), len(self.DESCRIBED))
        for (declared, name, size, digits), column in zip(self.DESCRIBED, described):
            with self.subTest(declared=declared):
                self.assertEqual(column, (name, size, digits, "NOT NULL" not in declared))

    def test_expressions_without_declared_type(self):
        cur = self.connect().cursor()
        row = cur.execute("SELECT 1, 2.5, 'text', N'ünï', NULL").fetchone()
        self.assertEqual(list(row), [1, decimal.Decimal("2.5"), "text", "ünï", None])


class ErrorsTest(ServerCase):
    def test_statement_errors_carry_number_and_text(self):
        cases = [
            ("SELECT * FROM dbo.NoSuchTable", 208, "Invalid object name 'dbo.NoSuchTable'."),
            ("SELECT 1/0", 8134, "Divide by zero error encountered."),
            ("EXEC no_such_proc", 2812, "Could not find stored procedure 'no_such_proc'."),
            ("RAISERROR('custom failure', 16, 1)", 50000, "custom failure"),
        ]
        cur = self.connect().cursor()
        for sql, number, text in cases:
            with self.subTest(sql=sql):
                with self.assertRaises(pyodbc.Error) as caught:
                    cur.execute(sql)
                    while cur.nextset():
                        pass
                self.assertIn(text, str(caught.exception))
                self.assertIn(f"({number})", str(caught.exception))
                # the connection stays usable
                self.assertEqual(cur.execute("SELECT 3").fetchval(), 3)

    def test_error_class_state_and_line_reach_the_client(self):
        out = self.tsql("SELECT 1\nSELECT * FROM NoSuchTable\ngo\nRAISERROR('low', 10, 3)\ngo\n")
        self.assertIn("Msg 208 (severity 16, state 1)", out)
        self.assertIn("Invalid object name 'NoSuchTable'.", out)
        self.assertIn("low", out)

    def test_tsql_sees_rows_and_errors_of_the_sample_database(self):
        out = self.tsql("USE Shop\ngo\nSELECT * FROM [dbo].[Customers]\ngo\nSELECT * FROM [dbo].[Nope]\ngo\n")
        self.assertIn("rows affected", out)
        self.assertIn("Invalid object name 'dbo.Nope'.", out)


class BatchesTest(ServerCase):
    def test_several_result_sets_row_counts_and_messages(self):
        conn = self.connect()
        table = self.create_table(conn, "batch", "id int PRIMARY KEY, name nvarchar(20)")
        cur = conn.cursor()
        cur.execute(f"SELECT 1 AS a; INSERT INTO [{table}] VALUES (1, N'x'), (2, N'y'); "
                    f"PRINT 'between'; SELECT name FROM [{table}] ORDER BY id; "
                    f"UPDATE [{table}] SET name = N'z'")
        self.assertEqual([d[0] for d in cur.description], ["a"])
        self.assertEqual(cur.fetchall()[0][0], 1)
        self.assertTrue(cur.nextset())
        self.assertEqual(cur.rowcount, 2)
        self.assertTrue(cur.nextset())          # PRINT: a step of its own, with its message
        self.assertIsNone(cur.description)
        self.assertTrue(any("between" in m[1] for m in cur.messages))
        self.assertTrue(cur.nextset())
        self.assertEqual([r[0] for r in cur.fetchall()], ["x", "y"])
        self.assertTrue(cur.nextset())
        self.assertEqual(cur.rowcount, 2)
        self.assertFalse(cur.nextset())

    def test_error_in_the_middle_of_a_batch(self):
        cur = self.connect().cursor()
        cur.execute("SELECT 1; SELECT * FROM NoSuchTable; SELECT 2")
        self.assertEqual(cur.fetchall()[0][0], 1)
        with self.assertRaises(pyodbc.Error) as caught:
            cur.nextset()
        self.assertIn("(208)", str(caught.exception))

    def test_use_switches_database(self):
        conn = self.connect("master")
        cur = conn.cursor()
        cur.execute("USE [Shop]")
        self.assertTrue(any("Changed database context to 'Shop'." in m[1] for m in cur.messages))
        self.assertEqual(conn.getinfo(pyodbc.SQL_DATABASE_NAME), "Shop")
        self.assertEqual(cur.execute("SELECT DB_NAME()").fetchval(), "Shop")
        with self.assertRaises(pyodbc.Error) as caught:
            cur.execute("USE NoSuchDb")
        self.assertIn("(911)", str(caught.exception))
        self.assertEqual(conn.getinfo(pyodbc.SQL_DATABASE_NAME), "Shop")

    def test_large_result_streams_in_order(self):
        conn = self.connect()
        numbers = self.create_numbers(conn, 4)
        text = "é" * 50
        rows = conn.cursor().execute(f"SELECT n, N'{text}' AS payload FROM ({numbers}) AS x ORDER BY n").fetchall()
        self.assertEqual([r[0] for r in rows], list(range(10000)))
        self.assertEqual(rows[-1][1], text)


class ParametersTest(ServerCase):
    def test_parameters_of_each_kind(self):
        cur = self.connect().cursor()
        cases = [
            ("SELECT ? + 1", (41,), 42),
            ("SELECT ?", ("snow ☃",), "snow ☃"),
            ("SELECT ?", (decimal.Decimal("-1.25"),), decimal.Decimal("-1.25")),
            ("SELECT ?", (b"\x00\x01",), b"\x00\x01"),
            ("SELECT ?", (None,), None),
            ("SELECT LEN(?)", ("y" * 3000,), 3000),
            ("SELECT ?", (dt.date(2024, 2, 29),), dt.date(2024, 2, 29)),
        ]
        for sql, params, expected in cases:
            with self.subTest(sql=sql, params=repr(params)[:40]):
                self.assertEqual(cur.execute(sql, *params).fetchval(), expected)

    def test_large_values_as_parameters(self):
        conn = self.connect()
        table = self.create_table(conn, "blobs", "id int PRIMARY KEY, b varbinary(max), t nvarchar(max), i image")
        blob, text = bytes(range(256)) * 4096, "ä☃x" * 100_000  # 1 MB, 300k characters
        cur = conn.cursor()
        cur.execute(f"INSERT INTO [{table}] VALUES (1, ?, ?, ?)", blob, text, blob[:70_000])
        self.assertEqual(tuple(cur.execute(f"SELECT b, t, i FROM [{table}]").fetchone()),
                         (blob, text, blob[:70_000]))

    def test_prepared_statement_is_reused(self):
        conn = self.connect()
        table = self.create_table(conn, "params", "id int PRIMARY KEY, name nvarchar(30), at datetime")
        cur = conn.cursor()
        when = dt.datetime(2020, 5, 17, 8, 30)
        cur.executemany(f"INSERT INTO [{table}] (id, name, at) VALUES (?, ?, ?)",
                        [(i, f"name {i}", when) for i in range(1, 6)])
        sql = f"SELECT name FROM [{table}] WHERE id = ? AND at = ?"
        for i in (1, 5, 3):
            self.assertEqual(cur.execute(sql, i, when).fetchval(), f"name {i}")
        self.assertEqual(cur.execute(f"SELECT COUNT(*) FROM [{table}]").fetchval(), 5)


class CatalogTest(ServerCase):
    def test_catalog_procedures(self):
        conn = self.connect()
        table = self.create_table(conn, "cat", "id int NOT NULL PRIMARY KEY, label nvarchar(25) NULL")
        cur = conn.cursor()
        tables = cur.tables(table=table).fetchall()
        self.assertEqual([(t.table_name, t.table_type) for t in tables], [(table, "TABLE")])
        columns = cur.columns(table=table).fetchall()
        self.assertEqual([(c.column_name, c.type_name, c.column_size, c.nullable) for c in columns],
                         [("id", "int", 10, 0), ("label", "nvarchar", 25, 1)])
        keys = cur.primaryKeys(table=table).fetchall()
        self.assertEqual([k.column_name for k in keys], ["id"])
        statistics = cur.statistics(table=table).fetchall()
        self.assertIn("id", [s.column_name for s in statistics])

    def test_type_info_lets_clients_bind_fractional_seconds(self):
        # SQLGetTypeInfo (sp_datatype_info_100) tells the driver how precise a timestamp is; without
        # it pyodbc binds datetime parameters to the whole second.
        conn = self.connect()
        cur = conn.cursor()
        names = [row.type_name for row in cur.getTypeInfo(pyodbc.SQL_TYPE_TIMESTAMP)]
        self.assertIn("datetime2", names)
        table = self.create_table(conn, "stamp", "id int PRIMARY KEY, at datetime2")
        when = dt.datetime(2024, 2, 29, 13, 45, 30, 123456)
        with self.connect() as fresh:  # a connection that has read the type information at start
            fresh.cursor().execute(f"INSERT INTO [{table}] VALUES (1, ?)", when)
        self.assertEqual(cur.execute(f"SELECT at FROM [{table}]").fetchval(), when)

    def test_call_naming_another_database_runs_there_and_returns(self):
        conn = self.connect("master")
        cur = conn.cursor()
        # the driver sends this as "[Shop]..sp_columns"
        names = [c.column_name for c in cur.columns(table="Customers", catalog="Shop", schema="dbo")]
        self.assertIn("CustomerID", names)
        self.assertEqual(cur.execute("SELECT DB_NAME()").fetchval(), "master")
        with self.assertRaises(pyodbc.Error) as caught:
            cur.columns(table="Customers", catalog="NoSuchDb").fetchall()
        self.assertIn("(911)", str(caught.exception))
        self.assertEqual(cur.execute("SELECT DB_NAME()").fetchval(), "master")
        self.assertEqual(conn.getinfo(pyodbc.SQL_DATABASE_NAME), "master")

    def test_database_list(self):
        cur = self.connect().cursor()
        names = [t.table_cat for t in cur.tables(catalog="%", schema="", table="").fetchall()]
        for database in ("master", "Shop", "VORN"):
            self.assertIn(database, names)


class CancelTest(ServerCase):
    def assertCancelledPromptly(self, run):
        started = time.monotonic()
        with self.assertRaises(pyodbc.Error):
            run()
        self.assertLess(time.monotonic() - started, 10)

    def test_cancel_from_another_thread(self):
        conn = self.connect()
        cur = conn.cursor()
        timer = threading.Timer(0.5, cur.cancel)
        timer.start()
        self.addCleanup(timer.cancel)
        self.assertCancelledPromptly(lambda: cur.execute("WAITFOR DELAY '00:00:30'"))
        self.assertEqual(cur.execute("SELECT 11").fetchval(), 11)

    def test_query_timeout(self):
        conn = self.connect()
        conn.timeout = 1
        cur = conn.cursor()
        self.assertCancelledPromptly(lambda: cur.execute("WAITFOR DELAY '00:00:30'"))
        conn.timeout = 0
        self.assertEqual(conn.cursor().execute("SELECT 12").fetchval(), 12)

    def test_closing_a_statement_with_unread_rows(self):
        conn = self.connect()
        numbers = self.create_numbers(conn, 5)
        for sql in ("SELECT 1 AS one",  # fully sent before the client gives up
                    f"SELECT n, '{'x' * 200}' AS filler FROM ({numbers}) AS x"):  # still streaming
            with self.subTest(sql=sql[:30]):
                cur = conn.cursor()
                cur.execute(sql)
                cur.fetchone()
                cur.close()
                self.assertEqual(conn.cursor().execute("SELECT 13").fetchval(), 13)


class ConnectionsTest(ServerCase):
    def test_second_connection_is_served_while_first_is_busy(self):
        slow = self.connect().cursor()
        outcome = []

        def wait():
            try:
                slow.execute("WAITFOR DELAY '00:00:30'")
                outcome.append("finished")
            except pyodbc.Error as e:
                outcome.append(e.args[0])  # SQLSTATE
        worker = threading.Thread(target=wait)
        worker.start()
        time.sleep(0.3)
        self.assertEqual(self.connect().cursor().execute("SELECT 14").fetchval(), 14)
        self.assertTrue(worker.is_alive())  # answered while the first connection still waits
        slow.cancel()
        worker.join(10)
        self.assertEqual(outcome, ["HY008"])  # operation cancelled

    def test_transactions_through_the_client(self):
        conn = self.connect(autocommit=False)
        table = self.create_table(conn, "tx", "id int PRIMARY KEY")
        conn.commit()
        cur = conn.cursor()
        cur.execute(f"INSERT INTO [{table}] VALUES (1)")
        conn.rollback()
        cur.execute(f"INSERT INTO [{table}] VALUES (2)")
        conn.commit()
        other = self.connect()
        self.assertEqual([r[0] for r in other.cursor().execute(f"SELECT id FROM [{table}]")], [2])


class CommandLineTest(unittest.TestCase):
    SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testserver", "server.py")

    def test_starts_on_a_free_port_serves_and_stops_on_signals(self):
        import signal
        import sys
        import tempfile
        for sig in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=sig.name), tempfile.TemporaryDirectory() as data:
                proc = subprocess.Popen([sys.executable, self.SERVER, "--port", "0", "--data", data,
                                         "--sa-password", "Cmd-Line-1"],
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                try:
                    line = proc.stdout.readline()
                    self.assertRegex(line, r"^listening on 127\.0\.0\.1:\d+\n$")
                    port = int(line.rsplit(":", 1)[1])
                    conn = pyodbc.connect(f"Driver={{FreeTDS}};Server=127.0.0.1;Port={port};TDS_Version=7.4;"
                                          f"UID=sa;PWD=Cmd-Line-1;Database=master", timeout=10)
                    self.assertEqual(conn.cursor().execute("SELECT DB_NAME()").fetchval(), "master")
                    conn.close()
                    proc.send_signal(sig)
                    self.assertEqual(proc.wait(timeout=10), 0)
                    self.assertEqual(proc.stdout.read(), "")  # exactly one line on stdout
                finally:
                    if proc.poll() is None:
                        proc.kill()
                        proc.wait()
                    proc.stdout.close()
                    proc.stderr.close()


class RawClient:
    """Just enough of a TDS client to send what a well-behaved driver never would."""

    def __init__(self, port: int):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=10)

    def send(self, kind: int, payload: bytes) -> None:
        self.sock.sendall(struct.pack(">BBHHBB", kind, 1, len(payload) + 8, 0, 1, 0) + payload)

    def receive(self) -> bytes:
        out = b""
        while True:
            header = self._exact(8)
            out += self._exact(struct.unpack(">H", header[2:4])[0] - 8)
            if header[1] & 1:
                return out

    def _exact(self, n: int) -> bytes:
        data = b""
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise ConnectionError("server closed the connection")
            data += chunk
        return data

    def login(self, user: str, password: str) -> bytes:
        self.send(18, b"\x00\x00\x06\x00\x06\xff" + b"\x00" * 6)  # version option only
        self.receive()
        scrambled = bytes((((b << 4) & 0xF0) | (b >> 4)) ^ 0xA5 for b in password.encode("utf-16-le"))
        # host, user, password, application, server, extension, library, language, database
        fields = [b"", user.encode("utf-16-le"), scrambled] + [b""] * 6
        fixed = 94
        offsets, data = b"", b""
        for value in fields:
            offsets += struct.pack("<HH", fixed + len(data), len(value) // 2)
            data += value
        head = struct.pack("<IIIIII", 0, 0x74000004, 4096, 0, 0, 0) + bytes(4) + struct.pack("<ii", 0, 0x409)
        # client id, SSPI, attach-file and change-password slots, long SSPI length
        body = head + offsets + bytes(6) + struct.pack("<HH", fixed, 0) * 3 + struct.pack("<I", 0)
        record = bytearray(body + data)
        record[0:4] = struct.pack("<I", len(record))
        self.send(16, bytes(record))
        return self.receive()

    def batch(self, sql: str) -> bytes:
        headers = struct.pack("<IIHQI", 22, 18, 2, 0, 1)
        self.send(1, headers + sql.encode("utf-16-le"))
        return self.receive()


class MalformedInputTest(ServerCase):
    def test_garbage_before_login_does_not_stop_the_server(self):
        for junk in (b"\x12\x01\x00\x04garbage", b"\x10\x01\x00\x20" + b"\x00" * 24, os.urandom(300)):
            with self.subTest(junk=junk[:8]):
                with socket.create_connection(("127.0.0.1", self.port), timeout=10) as s:
                    try:  # the server may hang up at any point of this
                        s.sendall(junk)
                        s.shutdown(socket.SHUT_WR)
                        while s.recv(4096):
                            pass
                    except OSError:
                        pass
        self.assertEqual(self.connect().cursor().execute("SELECT 15").fetchval(), 15)

    def test_malformed_request_after_login_gets_an_error_and_the_session_goes_on(self):
        client = RawClient(self.port)
        self.addCleanup(client.sock.close)
        reply = client.login("sa", self.password)
        self.assertIn(b"\xad", reply)  # LOGINACK
        client.send(3, struct.pack("<IIHQI", 22, 18, 2, 0, 1) + b"\x05\x00s\x00p")  # truncated RPC
        reply = client.receive()
        self.assertEqual(reply[0], 0xAA)  # ERROR
        self.assertIn("protocol stream is incorrect".encode("utf-16-le"), reply)
        self.assertNotIn("Traceback".encode("utf-16-le"), reply)
        reply = client.batch("SELECT 16")
        self.assertEqual(reply[0], 0x81)  # COLMETADATA
        self.assertIn(struct.pack("<Bi", 4, 16), reply)

    def test_every_truncation_of_a_call_is_answered(self):
        client = RawClient(self.port)
        self.addCleanup(client.sock.close)
        client.login("sa", self.password)
        text = "SELECT 17".encode("utf-16-le")
        call = (struct.pack("<IIHQI", 22, 18, 2, 0, 1) + b"\xff\xff" + struct.pack("<HH", 10, 0)  # sp_executesql
                + b"\x00\x00" + b"\xe7" + struct.pack("<H", 8000) + b"\x09\x04\xd0\x00\x00"
                + struct.pack("<H", len(text)) + text)
        client.send(3, call)
        self.assertIn(struct.pack("<Bi", 4, 17), client.receive())
        for size in range(22, len(call)):
            with self.subTest(size=size):
                client.send(3, call[:size])
                reply = client.receive()
                # always a whole answer: it ends with a final DONE/DONEPROC
                self.assertIn(reply[-13], (0xFD, 0xFE))
                self.assertFalse(struct.unpack("<H", reply[-12:-10])[0] & 0x01)
        self.assertIn(struct.pack("<Bi", 4, 18), client.batch("SELECT 18"))


if __name__ == "__main__":
    unittest.main()
