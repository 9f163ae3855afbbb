// SPDX-License-Identifier: GPL-3.0-or-later
// Long queries run on a worker thread behind a "Please wait" dialog: the window keeps handling
// events, Stop cancels the query, errors come back to the caller, other input is held back.
#include "app/ConnectionController.h"
#include "app/MainForm.h"
#include "app/QueryWait.h"
#include "common/MainFormHarness.h"
#include "common/ScratchDatabase.h"
#include "common/ScriptedInteraction.h"
#include "common/TestServer.h"
#include "common/WindowParts.h"
#include "common/WindowRun.h"
#include "db/BlockingCall.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/DbError.h"
#include "db/ServerDiscovery.h"
#include "editor/SqlEditor.h"
#include "query/ErrForm.h"
#include "query/QueryCommands.h"
#include "query/SQLEditForm.h"
#include "query/SQLOptions.h"
#include "schema/XTreeView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressDialog>
#include <QToolButton>
#include <QPushButton>
#include <QtTest>

namespace {

} // namespace

// The tests share m_connection, set up once in initTestCase; installQueryWait puts blocking
// database calls behind the wait dialog for all of them, and cleanupTestCase removes the runner
// again.
class tst_QueryWait : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Installed before any test, so every open and execute below runs through the wait dialog.
        app::installQueryWait();
        m_connection.setConnectionString(testserver::connectionString());
    }
    // An empty runner is handed back so that nothing installed here outlives the test case.
    void cleanupTestCase() { db::setBlockingRunner({}); }

    void windowKeepsHandlingEventsWhileAQueryRuns()
    {
        // A 50 ms timer counts ticks during a one-second query; any tick shows the event loop kept
        // running while open() waited.
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
        timer.start(50);
        db::DataSet q(&m_connection);
        q.command().setText(QStringLiteral("WAITFOR DELAY '00:00:01'; SELECT 7 AS x"));
        q.open();
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(q.current().asInteger(0), 7);
        QVERIFY2(ticks > 0, "the event loop did not run during the query");
    }

    void stopCancelsTheQuery()
    {
        bool dialogShown = false;
        // One second in, the dialog is looked up by its object name: first among the application's
        // children, then among the top-level widgets, since a parentless dialog is not a child of
        // the application object.
        QTimer::singleShot(1000, this, [&] {
            auto *dialog = qApp->findChild<QProgressDialog *>(QStringLiteral("QueryWaitDialog"));
            if (!dialog) {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (w->objectName() == QLatin1String("QueryWaitDialog"))
                        dialog = qobject_cast<QProgressDialog *>(w);
            }
            dialogShown = dialog && dialog->isVisible();
            // The dialog's first push button is taken as Stop; if no dialog is found, nothing is
            // clicked and the checks below fail.
            if (auto *stop = dialog ? dialog->findChild<QPushButton *>() : nullptr)
                QTest::mouseClick(stop, Qt::LeftButton);
        });
        db::DataSet q(&m_connection);
        // A 30-second wait, so the query is still running when Stop is clicked one second in.
        q.command().setText(QStringLiteral("WAITFOR DELAY '00:00:30'; SELECT 1 AS x"));
        try {
            q.open();
            QFAIL("the query was not stopped");
        } catch (const db::DbError &e) {
            // isStopped separates a user stop from any other DbError the query might raise.
            QVERIFY2(db::isStopped(e), qPrintable(e.message()));
            QCOMPARE(e.message(), QStringLiteral("Stopped by the user."));
        }
        QVERIFY(dialogShown);
        // After a stop the data set is left closed.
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
        QTimer::singleShot(1000, this, [space] { pressStop(space); });
        db::DataSet q(&m_connection);
        q.command().setText(QStringLiteral("WAITFOR DELAY '00:00:20'; SELECT 1 AS x"));
        try {
            q.open();
            QFAIL("the query was not stopped");
        } catch (const db::DbError &e) {
            QVERIFY2(db::isStopped(e), qPrintable(e.message()));
            QCOMPARE(e.message(), QStringLiteral("Stopped by the user."));
        }
        QVERIFY(!q.isActive());
    }

    // In the window a stopped run is no error: "Stopped by the user." in the status line, no
    // error box, and a script ends at the batch that was stopped.
    void stoppedRunSaysSoInTheStatusLine_data()
    {
        QTest::addColumn<bool>("live");
        QTest::newRow("read-only") << false;
        QTest::newRow("live script") << true;
    }

    void stoppedRunSaysSoInTheStatusLine()
    {
        QFETCH(bool, live);
        ScriptedInteraction ui;
        MainFormHarness h;
        // The time-out bounds the test should Stop not work.
        h.writeSettings(h.settingsBesideProgram(), QString(), QStringLiteral("CommandTimeout=15\r\n"));
        TMainForm &form = h.start();
        QCOMPARE(ui.messages(), QStringList());
        if (live)
            chooseLiveMode(form);
        // The read-only case: a single SELECT that counts for minutes.
        QString digits = QStringLiteral("(SELECT 0 AS x");
        for (int i = 1; i < 10; ++i)
            digits += QStringLiteral(" UNION ALL SELECT %1").arg(i);
        digits += QLatin1Char(')');
        QString count = QStringLiteral("SELECT COUNT(*) AS n FROM %1 t0").arg(digits);
        for (int i = 1; i < 10; ++i)
            count += QStringLiteral(" CROSS JOIN %1 t%2").arg(digits).arg(i);
        part<editor::SqlEditor>(form, "SQLEntry")->setText(
            live ? QStringLiteral("WAITFOR DELAY '00:00:20'\nGO\nSELECT 1 AS after\nGO\n") : count);
        QTimer::singleShot(1000, this, [] { pressStop(false); });
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(form.findChild<QToolButton *>("ExecuteSQLBtn"), Qt::LeftButton);
        // Under 10 seconds means Stop ended the run, well before the 15-second time-out or the
        // 20-second wait could.
        QVERIFY2(clock.elapsed() < 10000, "the run was not stopped");
        QCOMPARE(ui.messages(), QStringList());
        QCOMPARE(form.findChild<QLabel *>("StatusNote")->text(), QStringLiteral("Stopped by the user."));
        QVERIFY(!form.queryCommands()->Query1()->isActive()); // the batch after it did not run
        auto *errors = form.findChild<TErrForm *>("ErrForm");
        // The error form is either never created or left hidden.
        QVERIFY(!errors || !errors->isVisible());
    }

    // Connecting, switching databases and filling the tree are stopped the same way: a remark in
    // the status line, no error box, and the same action works when tried again.
    void stoppedServerCallsSayItInTheStatusLine_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("connect") << "connect";
        QTest::newRow("database switch") << "switch";
        QTest::newRow("tables of a database") << "tables";
        QTest::newRow("fields of a table") << "fields";
        QTest::newRow("procedures of a database") << "procedures";
    }

    void stoppedServerCallsSayItInTheStatusLine()
    {
        QFETCH(QString, action);
        // Set before the window starts, so that the db::LocalDbEntry entry reaches a server
        // holding Shop, as the connect case checks later.
        qputenv("TARNWELL_LOCALDB", MainFormHarness::testServerName().toUtf8());
        ScriptedInteraction ui;
        MainFormHarness h;
        h.writeSettings(h.settingsBesideProgram());
        TMainForm &form = h.start();
        QCOMPARE(ui.messages(), QStringList());
        QTreeWidget *tree = part<TXTreeView>(form, "TreeView1");
        // Walks from the first top-level item down the given child texts; it returns null as soon
        // as one step is missing, and the top-level item itself for an empty path.
        const auto node = [tree](const QStringList &path) {
            QTreeWidgetItem *item = tree->topLevelItem(0);
            for (const QString &text : path) {
                QTreeWidgetItem *found = nullptr;
                for (int i = 0; item && i < item->childCount() && !found; ++i)
                    if (item->child(i)->text(0) == text)
                        found = item->child(i);
                item = found;
            }
            return item;
        };
        const auto click = [tree](QTreeWidgetItem *item) {
            QVERIFY(item);
            tree->scrollToItem(item);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
            QCoreApplication::processEvents(); // the tree acts once the view is done with the click
        };
        // Expands as a user would: the item is made current and Right is pressed in the tree.
        const auto expand = [tree](QTreeWidgetItem *item) {
            QVERIFY(item);
            tree->setFocus();
            tree->setCurrentItem(item);
            QTest::keyClick(tree, Qt::Key_Right);
        };
        const QStringList shop{QStringLiteral("Shop")};
        const QStringList customers{QStringLiteral("Shop"), QStringLiteral("Tables"), QStringLiteral("dbo.Customers")};
        const QStringList procedures{QStringLiteral("Shop"), QStringLiteral("Stored Procedures")};
        const QStringList byCity = procedures + QStringList{QStringLiteral("dbo.CustomersByCity")};
        // For the listing cases, Shop is selected beforehand without a stop, so the stop below
        // hits only the listing.
        if (action != QLatin1String("connect") && action != QLatin1String("switch"))
            click(node(shop)); // switched before: only the listing is stopped
        // Fields and procedures need Shop expanded first so that its Tables and Stored Procedures
        // nodes exist.
        if (action == QLatin1String("fields") || action == QLatin1String("procedures")) {
            expand(node(shop));
            QVERIFY(node(customers));
        }
        QCOMPARE(ui.messages(), QStringList());

        // Stop pressed the moment each call starts.
        db::setBlockingRunner([](const std::function<void()> &work, const std::function<void()> &cancel) {
            cancel();
            work();
        });
        // The guard puts the wait dialog back even when a check returns early from the test.
        const auto restore = qScopeGuard([] { app::installQueryWait(); });
        auto *box = form.findChild<QComboBox *>(QStringLiteral("InstanceNamesCb"));
        const auto perform = [&] {
            if (action == QLatin1String("connect")) {
                const int local = box->findText(QString::fromLatin1(db::LocalDbEntry));
                QVERIFY(local >= 0);
                {
                    // With signals blocked, moving the box to the entry above LocalDbEntry starts
                    // no connect; index -1, no entry, when LocalDbEntry is first.
                    const QSignalBlocker quiet(box);
                    box->setCurrentIndex(local - 1); // none when it is the first
                }
                box->setFocus();
                // The Down key then moves the box onto LocalDbEntry as a user would, and that
                // change starts the connect.
                QTest::keyClick(box, Qt::Key_Down);
                QCOMPARE(box->currentIndex(), local);
            } else if (action == QLatin1String("switch")) {
                click(node(shop));
            } else if (action == QLatin1String("tables")) {
                expand(node(shop));
            } else if (action == QLatin1String("procedures")) {
                expand(node(procedures));
            } else {
                click(node(customers));
            }
        };
        perform();
        QCOMPARE(ui.messages(), QStringList());
        QCOMPARE(form.findChild<QLabel *>("StatusNote")->text(), QStringLiteral("Stopped by the user."));

        // Tried again without a stop, it goes through.
        app::installQueryWait();
        if (action == QLatin1String("connect")) {
            perform();
            QCOMPARE(tree->topLevelItem(0)->text(0), QString::fromLatin1(db::LocalDbEntry));
            QVERIFY(node(shop));
        } else if (action == QLatin1String("switch")) {
            QCOMPARE(form.connection()->currentDataBase(), QStringLiteral("Shop"));
            QCOMPARE(form.findChild<QLabel *>(QStringLiteral("Edit1"))->text(), QStringLiteral("  Shop"));
            // DB_NAME() is run on the query connection itself, so the check covers the server
            // session and not only the label.
            db::DataSet probe(&form.connection()->QueryDB());
            probe.command().setText(QStringLiteral("SELECT DB_NAME() AS db"));
            probe.open();
            QCOMPARE(probe.value(0, 0).toString(), QStringLiteral("Shop"));
        } else if (action == QLatin1String("tables")) {
            // The stopped listing added no tables; collapsing and expanding Shop again lists them.
            QVERIFY(!node(customers));
            node(shop)->setExpanded(false);
            expand(node(shop));
            QVERIFY(node(customers));
        } else if (action == QLatin1String("procedures")) {
            QVERIFY(!node(byCity));
            node(procedures)->setExpanded(false);
            expand(node(procedures));
            QVERIFY(node(byCity));
        } else {
            // The stopped click left the table without fields; clicking it again fills them.
            QCOMPARE(node(customers)->childCount(), 0);
            click(node(customers));
            QVERIFY(node(customers)->childCount() > 0);
        }
        QCOMPARE(ui.messages(), QStringList());
    }

    // Activation while a call runs (the wait dialog coming and going activates the window) must
    // not apply a settings file changed meanwhile: that would close the connection under the
    // call. It is applied once the call has ended.
    void activationWaitsForTheRunningCall()
    {
        qputenv("TARNWELL_LOCALDB", MainFormHarness::testServerName().toUtf8());
        ScriptedInteraction ui;
        MainFormHarness h;
        h.writeSettings(h.settingsBesideProgram());
        TMainForm &form = h.start();
        chooseLiveMode(form);
        part<editor::SqlEditor>(form, "SQLEntry")->setText(QStringLiteral("WAITFOR DELAY '00:00:02'"));

        bool duringCall = false;
        QString serverDuringCall;
        QTimer::singleShot(700, this, [&] {
            // Sampled 700 ms into the two-second wait, while the statement is still running.
            duringCall = app::callRunning();
            // The settings file now names LocalDbEntry, and the activation is forced while the
            // call is running.
            h.writeSettings(h.settingsBesideProgram(), QString::fromLatin1(db::LocalDbEntry));
            form.FormActivate();
            // The tree still shows the test server during the call, so the changed file has not
            // been applied yet.
            serverDuringCall = part<TXTreeView>(form, "TreeView1")->topLevelItem(0)->text(0);
        });
        QTest::mouseClick(form.findChild<QToolButton *>("ExecuteSQLBtn"), Qt::LeftButton);
        QVERIFY(duringCall);
        QCOMPARE(serverDuringCall, MainFormHarness::testServerName());
        QCOMPARE(ui.messages(), QStringList()); // the call was not disturbed
        QVERIFY(!form.findChild<QToolButton *>("Alarm1")->isVisible());
        // Once the call is over, the changed file is applied.
        QTRY_COMPARE_WITH_TIMEOUT(part<TXTreeView>(form, "TreeView1")->topLevelItem(0)->text(0),
                                  QString::fromLatin1(db::LocalDbEntry), 10000);
        QCOMPARE(ui.messages(), QStringList());
    }

    // A write-back held up by a row another session has locked: Stop on the dialog ends it at
    // once, the change stays pending and goes through once the lock is gone.
    void stopALongWriteBack()
    {
        ScratchDatabase database(QStringLiteral("StopWrite"));
        // Two sessions on the same scratch database: mine holds the edit, theirs holds the row
        // lock.
        db::Connection mine, theirs;
        mine.setConnectionString(database.connectionString());
        theirs.setConnectionString(database.connectionString());
        mine.setCommandTimeout(20); // bounds the test should Stop not work
        db::DataSet setup(&theirs);
        setup.command().setText(QStringLiteral("CREATE TABLE dbo.T (Id int PRIMARY KEY, Name nvarchar(20));"
                                            "INSERT INTO dbo.T VALUES (1, N'one')"));
        setup.execute();
        db::DataSet set(&mine);
        // With batch-optimistic locking, posted edits stay local until updateBatch writes them
        // back.
        set.command().setLockType(db::LockType::BatchOptimistic);
        set.command().setText(QStringLiteral("SELECT Id, Name FROM dbo.T"));
        set.open();
        set.editing().edit();
        set.editing().setValue(1, QStringLiteral("mine"));
        set.editing().post();
        // The transaction is left open, so theirs keeps a lock on row 1 and mine's write-back
        // waits on it.
        setup.command().setText(QStringLiteral("BEGIN TRAN; UPDATE dbo.T SET Name = N'theirs' WHERE Id = 1"));
        setup.execute();

        QTimer::singleShot(1000, this, [] { pressStop(true); });
        QElapsedTimer clock;
        clock.start();
        try {
            set.editing().updateBatch();
            QFAIL("the write-back went through a locked row");
        } catch (const db::DbError &e) {
            QCOMPARE(e.message(), QStringLiteral("Stopped by the user."));
        }
        QVERIFY2(clock.elapsed() < 10000, "Stop did not end the write-back");
        // The stopped write-back leaves the edit pending, so it can be sent again.
        QVERIFY(set.editing().hasPendingChanges());

        // The rollback releases the lock; the retried write-back then goes through, and theirs
        // reads the new name.
        setup.command().setText(QStringLiteral("ROLLBACK"));
        setup.execute();
        set.editing().updateBatch();
        QVERIFY(!set.editing().hasPendingChanges());
        QCOMPARE(queryRows(theirs, QStringLiteral("SELECT Name FROM dbo.T")), QStringList{QStringLiteral("mine")});
    }

    void serverErrorsReachTheCaller()
    {
        db::DataSet q(&m_connection);
        q.command().setText(QStringLiteral("SELECT * FROM dbo.NoSuchTable"));
        try {
            q.open();
            QFAIL("no error");
        } catch (const db::DbError &e) {
            // The server's own error number travels on the exception to the caller.
            QCOMPARE(e.nativeError(), 208);
        }
        q.command().setText(QStringLiteral("UPDATE dbo.NoSuchTable SET x = 1"));
        // execute() reports server errors the same way open() does.
        QVERIFY_THROWS_EXCEPTION(db::DbError, q.execute());
    }

    void otherInputIsHeldBackWhileAQueryRuns()
    {
        QPushButton other(QStringLiteral("Other"));
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        int clicks = 0;
        connect(&other, &QPushButton::clicked, this, [&] { ++clicks; });
        // The click comes 200 ms into a one-second query.
        QTimer::singleShot(200, this, [&] { QTest::mouseClick(&other, Qt::LeftButton); });
        db::DataSet q(&m_connection);
        q.command().setText(QStringLiteral("WAITFOR DELAY '00:00:01'; SELECT 1 AS x"));
        q.open();
        // The click made during the query had not reached the button by the time open() returned.
        QCOMPARE(clicks, 0);
        QTest::mouseClick(&other, Qt::LeftButton); // and it works again afterwards
        QCOMPARE(clicks, 1);
    }

private:
    // Shared by every test that needs only a plain connection to the test server.
    db::Connection m_connection;
};

QTEST_MAIN(tst_QueryWait)
#include "tst_querywait.moc"
