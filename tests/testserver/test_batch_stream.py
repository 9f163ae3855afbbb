# SPDX-License-Identifier: GPL-3.0-or-later
"""A batch's answer token by token, as SQL Server sends it: a DONE for every statement but a
declaration (with a count only where SQL Server gives one), messages and errors with their
lines, which errors end the batch, XACT_ABORT, and messages that leave while the batch still
runs. Read on a raw socket: the driver manager hides what follows a failed statement."""
from __future__ import annotations

import time
import unittest

from test_protocol import RUN_DIR, ServerCase, unique_name
from tds_stream import StreamClient, describe

# batch, its answer (see tds_stream.describe)
BATCHES = [
    ("SET NOCOUNT OFF\nDECLARE @n int\nSELECT 1 UNION ALL SELECT 2\nSET @n = 5\nSELECT @n = 7\n"
     "PRINT 'p'\nRAISERROR('r', 0, 1)\nWAITFOR DELAY '00:00:00'",
     ["DONE more", "rows 2", "DONE more count=2", "DONE more", "DONE more count=1",
      "info 0 line 6", "DONE more", "info 50000 line 7", "DONE more", "DONE"]),
    ("SET NOCOUNT ON; CREATE TABLE #t (id int); INSERT #t VALUES (1), (2)\n"
     "UPDATE #t SET id = id + 1; SELECT id FROM #t",
     ["DONE more", "DONE more", "DONE more", "DONE more", "rows 2", "DONE"]),
    ("CREATE TABLE #w (i int)\nDECLARE @i int = 0\nWHILE @i < 2\nBEGIN\n  INSERT #w VALUES (@i)\n"
     "  SET @i += 1\nEND\nIF @i = 2 SELECT COUNT(*) FROM #w ELSE PRINT 'no'",
     ["DONE more", "DONE more count=1", "DONE more", "DONE more count=1", "DONE more",
      "rows 1", "DONE count=1"]),
    ("BEGIN TRAN\nCOMMIT\nUSE master",
     ["DONE more", "DONE more", "info 5701 line 3", "DONE"]),
    # statement-level errors: the statement ends, the batch goes on
    ("SELECT 1\nSELECT 2\nSELECT 1/0\nSELECT 3",
     ["rows 1", "DONE more count=1", "rows 1", "DONE more count=1", "error 8134 line 3",
      "DONE more error", "rows 1", "DONE count=1"]),
    ("CREATE TABLE #k (id int PRIMARY KEY)\nINSERT #k VALUES (1)\nINSERT #k VALUES (1)\n"
     "SELECT COUNT(*) FROM #k",
     ["DONE more", "DONE more count=1", "error 2627 line 3", "info 3621 line 3",
      "DONE more error", "rows 1", "DONE count=1"]),
    ("CREATE TABLE #c (v int CHECK (v > 0), w int NOT NULL)\nINSERT #c VALUES (0, 1)\n"
     "INSERT #c VALUES (1, NULL)\nSELECT 'after'",
     ["DONE more", "error 547 line 2", "info 3621 line 2", "DONE more error",
      "error 515 line 3", "info 3621 line 3", "DONE more error", "rows 1", "DONE count=1"]),
    ("SELECT 1\nSELECT CAST('x' AS int)\nSELECT 3",
     ["rows 1", "DONE more count=1", "error 245 line 2", "info 3621 line 2",
      "DONE more error", "rows 1", "DONE count=1"]),
    # an unknown table is found when its statement runs, and ends the batch
    ("SELECT 1\nSELECT * FROM tw_no_such_table\nSELECT 3",
     ["rows 1", "DONE more count=1", "error 208 line 2", "DONE error"]),
    # a syntax error anywhere: nothing of the batch runs
    ("SELECT 1\nPRINT 'x'\nSELECT 1 +* 2\nSELECT 3", ["error 102 line 3", "DONE error"]),
    ("PRINT 'x'\nIF 1 = 1\n  SELECT * FROM WHERE", ["error 156 line 3", "DONE error"]),
    ("PRINT 'x'\nINSERT INTO #nope VALUES (1,\n2))", ["error 102 line 3", "DONE error"]),
    ("PRINT 'x'\nSELECT (1", ["error 102 line 2", "DONE error"]),
    ("PRINT 'a'\nELSE PRINT 'b'", ["error 156 line 2", "DONE error"]),
    ("DECLARE @x int\nWHILE 1 = 1\nBEGIN\n  SET @x = 1 +\nEND", ["error 102 line 4", "DONE error"]),
    ("PRINT 'a'\nDECLARE @a int = (1 +)", ["error 102 line 2", "DONE error"]),
    # a variable must be declared above its first use
    ("PRINT 'a'\nRAISERROR('%d', 0, 1, @late)\nDECLARE @late int",
     ["error 137 line 2", "DONE error"]),
    # XACT_ABORT: any error ends the batch (and the transaction, see below)
    ("SET XACT_ABORT ON\nSELECT 1/0\nSELECT 'after'",
     ["DONE more", "error 8134 line 2", "DONE error"]),
]


