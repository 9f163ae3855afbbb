# SPDX-License-Identifier: GPL-3.0-or-later
"""The test server's SQL through the real client stack (pyodbc over unixODBC and FreeTDS), against
the server CTest started for this run: what the program and its data-access layer rely on."""
from __future__ import annotations

import datetime as dt
import decimal
import os
import time
import unittest

try:
    import pyodbc
except ImportError:  # the engine tests still run without the client stack
    pyodbc = None

RUN_DIR = os.environ.get("TARNWELL_TEST_SERVER_DIR", "")
_serial = iter(range(1, 1_000_000))


@unittest.skipUnless(RUN_DIR and pyodbc, "needs TARNWELL_TEST_SERVER_DIR and pyodbc (run by ctest)")
class SqlCase(unittest.TestCase):
    def connect(self, database="Shop", autocommit=True):
        with open(os.path.join(RUN_DIR, "port")) as f:
            port = f.read().strip()
        with open(os.path.join(RUN_DIR, "password")) as f:
            password = f.read().strip()
        conn = pyodbc.connect(f"Driver={{FreeTDS}};Server=127.0.0.1;Port={port};TDS_Version=7.4;"
                              f"UID=sa;PWD={password};Database={database}",
                              autocommit=autocommit, timeout=10)
        self.addCleanup(conn.close)
        return conn

    def table(self, conn, columns, rows_sql=""):
        name = f"sql_{os.getpid()}_{next(_serial)}"
        cur = conn.cursor()
        cur.execute(f"CREATE TABLE dbo.[{name}] ({columns})")
        if rows_sql:
            cur.execute(f"INSERT INTO dbo.[{name}] {rows_sql}")
        self.addCleanup(self._drop, name)
        return name

    def _drop(self, name):
        self.connect().cursor().execute(f"DROP TABLE dbo.[{name}]")


