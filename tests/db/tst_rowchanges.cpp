// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/BatchStatement.h"
#include "db/ResultSource.h"
#include "db/RowChanges.h"
#include "db/StoredRows.h"
#include "db/WriteBack.h"

#include <QtTest>

using namespace db;

// The data set's rows in memory, without a server: the stored rows in their field types, the
// edit buffer and pending changes over them, and the order in which the changes are written
// back.
class TestRowChanges : public QObject
{
    Q_OBJECT
private slots:
    void storedValuesKeepTheirTypes_data();
    void storedValuesKeepTheirTypes();
    void editThatChangesNothingLeavesNoChange();
    void repeatedEditsAreOneChange();
    void insertedRowDeletedBeforeWriteBackLeavesNothing();
    void deletingAChangedRowSendsTheDeleteOfTheOriginal();
    void cancelEdit_data();
    void cancelEdit();
    void commitThenRevertReturnsToTheCommittedRows();
    void writeBackOrder();
};

namespace {

// id int, name nvarchar: rows (1, "one"), (2, "two"), (3, NULL).
StoredRows threeRows()
{
    ColumnType id;
    id.type = core::FieldType::ftInteger;
    id.form = ValueForm::Integer;
    ColumnType name;
    name.type = core::FieldType::ftWideString;
    name.form = ValueForm::Text;
    StoredRows rows({id, name});
    rows.append({1, QStringLiteral("one")});
    rows.append({2, QStringLiteral("two")});
    rows.append({3, QVariant()});
    return rows;
}

QStringList visible(const RowChanges &changes, const StoredRows &stored)
{
    QStringList out;
    for (int r = 0; r < changes.rowCount(); ++r) {
        const QVariant name = changes.value(stored, r, 1);
        out << changes.value(stored, r, 0).toString() + QLatin1Char('|')
                   + (name.isValid() ? name.toString() : QStringLiteral("NULL"));
    }
    return out;
}

QList<int> kinds(const RowChanges &changes)
{
    QList<int> out;
    for (const auto &[id, change] : changes.pending())
        out << change.kind;
    return out;
}

} // namespace

void TestRowChanges::storedValuesKeepTheirTypes_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("bit") << int(ValueForm::Integer) << int(core::FieldType::ftBoolean) << QVariant(true);
    QTest::newRow("bigint") << int(ValueForm::Integer) << int(core::FieldType::ftLargeint)
                            << QVariant(qint64(1) << 40);
    QTest::newRow("int") << int(ValueForm::Integer) << int(core::FieldType::ftInteger) << QVariant(-7);
    QTest::newRow("float") << int(ValueForm::Float) << int(core::FieldType::ftFloat) << QVariant(2.5);
    QTest::newRow("date") << int(ValueForm::Date) << int(core::FieldType::ftDate) << QVariant(QDate(2024, 2, 29));
    QTest::newRow("time with ms") << int(ValueForm::Time) << int(core::FieldType::ftTime)
                                  << QVariant(QTime(23, 59, 58, 123));
    QTest::newRow("date-time in UTC") << int(ValueForm::DateTime) << int(core::FieldType::ftDateTime)
                                      << QVariant(QDateTime(QDate(1899, 12, 30), QTime(1, 2, 3, 4), Qt::UTC));
    QTest::newRow("bytes") << int(ValueForm::Binary) << int(core::FieldType::ftBlob)
                           << QVariant(QByteArray("\0\xff", 2));
    QTest::newRow("wide text") << int(ValueForm::Text) << int(core::FieldType::ftWideString)
                               << QVariant(QString::fromUtf8("\xc3\xa9t\xc3\xa9 \xe2\x82\xac"));
    QTest::newRow("NULL") << int(ValueForm::Text) << int(core::FieldType::ftWideString) << QVariant();
}

