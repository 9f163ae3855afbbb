// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/RowStore.h"

#include <QtTest>
#include <limits>

using db::RowStore;

// The row store keeps each number column as narrow as its largest value allows and each text
// column's end offsets as narrow as its buffer, widening as values come: every value must read
// back exactly, whatever width it was written at and however often the column widened since.
class TestRowStore : public QObject
{
    Q_OBJECT
private slots:
    void numbersReadBack_data();
    void numbersReadBack();
    void textsReadBack();
    void rowsAcrossSegments_data();
    void rowsAcrossSegments();
    void copyThenAppendLeavesTheCopy();
};

void TestRowStore::numbersReadBack_data()
{
    QTest::addColumn<QList<qint64>>("values");
    constexpr qint64 min64 = std::numeric_limits<qint64>::min();
    constexpr qint64 max64 = std::numeric_limits<qint64>::max();

    QTest::newRow("bits") << QList<qint64>{0, 1, 1, 0};
    // Each value at the edge of a width, then one just past it, so the column widens with the
    // earlier values (negative ones too) copied.
    QTest::newRow("widening one step at a time")
        << QList<qint64>{-128, 127, 128, -32768, 32767, -32769, 2147483647, -2147483648LL, 2147483648LL, min64, max64};
    QTest::newRow("widest first") << QList<qint64>{max64, 0, -1, 1};
    // A date-time as stored: Julian day * 86400000 + milliseconds.
    QTest::newRow("date-time, then small") << QList<qint64>{2459581LL * 86400000 + 3, 7, -7};
}

void TestRowStore::numbersReadBack()
{
    QFETCH(QList<qint64>, values);
    // NULLs between the values: a NULL is stored as a zero of the column's width.
    RowStore store({RowStore::Kind::Number, RowStore::Kind::Number});
    for (qint64 v : values) {
        store.setNumber(0, v);
        store.setNull(1);
        store.finishRow();
        store.setNull(0);
        store.setNumber(1, v);
        store.finishRow();
    }
    store.squeeze();
    QCOMPARE(store.rowCount(), values.size() * 2);
    for (int i = 0; i < values.size(); ++i) {
        QCOMPARE(store.isNull(2 * i, 0), false);
        QCOMPARE(store.number(2 * i, 0), values.at(i));
        QCOMPARE(store.isNull(2 * i, 1), true);
        QCOMPARE(store.isNull(2 * i + 1, 0), true);
        QCOMPARE(store.number(2 * i + 1, 1), values.at(i));
    }
}

// Texts and bytes whose buffer passes 127 bytes and 32 KiB, so the end offsets widen twice;
// Latin-1 and wide text, empty values and NULLs mixed.
void TestRowStore::textsReadBack()
{
    QList<QString> texts;
    QList<QByteArray> bytes;
    for (int i = 0; i < 400; ++i) {
        if (i % 7 == 3)
            texts.append(QString()); // NULL
        else if (i % 5 == 0)
            texts.append(QString(i, QChar(0x0416))); // beyond Latin-1: two bytes a character
        else
            texts.append(QStringLiteral("caf\u00e9 %1").arg(i).repeated(i % 4));
        bytes.append(QByteArray(i % 3 == 0 ? 0 : i, static_cast<char>(i)));
    }
    RowStore store({RowStore::Kind::Text, RowStore::Kind::Bytes});
    for (int i = 0; i < texts.size(); ++i) {
        if (texts.at(i).isNull())
            store.setNull(0);
        else
            store.setText(0, reinterpret_cast<const char16_t *>(texts.at(i).utf16()), texts.at(i).size());
        store.setBytes(1, bytes.at(i).constData(), bytes.at(i).size());
        store.finishRow();
    }
    for (int i = 0; i < texts.size(); ++i) {
        QCOMPARE(store.isNull(i, 0), texts.at(i).isNull());
        if (!texts.at(i).isNull())
            QCOMPARE(store.text(i, 0), texts.at(i));
        QCOMPARE(store.bytes(i, 1), bytes.at(i));
    }
}

namespace {

// Row r of the fixtures below: a number that needs more width as r grows, a text, and a NULL
// every 11th row.
void writeRow(RowStore &store, int r)
{
    if (r % 11 == 0) {
        store.setNull(0);
    } else {
        store.setNumber(0, static_cast<qint64>(r) * (r % 2 ? 1 : -1) * 1000);
    }
    const QString text = QString::number(r);
    store.setText(1, reinterpret_cast<const char16_t *>(text.utf16()), text.size());
    store.finishRow();
}

void checkRows(const RowStore &store, int rows)
{
    QCOMPARE(store.rowCount(), rows);
    for (int r = 0; r < rows; ++r) {
        QCOMPARE(store.isNull(r, 0), r % 11 == 0);
        if (r % 11)
            QCOMPARE(store.number(r, 0), static_cast<qint64>(r) * (r % 2 ? 1 : -1) * 1000);
        QCOMPARE(store.text(r, 1), QString::number(r));
    }
}

} // namespace

// A store fills segment after segment, and rows read on another thread join it in pieces of any
// size (a first small block, then larger ones, some across a segment's end): every row must be
// found where it was written, whichever segment and directory page it fell in.
void TestRowStore::rowsAcrossSegments_data()
{
    QTest::addColumn<QList<int>>("pieces"); // rows per appended store; 0: written in place
    constexpr int seg = RowStore::SegmentRows;
    QTest::newRow("written in place past two segments") << QList<int>{0} ;
    QTest::newRow("appended pieces") << QList<int>{1, 4095, 4097, seg, 3, seg + 5, 17};
    QTest::newRow("in place, then pieces, then in place") << QList<int>{0, 100, seg - 1, 0};
}

void TestRowStore::rowsAcrossSegments()
{
    QFETCH(QList<int>, pieces);
    const QList<RowStore::Kind> kinds{RowStore::Kind::Number, RowStore::Kind::Text};
    RowStore store(kinds);
    int rows = 0;
    for (int piece : pieces) {
        if (piece == 0) { // rows written straight into the store
            const int end = rows + 2 * RowStore::SegmentRows + 7;
            for (; rows < end; ++rows)
                writeRow(store, rows);
            continue;
        }
        RowStore part(kinds);
        for (int i = 0; i < piece; ++i)
            writeRow(part, rows + i);
        store.append(std::move(part));
        QCOMPARE(part.rowCount(), 0);
        rows += piece;
    }
    checkRows(store, rows);
    // A store that took pieces still takes rows of its own after them.
    writeRow(store, rows);
    checkRows(store, rows + 1);
}

// Copies share what is stored: rows added to the original afterwards (also into the segment the
// copy shares) must not appear in the copy, nor change what it reads.
void TestRowStore::copyThenAppendLeavesTheCopy()
{
    RowStore store({RowStore::Kind::Number, RowStore::Kind::Text});
    for (int r = 0; r < RowStore::SegmentRows + 10; ++r)
        writeRow(store, r);
    const RowStore copy = store;
    for (int r = RowStore::SegmentRows + 10; r < RowStore::SegmentRows + 20; ++r)
        writeRow(store, r);
    checkRows(copy, RowStore::SegmentRows + 10);
    checkRows(store, RowStore::SegmentRows + 20);
}

QTEST_APPLESS_MAIN(TestRowStore)
#include "tst_rowstore.moc"
