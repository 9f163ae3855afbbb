# SPDX-License-Identifier: GPL-3.0-or-later
"""The test server's SQL engine, driven directly (no socket): T-SQL translation, result types,
SQL Server's errors and batch behaviour, procedures, catalog procedures and the sample data."""
from __future__ import annotations

import datetime as dt
import decimal
import os
import shutil
import sys
import tempfile
import threading
import time
import unittest
from unittest import mock

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "testserver"))

from engine import Engine  # noqa: E402
from results import (Column, Done, EnvChange, Error, Info, Param, ResultSet,  # noqa: E402
                     ReturnStatus, ReturnValue, SqlError)

PASSWORD = "Secret-1"
_engine = None
_dir = None


def setUpModule():
    global _engine, _dir
    _dir = tempfile.mkdtemp(prefix="tw-engine-")
    _engine = Engine(_dir, PASSWORD, sample=True)


def tearDownModule():
    shutil.rmtree(_dir, ignore_errors=True)


def collect(items):
    """Items of a batch with every result's rows read into a list."""
    out = []
    for item in items:
        if isinstance(item, ResultSet):
            item = ResultSet(item.columns, list(item.rows))
        out.append(item)
    return out


def P(value, name="", type_="nvarchar"):
    return Param(name, value, Column("", type_))


class EngineCase(unittest.TestCase):
    database = "Shop"

    def setUp(self):
        self.s = _engine.login("sa", PASSWORD, self.database)
        self.addCleanup(self.s.close)

    def run_sql(self, sql):
        return collect(self.s.execute(sql))

    def results(self, sql):
        return [i for i in self.run_sql(sql) if isinstance(i, ResultSet)]

    def rows(self, sql):
        items = self.run_sql(sql)
        errors = [i for i in items if isinstance(i, Error)]
        self.assertEqual(errors, [], sql)
        return [i for i in items if isinstance(i, ResultSet)][0].rows

    def value(self, sql):
        return self.rows(sql)[0][0]

    def errors(self, sql):
        return [i.number for i in self.run_sql(sql) if isinstance(i, Error)]


class LoginTest(unittest.TestCase):
    def test_logins(self):
        cases = [
            ("sa", PASSWORD, None, None, "master"),
            ("sa", PASSWORD, "", None, "master"),
            ("SA", PASSWORD, "shop", None, "Shop"),
            ("sa", "wrong", "Shop", (18456, 14, "Login failed for user 'sa'."), None),
            ("bob", PASSWORD, None, (18456, 14, "Login failed for user 'bob'."), None),
            ("sa", PASSWORD, "Nope", (4060, 11, 'Cannot open database "Nope" requested by the '
                                                'login. The login failed.'), None),
        ]
        for user, password, database, error, current in cases:
            with self.subTest(user=user, password=password, database=database):
                if error is None:
                    s = _engine.login(user, password, database)
                    self.assertEqual(s.database, current)
                    s.close()
                else:
                    with self.assertRaises(SqlError) as caught:
                        _engine.login(user, password, database)
                    e = caught.exception
                    self.assertEqual((e.number, e.severity, e.message), error)