class QueriesTest(SqlCase):
    def test_queries_the_program_sends(self):
        cases = [
            ("Select * from [dbo].[Members]",
             [(1, "O'Brien, Pat", dt.datetime(2021, 3, 5, 14, 30)),
              (2, "José", dt.datetime(2020, 12, 31))]),
            ('Select "x.y" from [dbo].[a.b]', [("one",), ("two",)]),
            ("SELECT Name FROM sales.Regions WHERE RegionID = 2", [("South",)]),
            ("SELECT COUNT(*) FROM VORN.dbo.Parts", [(5,)]),
            ("SELECT DISTINCT TOP 1 a.\"Name\", b.\"OrderDate\" FROM Shop.dbo.Customers a, "
             "Shop.dbo.Orders b WHERE (b.\"CustomerID\" = a.\"CustomerID\") ORDER BY b.\"OrderDate\"",
             [("Anna Novak", dt.datetime(2024, 1, 1, 9))]),
            ("EXEC dbo.TopCustomers 2", [(169, "Ines Jensen", decimal.Decimal("1916.24")),
                                         (297, "Quinn Rossi", decimal.Decimal("1913.28"))]),
        ]
        cur = self.connect().cursor()
        for sql, expected in cases:
            with self.subTest(sql=sql):
                self.assertEqual([tuple(r) for r in cur.execute(sql).fetchall()], expected)

    def test_parameters_are_values_never_sql(self):
        conn = self.connect()
        name = self.table(conn, "id int PRIMARY KEY, label nvarchar(40), amount decimal(38,10), "
                                "at datetime2")
        cur = conn.cursor()
        cases = [(1, "x'); DROP TABLE dbo.Members; --", decimal.Decimal("-1.5"),
                  dt.datetime(2024, 2, 29, 13, 45, 30, 123456)),
                 (2, None, decimal.Decimal("1234567890123456789012345678.0123456789"), None)]
        for row in cases:
            cur.execute(f"INSERT INTO dbo.[{name}] (id, label, amount, at) VALUES (?, ?, ?, ?)",
                        *row)
        got = [tuple(r) for r in cur.execute(f"SELECT id, label, amount, at FROM dbo.[{name}] "
                                             f"WHERE id >= ? ORDER BY id", 1).fetchall()]
        self.assertEqual(got, cases)
        self.assertEqual(cur.execute("SELECT COUNT(*) FROM dbo.Members").fetchval(), 2)

    def test_errors_reach_the_client_with_numbers(self):
        cur = self.connect().cursor()
        cases = [
            ("INSERT INTO dbo.Members VALUES (1, N'x', GETDATE())", 2627,
             "Cannot insert duplicate key in object 'dbo.Members'. The duplicate key value is (1)."),
            ("INSERT INTO dbo.Members (ID, Name) VALUES (3, N'x')", 515,
             "Cannot insert the value NULL into column 'Joined'"),
            ("DELETE FROM dbo.Customers WHERE CustomerID = 1", 547, "REFERENCE constraint"),
            ("SELECT Nope FROM dbo.Customers", 207, "Invalid column name 'Nope'."),
            ("SELECT * FROM OPENROWSET('x')", 40001, "The test server does not support"),
        ]
        for sql, number, text in cases:
            with self.subTest(sql=sql):
                with self.assertRaises(pyodbc.Error) as caught:
                    cur.execute(sql)
                self.assertIn(f"({number})", str(caught.exception))
                self.assertIn(text, str(caught.exception))


    def test_values_a_column_cannot_hold_are_refused(self):
        conn = self.connect()
        name = self.table(conn, "ti tinyint, si smallint, i int, b bigint, d decimal(38,0), "
                                "d2 decimal(5,2), r real, s nvarchar(3), v varchar(3), dd date, "
                                "d7 datetime2(7)")
        cur = conn.cursor()
        overflow = 8115
        cases = [  # column, value sent as a parameter, the server's error number
            ("ti", 256, 245), ("ti", -1, 245), ("si", 32768, 245), ("i", 2147483648, 245),
            ("d2", decimal.Decimal("1000"), overflow),
            ("r", 1e39, overflow), ("s", "four", 8152), ("v", "four", 8152),
            ("dd", "2024-02-30", 241), ("d7", "2023-02-29 00:00:00", 241),
        ]
        for column, value, number in cases:
            with self.subTest(column=column, value=value):
                with self.assertRaises(pyodbc.Error) as caught:
                    cur.execute(f"INSERT INTO dbo.[{name}] ({column}) VALUES (?)", value)
                self.assertIn(f"({number})", str(caught.exception))
        with self.assertRaises(pyodbc.Error) as caught:
            cur.execute(f"INSERT INTO dbo.[{name}] (d) VALUES ({'9' * 39})")
        self.assertIn(f"({overflow})", str(caught.exception))
        self.assertEqual(cur.execute(f"SELECT COUNT(*) FROM dbo.[{name}]").fetchval(), 0)
        # The boundaries themselves are kept exactly.
        edge = (255, -32768, 2147483647, -9223372036854775808, decimal.Decimal("9" * 38),
                decimal.Decimal("-999.99"), 3.4028234663852886e38, "abc", "xyz",
                dt.date(2024, 2, 29), dt.datetime(9999, 12, 31, 23, 59, 59, 999999))
        cur.execute(f"INSERT INTO dbo.[{name}] VALUES ({', '.join('?' * len(edge))})", *edge)
        self.assertEqual(tuple(cur.execute(f"SELECT * FROM dbo.[{name}]").fetchone()), edge)

    def test_trailing_blanks_do_not_count_in_comparisons(self):
        # SQL Server pads the shorter string with blanks before comparing, whatever the
        # collation: a char(n) value read back (padded) finds its row, 'a' finds 'a  '.
        conn = self.connect()
        name = self.table(conn, "id int PRIMARY KEY, c char(10), nc nchar(10), v varchar(10), "
                                "cs varchar(10) COLLATE Latin1_General_CS_AS",
                          "VALUES (1, 'char', N'nchar', 'v  ', 'Case')")
        cur = conn.cursor()
        cases = [  # condition, parameter
            ("c = ?", "char      "), ("c = ?", "char"), ("c = ?", "CHAR  "),
            ("nc = ?", "nchar     "), ("v = ?", "v"), ("v = ?", "v     "), ("cs = ?", "Case  "),
        ]
        for condition, value in cases:
            with self.subTest(condition=condition, value=value):
                found = cur.execute(f"SELECT id FROM dbo.[{name}] WHERE {condition}", value).fetchall()
                self.assertEqual([tuple(r) for r in found], [(1,)])
        # Still case-sensitive where the collation says so, and the blanks are kept.
        self.assertEqual(cur.execute(f"SELECT COUNT(*) FROM dbo.[{name}] WHERE cs = 'case'").fetchval(), 0)
        self.assertEqual(tuple(cur.execute(f"SELECT c, v FROM dbo.[{name}]").fetchone()), ("char      ", "v  "))

    def test_seventh_fraction_digit_is_stored(self):
        conn = self.connect()
        name = self.table(conn, "id int, d7 datetime2(7), t7 time(7), o7 datetimeoffset(7)")
        cur = conn.cursor()
        cur.execute(f"INSERT INTO dbo.[{name}] VALUES (1, '2024-05-06 07:08:09.1234567', '23:59:59.9999999', "
                    "'2024-05-06 07:08:09.1234567 +02:00'), "
                    "(2, '0001-01-01T00:00:00.0000001', '00:00:00.0000001', '0001-01-01 00:00:00.0000001 -14:00')")
        cur.execute(f"UPDATE dbo.[{name}] SET d7 = '9999-12-31 23:59:59.9999999' WHERE id = 1")
        rows = cur.execute(f"SELECT CAST(d7 AS nvarchar(30)), CAST(t7 AS nvarchar(20)), "
                           f"CAST(o7 AS nvarchar(40)) FROM dbo.[{name}] ORDER BY id").fetchall()
        self.assertEqual([tuple(r) for r in rows],
                         [("9999-12-31 23:59:59.9999999", "23:59:59.9999999", "2024-05-06 07:08:09.1234567 +02:00"),
                          ("0001-01-01 00:00:00.0000001", "00:00:00.0000001", "0001-01-01 00:00:00.0000001 -14:00")])
        # Each is found by its own text, every digit and the offset compared.
        for column, value, id_ in (("d7", "0001-01-01 00:00:00.0000001", 2), ("t7", "23:59:59.9999999", 1),
                                   ("o7", "2024-05-06 07:08:09.1234567 +02:00", 1)):
            with self.subTest(column=column):
                found = cur.execute(f"SELECT id FROM dbo.[{name}] WHERE {column} = '{value}'").fetchall()
                self.assertEqual([r[0] for r in found], [id_])