@unittest.skipUnless(RUN_DIR, "TARNWELL_TEST_SERVER_DIR is not set (run through ctest)")
class BatchAnswerTest(ServerCase):
    def client(self) -> StreamClient:
        client = StreamClient(self.port, self.password)
        self.addCleanup(client.close)
        return client

    def test_each_statement_has_its_done_and_errors_their_lines(self):
        for sql, expected in BATCHES:
            with self.subTest(sql=sql):
                self.assertEqual(describe(self.client().run(sql)), expected)

    def test_xact_abort_rolls_back_and_ends_the_batch(self):
        # the error comes from the first row, and from a row after rows already sent
        for failing in ("SELECT 1/0", "SELECT i, 10 / (2 - i) FROM #x ORDER BY i"):
            with self.subTest(failing=failing):
                client = self.client()
                client.run("CREATE TABLE #x (i int); INSERT #x VALUES (1), (2)")
                tokens = client.run(f"SET XACT_ABORT ON\nBEGIN TRAN\nINSERT #x VALUES (3)\n"
                                    f"{failing}\nSELECT 'after'")
                self.assertIn("error 8134 line 4", describe(tokens))
                self.assertNotIn([("after",)], [t[1] for t in tokens if t[0] == "rows"])
                self.assertEqual(client.run("SELECT @@TRANCOUNT, COUNT(*) FROM #x")[0][1],
                                 [(0, 2)])
        client = self.client()
        client.run("CREATE TABLE #x (i int PRIMARY KEY)")
        tokens = client.run("SET XACT_ABORT OFF\nBEGIN TRAN\nINSERT #x VALUES (1)\n"
                            "INSERT #x VALUES (1)\nCOMMIT")
        self.assertIn("error 2627 line 4", describe(tokens))
        self.assertEqual(client.run("SELECT @@TRANCOUNT, COUNT(*) FROM #x")[0][1], [(0, 1)])

    def test_procedure_lines_done_in_proc_and_its_end(self):
        name = unique_name("proc")
        client = self.client()
        client.run(f"CREATE PROCEDURE dbo.[{name}] AS\nBEGIN\n  PRINT 'in'\n  SELECT 1/0\n"
                   f"  SELECT 2\nEND")
        self.addCleanup(lambda: self.client().run(f"DROP PROCEDURE dbo.[{name}]"))
        self.assertEqual(describe(client.run(f"EXEC dbo.[{name}]\nSELECT 'after'")),
                         ["info 0 line 3", "DONEINPROC more", "error 8134 line 4",
                          "DONEINPROC more error", "rows 1", "DONEINPROC more count=1",
                          "status 0", "DONEPROC more", "rows 1", "DONE count=1"])
        # under XACT_ABORT the error ends the caller's batch too
        self.assertEqual(describe(client.run(f"SET XACT_ABORT ON\nEXEC dbo.[{name}]\n"
                                             f"SELECT 'after'")),
                         ["DONE more", "info 0 line 3", "DONEINPROC more", "error 8134 line 4",
                          "DONE error"])

    def test_messages_leave_while_the_batch_runs(self):
        client = self.client()
        started = time.monotonic()
        tokens = client.timed("DECLARE @i int = 0; WHILE @i < 3 BEGIN RAISERROR('step %d', 0, 1, "
                              "@i) WITH NOWAIT; WAITFOR DELAY '00:00:01'; SET @i += 1 END")
        ended = tokens[-1][0]
        steps = [(at, t[2]) for at, t in tokens if t[0] == "info"]
        self.assertEqual([text for _, text in steps], ["step 0", "step 1", "step 2"])
        self.assertGreater(ended - started, 2.5)
        self.assertLess(steps[0][0] - started, 0.8)          # not held back by the waits
        self.assertGreater(steps[1][0] - steps[0][0], 0.5)
        self.assertGreater(ended - steps[2][0], 0.5)
        # each message's DONE comes with it: that is what lets a driver hand it over
        after_first = tokens[[t for _, t in tokens].index(("info", 50000, "step 0", 1)) + 1]
        self.assertEqual(after_first[1][0], "done")
        self.assertLess(after_first[0] - steps[0][0], 0.5)

    def test_print_reaches_the_client_before_the_batch_ends(self):
        cur = self.connect().cursor()
        started = time.monotonic()
        cur.execute("PRINT 'early'; WAITFOR DELAY '00:00:02'; SELECT 'late' AS x")
        self.assertLess(time.monotonic() - started, 1.5)
        self.assertTrue(any("early" in text for _, text in cur.messages))
        while cur.description is None:
            self.assertTrue(cur.nextset())
        self.assertEqual(cur.fetchval(), "late")
        self.assertGreater(time.monotonic() - started, 1.9)


