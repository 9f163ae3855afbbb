// Long queries run on a worker thread behind a "Please wait" dialog: the window keeps handling
// events, Stop cancels the query, errors come back to the caller, other input is held back.
#include "app/QueryWait.h"
#include "common/TestServer.h"
#include "db/BlockingCall.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/DbError.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QtTest>

class tst_QueryWait : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        app::installQueryWait();
        m_connection.setConnectionString(testserver::connectionString());
    }
    void cleanupTestCase() { db::setBlockingRunner({}); }

    void windowKeepsHandlingEventsWhileAQueryRuns()
    {
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
        timer.start(50);
        db::DataSet q(&m_connection);
        q.setCommandText(QStringLiteral("WAITFOR DELAY '00:00:01'; SELECT 7 AS x"));
        q.open();
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(q.asInteger(0), 7);
        QVERIFY2(ticks > 0, "the event loop did not run during the query");
    }

    void stopCancelsTheQuery()
    {
        bool dialogShown = false;
        QTimer::singleShot(1000, this, [&] {
            auto *dialog = qApp->findChild<QProgressDialog *>(QStringLiteral("QueryWaitDialog"));
            if (!dialog) {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (w->objectName() == QLatin1String("QueryWaitDialog"))
                        dialog = qobject_cast<QProgressDialog *>(w);
            }
            dialogShown = dialog && dialog->isVisible();
            if (auto *stop = dialog ? dialog->findChild<QPushButton *>() : nullptr)
                QTest::mouseClick(stop, Qt::LeftButton);
        });
        db::DataSet q(&m_connection);
        q.setCommandText(QStringLiteral("WAITFOR DELAY '00:00:30'; SELECT 1 AS x"));
        try {
            q.open();
            QFAIL("the query was not stopped");
        } catch (const db::DbError &e) {
            QVERIFY2(e.sqlState() != QLatin1String("HYT00"), "ran into the time-out instead");
        }
        QVERIFY(dialogShown);
        QVERIFY(!q.isActive());
    }

    // As a user stops: the click and the Space key arrive at the dialog's window, not at the
    // button itself.
    void stopThroughTheWindow_data()
    {
        QTest::addColumn<bool>("space");
        QTest::newRow("mouse click") << false;
        QTest::newRow("Space on Stop") << true;
    }

    void stopThroughTheWindow()
    {
        QFETCH(bool, space);
        QTimer::singleShot(1000, this, [space] {
            QProgressDialog *dialog = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("QueryWaitDialog") && w->isVisible())
                    dialog = qobject_cast<QProgressDialog *>(w);
            QPushButton *stop = dialog ? dialog->findChild<QPushButton *>() : nullptr;
            if (!stop || !dialog->windowHandle())
                return;
            if (space) {
                stop->setFocus();
                QTest::keyClick(dialog->windowHandle(), Qt::Key_Space);
            } else {
                const QPoint at = stop->mapTo(dialog, stop->rect().center());
                QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, {}, at);
            }
        });
        db::DataSet q(&m_connection);
        q.setCommandText(QStringLiteral("WAITFOR DELAY '00:00:20'; SELECT 1 AS x"));
        try {
            q.open();
            QFAIL("the query was not stopped");
        } catch (const db::DbError &e) {
            QVERIFY2(e.sqlState() != QLatin1String("HYT00"), "ran into the time-out instead");
        }
        QVERIFY(!q.isActive());
    }

    void serverErrorsReachTheCaller()
    {
        db::DataSet q(&m_connection);
        q.setCommandText(QStringLiteral("SELECT * FROM dbo.NoSuchTable"));
        try {
            q.open();
            QFAIL("no error");
        } catch (const db::DbError &e) {
            QCOMPARE(e.nativeError(), 208);
        }
        q.setCommandText(QStringLiteral("UPDATE dbo.NoSuchTable SET x = 1"));
        QVERIFY_THROWS_EXCEPTION(db::DbError, q.execute());
    }

    void otherInputIsHeldBackWhileAQueryRuns()
    {
        QPushButton other(QStringLiteral("Other"));
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        int clicks = 0;
        connect(&other, &QPushButton::clicked, this, [&] { ++clicks; });
        QTimer::singleShot(200, this, [&] { QTest::mouseClick(&other, Qt::LeftButton); });
        db::DataSet q(&m_connection);
        q.setCommandText(QStringLiteral("WAITFOR DELAY '00:00:01'; SELECT 1 AS x"));
        q.open();
        QCOMPARE(clicks, 0);
        QTest::mouseClick(&other, Qt::LeftButton); // and it works again afterwards
        QCOMPARE(clicks, 1);
    }

private:
    db::Connection m_connection;
};

QTEST_MAIN(tst_QueryWait)
#include "tst_querywait.moc"