class QueryTest(EngineCase):
    def test_translated_queries(self):
        cases = [
            ("SELECT COUNT(*) FROM [dbo].[Customers]", [(300,)]),
            ("SELECT COUNT(*) FROM Shop.dbo.Customers", [(300,)]),
            ("SELECT COUNT(*) FROM Shop..Customers", [(300,)]),
            ('SELECT COUNT(*) FROM "Customers"', [(300,)]),
            ("SELECT [x.y] FROM [dbo].[a.b] WHERE id = 2", [("two",)]),
            ("SELECT Name FROM sales.Regions WHERE RegionID = 1", [("North",)]),
            ("SELECT TOP 2 CustomerID FROM Customers ORDER BY CustomerID DESC", [(300,), (299,)]),
            ("SELECT TOP (1) Customers.CustomerID FROM dbo.Customers ORDER BY 1", [(1,)]),
            ("SELECT TOP 2 * FROM Members ORDER BY ID",
             [(1, "O'Brien, Pat", dt.datetime(2021, 3, 5, 14, 30)),
              (2, "José", dt.datetime(2020, 12, 31))]),
            ("SELECT TOP (1) ID, 2 * 3 FROM Members ORDER BY ID", [(1, 6)]),
            ("SELECT TOP 1 ID * 10 FROM Members ORDER BY ID", [(10,)]),
            ("SELECT dbo.Customers.CustomerID FROM dbo.Customers WHERE CustomerID = 7", [(7,)]),
            ("SELECT c.Name FROM Customers AS c WITH (NOLOCK) WHERE c.CustomerID = 1",
             [("Anna Novak",)]),
            ("SELECT COUNT(*) FROM Members (NOLOCK), Members m (NOLOCK)", [(4,)]),
            ("SELECT CustomerID FROM Customers ORDER BY CustomerID OFFSET 5 ROWS "
             "FETCH NEXT 2 ROWS ONLY", [(6,), (7,)]),
            ("SELECT COUNT(*) FROM VORN.dbo.Parts", [(5,)]),
            ("SELECT 'a' + 'b', N'x' + Name FROM Members WHERE ID = 2", [("ab", "xJosé")]),
            ("SELECT Name + ' / ' + City FROM Customers WHERE CustomerID = 1",
             [("Anna Novak / Lyon",)]),
            ("SELECT 7 / 2, 7 % 3, 7.0 / 2, -7 / 2", [(3, 1, decimal.Decimal("3.500000"), -3)]),
            ("SELECT 5 - -1, 3*-2, 8/-2, 2--1", [(6, -6, -4, 2)]),
            # a decimal with no fraction is stored as an integer; its quotient is still a decimal
            # one, cut (not rounded) at the result's scale
            ("SELECT CAST(36778 AS decimal(12,2)) / 100, 2.0 / 3, "
             "CAST(1.67574 AS decimal(38,10)) / CAST(10000 AS decimal(38,10)), "
             "CAST(-7 AS decimal(5,0)) / 2",
             [(decimal.Decimal("367.7800000000000"), decimal.Decimal("0.666666"),
               decimal.Decimal("0.000167"), decimal.Decimal("-3.5000000"))]),
            ("SELECT '7' + 1, CAST('2024-02-28' AS datetime) + 1, "
             "CAST('2024-03-01' AS datetime) - 1, 10 - 2 - 3",
             [(8, dt.datetime(2024, 2, 29), dt.datetime(2024, 2, 29), 5)]),
            ("SELECT ISNULL(NULL, 5), LEN('ab  '), UPPER('q'), SUBSTRING('abcdef', 2, 3)",
             [(5, 2, "Q", "bcd")]),
            ("SELECT CHARINDEX('c', 'abc'), LEFT('abc', 2), RIGHT('abc', 2), REPLACE('aa', 'a', 'b')",
             [(3, "ab", "bc", "bb")]),
            ("SELECT CASE WHEN 1 = 1 THEN 'yes' ELSE 'no' END, IIF(1 > 2, 1, 2)", [("yes", 2)]),
            ("SELECT CASE WHEN 1 = 1 THEN CASE 2 WHEN 2 THEN 'a' ELSE 'b' END ELSE 'c' END, "
             "CASE (1 + 2) WHEN 3 THEN 10 - -2 ELSE 0 END", [("a", 12)]),
            ("SELECT CAST('12' AS int) + 1, CONVERT(varchar(3), 12345), CAST(2.567 AS decimal(5,2))",
             [(13, "123", decimal.Decimal("2.57"))]),
            ("SELECT DATEADD(day, 1, '2024-02-28'), DATEDIFF(month, '2024-01-31', '2024-03-01'), "
             "YEAR('2024-05-06')", [(dt.datetime(2024, 2, 29), 2, 2024)]),
            ("SELECT DISTINCT Name FROM Customers WHERE Name = 'anna novak'", [("Anna Novak",)]),
            ("SELECT x = 1, 2 AS y, 3 z", [(1, 2, 3)]),
            ("SELECT ID FROM Members WHERE Joined = '2020-12-31' OR '20210305 14:30' = Joined "
             "ORDER BY ID", [(1,), (2,)]),
            ("SELECT ID FROM Members WHERE Joined BETWEEN '03/01/2021' AND 'Mar 6 2021'", [(1,)]),
            ("SELECT COUNT(*) FROM Customers WHERE Name LIKE '[a-b]%' AND Name NOT LIKE 'B%'",
             [(15,)]),
            ("SELECT COUNT(*) FROM sales.Regions WHERE Name LIKE 'N_rth'", [(1,)]),
            ("WITH t AS (SELECT 1 AS n UNION ALL SELECT 2) SELECT SUM(n) FROM t", [(3,)]),
            ("SELECT COUNT(*) FROM Customers c WHERE EXISTS (SELECT 1 FROM Orders o "
             "WHERE o.CustomerID = c.CustomerID AND o.Amount > 990)", [(5,)]),
            ("SELECT DB_NAME(), @@TRANCOUNT, @@ROWCOUNT", [("Shop", 0, 1)]),
            ("SELECT TOP 1 Name, OrderDate FROM dbo.Customers, dbo.Orders WHERE "
             "(dbo.Orders.CustomerID = dbo.Customers.CustomerID) ORDER BY OrderDate, Name",
             [("Anna Novak", dt.datetime(2024, 1, 1, 9, 0))]),
            ('SELECT DISTINCT TOP 1 a."Name", b."OrderDate" FROM Shop.dbo.Customers a, '
             'Shop.dbo.Orders b WHERE (b."CustomerID" = a."CustomerID") ORDER BY b."OrderDate"',
             [("Anna Novak", dt.datetime(2024, 1, 1, 9, 0))]),
            ('Select "x.y" from [dbo].[a.b] WHERE id = 1', [("one",)]),
            ("WITH d AS (SELECT 1 AS n) INSERT INTO #t SELECT n FROM d", None),
            ("SELECT x FROM (SELECT NULL AS x UNION ALL SELECT 'a') q", [(None,), ("a",)]),
            ("SELECT 'it''s; not -- a comment /* nor this */'",
             [("it's; not -- a comment /* nor this */",)]),
        ]
        self.run_sql("CREATE TABLE #t (n int)")
        for sql, expected in cases:
            with self.subTest(sql=sql):
                if expected is None:
                    self.assertEqual(self.errors(sql), [])
                else:
                    self.assertEqual(self.rows(sql), expected)
        self.assertEqual(self.rows("SELECT n FROM #t"), [(1,)])

    def test_column_types(self):
        # (select list, expected (type, length, precision, scale) of each column)
        cases = [
            ("1, 3000000000, 1.50, 1e2", [("int", 0, 0, 0), ("numeric", 0, 10, 0),
                                           ("numeric", 0, 3, 2), ("float", 0, 53, 0)]),
            ("'abc', N'ab', 0x0102, NULL", [("varchar", 3, 0, 0), ("nvarchar", 2, 0, 0),
                                            ("varbinary", 2, 0, 0), ("int", 0, 0, 0)]),
            ("COUNT(*), GETDATE(), NEWID()", [("int", 0, 0, 0), ("datetime", 0, 0, 0),
                                             ("uniqueidentifier", 0, 0, 0)]),
            ("CAST(1 AS bigint), CONVERT(nvarchar(10), 1), CAST(1 AS decimal(9,3))",
             [("bigint", 0, 0, 0), ("nvarchar", 10, 0, 0), ("decimal", 0, 9, 3)]),
            ("Name, City + 'x', SUM(CreditLimit), MAX(CreatedAt)",
             [("nvarchar", 100, 0, 0), ("nvarchar", 51, 0, 0), ("money", 0, 19, 4),
              ("datetime", 0, 0, 0)]),
        ]
        for select, expected in cases:
            with self.subTest(select=select):
                sql = "SELECT %s FROM Customers GROUP BY Name, City" % select \
                    if "Name" in select else "SELECT " + select
                cols = self.results(sql)[0].columns
                self.assertEqual([(c.type, c.length, c.precision, c.scale) for c in cols],
                                 expected)

    def test_table_columns_carry_their_declared_types_and_sources(self):
        cols = self.results("SELECT * FROM AllTypes")[0].columns
        self.assertEqual(len(cols), 32)
        by_name = {c.name: c for c in cols}
        cases = [("c_decimal", "decimal", 0, 18, 4), ("c_numeric", "numeric", 0, 28, 8),
                 ("c_char", "char", 10, 0, 0), ("c_varcharmax", "varchar", -1, 0, 0),
                 ("c_nvarcharmax", "nvarchar", -1, 0, 0), ("c_datetime2", "datetime2", 0, 0, 7),
                 ("c_binary", "binary", 4, 0, 0), ("c_varbinarymax", "varbinary", -1, 0, 0),
                 ("c_uniqueidentifier", "uniqueidentifier", 0, 0, 0)]
        for name, type_, length, precision, scale in cases:
            with self.subTest(column=name):
                c = by_name[name]
                self.assertEqual((c.type, c.length, c.precision, c.scale),
                                 (type_, length, precision, scale))
                self.assertEqual((c.source_schema, c.source_table, c.source_column),
                                 ("dbo", "AllTypes", name))
        self.assertTrue(by_name["id"].key)
        self.assertFalse(by_name["id"].nullable)
        cust = self.results("SELECT c.CustomerID, c.Name, 1 AS k FROM Customers c")[0].columns
        self.assertEqual([(c.identity, c.writable, c.key) for c in cust],
                         [(True, False, True), (False, True, False), (False, False, False)])

    def test_values_of_every_type(self):
        row, nulls = self.rows("SELECT * FROM AllTypes ORDER BY id")
        expected = {
            1: True, 2: 200, 3: -1234, 4: 123456789, 5: 9007199254740993, 6: 1.5,
            8: decimal.Decimal("12345.6789"), 9: decimal.Decimal("1234.56789012"),
            10: decimal.Decimal("922337203685.4775"), 12: dt.date(2024, 2, 29),
            14: dt.datetime(2024, 2, 29, 13, 45, 30, 123000), 18: "char      ",
            22: "nchar     ", 23: "nvarchar ☃", 27: b"\x01\x02\x03\x04", 28: b"\xca\xfe",
        }
        for index, value in expected.items():
            with self.subTest(index=index):
                self.assertEqual(row[index], value)
        self.assertEqual(row[17].utcoffset(), dt.timedelta(hours=2))
        self.assertEqual(str(row[31]).upper(), "6F9619FF-8B86-D011-B42D-00C04FC964FF")
        self.assertEqual(nulls[1:], (None,) * 31)

    def test_multiple_results_and_counts(self):
        items = self.run_sql("SELECT 1; SELECT Name FROM Members ORDER BY ID\n"
                             "UPDATE Members SET Name = Name WHERE ID > 0; SELECT @@ROWCOUNT")
        kinds = [type(i).__name__ for i in items]
        self.assertEqual(kinds, ["ResultSet", "Done", "ResultSet", "Done", "Done", "ResultSet",
                                 "Done"])
        self.assertEqual([i.row_count for i in items if isinstance(i, Done)], [1, 2, 2, 1])
        self.assertEqual(items[5].rows, [(2,)])
        items = self.run_sql("SET NOCOUNT ON; UPDATE Members SET Name = Name")
        self.assertEqual([i.row_count for i in items if isinstance(i, Done)], [None, None])