void TestRowChanges::storedValuesKeepTheirTypes()
{
    QFETCH(int, form);
    QFETCH(int, type);
    QFETCH(QVariant, value);
    ColumnType t;
    t.form = ValueForm(form);
    t.type = core::FieldType(type);
    StoredRows rows({t});
    QCOMPARE(rows.append({value}), 0);
    const QVariant back = rows.value(0, 0);
    QCOMPARE(back.isValid(), value.isValid());
    if (value.isValid()) {
        QCOMPARE(back.typeId(), value.typeId());
        QCOMPARE(back, value);
    }
    QVERIFY(!rows.value(-1, 0).isValid()); // the row of an inserted record: no stored values
}

void TestRowChanges::editThatChangesNothingLeavesNoChange()
{
    const StoredRows stored = threeRows();
    RowChanges changes;
    changes.reset(stored.rowCount());
    changes.beginEdit(2, {3, QVariant()});
    changes.post(stored);
    QVERIFY(!changes.hasPending());
    changes.beginEdit(2, {3, QString()}); // an empty text is not NULL
    changes.post(stored);
    QCOMPARE(kinds(changes), QList<int>{PendingChange::Modified});
}

void TestRowChanges::repeatedEditsAreOneChange()
{
    const StoredRows stored = threeRows();
    RowChanges changes;
    changes.reset(stored.rowCount());
    changes.beginEdit(0, {1, QStringLiteral("one")});
    changes.setEditValue(1, QStringLiteral("uno"));
    QCOMPARE(changes.editing(), RowChanges::Editing::Edit);
    QCOMPARE(visible(changes, stored).first(), QStringLiteral("1|uno")); // the buffer shows
    changes.post(stored);
    changes.beginEdit(0, {1, QStringLiteral("uno")});
    changes.setEditValue(1, QStringLiteral("eins"));
    changes.post(stored);
    QCOMPARE(changes.editing(), RowChanges::Editing::None);
    QCOMPARE(changes.pending().size(), size_t(1));
    const PendingChange &change = changes.pending().begin()->second;
    QCOMPARE(change.storeRow, 0);
    QCOMPARE(change.values.at(1).toString(), QStringLiteral("eins"));
    QCOMPARE(visible(changes, stored), (QStringList{"1|eins", "2|two", "3|NULL"}));
    QCOMPARE(stored.value(0, 1).toString(), QStringLiteral("one")); // the original stays
}

void TestRowChanges::insertedRowDeletedBeforeWriteBackLeavesNothing()
{
    const StoredRows stored = threeRows();
    RowChanges changes;
    changes.reset(stored.rowCount());
    changes.beginInsert(1, 2);
    QCOMPARE(visible(changes, stored), (QStringList{"1|one", "|NULL", "2|two", "3|NULL"}));
    changes.setEditValue(0, 9);
    changes.post(stored);
    QCOMPARE(kinds(changes), QList<int>{PendingChange::Inserted});
    changes.deleteRow(1);
    QVERIFY(!changes.hasPending());
    QCOMPARE(visible(changes, stored), (QStringList{"1|one", "2|two", "3|NULL"}));
}

void TestRowChanges::deletingAChangedRowSendsTheDeleteOfTheOriginal()
{
    const StoredRows stored = threeRows();
    RowChanges changes;
    changes.reset(stored.rowCount());
    changes.beginEdit(1, {2, QStringLiteral("two")});
    changes.setEditValue(1, QStringLiteral("zwei"));
    changes.post(stored);
    changes.beginEdit(1, {2, QStringLiteral("zwei")}); // being edited again when deleted
    changes.deleteRow(1);
    QCOMPARE(changes.editing(), RowChanges::Editing::None);
    QCOMPARE(kinds(changes), QList<int>{PendingChange::Deleted});
    QCOMPARE(changes.pending().begin()->second.storeRow, 1);
    QVERIFY(changes.pending().begin()->second.values.isEmpty());
    QCOMPARE(visible(changes, stored), (QStringList{"1|one", "3|NULL"}));
}

