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

QTEST_APPLESS_MAIN(TestRowStore)
#include "tst_rowstore.moc"
