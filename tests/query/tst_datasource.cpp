// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/DbError.h"
#include "viewers/FieldDataLink.h"
#include "viewers/LiveResult.h"

#include <QSignalSpy>
#include <QtTest>

// The data source and the field link that bound controls use, over real results.
class TestDataSource : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before any test: every test reads this one table, so a test that writes to it must
    // put the rows back as it found them.
    void initTestCase()
    {
        m_table = LiveResult::scratchName("viewers_src");
        LiveResult r;
        // The name column allows NULL so that the second row can hold no value; fieldLink depends
        // on that row.
        r.exec(QStringLiteral("CREATE TABLE dbo.%1 (id int NOT NULL PRIMARY KEY, "
                              "name nvarchar(30) NULL)").arg(m_table));
        // Three rows, 'one', NULL and 'three'. select() orders by id, so a cursor visits them in
        // this order and the first move lands on the NULL.
        r.exec(QStringLiteral("INSERT INTO dbo.%1 (id, name) VALUES (1, N'one'), (2, NULL), "
                              "(3, N'three')").arg(m_table));
    }
    void cleanupTestCase()
    {
        // A fresh LiveResult is used because the table outlives every result made inside the
        // tests.
        LiveResult().exec(QStringLiteral("DROP TABLE dbo.%1").arg(m_table));
    }

    void forwardsOpenMoveAndClose()
    {
        LiveResult r;
        QSignalSpy active(&r.source, &TDataSource::activeChanged);
        QSignalSpy moved(&r.source, &TDataSource::recordMoved);
        // The second argument is the live flag; with false the result is opened read-only, as
        // editOnReadOnlyResultThrows shows.
        r.open(select(), false);
        QVERIFY(r.source.isActive());
        QCOMPARE(active.size(), 1);
        QCOMPARE(active.last().at(0).toBool(), true);
        r.ds.cursor().next();
        // The test asks only for at least one recordMoved, because the spy is already listening
        // while the result opens.
        QVERIFY(moved.size() >= 1);
        // The data set is closed directly rather than through the source, so the source has to
        // learn of the close on its own.
        r.ds.close();
        QVERIFY(!r.source.isActive());
        QCOMPARE(active.last().at(0).toBool(), false);
        QCOMPARE(r.source.State(), db::DataSetState::Inactive);
    }

    void dataSetGoingAwayLeavesSourceInactive()
    {
        // Checks that the source watches its data set's lifetime: deleting the set must clear the
        // pointer and emit dataSetReplaced, and Edit must then return false instead of touching
        // freed memory.
        TDataSource source;
        auto *ds = new db::DataSet;
        source.SetDataSet(ds);
        QSignalSpy replaced(&source, &TDataSource::dataSetReplaced);
        delete ds;
        QVERIFY(replaced.size() >= 1);
        QCOMPARE(source.DataSet(), nullptr);
        QVERIFY(!source.isActive());
        QVERIFY(!source.Edit());
    }

    // Only live rows are listed, because Edit on a read-only result throws, which is tested
    // separately.
    void autoEdit_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("autoEdit");
        QTest::addColumn<bool>("editing");
        QTest::newRow("live, auto edit") << true << true << true;
        QTest::newRow("live, no auto edit") << true << false << false;
    }
    void autoEdit()
    {
        QFETCH(bool, live);
        QFETCH(bool, autoEdit);
        QFETCH(bool, editing);
        LiveResult r;
        r.open(select(), live);
        r.source.SetAutoEdit(autoEdit);
        QCOMPARE(r.source.Edit(), editing);
        QCOMPARE(r.source.isEditing(), editing);
        // Cancelling keeps the shared table unchanged for later tests, and it is called even in
        // the row where no edit began.
        r.ds.editing().cancelEdit();
    }

    void editOnReadOnlyResultThrows()
    {
        LiveResult r;
        r.open(select(), false);
        // On a read-only result Edit throws DbError rather than returning false, and the source
        // stays in Browse.
        QVERIFY_THROWS_EXCEPTION(db::DbError, r.source.Edit());
        QCOMPARE(r.source.State(), db::DataSetState::Browse);
    }

    // The link follows the current record and tells what may be changed.
    void fieldLink_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("canModify");
        QTest::newRow("text, live") << "name" << true << true;
        QTest::newRow("text, read-only") << "name" << false << false;
        QTest::newRow("case-insensitive name") << "NAME" << true << true;
    }
    void fieldLink()
    {
        QFETCH(QString, field);
        QFETCH(bool, live);
        QFETCH(bool, canModify);
        LiveResult r;
        FieldDataLink link;
        link.SetDataSource(&r.source);
        link.SetFieldName(field);
        // Before any open the link is inactive and reads as null, so a bound control shows an
        // empty value.
        QVERIFY(!link.isActive());
        QVERIFY(link.isNull());

        QSignalSpy changed(&link, &FieldDataLink::dataChanged);
        r.open(select(), live);
        QVERIFY(link.isActive());
        QCOMPARE(link.canModify(), canModify);
        QVERIFY(changed.size() >= 1);
        const QVariant first = link.value();
        r.ds.cursor().next();
        // The second record's name is NULL, so the link may report null rather than a different
        // value.
        QVERIFY(link.isNull() || link.value() != first);
        r.ds.cursor().next();
        // The third record holds 'three', which differs from the first record's 'one'.
        QVERIFY(link.value() != first);
    }

    void fieldLinkWithUnknownFieldIsInactive()
    {
        LiveResult r;
        FieldDataLink link;
        link.SetDataSource(&r.source);
        link.SetFieldName(QStringLiteral("nosuchfield"));
        r.open(select(), true);
        QVERIFY(!link.isActive());
        QVERIFY(!link.canModify());
        // A field name with no matching column keeps the link inactive even on a live result, and
        // its Edit fails without moving the source out of Browse.
        QVERIFY(!link.Edit());
        QCOMPARE(r.source.State(), db::DataSetState::Browse);
    }

    // A control's own write must not make it reload (and lose the caret); a move must.
    void modifiedAndUpdateRecord()
    {
        LiveResult r;
        FieldDataLink link;
        link.SetDataSource(&r.source);
        link.SetFieldName(QStringLiteral("name"));
        r.open(select(), true);
        QString typed = QStringLiteral("uno");
        // This handler stands in for the control: on updateData it writes its typed text into the
        // field.
        QObject::connect(&link, &FieldDataLink::updateData, &link,
                         [&] { link.setValue(typed); });
        QSignalSpy changed(&link, &FieldDataLink::dataChanged);
        QVERIFY(link.Edit());
        // Signals caused by Edit itself are dropped, so only those from the write get counted.
        changed.clear();
        link.Modified();
        link.UpdateRecord();
        QVERIFY(!link.modified());
        // No dataChanged may follow the link's own write; a bound control would otherwise reload
        // its text.
        QCOMPARE(changed.size(), 0);
        // Column 1 is name, in the column order set by select().
        QCOMPARE(r.ds.current().asString(1), typed);
        r.ds.editing().post(); // sent at once
        QCOMPARE(r.scalar(QStringLiteral("SELECT name FROM dbo.%1 WHERE id = 1").arg(m_table))
                     .toString(),
                 typed);
        // Puts row 1 back to 'one' so that later tests still see the seeded values.
        r.exec(QStringLiteral("UPDATE dbo.%1 SET name = N'one' WHERE id = 1").arg(m_table));
    }

private:
    QString select() const
    {
        // The columns are id, name and a computed total, in that order, and the rows are ordered
        // by id.
        return QStringLiteral("SELECT id, name, id * 2 AS total FROM dbo.%1 ORDER BY id").arg(m_table);
    }
    // The scratch table's name, set once in initTestCase and shared by every test.
    QString m_table;
};

QTEST_MAIN(TestDataSource)
#include "tst_datasource.moc"