void TestRowChanges::cancelEdit_data()
{
    QTest::addColumn<bool>("insert");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("edit: values back") << false << QStringList{"1|one", "2|two", "3|NULL"};
    QTest::newRow("insert: row gone") << true << QStringList{"1|one", "2|two", "3|NULL"};
}

void TestRowChanges::cancelEdit()
{
    QFETCH(bool, insert);
    QFETCH(QStringList, after);
    const StoredRows stored = threeRows();
    RowChanges changes;
    changes.reset(stored.rowCount());
    if (insert)
        changes.beginInsert(0, 2);
    else
        changes.beginEdit(0, {1, QStringLiteral("one")});
    changes.setEditValue(1, QStringLiteral("typed"));
    changes.cancelEdit();
    QCOMPARE(changes.editing(), RowChanges::Editing::None);
    QCOMPARE(changes.editRow(), -1);
    QVERIFY(!changes.hasPending());
    QCOMPARE(visible(changes, stored), after);
}

void TestRowChanges::commitThenRevertReturnsToTheCommittedRows()
{
    StoredRows stored = threeRows();
    RowChanges changes;
    changes.reset(stored.rowCount());
    changes.beginEdit(0, {1, QStringLiteral("one")});
    changes.setEditValue(1, QStringLiteral("uno"));
    changes.post(stored);
    changes.deleteRow(2);
    changes.beginInsert(2, 2);
    changes.setEditValue(0, 4);
    changes.post(stored);
    changes.commit(stored);
    QVERIFY(!changes.hasPending());
    const QStringList committed{"1|uno", "2|two", "4|NULL"};
    QCOMPARE(visible(changes, stored), committed);
    QCOMPARE(stored.rowCount(), 5); // changed and inserted rows became stored rows

    changes.deleteRow(0);
    changes.beginEdit(0, {2, QStringLiteral("two")});
    changes.setEditValue(1, QStringLiteral("zwei"));
    changes.revert();
    QCOMPARE(changes.editing(), RowChanges::Editing::None);
    QVERIFY(!changes.hasPending());
    QCOMPARE(visible(changes, stored), committed);
}

void TestRowChanges::writeBackOrder()
{
    StoredRows stored = threeRows();
    ResultSource source;
    source.schema = QStringLiteral("dbo");
    source.table = QStringLiteral("T");
    for (const char *name : {"id", "name"}) {
        Field f;
        f.name = f.displayLabel = f.baseColumn = QLatin1String(name);
        f.baseSchema = source.schema;
        f.baseTable = source.table;
        source.fields << f;
    }
    source.fields[0].type = core::FieldType::ftInteger;
    source.fields[0].isKey = true;
    source.fields[1].type = core::FieldType::ftWideString;
    source.keyColumns = {0};

    RowChanges changes;
    changes.reset(stored.rowCount());
    changes.beginInsert(3, 2); // made first
    changes.setEditValue(0, 4);
    changes.post(stored);
    changes.beginEdit(0, {1, QStringLiteral("one")});
    changes.setEditValue(1, QStringLiteral("uno"));
    changes.post(stored);
    changes.deleteRow(1); // made last, sent first: its key may be taken by the insert

    const WriteBackPlan plan = planWriteBack(source, changes, stored);
    QStringList verbs;
    for (const BatchStatement &st : plan.statements)
        verbs << st.sql.section(QLatin1Char(' '), 0, 0).toUpper();
    QCOMPARE(verbs, (QStringList{"DELETE", "INSERT", "UPDATE"}));
    QCOMPARE(plan.statements.at(0).values, QList<QVariant>{2}); // the deleted row's key
    QCOMPARE(plan.insertIds.at(0), -1);
    QVERIFY(plan.insertIds.at(1) >= 0);
    QCOMPARE(changes.pending().at(plan.insertIds.at(1)).kind, PendingChange::Inserted);
    QCOMPARE(plan.insertIds.at(2), -1);
}

QTEST_APPLESS_MAIN(TestRowChanges)
#include "tst_rowchanges.moc"
