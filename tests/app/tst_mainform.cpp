// SPDX-License-Identifier: GPL-3.0-or-later
// The main window against the test server: start-up with and without a settings file, the
// command line, the instance box, the activation rule and the blinking connection button.
#include "app/BlinkTimer.h"
#include "app/ConnectionController.h"
#include "app/MainForm.h"
#include "app/MainToolBars.h"
#include "common/MainFormHarness.h"
#include "common/ScriptedInteraction.h"
#include "common/TestServer.h"
#include "common/WindowParts.h"
#include "connection/CnnForm.h"
#include "connection/ConnectionForm.h"
#include "db/ServerDiscovery.h"
#include "editor/SqlEditor.h"
#include "query/QueryCommands.h"
#include "query/SQLEditForm.h"
#include "schema/SchemaNode.h"
#include "schema/XTreeView.h"
#include "ui/Icons.h"


#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QToolButton>
#include <QtTest>
#include <atomic>

class tst_MainForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startsConnectedFromSettingsBesideProgram();
    void fallsBackToUserSettings();
    void startsWithoutSettingsFile();
    void commandLine_data();
    void commandLine();
    void instanceChoiceRebuildsTree();
    void activationKeepsUserChoiceUntilSettingsChange();
    void failedConnectionIsReportedOnce();
    void databaseSwitchFailureMasksPassword();
    void databaseSwitchIgnoredWhileConnecting();
    void blinkingStopsWhenDialogOpens();
    void startDoesNotWaitForDiscovery();

private:
    static QStringList childTexts(const QTreeWidgetItem *item);
};

void tst_MainForm::initTestCase()
{
    // The always-listed LocalDB entry reaches the test server.
    qputenv("TARNWELL_LOCALDB", MainFormHarness::testServerName().toUtf8());
}

