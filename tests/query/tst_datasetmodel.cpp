// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ScriptedInteraction.h"
#include "query/DataSetModel.h"
#include "query/GridRecordSync.h"
#include "viewers/LiveResult.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QIcon>
#include <QTableView>
#include <QtTest>

// The grid's model and its record sync over real results on the test server.
class TestDataSetModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The C locale fixes the decimal point, so cell texts such as "12.5" and "0.75" compare
        // exactly.
        QLocale::setDefault(QLocale::c());
        // One table serves the whole class; it is created here and dropped in cleanupTestCase, so
        // tests that change it must put it back.
        m_table = LiveResult::scratchName("viewers_grid");
        LiveResult r;
        r.exec(QStringLiteral("CREATE TABLE dbo.%1 (id int NOT NULL PRIMARY KEY, "
                              "name nvarchar(30) NULL, price decimal(10,2) NULL, flag bit NULL, "
                              "note nvarchar(max) NULL, pic varbinary(max) NULL, "
                              "happened datetime NULL)").arg(m_table));
        // Grid row 0 holds a midnight datetime, row 1 is NULL except id, and row 2 has a time
        // part; cellText depends on this layout.
        r.exec(QStringLiteral("INSERT INTO dbo.%1 VALUES (1, N'one', 12.50, 1, N'a memo', "
                              "0x424D0000, '2024-03-05'), (2, NULL, NULL, NULL, NULL, NULL, NULL), "
                              "(3, N'three', 0.75, 0, N'x', 0x00, '2024-03-05 13:14:15')")
                   .arg(m_table));
    }
    void cleanupTestCase() { LiveResult().exec(QStringLiteral("DROP TABLE dbo.%1").arg(m_table)); }

    void shapeAndTitles()
    {
        LiveResult r;
        // The model is bound to the source before open, so it starts with no rows and no columns.
        DataSetModel model(&r.source);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 0);
        // The second argument is live mode; false opens the result read-only.
        r.open(select(), false);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 7);
        QStringList titles;
        for (int c = 0; c < model.columnCount(); ++c)
            titles << model.headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{"id", "name", "price", "flag", "note", "pic", "happened"}));
        // Closing the data set empties the model again.
        r.ds.close();
        QCOMPARE(model.rowCount(), 0);
    }

    void cellText_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::newRow("int") << 0 << 0 << "1";
        QTest::newRow("wide string") << 0 << 1 << "one";
        // 12.50 is shown without its trailing zero.
        QTest::newRow("decimal") << 0 << 2 << "12.5";
        QTest::newRow("bit") << 0 << 3 << "True";
        QTest::newRow("memo drawn as text") << 0 << 4 << "a memo";
        QTest::newRow("blob") << 0 << 5 << "(BLOB)";
        // A datetime at midnight shows its date only.
        QTest::newRow("midnight shows the date only") << 0 << 6 << "2024-03-05";
        QTest::newRow("date and time") << 2 << 6 << "2024-03-05 13:14:15";
        QTest::newRow("false bit") << 2 << 3 << "False";
        // Columns 1 to 6 of grid row 1 are NULL and shown blank; column 0 holds id 2.
        for (int c = 1; c < 7; ++c)
            QTest::addRow("NULL in column %d is blank", c) << 1 << c << "";
    }
    void cellText()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, text);
        LiveResult r;
        DataSetModel model(&r.source);
        r.open(select(), false);
        QCOMPARE(model.data(model.index(row, column)).toString(), text);
    }

    void editableCells_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<QList<bool>>("editable");
        // Read-only mode makes no cell editable; live mode makes every cell editable except pic,
        // column 5.
        QTest::newRow("read-only") << false << QList<bool>(7, false);
        QTest::newRow("live: all but the blob")
            << true << QList<bool>{true, true, true, true, true, false, true};
    }
    void editableCells()
    {
        QFETCH(bool, live);
        QFETCH(QList<bool>, editable);
        LiveResult r;
        DataSetModel model(&r.source);
        r.open(select(), live);
        QList<bool> actual;
        for (int c = 0; c < model.columnCount(); ++c)
            actual << bool(model.flags(model.index(0, c)) & Qt::ItemIsEditable);
        QCOMPARE(actual, editable);
        // setData on the blob cell is refused in both modes.
        QVERIFY(!model.setData(model.index(0, 5), QStringLiteral("x")));
    }

    void rowIndicatorMarksCurrentRecordOnly()
    {
        LiveResult r;
        DataSetModel model(&r.source);
        r.open(select(), true);
        // recNo counts from zero like the grid rows, so record 1 is grid row 1.
        r.ds.cursor().setRecNo(1);
        for (int row = 0; row < 3; ++row) {
            // Only the current record's header gets an icon, and an unmarked row's icon is null.
            const bool marked = !model.headerData(row, Qt::Vertical, Qt::DecorationRole)
                                     .value<QIcon>().isNull();
            QCOMPARE(marked, row == 1);
        }
    }

    void viewAndRecordMoveTogether()
    {
        ScriptedInteraction ui; // an unexpected error must fail the test, not wait
        LiveResult r;
        DataSetModel model(&r.source);
        QTableView view;
        view.setModel(&model);
        // The sync moves the view to follow the cursor and the cursor to follow the view.
        GridRecordSync sync(&view, &r.source);
        r.open(select(), false);
        QCoreApplication::processEvents(); // the reset's follow-up is queued
        QCOMPARE(view.currentIndex().row(), 0);

        // View to record: selecting grid row 2 makes record 2 current.
        view.setCurrentIndex(model.index(2, 1));
        QCOMPARE(r.ds.cursor().recNo(), 2);
        // Record to view: moving the cursor back moves the view's current row.
        r.ds.cursor().prior();
        QCOMPARE(view.currentIndex().row(), 1);
        QCOMPARE(view.currentIndex().column(), 1); // the column stays
        r.ds.cursor().first();
        QCOMPARE(view.currentIndex().row(), 0);
    }

    // Live mode: an edited cell goes to the server when the grid leaves the row.
    void editedCellIsSentOnRowChange()
    {
        ScriptedInteraction ui; // an unexpected error must fail the test, not wait
        LiveResult r;
        DataSetModel model(&r.source);
        QTableView view;
        view.setModel(&model);
        GridRecordSync sync(&view, &r.source);
        r.open(select(), true);
        QCoreApplication::processEvents();

        // The first changed cell puts the record into Edit.
        QVERIFY(model.setData(model.index(0, 1), QStringLiteral("uno")));
        QCOMPARE(r.ds.editing().state(), db::DataSetState::Edit);
        QVERIFY(model.setData(model.index(0, 2), QStringLiteral("99.5")));
        QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("uno"));
        // Moving to row 1 posts the edited row before the cursor moves there.
        view.setCurrentIndex(model.index(1, 1));
        QVERIFY2(ui.messages().isEmpty(), qPrintable(ui.messages().join(QLatin1Char('\n'))));
        QCOMPARE(r.ds.editing().state(), db::DataSetState::Browse);
        QCOMPARE(r.ds.cursor().recNo(), 1);
        QVERIFY(!r.ds.editing().hasPendingChanges());
        QCOMPARE(r.scalar(QStringLiteral("SELECT name FROM dbo.%1 WHERE id = 1").arg(m_table))
                     .toString(),
                 QStringLiteral("uno"));
        QCOMPARE(r.scalar(QStringLiteral("SELECT price FROM dbo.%1 WHERE id = 1").arg(m_table))
                     .toDouble(),
                 99.5);
        // Puts row 1 back as inserted, since the table is shared with the other tests.
        r.exec(QStringLiteral("UPDATE dbo.%1 SET name = N'one', price = 12.50 WHERE id = 1")
                   .arg(m_table));
    }

    void unchangedCellStartsNoEdit()
    {
        ScriptedInteraction ui; // an unexpected error must fail the test, not wait
        LiveResult r;
        DataSetModel model(&r.source);
        r.open(select(), true);
        // Writing back the cell's own edit value is not a change, so setData returns false and no
        // edit starts.
        QVERIFY(!model.setData(model.index(0, 1), model.data(model.index(0, 1), Qt::EditRole)));
        // An empty entry in a cell that is already NULL is no change either.
        QVERIFY(!model.setData(model.index(1, 2), QString()));
        QCOMPARE(r.ds.editing().state(), db::DataSetState::Browse);
    }

    void badEntryIsRefused_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("message");
        QTest::newRow("integer") << 0 << "1x" << "\"1x\" is not a valid value for the column \"id\" (int).";
        QTest::newRow("decimal")
            << 2 << "abc" << "\"abc\" is not a valid value for the column \"price\" (decimal(10,2)).";
        QTest::newRow("bit") << 3 << "maybe"
                             << "\"maybe\" is not a valid value for the column \"flag\" (bit): it holds True or False.";
    }
    void badEntryIsRefused()
    {
        QFETCH(int, column);
        QFETCH(QString, entry);
        QFETCH(QString, message);
        ScriptedInteraction ui;
        LiveResult r;
        DataSetModel model(&r.source);
        // The refusal arrives as editRefused with the message text, which the test checks in place
        // of a dialog.
        QSignalSpy refused(&model, &DataSetModel::editRefused);
        r.open(select(), true);
        const QString before = model.data(model.index(0, column)).toString();
        // The entry is refused: setData returns false, the cell keeps its text, and the record
        // stays in Browse.
        QVERIFY(!model.setData(model.index(0, column), entry));
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused.first().first().toString(), message);
        QCOMPARE(ui.messages(), QStringList()); // the model shows nothing itself
        QCOMPARE(model.data(model.index(0, column)).toString(), before);
        QCOMPARE(r.ds.editing().state(), db::DataSetState::Browse);
    }

    void emptyEntryInNumberCellIsNull()
    {
        ScriptedInteraction ui; // an unexpected error must fail the test, not wait
        LiveResult r;
        DataSetModel model(&r.source);
        r.open(select(), true);
        // An empty entry in a number cell is accepted as NULL instead of refused, and it starts an
        // edit.
        QVERIFY(model.setData(model.index(2, 2), QString()));
        QVERIFY(r.ds.current().isNull(2));
        // Cancelling restores 0.75, so nothing is sent to the server.
        r.ds.editing().cancelEdit();
        QCOMPARE(model.data(model.index(2, 2)).toString(), QStringLiteral("0.75"));
    }

    void insertedAndDeletedRowsShowAtOnce()
    {
        ScriptedInteraction ui; // an unexpected error must fail the test, not wait
        LiveResult r;
        DataSetModel model(&r.source);
        QTableView view;
        view.setModel(&model);
        GridRecordSync sync(&view, &r.source);
        r.open(select(), true);
        // The header layout is changed before any rows come and go, so the checks at the end show
        // it survived.
        view.horizontalHeader()->resizeSection(1, 222);
        view.horizontalHeader()->moveSection(2, 0);
        r.ds.cursor().last();
        // An appended row appears in the model at once, and after the queued events it becomes the
        // view's current row, row 3.
        r.ds.editing().append();
        QCOMPARE(model.rowCount(), 4);
        QCoreApplication::processEvents();
        QCOMPARE(view.currentIndex().row(), 3);
        r.ds.editing().cancelEdit();
        QCOMPARE(model.rowCount(), 3);
        r.ds.cursor().setRecNo(1);
        // Inserting at record 1 adds a blank row 1 and pushes id 2 down to row 2; cancelling puts
        // it back.
        r.ds.editing().insert(); // in the middle
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.data(model.index(1, 0)).toString(), QString());
        QCOMPARE(model.data(model.index(2, 0)).toString(), QStringLiteral("2"));
        r.ds.editing().cancelEdit();
        QCOMPARE(model.data(model.index(1, 0)).toString(), QStringLiteral("2"));
        // The user's column layout survives rows coming and going.
        QCOMPARE(view.horizontalHeader()->sectionSize(1), 222);
        QCOMPARE(view.horizontalHeader()->visualIndex(2), 0);

        // An extra row for the delete, which leaves the table with its three rows again.
        r.exec(QStringLiteral("INSERT INTO dbo.%1 (id, name) VALUES (9, N'gone soon')").arg(m_table));
        r.open(select(), true);
        QCOMPARE(model.rowCount(), 4);
        r.ds.cursor().last();
        // The delete is sent at once, so the server count drops to three without any row change.
        r.ds.editing().deleteRecord(); // sent at once
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(r.scalar(QStringLiteral("SELECT COUNT(*) FROM dbo.%1").arg(m_table)).toInt(), 3);
    }

private:
    // ORDER BY id fixes the row order that every row index in these tests relies on.
    QString select() const
    {
        return QStringLiteral("SELECT id, name, price, flag, note, pic, happened FROM dbo.%1 "
                              "ORDER BY id").arg(m_table);
    }
    // Set in initTestCase and used to build every statement.
    QString m_table;
};

QTEST_MAIN(TestDataSetModel)
#include "tst_datasetmodel.moc"
