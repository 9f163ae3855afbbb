// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ScriptedInteraction.h"
#include "viewers/DBImage.h"
#include "viewers/DBImg.h"
#include "viewers/DBMemo.h"
#include "viewers/FieldViewers.h"
#include "viewers/LiveResult.h"
#include "viewers/MemoView.h"
#include "viewers/PixView.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

// Registers FieldViewerKind so it can be a QTest data column and be compared with QCOMPARE.
Q_DECLARE_METATYPE(FieldViewerKind)

namespace {

// Runs `inspect` on the modal window that the next call opens, then closes it.
template<typename Window>
void whenOpen(const std::function<void(Window *)> &inspect, bool *seen)
{
    // The zero timer fires only once an event loop runs, i.e. inside the modal loop of the window
    // the next call opens. So whenOpen must be called before that call. If no modal widget is
    // active then, seen becomes false and nothing is inspected.
    QTimer::singleShot(0, [inspect, seen] {
        auto *window = qobject_cast<Window *>(QApplication::activeModalWidget());
        *seen = window != nullptr;
        if (!window)
            return;
        // Closing the window lets the blocking call that opened it return to the test.
        inspect(window);
        window->close();
    });
}

} // namespace

// A double click on a result cell: which viewer opens on the sample products, and what it shows.
class TestFieldViewers : public QObject
{
    Q_OBJECT
private slots:
    void chooseViewer_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("live");
        QTest::addColumn<FieldViewerKind>("kind");
        using K = FieldViewerKind;
        // The rows differ by the bytes in Picture. Bitmaps, PNGs and GIFs get the general picture
        // viewer, and both JPEG headers get the JPEG one.
        QTest::newRow("bmp") << "Bitmap Lamp" << "Picture" << false << K::Picture;
        QTest::newRow("png") << "Portable Nest" << "Picture" << false << K::Picture;
        QTest::newRow("gif") << "Gif Wrap" << "Picture" << false << K::Picture;
        QTest::newRow("jfif jpeg") << "Jiffy Jar" << "Picture" << false << K::JpegPicture;
        QTest::newRow("exif jpeg") << "Exif Camera" << "Picture" << false << K::JpegPicture;
        // A blob that is no picture, or a NULL, opens nothing when read-only but opens the picture
        // viewer in live mode.
        QTest::newRow("text blob, read-only") << "Plain Blob" << "Picture" << false << K::None;
        QTest::newRow("text blob, live") << "Plain Blob" << "Picture" << true << K::Picture;
        QTest::newRow("NULL blob, read-only") << "No Picture" << "Picture" << false << K::None;
        QTest::newRow("NULL blob, live") << "No Picture" << "Picture" << true << K::Picture;
        // String columns open the memo viewer whatever their width.
        QTest::newRow("wide string") << "Gif Wrap" << "Name" << false << K::Memo;
        QTest::newRow("narrow string") << "Gif Wrap" << "PictureKind" << false << K::Memo;
        // Money and int columns get no viewer even in live mode.
        QTest::newRow("money") << "Gif Wrap" << "Price" << true << K::None;
        QTest::newRow("int") << "Gif Wrap" << "ProductID" << true << K::None;
        // An empty result gives no viewer for any column.
        QTest::newRow("empty result") << "no such product" << "Name" << true << K::None;
    }
    void chooseViewer()
    {
        QFETCH(QString, product);
        QFETCH(QString, column);
        QFETCH(bool, live);
        QFETCH(FieldViewerKind, kind);
        LiveResult r;
        // Before open the source is closed, so column 0 gives None.
        QCOMPARE(ChooseFieldViewer(&r.source, 0, live), FieldViewerKind::None); // closed
        r.open(products(product), live);
        QCOMPARE(ChooseFieldViewer(&r.source, r.ds.fieldIndex(column), live), kind);
    }

    void pictureViewerShowsSample_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("jpegControl");
        QTest::addColumn<bool>("picture");
        QTest::newRow("bmp") << "Bitmap Lamp" << false << false << true;
        QTest::newRow("png") << "Portable Nest" << false << false << true;
        QTest::newRow("gif") << "Gif Wrap" << false << false << true;
        QTest::newRow("jfif jpeg") << "Jiffy Jar" << false << true << true;
        QTest::newRow("exif jpeg") << "Exif Camera" << false << true << true;
        // In live mode a text blob opens the general viewer with an empty picture.
        QTest::newRow("text blob, live: empty") << "Plain Blob" << true << false << false;
    }
    void pictureViewerShowsSample()
    {
        ScriptedInteraction ui; // an unexpected error must fail the test, not wait
        QFETCH(QString, product);
        QFETCH(bool, live);
        QFETCH(bool, jpegControl);
        QFETCH(bool, picture);
        LiveResult r;
        r.open(products(product), live);
        bool seen = false;
        // The inspection is armed before OpenFieldViewer, which blocks while the viewer is modal.
        whenOpen<TViewPix>([&](TViewPix *v) {
            QCOMPARE(v->windowTitle(), QStringLiteral("View Picture"));
            // Exactly one of the two picture controls is visible, picked by the JPEG kind.
            QCOMPARE(v->JPEGImage1()->isVisible(), jpegControl);
            QCOMPARE(v->DBImage1()->isVisible(), !jpegControl);
            const QImage shown = jpegControl ? v->JPEGImage1()->Picture() : v->DBImage1()->Picture();
            QCOMPARE(!shown.isNull(), picture);
        }, &seen);
        QWidget owner;
        OpenFieldViewer(&owner, &r.source, r.ds.fieldIndex(QStringLiteral("Picture")), live);
        // Proves that a TViewPix was the active modal window.
        QVERIFY(seen);
    }

    void nothingOpensForNonPictureInReadOnly()
    {
        ScriptedInteraction ui; // an unexpected error must fail the test, not wait
        LiveResult r;
        r.open(products(QStringLiteral("Plain Blob")), false);
        bool seen = false;
        // The inspector is empty: only whether any dialog appears matters.
        whenOpen<QDialog>([](QDialog *) {}, &seen);
        QCOMPARE(OpenFieldViewer(nullptr, &r.source, r.ds.fieldIndex(QStringLiteral("Picture")),
                                 false),
                 FieldViewerKind::None);
        // No modal loop ran, so this runs the pending timer. Without it, seen would stay false
        // even if a dialog had appeared.
        QCoreApplication::processEvents();
        QVERIFY(!seen);
    }

    void memoViewerReadOnly()
    {
        ScriptedInteraction ui; // an unexpected error must fail the test, not wait
        LiveResult r;
        r.open(products(QStringLiteral("Gif Wrap")), false);
        bool seen = false;
        whenOpen<TViewMemo>([&](TViewMemo *v) {
            QCOMPARE(v->windowTitle(), QStringLiteral("View Memo Field"));
            QCOMPARE(v->DBMemo1()->toPlainText(), QStringLiteral("Gif Wrap"));
            QVERIFY(v->DBMemo1()->isReadOnly());
            // Read-only, the OK button reads "Close".
            QCOMPARE(v->findChild<QPushButton *>(QStringLiteral("OKBtn"))->text(),
                     QStringLiteral("Close"));
        }, &seen);
        // A null owner works as well.
        OpenFieldViewer(nullptr, &r.source, r.ds.fieldIndex(QStringLiteral("Name")), false);
        QVERIFY(seen);
    }

    // Live mode: typing in the memo edits the record; the text goes to the server with the post.
    void memoViewerEditsInLiveMode()
    {
        ScriptedInteraction ui; // an unexpected error must fail the test, not wait
        const QString table = LiveResult::scratchName("viewers_memo");
        LiveResult r;
        r.exec(QStringLiteral("CREATE TABLE dbo.%1 (id int NOT NULL PRIMARY KEY, "
                              "body nvarchar(max) NULL)").arg(table));
        r.exec(QStringLiteral("INSERT INTO dbo.%1 VALUES (1, N'first line')").arg(table));
        // Opened live so that the memo accepts typing.
        r.open(QStringLiteral("SELECT id, body FROM dbo.%1").arg(table), true);

        bool seen = false;
        whenOpen<TViewMemo>([&](TViewMemo *v) {
            TDBMemo *memo = v->DBMemo1();
            QVERIFY(!memo->isReadOnly());
            // The cursor moves to the end so the typed text is appended to "first line".
            memo->setFocus();
            memo->moveCursor(QTextCursor::End);
            QTest::keyClicks(memo, QStringLiteral(", more"));
            // Typing alone puts the data set into Edit state.
            QCOMPARE(r.ds.editing().state(), db::DataSetState::Edit);
            QCOMPARE(memo->toPlainText(), QStringLiteral("first line, more"));
            // Clicking OK closes the viewer and ends the blocking OpenFieldViewer call.
            QTest::mouseClick(v->findChild<QPushButton *>(QStringLiteral("OKBtn")),
                              Qt::LeftButton);
        }, &seen);
        // Column 1 is body.
        OpenFieldViewer(nullptr, &r.source, 1, true);
        QVERIFY(seen);
        // No message was shown. If there were any, join lists them in the failure text.
        QVERIFY2(ui.messages().isEmpty(), qPrintable(ui.messages().join(QLatin1Char('\n'))));
        // After the viewer closes, the record holds the new text unposted. post() sends it, and
        // the scalar query then reads it back from the server.
        QCOMPARE(r.ds.current().asString(1), QStringLiteral("first line, more"));
        r.ds.editing().post();
        QCOMPARE(r.scalar(QStringLiteral("SELECT body FROM dbo.%1 WHERE id = 1").arg(table))
                     .toString(),
                 QStringLiteral("first line, more"));
        // The result is closed before its table is dropped.
        r.ds.close();
        r.exec(QStringLiteral("DROP TABLE dbo.%1").arg(table));
    }

    // Escape closes every viewer from the control that has the keyboard, the JPEG one included.
    void escapeClosesViewer_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("live");
        QTest::newRow("memo, read-only") << "Gif Wrap" << "Name" << false;
        QTest::newRow("memo, live") << "Gif Wrap" << "Name" << true;
        QTest::newRow("standard picture") << "Bitmap Lamp" << "Picture" << false;
        QTest::newRow("jpeg picture") << "Jiffy Jar" << "Picture" << false;
        QTest::newRow("jpeg picture, live") << "Jiffy Jar" << "Picture" << true;
    }
    void escapeClosesViewer()
    {
        ScriptedInteraction ui; // an unexpected error must fail the test, not wait
        QFETCH(QString, product);
        QFETCH(QString, column);
        QFETCH(bool, live);
        LiveResult r;
        r.open(products(product), live);
        bool seen = false;
        bool closed = false;
        // Picks the control that would have the keyboard: the memo, or the visible one of the two
        // picture controls.
        whenOpen<QDialog>([&](QDialog *v) {
            QWidget *control = nullptr;
            if (auto *memo = qobject_cast<TViewMemo *>(v))
                control = memo->DBMemo1();
            else if (auto *pix = qobject_cast<TViewPix *>(v))
                control = pix->JPEGImage1()->isVisible() ? static_cast<QWidget *>(pix->JPEGImage1())
                                                         : pix->DBImage1();
            QVERIFY(control);
            control->setFocus();
            QTest::keyClick(control, Qt::Key_Escape);
            // The viewer must be hidden right after the one Escape key.
            closed = !v->isVisible();
        }, &seen);
        QWidget owner;
        OpenFieldViewer(&owner, &r.source, r.ds.fieldIndex(column), live);
        QVERIFY(seen);
        QVERIFY(closed);
    }

    void escapeInMemoDropsTheChange()
    {
        ScriptedInteraction ui; // an unexpected error must fail the test, not wait
        LiveResult r;
        r.open(products(QStringLiteral("Gif Wrap")), true);
        // Built directly rather than through OpenFieldViewer, so show() keeps it non-modal and the
        // test drives it inline.
        TViewMemo viewer(&r.source);
        viewer.DBMemo1()->SetDataField(QStringLiteral("Name"));
        viewer.show();
        QTest::keyClicks(viewer.DBMemo1(), QStringLiteral("XYZ"));
        QVERIFY(viewer.DBMemo1()->toPlainText().contains(QStringLiteral("XYZ")));
        // Escape restores the field's text, dropping the typed "XYZ".
        QTest::keyClick(viewer.DBMemo1(), Qt::Key_Escape);
        QCOMPARE(viewer.DBMemo1()->toPlainText(), QStringLiteral("Gif Wrap"));
        // Leaves edit state so the result closes without a pending edit.
        r.ds.editing().cancelEdit();
    }

private:
    static QString products(const QString &name)
    {
        // The name is spliced inside N'...'. No product name used here contains a quote.
        return QStringLiteral("SELECT ProductID, Name, Price, PictureKind, Picture "
                              "FROM dbo.Products WHERE Name = N'%1'").arg(name);
    }
};

QTEST_MAIN(TestFieldViewers)
#include "tst_fieldviewers.moc"