QStringList tst_MainForm::childTexts(const QTreeWidgetItem *item)
{
    QStringList texts;
    for (int i = 0; item && i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

// Each case builds its own harness and recorder on the stack, so no window, settings file or
// connection outlives the case.
void tst_MainForm::startsConnectedFromSettingsBesideProgram()
{
    // ui.messages() lists the messages the window has reported, so comparing it with an empty list
    // checks that start-up showed none.
    ScriptedInteraction ui;
    MainFormHarness h;
    // The settings file is written before start(), because start-up is where it is read; this case
    // puts it beside the program.
    h.writeSettings(h.settingsBesideProgram());
    TMainForm &form = h.start();

    QCOMPARE(ui.messages(), QStringList());
    // The title names the server and the database in use.
    QCOMPARE(form.windowTitle(), MainFormHarness::testServerName() + QStringLiteral(" / master - Tarnwell"));
    QCOMPARE(form.size(), QSize(984, 556));

    // findChild searches all descendants by objectName, so the tree is found however deeply the
    // window nests it.
    TXTreeView *tree = form.findChild<TXTreeView *>(QStringLiteral("TreeView1"));
    QVERIFY(tree);
    QCOMPARE(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *server = tree->topLevelItem(0);
    QCOMPARE(server->text(0), MainFormHarness::testServerName());
    QVERIFY(schema::isKind(server, schema::NodeKind::Server));
    const QStringList databases = childTexts(server);
    // The check uses contains rather than an exact list because the server may hold more
    // databases; on failure the message prints every name found.
    QVERIFY2(databases.contains(QStringLiteral("Shop")) && databases.contains(QStringLiteral("VORN")),
             qPrintable(databases.join(u',')));
    for (int i = 0; i < server->childCount(); ++i) {
        QTreeWidgetItem *database = server->child(i);
        QVERIFY(schema::isKind(database, schema::NodeKind::Database));
        // IndexRole stores each database node's position under the server, so the i-th child must
        // hold i.
        QCOMPARE(database->data(0, schema::IndexRole).toInt(), i);
        QCOMPARE(childTexts(database),
                 (QStringList{QStringLiteral("Tables"), QStringLiteral("Views"), QStringLiteral("Users"),
                              QStringLiteral("Stored Procedures"), QStringLiteral("Functions")}));
        QVERIFY(schema::isKind(database->child(0), schema::NodeKind::TablesGroup));
        QVERIFY(schema::isKind(database->child(2), schema::NodeKind::UsersGroup));
    }

    // An ordinary server always starts in master; the label and the current database agree.
    ConnectionController *c = form.connection();
    // The name is lowered before the comparison, so only the database, not the case the server
    // reports it in, is checked.
    QCOMPARE(c->currentDataBase().toLower(), QStringLiteral("master"));
    // The label shows the current database's name after two leading spaces.
    QCOMPARE(form.findChild<QLabel *>(QStringLiteral("Edit1"))->text(),
             QStringLiteral("  ") + c->currentDataBase());
    // A connected start clears loading, leaves the connection memo empty and opens QueryDB while
    // ADODatabase1 stays closed; databaseSwitchFailureMasksPassword sees it open after
    // SelectDataBase.
    QVERIFY(!c->loading());
    QVERIFY(form.findChild<TCnnForm *>(QStringLiteral("CnnForm"))->Memo1()->toPlainText().isEmpty());
    QVERIFY(c->QueryDB().isOpen());
    QVERIFY(!c->ADODatabase1().isOpen());
    // With a connection made at start, the blink timer is off and rests on the Connect picture.
    QVERIFY(!part<BlinkTimer>(form, "BlinkTimer")->isEnabled());
    QCOMPARE(part<BlinkTimer>(form, "BlinkTimer")->image(), int(icons::Connect));
    QVERIFY(part<TSQLEditForm>(form, "SQLEditForm")->isVisible());
    QVERIFY(form.resultsPanelActive());
}

// With no file beside the program, the copy in the user location is read, and settingsPath reports
// that path.
void tst_MainForm::fallsBackToUserSettings()
{
    ScriptedInteraction ui;
    MainFormHarness h;
    h.writeSettings(h.userSettings());
    TMainForm &form = h.start();
    QCOMPARE(ui.messages(), QStringList());
    QCOMPARE(form.settingsPath(), h.userSettings());
    QCOMPARE(part<TXTreeView>(form, "TreeView1")->topLevelItem(0)->text(0), MainFormHarness::testServerName());
    QVERIFY(!part<BlinkTimer>(form, "BlinkTimer")->isEnabled());
}

// Without any settings file the window starts unconnected: the tree is empty, loading stays true
// and the connection button blinks.
void tst_MainForm::startsWithoutSettingsFile()
{
    ScriptedInteraction ui;
    MainFormHarness h;
    TMainForm &form = h.start();

    QCOMPARE(ui.messages(), QStringList());
    QCOMPARE(part<TXTreeView>(form, "TreeView1")->topLevelItemCount(), 0);
    QVERIFY(part<BlinkTimer>(form, "BlinkTimer")->isEnabled());
    QVERIFY(form.connection()->loading());
    QComboBox *box = form.findChild<QComboBox *>(QStringLiteral("InstanceNamesCb"));
    // The LocalDB entry is always listed, so there is at least one item; it is the last one, while
    // the first item is selected.
    QVERIFY(box->count() >= 1);
    QCOMPARE(box->itemText(box->count() - 1), QString::fromLatin1(db::LocalDbEntry));
    QCOMPARE(box->currentIndex(), 0);
    // Besides the blinking button, the status line says what to do first.
    auto *note = form.findChild<QLabel *>(QStringLiteral("StatusNote"));
    QVERIFY(note && note->isVisible());
    QCOMPARE(note->text(), QStringLiteral("No SQLBackend.ini found: choose a server in the instance box or "
                                          "press the connection button"));

    // LocalDB where nothing answers: the box says why, and how to point it at a server.
    qputenv("TARNWELL_LOCALDB", "127.0.0.1,1");
    // The guard puts the test server back when the case returns, including when a failed check
    // returns early, so later cases still reach it.
    const auto restore =
        qScopeGuard([] { qputenv("TARNWELL_LOCALDB", MainFormHarness::testServerName().toUtf8()); });
    const int local = box->count() - 1;
    // setCurrentIndex does not emit activated, so the test emits it by hand to stand in for a
    // user's choice.
    box->setCurrentIndex(local);
    emit box->activated(local);
    QCOMPARE(ui.messages().size(), 1);
    QVERIFY2(ui.messages().first().startsWith(QStringLiteral("No LocalDB instance runs on this machine")),
             qPrintable(ui.messages().first()));
    QVERIFY(ui.messages().first().contains(QStringLiteral("TARNWELL_LOCALDB")));
    // The literal check above pins the wording; this comparison shows the failed LocalDB attempt
    // left the note unchanged.
    QCOMPARE(note->text(), TMainForm::NoSettingsText); // still not connected

    // Once a settings file connects, the guidance goes.
    h.writeSettings(h.settingsBesideProgram());
    // FormActivate reads the settings file written just before and connects; the message count
    // staying at one shows the connection adds no message.
    form.FormActivate();
    QCOMPARE(ui.messages().size(), 1);
    QVERIFY(!form.connection()->loading());
    QCOMPARE(note->text(), QString());
}

void tst_MainForm::commandLine_data()
{
    QTest::addColumn<QString>("argument");
    // A null QString here means no file is written, which is how the missing-file rows are made.
    QTest::addColumn<QString>("fileText"); // written to the argument's file when not null
    QTest::addColumn<QString>("message");  // expected message, "" for none
    QTest::addColumn<QString>("entryText");
    QTest::addColumn<bool>("instancesListed");

    // Only the exact word Updated is treated as the update signal: it gives one fixed message and
    // the instance box still fills.
    QTest::newRow("Updated") << "Updated" << QString() << "An Tarnwell update has been completed."
                             << "" << true;
    // Lower-case 'updated' is taken as a file name in the app folder; opening it gives one message
    // of any text ('*') and leaves the instance box empty.
    QTest::newRow("other case is a file name") << "updated" << QString() << "*"
                                               << "" << false;
    // The file is written with CRLF line ends and the editor is expected to hold LF ones.
    QTest::newRow("query file") << "q.sql"
                                << "SELECT *\r\nFROM Customers\r\n"
                                << ""
                                << "SELECT *\nFROM Customers" << true;
    QTest::newRow("missing file") << "missing.sql" << QString() << "*"
                                  << "" << false;
}

void tst_MainForm::commandLine()
{
    QFETCH(QString, argument);
    QFETCH(QString, fileText);
    QFETCH(QString, message);
    QFETCH(QString, entryText);
    QFETCH(bool, instancesListed);

    ScriptedInteraction ui;
    MainFormHarness h;
    // Names ending in .sql and lower-case 'updated' become paths in the app folder; 'Updated' is
    // passed through unchanged.
    QString arg = argument;
    if (argument.endsWith(QLatin1String(".sql")) || argument == QLatin1String("updated"))
        arg = h.appFolder() + QLatin1Char('/') + argument;
    if (!fileText.isNull()) {
        QFile file(arg);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(fileText.toUtf8());
    }
    TMainForm &form = h.start({arg});

    const QStringList messages = ui.messages();
    // An empty message expects none, '*' expects exactly one of any text, and anything else
    // expects one with exactly that text.
    if (message.isEmpty()) {
        QCOMPARE(messages, QStringList());
    } else {
        QCOMPARE(messages.size(), 1);
        if (message != QLatin1String("*"))
            QCOMPARE(messages.first(), message);
    }
    editor::SqlEditor *entry = part<editor::SqlEditor>(form, "SQLEntry");
    QCOMPARE(entry->toPlainText(), entryText);
    // A loaded query becomes the current file with the caret at the start and the editor
    // unmodified, so loading does not count as an edit.
    if (!entryText.isEmpty()) {
        QCOMPARE(form.queryCommands()->files().FCurrentFile, arg);
        QCOMPARE(entry->caretOffset(), 0);
        QVERIFY(!entry->isModified());
    }
    QComboBox *box = form.findChild<QComboBox *>(QStringLiteral("InstanceNamesCb"));
    // The box being non-empty is compared with the row's flag; the rows that expect a failure
    // message expect an empty box.
    QCOMPARE(box->count() > 0, instancesListed);
}

void tst_MainForm::instanceChoiceRebuildsTree()
{
    ScriptedInteraction ui;
    MainFormHarness h;
    h.writeSettings(h.settingsBesideProgram());
    TMainForm &form = h.start();
    QComboBox *box = form.findChild<QComboBox *>(QStringLiteral("InstanceNamesCb"));
    // findText returns -1 when the entry is absent, hence the check before using it as an index.
    const int local = box->findText(QString::fromLatin1(db::LocalDbEntry));
    QVERIFY(local >= 0);

    box->setCurrentIndex(local);
    emit box->activated(local);

    QCOMPARE(ui.messages(), QStringList());
    QCOMPARE(part<TXTreeView>(form, "TreeView1")->topLevelItemCount(), 1);
    QCOMPARE(part<TXTreeView>(form, "TreeView1")->topLevelItem(0)->text(0), QString::fromLatin1(db::LocalDbEntry));
    QVERIFY(childTexts(part<TXTreeView>(form, "TreeView1")->topLevelItem(0)).contains(QStringLiteral("Shop")));
    ConnectionController *c = form.connection();
    // Choosing LocalDB rewrites the SQLServerName setting and gives both databases the same
    // connection string, which carries the SQLNCLI11.1 provider.
    QCOMPARE(c->settings().SQLServerName, QString::fromLatin1(db::LocalDbEntry));
    QVERIFY(c->ADODatabase1().connectionString().contains(QLatin1String("Provider=SQLNCLI11.1;")));
    QCOMPARE(c->QueryDB().connectionString(), c->ADODatabase1().connectionString());
    QVERIFY(form.findChild<TCnnForm *>(QStringLiteral("CnnForm"))->Memo1()->toPlainText().isEmpty());
    QVERIFY(!c->loading());
}

void tst_MainForm::activationKeepsUserChoiceUntilSettingsChange()
{
    ScriptedInteraction ui;
    MainFormHarness h;
    h.writeSettings(h.settingsBesideProgram());
    TMainForm &form = h.start();
    // Switching to LocalDB and showing the design panel are both user choices that the following
    // activation must not undo.
    form.connection()->InstanceNamesCbSelect(QString::fromLatin1(db::LocalDbEntry));
    part<QAction>(form, "EditSQL")->trigger();

    // A dialog closing activates the window again: nothing is reverted.
    form.FormActivate();
    QCOMPARE(part<TXTreeView>(form, "TreeView1")->topLevelItem(0)->text(0), QString::fromLatin1(db::LocalDbEntry));
    QVERIFY(!form.resultsPanelActive());

    // An edited settings file takes effect at the next activation, results panel in front, also
    // over a connection panel left open.
    QTest::mouseClick(part<QToolButton>(form, "ToolButton5"), Qt::LeftButton);
    // The file keeps naming the test server and gains only a comment line, so its text changes
    // while its server does not.
    h.writeSettings(h.settingsBesideProgram(), QString(), QStringLiteral("; edited\r\n"));
    // This activation reloads the edited file: the tree goes back to the test server and the
    // results panel returns to the front.
    form.FormActivate();
    QVERIFY(!part<TConnectionForm>(form, "ConnectionForm")->isVisible());
    QCOMPARE(part<TXTreeView>(form, "TreeView1")->topLevelItem(0)->text(0), MainFormHarness::testServerName());
    QVERIFY(form.resultsPanelActive());
    QCOMPARE(ui.messages(), QStringList());
}

void tst_MainForm::failedConnectionIsReportedOnce()
{
    ScriptedInteraction ui;
    MainFormHarness h;
    // The second argument points the settings at an address where nothing answers, so the start-up
    // connection fails.
    h.writeSettings(h.settingsBesideProgram(), QStringLiteral("127.0.0.1,1"));
    TMainForm &form = h.start();

    QCOMPARE(ui.messages().size(), 1);
    // The one error message must not reveal the test server's password.
    QVERIFY(!ui.messages().first().contains(testserver::password()));
    QVERIFY(form.connection()->loading());
    // After the failure the server node is still listed but has no databases under it.
    QCOMPARE(part<TXTreeView>(form, "TreeView1")->topLevelItemCount(), 1); // only the server node
    QCOMPARE(part<TXTreeView>(form, "TreeView1")->topLevelItem(0)->childCount(), 0);

    // Closing the error box activates the window again; the failure is not repeated.
    form.FormActivate();
    QCOMPARE(ui.messages().size(), 1);
}

void tst_MainForm::databaseSwitchFailureMasksPassword()
{
    ScriptedInteraction ui;
    MainFormHarness h;
    h.writeSettings(h.settingsBesideProgram());
    TMainForm &form = h.start();
    ConnectionController *c = form.connection();

    // A working switch opens ADODatabase1 with the chosen database as its default, without any
    // message.
    c->SelectDataBase(QStringLiteral("Shop"));
    QCOMPARE(ui.messages(), QStringList());
    QCOMPARE(c->currentDataBase(), QStringLiteral("Shop"));
    QVERIFY(c->ADODatabase1().isOpen());
    QCOMPARE(c->ADODatabase1().defaultDatabase(), QStringLiteral("Shop"));

    // Switching to a database that does not exist fails; every message must show the connection
    // string it tried, with the password replaced by asterisks and the catalog named.
    c->SelectDataBase(QStringLiteral("NoSuchDatabase"));
    QVERIFY(!ui.messages().isEmpty());
    for (const QString &text : ui.messages()) {
        QVERIFY2(!text.contains(testserver::password()), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("*****")), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("Initial Catalog=NoSuchDatabase")), qPrintable(text));
    }
    // The switch is recorded even though it failed.
    QCOMPARE(c->currentDataBase(), QStringLiteral("NoSuchDatabase"));
    QCOMPARE(form.findChild<QLabel *>(QStringLiteral("Edit1"))->text(), QStringLiteral("  NoSuchDatabase"));
}

void tst_MainForm::databaseSwitchIgnoredWhileConnecting()
{
    ScriptedInteraction ui;
    MainFormHarness h;
    TMainForm &form = h.start();
    ConnectionController *c = form.connection();
    // Without settings the controller is still loading, so the switch is ignored: no current
    // database, no connection string, no message.
    QVERIFY(c->loading());
    c->SelectDataBase(QStringLiteral("Shop"));
    QVERIFY(c->currentDataBase().isEmpty());
    QVERIFY(c->ADODatabase1().connectionString().isEmpty());
    QCOMPARE(ui.messages(), QStringList());
}

void tst_MainForm::blinkingStopsWhenDialogOpens()
{
    ScriptedInteraction ui;
    MainFormHarness h;
    TMainForm &form = h.start();
    BlinkTimer *blink = part<BlinkTimer>(form, "BlinkTimer");
    QVERIFY(blink->isEnabled());
    // The timer runs by itself; waiting up to 2 s for the picture to change shows it ticks without
    // help.
    const int first = blink->image();
    QTRY_VERIFY_WITH_TIMEOUT(blink->image() != first, 2000);
    QVERIFY(blink->image() == icons::Connect || blink->image() == icons::ConnectBlink);
    blink->setImage(7); // anything else becomes the Connect picture
    // tick alternates between the two pictures: from the off-cycle value 7 it goes to Connect, and
    // from Connect to ConnectBlink.
    blink->tick();
    QCOMPARE(blink->image(), int(icons::Connect));
    blink->tick();
    QCOMPARE(blink->image(), int(icons::ConnectBlink));

    // Opening the connection panel stops the timer and leaves the Connect picture showing; the
    // tree stays empty because nothing was connected.
    QTest::mouseClick(form.findChild<QToolButton *>(QStringLiteral("ToolButton5")), Qt::LeftButton);
    QVERIFY(!blink->isEnabled());
    QCOMPARE(blink->image(), int(icons::Connect));
    QVERIFY(part<TConnectionForm>(form, "ConnectionForm")->isVisible());
    QCOMPARE(part<TXTreeView>(form, "TreeView1")->topLevelItemCount(), 0);
}

// Discovery can take seconds (name look-ups, browser answers, configuration tools); the window
// connects and is usable meanwhile, and the instance box fills in when the answer comes.
void tst_MainForm::startDoesNotWaitForDiscovery()
{
    ScriptedInteraction ui;
    MainFormHarness h;
    h.writeSettings(h.settingsBesideProgram());
    // The flag is atomic because the discovery function keeps reading it while the test writes it;
    // start-up finishing during its sleep shows that it runs off the GUI thread.
    std::atomic<bool> answer{false};
    MainFormOptions options = h.options();
    options.discovery = [&answer](QStringList &names) {
        for (int i = 0; i < 200 && !answer; ++i) // the test's own bound: 10 s
            QThread::msleep(50);
        names << QStringLiteral("SLOWHOST\\SQL1") << QString::fromLatin1(db::LocalDbEntry);
    };
    // The form is built straight from the options instead of through h.start(), so the slow
    // discovery function replaces the harness's one.
    TMainForm form(options);
    form.show();
    // The 8 s wait is shorter than the discovery loop's 10 s bound, so start-up must finish while
    // discovery is still waiting.
    QVERIFY(QTest::qWaitFor([&] { return form.startupDone(); }, 8000));
    QVERIFY(!form.connection()->loading()); // connected, databases listed
    QVERIFY(part<TXTreeView>(form, "TreeView1")->topLevelItem(0)->childCount() > 0);
    auto *box = form.findChild<QComboBox *>(QStringLiteral("InstanceNamesCb"));
    QVERIFY(form.discoveryPending());
    QCOMPARE(box->count(), 0);

    // Releasing the loop lets discovery return its two names; the box then holds exactly those, in
    // that order, with the first selected.
    answer = true;
    QTRY_VERIFY_WITH_TIMEOUT(!form.discoveryPending(), 10000);
    QCOMPARE(box->count(), 2);
    QCOMPARE(box->itemText(0), QStringLiteral("SLOWHOST\\SQL1"));
    QCOMPARE(box->currentIndex(), 0);
    QCOMPARE(ui.messages(), QStringList());
}

// QTEST_MAIN supplies main and the application object the widgets need; the moc include adds the
// meta-object code for this file's slots.
QTEST_MAIN(tst_MainForm)
#include "tst_mainform.moc"