class TransactionsTest(SqlCase):
    def test_rollback_commit_and_a_second_connection(self):
        conn = self.connect(autocommit=False)
        name = self.table(conn, "id int PRIMARY KEY, v nvarchar(10)", "VALUES (1, N'a')")
        conn.commit()
        other = self.connect().cursor()
        cur = conn.cursor()
        cur.execute(f"UPDATE dbo.[{name}] SET v = N'b' WHERE id = 1")
        self.assertEqual(cur.execute("SELECT @@TRANCOUNT").fetchval(), 1)
        self.assertEqual(other.execute(f"SELECT v FROM dbo.[{name}]").fetchval(), "a")
        conn.rollback()
        self.assertEqual(cur.execute(f"SELECT v FROM dbo.[{name}]").fetchval(), "a")
        cur.execute(f"UPDATE dbo.[{name}] SET v = N'c' WHERE id = 1")
        self.assertEqual(cur.rowcount, 1)
        conn.commit()
        self.assertEqual(other.execute(f"SELECT v FROM dbo.[{name}]").fetchval(), "c")

    def test_timeout_cancels_waitfor(self):
        conn = self.connect()
        conn.timeout = 1
        cur = conn.cursor()
        start = time.monotonic()
        with self.assertRaises(pyodbc.Error):
            cur.execute("WAITFOR DELAY '00:00:30'; SELECT 1")
        self.assertLess(time.monotonic() - start, 10)
        conn.timeout = 0
        self.assertEqual(cur.execute("SELECT 5").fetchval(), 5)


    def test_sessions_creating_tables_at_once_do_not_collide(self):
        # Every new object draws an id from the database's catalog; sessions doing DDL at the
        # same moment must never draw the same one.
        import threading
        failures = []

        def worker(tag):
            try:
                cur = self.connect().cursor()
                for i in range(10):
                    name = f"ddl_{os.getpid()}_{tag}_{i}"
                    cur.execute(f"CREATE TABLE dbo.[{name}] (id int identity primary key, "
                                f"v nvarchar(20) unique)")
                    cur.execute(f"INSERT INTO dbo.[{name}](v) VALUES ('x')")
                    cur.execute(f"DROP TABLE dbo.[{name}]")
            except Exception as e:  # collected so the main thread reports it
                failures.append(f"{tag}: {e}")

        threads = [threading.Thread(target=worker, args=(t,)) for t in "abcd"]
        for t in threads:
            t.start()
        for t in threads:
            t.join(60)
        self.assertEqual(failures, [])


    def test_transaction_that_reads_first_can_still_write(self):
        # A transaction that read before another session committed a write must still be able to
        # write, as under SQL Server's read-committed default.
        a = self.connect(autocommit=False)
        b = self.connect()
        name = self.table(b, "id int primary key, v int", "VALUES (1, 0)")
        other = self.table(b, "id int")
        cur = a.cursor()
        cur.execute(f"SELECT v FROM dbo.[{name}] WHERE id = 1").fetchall()
        b.cursor().execute(f"INSERT INTO dbo.[{other}] VALUES (7)")
        cur.execute(f"UPDATE dbo.[{name}] SET v = 5 WHERE id = 1")
        self.assertEqual(cur.rowcount, 1)
        a.commit()
        self.assertEqual(b.cursor().execute(f"SELECT v FROM dbo.[{name}]").fetchval(), 5)