@unittest.skipUnless(RUN_DIR, "TARNWELL_TEST_SERVER_DIR is not set (run through ctest)")
class DescribeSourcesSwitchTest(ServerCase):
    """sp_tw_describe_sources: sp_describe_first_result_set in one database answers without
    sources (as some servers do), another database keeps them."""

    def describe_first(self, database):
        cur = self.connect(database=database).cursor()
        rows = cur.execute("EXEC sp_describe_first_result_set N'SELECT Name FROM dbo.Customers', "
                           "NULL, 1").fetchall()
        return [(r.name, r.is_hidden, r.source_database, r.source_schema, r.source_table,
                 r.source_column, r.is_part_of_unique_key) for r in rows]

    def test_switch_is_per_database_and_restores(self):
        scratch = unique_name("describe")
        cur = self.connect().cursor()
        cur.execute(f"CREATE DATABASE [{scratch}]")
        self.addCleanup(lambda: self.connect().cursor().execute(f"DROP DATABASE [{scratch}]"))
        self.connect(database=scratch).cursor().execute(
            "CREATE TABLE dbo.Customers (CustomerID int PRIMARY KEY, Name nvarchar(40))")
        with_sources = [("Name", False, scratch, "dbo", "Customers", "Name", False),
                        ("CustomerID", True, scratch, "dbo", "Customers", "CustomerID", True)]
        self.assertEqual(self.describe_first(scratch), with_sources)
        cur.execute(f"EXEC sp_tw_describe_sources @database = N'{scratch}', @enabled = 0")
        self.assertEqual(self.describe_first(scratch),
                         [("Name", False, None, None, None, None, None)])
        self.assertEqual(self.describe_first("Shop")[0][2:5], ("Shop", "dbo", "Customers"))
        cur.execute(f"EXEC sp_tw_describe_sources @database = N'{scratch}', @enabled = 1")
        self.assertEqual(self.describe_first(scratch), with_sources)


if __name__ == "__main__":
    unittest.main()