class ErrorTest(EngineCase):
    def test_errors_and_where_the_batch_goes_on(self):
        # (batch, error numbers in order, whether the final SELECT 'end' ran)
        cases = [
            ("SELECT * FROM Nope; SELECT 'end'", [208], False),
            ("SELECT Nope FROM Customers; SELECT 'end'", [207], False),
            ("SELECT 1/0; SELECT 'end'", [8134], True),
            ("INSERT INTO Members VALUES (1, N'x', GETDATE()); SELECT 'end'", [2627], True),
            ("INSERT INTO Members (ID, Name) VALUES (9, N'x'); SELECT 'end'", [515], True),
            ("INSERT INTO Orders (CustomerID, OrderDate, Amount) VALUES (999, GETDATE(), 1);"
             " SELECT 'end'", [547], True),
            ("DELETE FROM Customers WHERE CustomerID = 1; SELECT 'end'", [547], True),
            ("INSERT INTO Customers (CustomerID, Name) VALUES (5, N'x'); SELECT 'end'", [544],
             True),
            ("INSERT INTO sales.Regions VALUES (9, N'%s', NULL); SELECT 'end'" % ("x" * 60),
             [8152], True),
            ("USE NoSuchDb; SELECT 'end'", [911], False),
            ("EXEC NoSuchProc; SELECT 'end'", [2812], True),
            ("RAISERROR('custom %s %d', 16, 1, 'text', 5); SELECT 'end'", [50000], True),
            ("SELECT FROM WHERE", [156], False),
            ("MERGE Customers AS t USING Orders AS s ON 1 = 0 WHEN MATCHED THEN DELETE;",
             [40001], False),
            ("COMMIT", [3902], False),
            ("SELECT 1\nGO\nSELECT 'end'", [102], False),
            ("SELECT 'end'; SELECT (1", [102], False),         # nothing runs: checked first
            ("SELECT 'end'; 5", [102], False),
        ]
        for sql, numbers, goes_on in cases:
            with self.subTest(sql=sql):
                items = self.run_sql(sql)
                self.assertEqual([i.number for i in items if isinstance(i, Error)], numbers)
                ran = any(isinstance(i, ResultSet) and i.rows == [("end",)] for i in items)
                self.assertEqual(ran, goes_on)

    def test_error_texts(self):
        cases = [
            ("SELECT * FROM dbo.Nope", "Invalid object name 'dbo.Nope'."),
            ("SELECT * FROM [Shop].[dbo].[Nope]", "Invalid object name 'Shop.dbo.Nope'."),
            ("SELECT Nope FROM Customers", "Invalid column name 'Nope'."),
            ("USE Nope", "Database 'Nope' does not exist. Make sure that the name is entered "
                         "correctly."),
            ("EXEC dbo.Nope", "Could not find stored procedure 'dbo.Nope'."),
            ("INSERT INTO Members VALUES (2, N'x', GETDATE())",
             "Violation of PRIMARY KEY constraint '"),
            ("INSERT INTO Members VALUES (2, N'x', GETDATE())",
             "Cannot insert duplicate key in object 'dbo.Members'. The duplicate key value is "
             "(2)."),
            ("INSERT INTO Members (ID, Name) VALUES (9, N'x')",
             "Cannot insert the value NULL into column 'Joined', table 'Shop.dbo.Members'; "
             "column does not allow nulls. INSERT fails."),
        ]
        for sql, text in cases:
            with self.subTest(sql=sql):
                messages = [i.message for i in self.run_sql(sql) if isinstance(i, Error)]
                self.assertEqual(len(messages), 1)
                self.assertIn(text, messages[0])

    def test_statement_level_errors_end_with_3621(self):
        items = self.run_sql("INSERT INTO Members VALUES (1, N'x', GETDATE())")
        self.assertEqual([type(i) for i in items], [Error, Info, Done])
        self.assertEqual((items[1].number, items[1].severity), (3621, 0))
        self.assertTrue(items[2].error)

    def test_failed_statement_changes_nothing(self):
        self.run_sql("INSERT INTO sales.Regions VALUES (7, N'West', NULL), (1, N'Dup', NULL)")
        self.assertEqual(self.value("SELECT COUNT(*) FROM sales.Regions WHERE RegionID = 7"), 0)

    def test_type_checks_refuse_wrong_values(self):
        for sql in ("INSERT INTO Members VALUES ('abc', N'x', GETDATE())",
                    "UPDATE AllTypes SET c_tinyint = 300 WHERE id = 2"):
            with self.subTest(sql=sql):
                self.assertEqual(len(self.errors(sql)), 1)