class CatalogTest(SqlCase):
    def test_catalog_functions(self):
        cur = self.connect().cursor()
        tables = {(t.table_schem, t.table_name, t.table_type)
                  for t in cur.tables(catalog="Shop", tableType="TABLE,VIEW")}
        for expected in [("dbo", "a.b", "TABLE"), ("sales", "Regions", "TABLE"),
                         ("dbo", "CustomerOrders", "VIEW"), ("dbo", "NoKey", "TABLE")]:
            self.assertIn(expected, tables)
        cols = [(c.column_name, c.type_name, c.column_size, c.nullable)
                for c in cur.columns(table="Orders", schema="dbo")]
        self.assertEqual(cols[:4], [("OrderID", "int identity", 10, 0), ("CustomerID", "int", 10, 0),
                                    ("OrderDate", "datetime", 23, 0), ("Amount", "decimal", 10, 0)])
        self.assertEqual([k.column_name for k in cur.primaryKeys(table="Regions", schema="sales")],
                         ["RegionID"])
        self.assertEqual([k.column_name for k in cur.primaryKeys(table="NoKey")], [])
        self.assertIn("ID", [s.column_name for s in cur.statistics(table="Members")])
        self.assertIn("CustomersByCity;1", [p.procedure_name for p in cur.procedures()])
        params = [(c.column_name, c.type_name)
                  for c in cur.procedureColumns(procedure="CustomersByCity")]
        self.assertEqual(params, [("@RETURN_VALUE", "int"), ("@City", "nvarchar")])

    def test_describe_first_result_set_finds_base_table_and_key(self):
        cur = self.connect().cursor()
        cur.execute("EXEC sp_describe_first_result_set @tsql = N'SELECT Name, Qty FROM dbo.NoKey; "
                    "SELECT 1', @params = NULL, @browse_information_mode = 1")
        rows = [(r.name, r.source_table, r.is_part_of_unique_key, r.is_hidden) for r in cur]
        self.assertEqual(rows, [("Name", "NoKey", False, False), ("Qty", "NoKey", False, False)])
        cur.execute("EXEC sp_describe_first_result_set N'SELECT Name FROM sales.Regions', NULL, 1")
        rows = [(r.name, r.source_schema, r.is_part_of_unique_key, r.is_hidden) for r in cur]
        self.assertEqual(rows, [("Name", "sales", False, False), ("RegionID", "sales", True, True)])

    def test_sp_helpuser_lists_users(self):
        cur = self.connect().cursor()
        cur.execute("EXEC sp_helpuser")
        self.assertEqual([d[0] for d in cur.description],
                         ["UserName", "RoleName", "LoginName", "DefDBName", "DefSchemaName",
                          "UserID", "SID"])
        names = [r.UserName for r in cur]
        self.assertEqual(names[:4], ["dbo", "guest", "INFORMATION_SCHEMA", "sys"])
        self.assertIn("manager", names)


if __name__ == "__main__":
    unittest.main()
