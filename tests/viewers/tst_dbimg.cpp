// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ScriptedInteraction.h"
#include "viewers/DBImg.h"
#include "viewers/LiveResult.h"
#include "viewers/PictureFixtures.h"

#include <QApplication>
#include <QClipboard>
#include <QtTest>

namespace {

// Builds a plain RGB32 picture of one colour; it serves as the blank picture, as the painted
// picture and as clipboard content.
QImage solid(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Accepts any strongly red pixel rather than exactly pure red, so small shifts in the painted
// colour still pass.
bool isRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

} // namespace

// The JPEG picture control: what it loads, how it paints, and that pasted pictures are shown
// but never written into the field.
class TestDBImg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The name is kept in m_table for select() and cleanupTestCase().
        m_table = LiveResult::scratchName("viewers_img");
        LiveResult r;
        r.exec(QStringLiteral("CREATE TABLE dbo.%1 (id int NOT NULL PRIMARY KEY, "
                              "pic varbinary(max) NULL)").arg(m_table));
        // Five rows with ids 1 to 5 in list order: an 8 x 6 JPEG, a 5 x 5 PNG, text that begins
        // with the bitmap signature "BM", a PNG cut to its first 30 bytes, and an empty array.
        // loadsFieldPicture_data relies on this order.
        const QList<QByteArray> pics{fixtures::picture("JPG", 8, 6), fixtures::picture("PNG", 5, 5),
                                     QByteArray("BM but not a bitmap at all"),
                                     fixtures::picture("PNG").left(30), QByteArray()};
        for (int i = 0; i < pics.size(); ++i) {
            // A non-empty blob becomes a hex literal, e.g. bytes FF D8 give 0xffd8. The empty one
            // becomes NULL, so row 5 holds NULL rather than zero bytes.
            const QString value = pics[i].isEmpty()
                ? QStringLiteral("NULL")
                : QStringLiteral("0x") + QString::fromLatin1(pics[i].toHex());
            r.exec(QStringLiteral("INSERT INTO dbo.%1 VALUES (%2, %3)")
                       .arg(m_table).arg(i + 1).arg(value));
        }
    }
    // Runs once after every test function.
    void cleanupTestCase() { LiveResult().exec(QStringLiteral("DROP TABLE dbo.%1").arg(m_table)); }

    // Anything that is no decodable picture leaves the blank picture: no crash, no error.
    void loadsFieldPicture_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QSize>("size"); // invalid: the blank picture
        QTest::newRow("jpeg") << 1 << QSize(8, 6);
        QTest::newRow("png") << 2 << QSize(5, 5);
        QTest::newRow("text starting BM") << 3 << QSize();
        QTest::newRow("truncated png") << 4 << QSize();
        // A NULL field must also leave the blank picture.
        QTest::newRow("NULL") << 5 << QSize();
    }
    void loadsFieldPicture()
    {
        QFETCH(int, id);
        QFETCH(QSize, size);
        LiveResult r;
        TDBJPEGImage image;
        // A 2 x 2 white blank makes the fallback measurable: an undecodable or NULL field must
        // leave exactly this size.
        image.SetBlankPicture(solid(QSize(2, 2), Qt::white));
        image.SetDataSource(&r.source);
        image.SetDataField(QStringLiteral("pic"));
        // The false argument opens the result read-only, as in the "read-only" row of
        // pasteShowsButDoesNotStore.
        r.open(select(QStringLiteral("WHERE id = %1").arg(id)), false);
        // With auto display on by default, the picture counts as loaded as soon as the record
        // opens, even for a row that does not decode.
        QVERIFY(image.PictureLoaded());
        QCOMPARE(image.Picture().size(), size.isValid() ? size : QSize(2, 2));
        image.grab(); // paints without trouble
    }

    void followsTheRecord()
    {
        ScriptedInteraction ui; // an unexpected error must fail the test, not wait
        LiveResult r;
        TDBJPEGImage image;
        image.SetDataSource(&r.source);
        image.SetDataField(QStringLiteral("pic"));
        // All rows are ordered by id, so the first record is the 8 x 6 JPEG and the next one is
        // the 5 x 5 PNG.
        r.open(select(), false);
        QCOMPARE(image.Picture().size(), QSize(8, 6));
        // Moving the cursor alone must refresh the picture, without a call on the control.
        r.ds.cursor().next();
        QCOMPARE(image.Picture().size(), QSize(5, 5));
    }

    void autoDisplayOffWaitsForEnter()
    {
        ScriptedInteraction ui; // an unexpected error must fail the test, not wait
        LiveResult r;
        TDBJPEGImage image;
        image.SetAutoDisplay(false);
        image.SetDisplayText(QStringLiteral("Jpeg Image"));
        image.SetDataSource(&r.source);
        image.SetDataField(QStringLiteral("pic"));
        r.open(select(), false);
        // With auto display off, opening the record loads nothing.
        QVERIFY(!image.PictureLoaded());
        // Return loads the current record's picture.
        QTest::keyClick(&image, Qt::Key_Return);
        QVERIFY(image.PictureLoaded());
        QCOMPARE(image.Picture().size(), QSize(8, 6));
        r.ds.cursor().next();
        // Moving to another record drops the loaded picture until it is asked for again.
        QVERIFY(!image.PictureLoaded());
        // A double click loads it as well.
        QTest::mouseDClick(&image, Qt::LeftButton);
        QCOMPARE(image.Picture().size(), QSize(5, 5));
    }

    void paintsCentredStretchedOrText_data()
    {
        QTest::addColumn<bool>("stretch");
        QTest::addColumn<bool>("center");
        QTest::addColumn<QPoint>("red");   // a point that shows the picture
        QTest::addColumn<QPoint>("plain"); // a point that does not
        // Client 100 x 80 inside a 2-pixel border; picture 20 x 10.
        QTest::newRow("centred") << false << true << QPoint(52, 42) << QPoint(10, 10);
        QTest::newRow("top left") << false << false << QPoint(5, 5) << QPoint(52, 42);
        // Stretched, the picture fills the client, so the far point (90, 70) is red. A plain point
        // of (-1, -1) means no point is checked.
        QTest::newRow("stretched") << true << true << QPoint(90, 70) << QPoint(-1, -1);
    }
    void paintsCentredStretchedOrText()
    {
        QFETCH(bool, stretch);
        QFETCH(bool, center);
        QFETCH(QPoint, red);
        QFETCH(QPoint, plain);
        TDBJPEGImage image;
        // 104 x 84 gives the 100 x 80 client inside the 2-pixel border.
        image.resize(104, 84);
        image.SetStretch(stretch);
        image.SetCenter(center);
        image.SetPicture(solid(QSize(20, 10), Qt::red));
        const QImage shot = image.grab().toImage();
        QVERIFY(isRed(shot.pixel(red)));
        // A negative x skips the not-red check.
        if (plain.x() >= 0)
            QVERIFY(!isRed(shot.pixel(plain)));
        // Centring: (100 - 20) div 2 = 40 and (80 - 10) div 2 = 35, inside the border.
        if (center && !stretch) {
            // Top-left pixel of the centred picture. In the "centred" row, (52, 42) lies inside
            // columns 42 to 61 and rows 37 to 46.
            QVERIFY(isRed(shot.pixel(2 + 40, 2 + 35)));
            // The column just left of the picture.
            QVERIFY(!isRed(shot.pixel(2 + 39, 2 + 35)));
            // Bottom-right pixel: 40 + 19 and 35 + 9.
            QVERIFY(isRed(shot.pixel(2 + 59, 2 + 44)));
            // The column just right of the picture.
            QVERIFY(!isRed(shot.pixel(2 + 60, 2 + 44)));
        }
    }

    // Pasting needs a result that could be edited; the field itself is never written.
    void pasteShowsButDoesNotStore_data()
    {
        QTest::addColumn<bool>("live");
        QTest::newRow("live") << true;
        QTest::newRow("read-only") << false;
    }
    void pasteShowsButDoesNotStore()
    {
        QFETCH(bool, live);
        LiveResult r;
        TDBJPEGImage image;
        image.SetDataSource(&r.source);
        image.SetDataField(QStringLiteral("pic"));
        r.open(select(), live);
        // Column 1 is pic. Its stored bytes are kept to prove that pasting changes nothing.
        const QByteArray stored = r.ds.current().asBytes(1);
        // 3 x 7 differs from both stored pictures, so the size shows which one is displayed.
        QGuiApplication::clipboard()->setImage(solid(QSize(3, 7), Qt::green));

        QTest::keyClick(&image, Qt::Key_V, Qt::ControlModifier);
        // Only an editable result shows the pasted picture. Read-only keeps the stored 8 x 6 JPEG.
        QCOMPARE(image.Picture().size(), live ? QSize(3, 7) : QSize(8, 6));
        // No edit is started on the data set.
        QCOMPARE(r.ds.editing().state(), db::DataSetState::Browse);
        QCOMPARE(r.ds.current().asBytes(1), stored);
        QVERIFY(!r.ds.editing().hasPendingChanges());

        // Leaving the record and coming back reloads from the field, so the pasted picture is
        // gone.
        r.ds.cursor().next();
        r.ds.cursor().prior();
        QCOMPARE(image.Picture().size(), QSize(8, 6)); // the stored picture again
    }

    void copyAndCut()
    {
        LiveResult r;
        TDBJPEGImage image;
        image.SetDataSource(&r.source);
        image.SetDataField(QStringLiteral("pic"));
        r.open(select(), true);
        // Clearing first means the check cannot pass on earlier clipboard content.
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(&image, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(8, 6));

        r.ds.cursor().next();
        // Cut copies the 5 x 5 PNG and empties the control but leaves the field as it was.
        QTest::keyClick(&image, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(5, 5));
        QVERIFY(image.Picture().isNull());
        QVERIFY(!r.ds.current().isNull(1)); // still stored
        // Escape brings the stored picture back into the control.
        QTest::keyClick(&image, Qt::Key_Escape);
        QCOMPARE(image.Picture().size(), QSize(5, 5));
    }

private:
    QString select(const QString &where = {}) const
    {
        // The where text goes between the table and ORDER BY, e.g. "WHERE id = 3". Empty selects
        // all rows.
        return QStringLiteral("SELECT id, pic FROM dbo.%1 %2 ORDER BY id").arg(m_table, where);
    }
    QString m_table;
};

// Creates the application object and runs every private slot in order.
QTEST_MAIN(TestDBImg)
#include "tst_dbimg.moc"
