# SPDX-License-Identifier: GPL-3.0-or-later
"""Messages that are no errors, through the real client stack (pyodbc over unixODBC and FreeTDS):
PRINT, RAISERROR below severity 11 and the warning an aggregate gives when it skips a NULL arrive
as informational messages, with the numbers and states SQL Server gives them."""
from __future__ import annotations

import unittest

from test_sql import SqlCase

WARNING_8153 = "Warning: Null value is eliminated by an aggregate or other SET operation."


def _texts(messages):
    """pyodbc's ("[state] (number)", "[driver][server]text") pairs as (state, number, text)."""
    out = []
    for head, text in messages:
        state, _, number = head.partition(" ")
        out.append((state.strip("[]"), int(number.strip("()") or 0), text.rsplit("]", 1)[-1]))
    return out


class InfoMessagesTest(SqlCase):
    def test_messages_of_a_statement(self):
        cases = [  # statement, messages on its first result
            ("PRINT 'hello'", [("01000", 0, "hello")]),
            ("RAISERROR('note %d', 10, 1, 5)", [("01000", 50000, "note 5")]),
            ("RAISERROR('quiet', 0, 1)", [("01000", 50000, "quiet")]),
            ("SELECT SUM(v) AS s FROM (SELECT 1 AS v UNION ALL SELECT NULL) t",
             [("01003", 8153, WARNING_8153)]),
            ("SELECT COUNT(DISTINCT v) AS s FROM (SELECT 1 AS v UNION ALL SELECT NULL) t",
             [("01003", 8153, WARNING_8153)]),
            ("SELECT MIN(v) AS a, MAX(v) AS b, AVG(v) AS c FROM (SELECT 1 AS v UNION ALL SELECT NULL) t",
             [("01003", 8153, WARNING_8153)]),
            ("SELECT COUNT(*) AS n FROM (SELECT 1 AS v UNION ALL SELECT NULL) t", []),
            ("SELECT SUM(v) AS s FROM (SELECT 1 AS v UNION ALL SELECT 2) t", []),
            ("SELECT v FROM (SELECT 1 AS v UNION ALL SELECT NULL) t", []),
        ]
        cur = self.connect().cursor()
        for sql, expected in cases:
            with self.subTest(sql=sql):
                cur.execute(sql)
                self.assertEqual(_texts(cur.messages), expected)
                while cur.nextset():
                    pass

    def test_aggregates_keep_their_values(self):
        cur = self.connect().cursor()
        cur.execute("SELECT SUM(v) AS s, COUNT(v) AS c, COUNT(*) AS n, MIN(v) AS lo, MAX(v) AS hi, "
                    "COUNT(DISTINCT v) AS d FROM (SELECT 2 AS v UNION ALL SELECT NULL UNION ALL SELECT 2 "
                    "UNION ALL SELECT 5) t")
        self.assertEqual(tuple(cur.fetchone()), (9, 3, 4, 2, 5, 2))


if __name__ == "__main__":
    unittest.main()
