// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/QueryHistory.h"

#include <QtTest>

using history::QueryHistory;

// A walk through the history: each step is an execution ("+TEXT"), "<" (Previous) or ">" (Next),
// followed by what must hold afterwards.
struct Step
{
    QString op;
    // Expected SQLListPointer after the step.
    QString shown; // the entry shown after < or >; ignored for executions
    int pointer;
    // Expected prevEnabled() and nextEnabled() after the step.
    bool prev;
    bool next;
};
// Registers QList<Step> as a metatype so it can be used as a QTest data column.
Q_DECLARE_METATYPE(QList<Step>)

class tst_QueryHistory : public QObject
{
    Q_OBJECT
private slots:
    void walk_data();
    void walk();
    void startsEmptyAndClearResets();
};

void tst_QueryHistory::walk_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QStringList>("list");

    // Trace: after adding A and B the pointer is 2, one past the last entry. "<" shows B at 1 and
    // then A at 0, which disables Previous. A further "<" stays on A. ">" shows B at 1, which
    // disables Next, and a further ">" stays on B.
    QTest::newRow("A, B, back to the start and forward again")
            << QList<Step>{{"+A", {}, 1, true, false},
                           {"+B", {}, 2, true, false},
                           {"<", "B", 1, true, true},
                           {"<", "A", 0, false, true},
                           {"<", "A", 0, false, true},
                           {">", "B", 1, true, false},
                           {">", "B", 1, true, false}}
            << QStringList{"A", "B"};

    // Executing while A is shown at 0 appends A again and sets the pointer to 1, one past the
    // shown entry rather than past the end. Next stays enabled, and ">" then shows the new A.
    QTest::newRow("executing while an older entry is shown")
            << QList<Step>{{"+A", {}, 1, true, false},
                           {"<", "A", 0, false, true},
                           {"+A", {}, 1, true, true},
                           {">", "A", 1, true, false}}
            << QStringList{"A", "A"};

    QTest::newRow("three entries, middle shown, execute")
            << QList<Step>{{"+A", {}, 1, true, false},
                           {"+B", {}, 2, true, false},
                           {"+C", {}, 3, true, false},
                           {"<", "C", 2, true, true},
                           {"<", "B", 1, true, true},
                           // The pointer counts on from the shown entry, not from the end.
                           {"+D", {}, 2, true, true},
                           {">", "D", 3, true, false},
                           {"<", "C", 2, true, true}}
            << QStringList{"A", "B", "C", "D"};

    QTest::newRow("multi-line texts are whole entries")
            << QList<Step>{{"+SELECT 1\nGO\n", {}, 1, true, false},
                           {"<", "SELECT 1\nGO\n", 0, false, true}}
            << QStringList{"SELECT 1\nGO\n"};
}

void tst_QueryHistory::walk()
{
    QFETCH(QList<Step>, steps);
    QFETCH(QStringList, list);

    QueryHistory history;
    for (int i = 0; i < steps.size(); ++i) {
        const Step &step = steps.at(i);
        // Each failure message names the step's index and its op.
        const QByteArray where = QByteArray::number(i) + ": " + step.op.toUtf8();
        if (step.op.startsWith('+')) {
            history.add(step.op.mid(1));
        } else {
            // Previous and Next return the entry they move to.
            const QString shown = step.op == "<" ? history.prev() : history.next();
            QVERIFY2(shown == step.shown, where.constData());
        }
        QVERIFY2(history.SQLListPointer() == step.pointer, where.constData());
        QVERIFY2(history.prevEnabled() == step.prev, where.constData());
        QVERIFY2(history.nextEnabled() == step.next, where.constData());
    }
    QCOMPARE(history.SQLList(), list);
}

// An empty history has both directions disabled and pointer 0. clear() must bring back exactly
// that state, and the next add then behaves as on a new history.
void tst_QueryHistory::startsEmptyAndClearResets()
{
    QueryHistory history;
    QVERIFY(!history.prevEnabled());
    QVERIFY(!history.nextEnabled());
    QCOMPARE(history.SQLListPointer(), 0);

    history.add("A");
    history.add("B");
    history.prev();
    history.clear();
    QVERIFY(history.SQLList().isEmpty());
    QCOMPARE(history.SQLListPointer(), 0);
    QVERIFY(!history.prevEnabled());
    QVERIFY(!history.nextEnabled());
    history.add("C");
    QCOMPARE(history.SQLListPointer(), 1);
    QCOMPARE(history.prev(), QString("C"));
}

// No application object is created, since QueryHistory is exercised without any widgets.
QTEST_APPLESS_MAIN(tst_QueryHistory)
#include "tst_queryhistory.moc"
