# SPDX-License-Identifier: GPL-3.0-or-later
"""The catalog views that scripts read, the DDL that fills them and what install scripts of
sample databases ask of a server: a table keyed to itself, keys switched off and on, sysobjects,
type codes padded as SQL Server pads them, module texts kept as written."""
from __future__ import annotations

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "testserver"))

from engine import Engine  # noqa: E402
from results import Error, ResultSet  # noqa: E402

PASSWORD = "Secret-1"


class CatalogViewsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="tw-catalog-")
        cls.engine = Engine(cls.dir, PASSWORD)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def setUp(self):
        name = "Cat_" + self._testMethodName
        self.engine.create_database(name)
        self.s = self.engine.login("sa", PASSWORD, name)
        self.addCleanup(self.s.close)

    def run_sql(self, sql):
        out = []
        for item in self.s.execute(sql):
            if isinstance(item, ResultSet):
                item = ResultSet(item.columns, list(item.rows))
            out.append(item)
        return out

    def errors(self, sql):
        return [i.number for i in self.run_sql(sql) if isinstance(i, Error)]

    def rows(self, sql):
        items = self.run_sql(sql)
        self.assertEqual([i for i in items if isinstance(i, Error)], [], sql)
        return [tuple(r) for r in [i for i in items if isinstance(i, ResultSet)][0].rows]

    def test_keys_to_itself_and_switched_off(self):
        self.assertEqual(self.errors(
            'CREATE TABLE "Staff" ("Id" int NOT NULL CONSTRAINT "PK_Staff" PRIMARY KEY, '
            '"Boss" int NULL CONSTRAINT "FK_Boss" REFERENCES "dbo"."Staff" ("Id"))'), [])
        self.assertEqual(self.errors("INSERT Staff VALUES (1, 2)"), [547])
        self.assertEqual(self.errors("ALTER TABLE Staff NOCHECK CONSTRAINT ALL"), [])
        self.assertEqual(self.rows("SELECT name, is_disabled FROM sys.foreign_keys"),
                         [("FK_Boss", True)])
        self.assertEqual(self.errors("INSERT Staff VALUES (1, 2); INSERT Staff VALUES (2, NULL)"), [])
        self.assertEqual(self.errors("ALTER TABLE Staff CHECK CONSTRAINT ALL"), [])
        self.assertEqual(self.rows("SELECT is_disabled FROM sys.foreign_keys"), [(False,)])
        self.assertEqual(self.errors("INSERT Staff VALUES (3, 9)"), [547])
        self.assertEqual(self.rows(
            "SELECT k.parent_column_id, k.referenced_column_id, OBJECT_NAME(k.referenced_object_id) "
            "FROM sys.foreign_key_columns k"), [(2, 1, "Staff")])

    def test_type_codes_padded_and_sysobjects(self):
        self.run_sql("CREATE TABLE T (a int)\n")
        self.run_sql("CREATE VIEW V AS SELECT a FROM T")
        cases = [
            ("SELECT name, type FROM sys.objects WHERE type IN ('U')", [("T", "U ")]),
            ("SELECT name FROM sys.objects WHERE type = 'V '", [("V",)]),
            ("SELECT name FROM sysobjects WHERE id = object_id('dbo.T') AND sysstat & 0xf = 3",
             [("T",)]),
            ("SELECT name, xtype FROM sysobjects WHERE id = object_id('dbo.V') AND sysstat & 0xf = 2",
             [("V", "V ")]),
        ]
        for sql, expected in cases:
            with self.subTest(sql=sql):
                self.assertEqual(self.rows(sql), expected)

    def test_modules_kept_as_written(self):
        view = "create view [My View]\n  AS SELECT 1 AS one  -- first\n"
        self.assertEqual(self.errors(view), [])
        self.assertEqual(self.rows("SELECT OBJECT_DEFINITION(OBJECT_ID('dbo.[My View]'))"),
                         [("create view [My View]\n  AS SELECT 1 AS one",)])
        self.assertEqual(self.errors("ALTER VIEW [My View] AS SELECT 2 AS two"), [])
        self.assertEqual(self.rows("SELECT m.definition FROM sys.sql_modules m"),
                         [("CREATE VIEW [My View] AS SELECT 2 AS two",)])
        self.assertEqual(self.errors(
            "CREATE FUNCTION dbo.Twice (@x int) RETURNS int AS BEGIN RETURN @x * 2 END"), [])
        self.assertEqual(self.errors(
            "CREATE FUNCTION dbo.Rows () RETURNS TABLE AS RETURN SELECT 1 AS n"), [])
        self.assertEqual(self.rows("SELECT name, type, type_desc FROM sys.objects "
                                   "WHERE type IN ('FN', 'IF') ORDER BY name"),
                         [("Rows", "IF", "SQL_INLINE_TABLE_VALUED_FUNCTION"),
                          ("Twice", "FN", "SQL_SCALAR_FUNCTION")])
        self.assertEqual(self.errors("DROP FUNCTION dbo.Twice"), [])
        self.run_sql("CREATE TABLE T (a int)")
        self.assertEqual(self.errors("CREATE TRIGGER Tr ON T INSTEAD OF DELETE AS SELECT 1"), [])
        self.assertEqual(self.rows("SELECT t.name, OBJECT_NAME(t.parent_id), t.is_instead_of_trigger, "
                                   "m.definition FROM sys.triggers t JOIN sys.sql_modules m "
                                   "ON m.object_id = t.object_id"),
                         [("Tr", "T", True, "CREATE TRIGGER Tr ON T INSTEAD OF DELETE AS SELECT 1")])
        self.assertEqual(self.errors(
            "CREATE PROCEDURE P @a int, @b nvarchar(10) = N'x' OUTPUT AS SELECT @a"), [])
        self.assertEqual(self.rows("SELECT p.name, p.parameter_id, t.name, p.max_length, p.is_output "
                                   "FROM sys.parameters p JOIN sys.types t "
                                   "ON t.user_type_id = p.user_type_id ORDER BY p.parameter_id"),
                         [("@a", 1, "int", 4, False), ("@b", 2, "nvarchar", 20, True)])

    def test_table_make_up(self):
        self.assertEqual(self.errors(
            "CREATE TABLE T (id int IDENTITY(10, 5) NOT NULL, "
            "code varchar(8) COLLATE Latin1_General_CS_AS NOT NULL, "
            "qty int NULL CONSTRAINT DF_qty DEFAULT 0 CONSTRAINT CK_qty CHECK NOT FOR REPLICATION (qty >= 0), "
            "note nvarchar(max) SPARSE NULL, "
            "twice AS (qty * 2) PERSISTED, "
            "CONSTRAINT PK_T PRIMARY KEY NONCLUSTERED (id DESC), "
            "CONSTRAINT UQ_T UNIQUE CLUSTERED (code, qty DESC))"), [])
        self.assertEqual(self.errors(
            "CREATE UNIQUE INDEX IX_note ON T (qty) INCLUDE (note) WHERE qty > 5"), [])
        self.assertEqual(self.errors("INSERT T (code, qty) VALUES ('a', 1), ('b', 1)"), [])
        self.assertEqual(self.rows("SELECT name, column_id, definition, is_persisted "
                                   "FROM sys.computed_columns"), [("twice", 5, "(qty * 2)", True)])
        self.assertEqual(self.rows("SELECT twice FROM T ORDER BY id"), [(2,), (2,)])
        self.assertEqual(self.errors("INSERT T (code, qty) VALUES ('c', 6), ('d', 6)"), [2601])
        self.assertEqual(self.rows(
            "SELECT name, collation_name, is_sparse, OBJECT_NAME(default_object_id) FROM sys.columns "
            "WHERE object_id = OBJECT_ID('T') ORDER BY column_id"),
            [("id", None, False, None), ("code", "Latin1_General_CS_AS", False, None),
             ("qty", None, False, "DF_qty"), ("note", "SQL_Latin1_General_CP1_CI_AS", True, None),
             ("twice", None, False, None)])
        self.assertEqual(self.rows("SELECT name, definition FROM sys.default_constraints"),
                         [("DF_qty", "(0)")])
        self.assertEqual(self.rows("SELECT name, definition, parent_column_id, is_not_for_replication "
                                   "FROM sys.check_constraints"), [("CK_qty", "(qty >= 0)", 3, True)])
        self.assertEqual(self.rows(
            "SELECT CAST(seed_value AS int), CAST(increment_value AS int) FROM sys.identity_columns"),
            [(10, 5)])
        self.assertEqual(self.rows(
            "SELECT i.name, i.index_id, i.type_desc, i.is_primary_key, i.filter_definition, "
            "k.name, c.key_ordinal, c.is_descending_key, "
            "c.is_included_column FROM sys.indexes i JOIN sys.index_columns c "
            "ON c.object_id = i.object_id AND c.index_id = i.index_id JOIN sys.columns k "
            "ON k.object_id = c.object_id AND k.column_id = c.column_id "
            "ORDER BY i.index_id, c.index_column_id"),
            [("UQ_T", 1, "CLUSTERED", False, None, "code", 1, False, False),
             ("UQ_T", 1, "CLUSTERED", False, None, "qty", 2, True, False),
             ("PK_T", 2, "NONCLUSTERED", True, None, "id", 1, True, False),
             ("IX_note", 3, "NONCLUSTERED", False, "(qty > 5)", "qty", 1, False, False),
             ("IX_note", 3, "NONCLUSTERED", False, "(qty > 5)", "note", 0, False, True)])
        # a dropped default no longer fills its column; the column's other rules stay
        self.assertEqual(self.errors("ALTER TABLE T DROP CONSTRAINT DF_qty"), [])
        self.assertEqual(self.errors("INSERT T (code) VALUES ('e')"), [])
        self.assertEqual(self.rows("SELECT qty FROM T WHERE code = 'e'"), [(None,)])
        self.assertEqual(self.rows("SELECT COUNT(*) FROM sys.default_constraints"), [(0,)])
        self.assertEqual(self.errors("INSERT T (code, qty) VALUES ('f', -1)"), [547])


if __name__ == "__main__":
    unittest.main()