class ScriptTest(EngineCase):
    database = "master"

    def test_ddl_identity_and_transactions(self):
        self.run_sql("CREATE DATABASE ScriptDb")
        self.addCleanup(lambda: _engine.drop_database("ScriptDb"))
        items = self.run_sql("USE ScriptDb")
        self.assertEqual(items[0], EnvChange("ScriptDb", "master"))
        self.assertEqual((items[1].number, items[1].message),
                         (5701, "Changed database context to 'ScriptDb'."))
        self.assertEqual(self.errors(
            "CREATE TABLE dbo.T (id int IDENTITY(10, 5) PRIMARY KEY, name varchar(10) NOT NULL "
            "UNIQUE, made datetime DEFAULT GETDATE());"
            "INSERT INTO T (name) VALUES ('a'), ('b'); INSERT T VALUES ('c', NULL)"), [])
        self.assertEqual(self.rows("SELECT id, name FROM T ORDER BY id; "),
                         [(10, "a"), (15, "b"), (20, "c")])
        self.assertEqual(self.value("SELECT SCOPE_IDENTITY()"), 20)
        self.run_sql("UPDATE T SET made = '2024-02-29T08:00:00' WHERE id = 10;"
                     "UPDATE T SET made = '20240301' WHERE id = 15")
        self.assertEqual(self.rows("SELECT id FROM T WHERE made >= '2024-02-29 08:00:00' AND "
                                   "made < '2024-03-02' ORDER BY id"), [(10,), (15,)])
        self.assertEqual(self.errors("UPDATE T SET made = 'soon' WHERE id = 10"), [241])
        # datetime keeps whole 1/300 seconds, as SQL Server stores it
        self.run_sql("UPDATE T SET made = '2024-01-01 10:00:00.005' WHERE id = 10")
        self.assertEqual(self.value("SELECT made FROM T WHERE id = 10"),
                         dt.datetime(2024, 1, 1, 10, 0, 0, 7000))
        self.assertEqual(self.errors("INSERT INTO T (name) VALUES ('a')"), [2627])
        self.run_sql("BEGIN TRAN; DELETE FROM T")
        self.assertEqual(self.value("SELECT @@TRANCOUNT"), 1)
        self.run_sql("ROLLBACK")
        self.assertEqual(self.value("SELECT COUNT(*) FROM T"), 3)
        items = self.run_sql("SET XACT_ABORT ON; BEGIN TRAN; DELETE FROM T WHERE id = 10; "
                             "INSERT INTO T (name) VALUES ('b'); SELECT 'not reached'")
        self.run_sql("SET XACT_ABORT OFF")
        self.assertEqual([i.number for i in items if isinstance(i, Error)], [2627])
        self.assertFalse(any(isinstance(i, ResultSet) for i in items))
        self.assertEqual(self.rows("SELECT @@TRANCOUNT, COUNT(*) FROM T"), [(0, 3)])
        self.run_sql("SET IDENTITY_INSERT T ON; INSERT INTO T (id, name) VALUES (100, 'x');"
                     "SET IDENTITY_INSERT T OFF; INSERT INTO T (name) VALUES ('y')")
        self.assertEqual(self.value("SELECT MAX(id) FROM T"), 105)
        self.assertEqual(self.errors("SELECT id, name + '!' AS shout INTO #copy FROM T "
                                     "WHERE id < 20"), [])
        copy = self.results("SELECT * FROM #copy ORDER BY id")[0]
        self.assertEqual([(c.name, c.type, c.length) for c in copy.columns],
                         [("id", "int", 0), ("shout", "varchar", 11)])
        self.assertEqual(copy.rows, [(10, "a!"), (15, "b!")])
        self.assertEqual(self.errors("CREATE INDEX IX_name ON dbo.T (name DESC); "
                                     "DROP INDEX IX_name ON dbo.T; DROP INDEX T.IX_name"), [3701])
        self.run_sql("CREATE OR ALTER VIEW dbo.V AS SELECT 1 AS one")
        self.run_sql("CREATE OR ALTER VIEW dbo.V AS SELECT name FROM T WHERE id < 20")
        self.assertEqual(self.rows("SELECT * FROM V ORDER BY name"), [("a",), ("b",)])
        self.run_sql("ALTER VIEW dbo.V AS SELECT id FROM T WHERE id = 10")
        self.assertEqual(self.rows("SELECT * FROM V"), [(10,)])
        self.assertEqual(self.errors("ALTER VIEW dbo.Nope AS SELECT 1 AS x"), [208])
        self.assertEqual(self.errors("DROP VIEW V; DROP TABLE T; SELECT * FROM T"), [208])

    def test_transaction_survives_a_database_dropped_meanwhile(self):
        # BEGIN TRAN takes every database in; one dropped by another session between the list
        # and the attach must not fail a transaction that never named it.
        listed = _engine.database_list()
        ghost = ("Dropped_Meanwhile", os.path.join(_dir, "gone.sqlite"), 999)
        with mock.patch.object(_engine, "database_list", return_value=listed + [ghost]):
            self.assertEqual(self.errors("BEGIN TRAN; SELECT 1; COMMIT"), [])
        self.assertEqual(self.errors("USE Dropped_Meanwhile"), [911])

    def test_alter_table(self):
        self.run_sql("CREATE DATABASE AlterDb")
        self.addCleanup(lambda: _engine.drop_database("AlterDb"))
        self.run_sql("USE AlterDb; CREATE TABLE P (id int NOT NULL, code varchar(5));"
                     "CREATE TABLE C (id int IDENTITY PRIMARY KEY, pid int, at datetime);"
                     "INSERT INTO P VALUES (1, 'a'), (2, 'b');"
                     "INSERT INTO C (pid, at) VALUES (1, '2024-01-01'), (2, '2024-01-02')")
        cases = [  # (statement, errors, check query, expected rows)
            ("ALTER TABLE dbo.P ADD CONSTRAINT PK_P PRIMARY KEY (id)", [],
             "EXEC sp_pkeys P", [("AlterDb", "dbo", "P", "id", 1, "PK_P")]),
            ("ALTER TABLE C WITH CHECK ADD CONSTRAINT FK_C_P FOREIGN KEY (pid) REFERENCES P (id)",
             [], "SELECT COUNT(*) FROM C", [(2,)]),
            ("INSERT INTO C (pid) VALUES (9)", [547], "SELECT COUNT(*) FROM C", [(2,)]),
            ("ALTER TABLE P ADD CONSTRAINT UQ_code UNIQUE (code); INSERT INTO P VALUES (3, 'a')",
             [2627], "SELECT COUNT(*) FROM P", [(2,)]),
            ("ALTER TABLE C ADD note nvarchar(10) NULL; ALTER TABLE C DROP CONSTRAINT FK_C_P;"
             "INSERT INTO C (pid, note) VALUES (9, N'free')", [],
             "SELECT id, pid, note FROM C WHERE pid = 9", [(3, 9, "free")]),
            ("ALTER TABLE C DROP COLUMN note", [], "SELECT * FROM C WHERE id = 1",
             [(1, 1, dt.datetime(2024, 1, 1))]),
            ("ALTER TABLE P ALTER COLUMN code varchar(1) NOT NULL; "
             "ALTER TABLE P ALTER COLUMN code varchar(3) NOT NULL; INSERT INTO P VALUES (4, 'xyz')",
             [], "SELECT code FROM P ORDER BY id", [("a",), ("b",), ("xyz",)]),
            ("INSERT INTO P VALUES (5, NULL)", [515], "SELECT COUNT(*) FROM P", [(3,)]),
            ("ALTER TABLE P ALTER COLUMN code char(2)", [8152], "SELECT COUNT(*) FROM P", [(3,)]),
            ("ALTER TABLE C ADD CONSTRAINT FK_again FOREIGN KEY (pid) REFERENCES P (id)", [547],
             "SELECT COUNT(*) FROM C", [(3,)]),
        ]
        for sql, errors, check, expected in cases:
            with self.subTest(sql=sql):
                self.assertEqual(self.errors(sql), errors)
                self.assertEqual(self.rows(check), expected)
        self.assertEqual(self.errors(
            "CREATE TABLE K (id int PRIMARY KEY, pid int REFERENCES P (id) ON DELETE CASCADE);"
            "INSERT INTO K VALUES (1, 1), (2, 2); DELETE FROM C; DELETE FROM P WHERE id = 1"), [])
        self.assertEqual(self.rows("SELECT id FROM K"), [(2,)])

    def test_try_catch(self):
        self.run_sql("USE Shop")
        items = self.run_sql(
            "BEGIN TRY SELECT 1 AS before; INSERT INTO Members VALUES (1, N'x', GETDATE()); "
            "SELECT 'skipped' END TRY "
            "BEGIN CATCH SELECT ERROR_NUMBER(), ERROR_SEVERITY() END CATCH; SELECT 'after'")
        self.assertEqual([i.number for i in items if isinstance(i, (Error, Info))], [])
        self.assertEqual([i.rows for i in items if isinstance(i, ResultSet)],
                         [[(1,)], [(2627, 14)], [("after",)]])
        items = self.run_sql("BEGIN TRY SELECT 1/0 END TRY BEGIN CATCH THROW; END CATCH; "
                             "SELECT 'after'")
        self.assertEqual([i.number for i in items if isinstance(i, Error)], [8134])
        self.assertFalse(any(isinstance(i, ResultSet) for i in items))

    def test_update_and_delete_with_joined_sources(self):
        self.run_sql("USE Shop; BEGIN TRAN")
        self.addCleanup(self.run_sql, "ROLLBACK")
        cork = self.value("SELECT COUNT(*) FROM Orders o JOIN Customers c ON c.CustomerID = "
                          "o.CustomerID WHERE c.City = 'Cork'")
        cases = [
            ("UPDATE o SET o.Notes = N'cork' FROM dbo.Orders o JOIN dbo.Customers c "
             "ON c.CustomerID = o.CustomerID WHERE c.City = 'Cork'",
             "SELECT COUNT(*) FROM Orders WHERE Notes = N'cork'", cork),
            ("UPDATE Orders SET Shipped = 1 FROM Orders WHERE OrderID = 1001",
             "SELECT Shipped FROM Orders WHERE OrderID = 1001", True),
            ("DELETE o FROM Orders AS o INNER JOIN Customers c ON c.CustomerID = o.CustomerID "
             "WHERE c.City = 'Cork'", "SELECT COUNT(*) FROM Orders", 500 - cork),
        ]
        for sql, check, expected in cases:
            with self.subTest(sql=sql):
                items = self.run_sql(sql)
                self.assertEqual([i.number for i in items if isinstance(i, Error)], [])
                self.assertEqual(self.value(check), expected)
        self.assertEqual(self.errors("UPDATE o SET Notes = NULL FROM Orders o LEFT JOIN "
                                     "Customers c ON c.CustomerID = o.CustomerID"), [40001])

    def test_exported_scripts_run(self):
        """Scripts the program's export writes (dates as month/day/year) load back."""
        self.run_sql("USE Shop; CREATE TABLE dbo.MEMBERS2 (ID int PRIMARY KEY, Name nvarchar(50), "
                     "Joined datetime)")
        self.addCleanup(self.run_sql, "USE Shop; DROP TABLE dbo.MEMBERS2")
        batches = ["DELETE FROM [MEMBERS2]",
                   "INSERT INTO [MEMBERS2] (\"ID\", \"Name\", \"Joined\")\r\n"
                   "VALUES (1,'O''Brien, Pat','03/05/2021')",
                   "INSERT INTO MEMBERS2 (ID, Name, Joined)\nVALUES (2,'José','12/31/2020')",
                   "UPDATE [MEMBERS2] SET \"Name\" = 'Pat', \"Joined\" = 'Mar 6 2021 2:30PM' "
                   "WHERE \"ID\" = 1"]
        for sql in batches:
            with self.subTest(sql=sql):
                self.assertEqual(self.errors(sql), [])
        self.assertEqual(self.rows("SELECT * FROM MEMBERS2 ORDER BY ID"),
                         [(1, "Pat", dt.datetime(2021, 3, 6, 14, 30)),
                          (2, "José", dt.datetime(2020, 12, 31))])

    def test_control_flow_variables_and_procedures(self):
        self.run_sql("USE Shop")
        items = self.run_sql(
            "DECLARE @n int = 0, @s nvarchar(20);"
            "WHILE @n < 3 BEGIN SET @n = @n + 1; IF @n = 2 PRINT 'two' END;"
            "SELECT @s = Name FROM Members WHERE ID = 1;"
            "IF OBJECT_ID('dbo.Members') IS NOT NULL SELECT @n, @s ELSE SELECT 'missing'")
        self.assertIn(Info(0, "two", 1, 0), items)
        self.assertEqual([i.rows for i in items if isinstance(i, ResultSet)],
                         [[(3, "O'Brien, Pat")]])
        items = self.run_sql("EXEC dbo.CustomersByCity @City = N'Graz'")
        result = [i for i in items if isinstance(i, ResultSet)][0]
        self.assertEqual({r[2] for r in result.rows}, {"Graz"})
        self.assertIn(ReturnStatus(0), items)
        self.run_sql("CREATE PROCEDURE dbo.Twice @x int, @y int OUTPUT AS SET @y = @x * 2; "
                     "RETURN 7")
        self.addCleanup(self.run_sql, "DROP PROCEDURE dbo.Twice")
        items = self.run_sql("DECLARE @r int, @rc int; EXEC @rc = dbo.Twice 21, @r OUTPUT; "
                             "SELECT @r, @rc")
        self.assertEqual([i.rows for i in items if isinstance(i, ResultSet)], [[(42, 7)]])


class RpcTest(EngineCase):
    def call(self, proc, *params):
        return collect(self.s.call(proc, list(params)))

    def test_sp_executesql_binds_values(self):
        tricky = "x' OR 1=1 --"
        items = self.call("sp_executesql",
                          P("SELECT COUNT(*) FROM Customers WHERE Name = @n OR CustomerID = @id"),
                          P("@n nvarchar(50), @id int"), P(tricky, "@n"), P(3, "@id", "int"))
        self.assertEqual([i.rows for i in items if isinstance(i, ResultSet)], [[(1,)]])
        items = self.call("sp_executesql", P("SELECT @P1 + 1, @P2"), P("@P1 int,@P2 varchar(5)"),
                          P(41, type_="int"), P(None))
        self.assertEqual([i.rows for i in items if isinstance(i, ResultSet)], [[(42, None)]])
        self.assertEqual([i.number for i in self.call("sp_executesql", P("SELECT @P1"),
                                                      P("@P1 int"))
                          if isinstance(i, Error)], [8178])

    def test_prepare_execute_unprepare(self):
        items = self.call("sp_prepare", P(None, "@handle", "int"), P("@P1 int"),
                          P("SELECT Name, Joined FROM Members WHERE ID = @P1"), P(1, type_="int"))
        meta = [i for i in items if isinstance(i, ResultSet)][0]
        self.assertEqual([(c.name, c.type) for c in meta.columns],
                         [("Name", "nvarchar"), ("Joined", "datetime")])
        self.assertEqual(meta.rows, [])
        handle = [i for i in items if isinstance(i, ReturnValue)][0].value
        rows = [i.rows for i in self.call("sp_execute", P(handle, type_="int"),
                                          P(2, type_="int")) if isinstance(i, ResultSet)]
        self.assertEqual(rows, [[("José", dt.datetime(2020, 12, 31))]])
        self.call("sp_unprepare", P(handle, type_="int"))
        self.assertEqual([i.number for i in self.call("sp_execute", P(handle, type_="int"))
                          if isinstance(i, Error)], [8179])

    def test_describe_first_result_set(self):
        items = self.call("sp_describe_first_result_set",
                          P("SELECT Name, City FROM dbo.Customers WHERE City = @c", "@tsql"),
                          P("@c nvarchar(50)", "@params"),
                          P(1, "@browse_information_mode", "tinyint"))
        result = [i for i in items if isinstance(i, ResultSet)][0]
        names = [c.name for c in result.columns]
        rows = [dict(zip(names, r)) for r in result.rows]
        picked = [(r["is_hidden"], r["name"], r["system_type_name"], r["source_table"],
                   r["is_part_of_unique_key"], r["is_identity_column"]) for r in rows]
        self.assertEqual(picked, [
            (False, "Name", "nvarchar(100)", "Customers", False, False),
            (False, "City", "nvarchar(50)", "Customers", False, False),
            (True, "CustomerID", "int", "Customers", True, True)])
        plain = self.call("sp_describe_first_result_set", P("SELECT 1 AS one", "@tsql"))
        row = [i for i in plain if isinstance(i, ResultSet)][0].rows
        self.assertEqual(len(row), 1)

    def test_catalog_procedures(self):
        def rows(proc, *params):
            return [r for i in self.call(proc, *params) if isinstance(i, ResultSet)
                    for r in i.rows]
        databases = rows("sp_tables", P("", "@table_name"), P("", "@table_owner"),
                         P("%", "@table_qualifier"))
        self.assertEqual([r[0] for r in databases], ["master", "Shop", "VORN"])
        tables = rows("sp_tables", P("%", "@table_name"), P("dbo", "@table_owner"),
                      P("Shop", "@table_qualifier"), P("'TABLE','VIEW'", "@table_type"))
        self.assertIn(("Shop", "dbo", "a.b", "TABLE", None), tables)
        self.assertIn(("Shop", "dbo", "CustomerOrders", "VIEW", None), tables)
        columns = rows("sp_columns", P("Members", "@table_name"))
        self.assertEqual([(r[3], r[5], r[6], r[10]) for r in columns],
                         [("ID", "int", 10, 0), ("Name", "nvarchar", 50, 0),
                          ("Joined", "datetime", 23, 0)])
        keys = rows("sp_pkeys", P("Orders", "@table_name"))
        self.assertEqual([(r[3], r[4]) for r in keys], [("OrderID", 1)])
        stats = rows("sp_statistics", P("Orders", "@table_name"))
        self.assertEqual([r[8] for r in stats if r[6] != 0], ["OrderID"])
        users = rows("sp_helpuser")
        self.assertEqual([r[0] for r in users][:4], ["dbo", "guest", "INFORMATION_SCHEMA", "sys"])
        self.assertIn("clerk", [r[0] for r in users])

    def test_system_views(self):
        cases = [
            ("SELECT name FROM sys.databases ORDER BY database_id", [("master",), ("Shop",),
                                                                    ("VORN",)]),
            ("SELECT s.name FROM sys.tables t JOIN sys.schemas s ON s.schema_id = t.schema_id "
             "WHERE t.name = 'Regions'", [("sales",)]),
            ("SELECT name FROM sys.views", [("CustomerOrders",)]),
            ("SELECT c.name FROM sys.columns c JOIN sys.tables t ON t.object_id = c.object_id "
             "WHERE t.name = 'Members' ORDER BY c.column_id", [("ID",), ("Name",), ("Joined",)]),
            ("SELECT TABLE_TYPE FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = 'a.b'",
             [("BASE TABLE",)]),
            ("SELECT DATA_TYPE, CHARACTER_MAXIMUM_LENGTH FROM INFORMATION_SCHEMA.COLUMNS "
             "WHERE TABLE_NAME = 'Members' AND COLUMN_NAME = 'Name'", [("nvarchar", 50)]),
        ]
        for sql, expected in cases:
            with self.subTest(sql=sql):
                self.assertEqual(self.rows(sql), expected)


class SampleTest(EngineCase):
    def test_pictures_and_keyless_duplicates(self):
        rows = self.rows("SELECT PictureKind, Picture FROM Products ORDER BY ProductID")
        signatures = {"bmp": b"BM", "png": b"\x89PNG\r\n\x1a\n", "gif": b"GIF8",
                      "jpeg-jfif": b"\xff\xd8\xff\xe0\x00\x10JFIF", "jpeg-exif": b"\xff\xd8\xff\xe1"}
        kinds = {kind: data for kind, data in rows if kind}
        for kind, signature in signatures.items():
            with self.subTest(kind=kind):
                self.assertTrue(kinds[kind].startswith(signature))
        self.assertEqual(kinds["jpeg-exif"][6:10], b"Exif")
        self.assertFalse(kinds["text"].startswith((b"BM", b"\x89PNG", b"GIF8", b"\xff\xd8")))
        self.assertEqual(self.rows("SELECT Name, Qty, COUNT(*) FROM NoKey GROUP BY Name, Qty "
                                   "HAVING COUNT(*) > 1"), [("apple", 1, 2)])


class CancelTest(EngineCase):
    def test_interrupt_stops_waitfor(self):
        timer = threading.Timer(0.3, self.s.interrupt)
        timer.start()
        start = time.monotonic()
        items = self.run_sql("WAITFOR DELAY '00:00:20'; SELECT 1")
        self.assertLess(time.monotonic() - start, 5)
        self.assertFalse(any(isinstance(i, ResultSet) for i in items))
        self.assertEqual(self.value("SELECT 2"), 2)

    def test_unread_rows_do_not_hold_an_old_snapshot(self):
        other = _engine.login("sa", PASSWORD, "Shop")
        self.addCleanup(other.close)
        result = [i for i in self.s.execute("SELECT a.CustomerID FROM Customers a, Customers b")
                  if isinstance(i, ResultSet)][0]
        next(iter(result.rows))                        # the client reads one row and stops
        collect(other.execute("UPDATE sales.Regions SET Manager = N'Di' WHERE RegionID = 3"))
        self.assertEqual(self.errors("UPDATE sales.Regions SET Manager = NULL WHERE RegionID = 3"),
                         [])
        self.assertEqual(self.value("SELECT COUNT(*) FROM sales.Regions WHERE Manager IS NULL"), 1)

    def test_second_session_sees_committed_changes(self):
        other = _engine.login("sa", PASSWORD, "Shop")
        self.addCleanup(other.close)
        self.run_sql("BEGIN TRAN; UPDATE sales.Regions SET Manager = N'Cy' WHERE RegionID = 3")
        self.assertEqual(collect(other.execute(
            "SELECT Manager FROM sales.Regions WHERE RegionID = 3"))[0].rows, [(None,)])
        self.run_sql("ROLLBACK")


if __name__ == "__main__":
    unittest.main()
