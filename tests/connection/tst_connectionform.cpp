// SPDX-License-Identifier: GPL-3.0-or-later
// The connection panel against the test server: login fields, the connection test, the server
// choice, applying and cancelling.
#include "app/ConnectionController.h"
#include "app/MainForm.h"
#include "common/MainFormHarness.h"
#include "common/ScriptedInteraction.h"
#include "common/TestServer.h"
#include "common/WindowParts.h"
#include "connection/ConnectionForm.h"
#include "db/BlockingCall.h"
#include "db/ServerDiscovery.h"
#include "schema/XTreeView.h"
#include "ui/PleaseWaitPanel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

// Drives the main form's connection panel against the test server: field visibility, the string
// GetConnStr builds, the connection test, database listing, apply, cancel and server population.
class tst_ConnectionForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loginFieldsFollowRadioButtons();
    void getConnStr_data();
    void getConnStr();
    void testWithoutServerWarns();
    void testWithoutDatabaseUsesMaster();
    void testFailureShowsServerMessage();
    void stoppedTestSaysSoInTheStatusLine();
    void serverChoiceListsDatabases();
    void apply_data();
    void apply();
    void cancelRestoresPreviousConnection();
    void cancelWithoutConnectionKeepsPanel();
    void populateServerList();

private:
    // The main form and its connection panel. get finds a child of the panel by object name and
    // ends the test with qFatal when it is missing.
    struct Panel
    {
        TMainForm *form;
        TConnectionForm *dialog;
        template<typename T> T *get(const char *name) const
        {
            T *w = dialog->findChild<T *>(QLatin1String(name));
            if (!w)
                qFatal("no %s", name);
            return w;
        }
        // Switches to named login first, since the user fields show only then. The server is set
        // as edit text, so it need not be a list entry.
        void useLogin(const QString &server, const QString &password) const
        {
            get<QRadioButton>("rbLoginInfo")->click();
            get<QComboBox>("cboServers")->setEditText(server);
            get<QLineEdit>("UserNameEdit")->setText(QStringLiteral("sa"));
            get<QLineEdit>("PasswordEdit")->setText(password);
        }
    };
    static Panel open(MainFormHarness &h, bool withSettings);
};

void tst_ConnectionForm::initTestCase()
{
    // Set once, before any form starts, so every test case sees the test server's name in
    // TARNWELL_LOCALDB.
    qputenv("TARNWELL_LOCALDB", MainFormHarness::testServerName().toUtf8());
}

// With withSettings, a settings file is written beside the program before start, so the form
// starts with a connection in effect. ToolButton5 opens the panel.
tst_ConnectionForm::Panel tst_ConnectionForm::open(MainFormHarness &h, bool withSettings)
{
    if (withSettings)
        h.writeSettings(h.settingsBesideProgram());
    TMainForm &form = h.start();
    QTest::mouseClick(part<QToolButton>(form, "ToolButton5"), Qt::LeftButton);
    return Panel{&form, part<TConnectionForm>(form, "ConnectionForm")};
}

void tst_ConnectionForm::loginFieldsFollowRadioButtons()
{
    ScriptedInteraction ui;
    MainFormHarness h;
    const Panel p = open(h, false);
    QVERIFY(p.dialog->isVisible());
    auto *user = p.get<QLineEdit>("UserNameEdit");
    auto *password = p.get<QLineEdit>("PasswordEdit");
    // Defaults: the user is "SA" and Windows login is chosen, which hides the user and password
    // fields.
    QCOMPARE(user->text(), QStringLiteral("SA"));
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QVERIFY(p.get<QRadioButton>("rbIntegratedSecurity")->isChecked());
    QVERIFY(!user->isVisible() && !password->isVisible());
    QTest::mouseClick(p.get<QRadioButton>("rbLoginInfo"), Qt::LeftButton);
    QVERIFY(user->isVisible() && password->isVisible());
    QVERIFY(p.get<QLabel>("UserNameLbl")->isVisible());
    QTest::mouseClick(p.get<QRadioButton>("rbIntegratedSecurity"), Qt::LeftButton);
    QVERIFY(!user->isVisible() && !password->isVisible());
}

void tst_ConnectionForm::getConnStr_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("integrated");
    QTest::addColumn<QString>("database"); // "=X" selects list entry X, else typed text
    QTest::addColumn<QString>("expected");
    // Windows login adds Integrated Security=SSPI and leaves out uid and pwd. No database chosen
    // falls back to Master.
    QTest::newRow("windows login, no database")
        << "srv" << true << ""
        << "Data Source=srv;Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;"
           "Initial Catalog=Master;";
    QTest::newRow("named login, listed database")
        << "srv" << false << "=VORN"
        << "Data Source=srv;Provider=SQLOLEDB.1;Persist Security Info=TRUE;uid=U;pwd=W;"
           "Initial Catalog=VORN;";
    // Text typed into the database box that is not a list entry is ignored, giving Master as when
    // nothing is chosen.
    QTest::newRow("typed database counts as none")
        << "srv" << false << "Typed"
        << "Data Source=srv;Provider=SQLOLEDB.1;Persist Security Info=TRUE;uid=U;pwd=W;"
           "Initial Catalog=Master;";
    // A server name beginning "(localdb)" gets Provider=SQLNCLI11.1 instead of SQLOLEDB.1.
    QTest::newRow("LocalDB instance")
        << "(localdb)\\ObellocalDB" << true << ""
        << "Data Source=(localdb)\\ObellocalDB;Provider=SQLNCLI11.1;Integrated Security=SSPI;"
           "Persist Security Info=False;Initial Catalog=Master;";
}

void tst_ConnectionForm::getConnStr()
{
    QFETCH(QString, server);
    QFETCH(bool, integrated);
    QFETCH(QString, database);
    QFETCH(QString, expected);
    ScriptedInteraction ui;
    MainFormHarness h;
    const Panel p = open(h, false);
    (integrated ? p.get<QRadioButton>("rbIntegratedSecurity") : p.get<QRadioButton>("rbLoginInfo"))->click();
    p.get<QComboBox>("cboServers")->setEditText(server);
    // User and password are filled even for Windows login. The string leaves them out, but the
    // settings checked below still record them.
    p.get<QLineEdit>("UserNameEdit")->setText(QStringLiteral("U"));
    p.get<QLineEdit>("PasswordEdit")->setText(QStringLiteral("W"));
    auto *databases = p.get<QComboBox>("cboDatabases");
    if (database.startsWith(u'='))
        databases->setCurrentIndex(databases->findText(database.mid(1)));
    else
        databases->setEditText(database);

    // After GetConnStr, the controller's settings hold the panel's fields, with YES or NO for the
    // login kind and no login prompt.
    QCOMPARE(p.dialog->GetConnStr(), expected);
    const connection::BackendSettings &fields = p.form->connection()->settings();
    QCOMPARE(fields.SQLServerName, server);
    QCOMPARE(fields.UseWindowsAuthentication, integrated ? QStringLiteral("YES") : QStringLiteral("NO"));
    QCOMPARE(fields.SQLUserID, QStringLiteral("U"));
    QCOMPARE(fields.SQLPassword, QStringLiteral("W"));
    QVERIFY(!fields.FLoginPrompt);
}

void tst_ConnectionForm::testWithoutServerWarns()
{
    ScriptedInteraction ui;
    MainFormHarness h;
    const Panel p = open(h, true);
    p.get<QComboBox>("cboServers")->setEditText(QString());
    p.get<QPushButton>("TestConButton")->click();

    // An empty server gives one warning and nothing in the memo. The settings already hold the
    // empty server and the default Windows login.
    QCOMPARE(ui.messages(), QStringList{QStringLiteral("Select at least a Server and a Database!")});
    QCOMPARE(ui.calls.first().type, ui::MsgType::Warning);
    QVERIFY(p.get<QPlainTextEdit>("SQLstrMemo")->toPlainText().isEmpty());
    // The dialog's (empty) choice has already been recorded.
    QCOMPARE(p.form->connection()->settings().SQLServerName, QString());
    QCOMPARE(p.form->connection()->settings().UseWindowsAuthentication, QStringLiteral("YES"));
}

void tst_ConnectionForm::testWithoutDatabaseUsesMaster()
{
    ScriptedInteraction ui;
    MainFormHarness h;
    const Panel p = open(h, false);
    // The database box is cleared, so the test connects to the default database.
    p.useLogin(MainFormHarness::testServerName(), testserver::password());
    p.get<QComboBox>("cboDatabases")->setEditText(QString());
    QTest::mouseClick(p.get<QPushButton>("TestConButton"), Qt::LeftButton);

    QCOMPARE(ui.messages(), QStringList{QStringLiteral("Connection successful!")});
    QCOMPARE(ui.calls.first().type, ui::MsgType::Information);
    // A successful test with no database writes "Master" into the database box.
    QCOMPARE(p.get<QComboBox>("cboDatabases")->currentText(), QStringLiteral("Master"));
    const QString shown = p.get<QPlainTextEdit>("SQLstrMemo")->toPlainText();
    QVERIFY2(shown.contains(QLatin1String("Initial Catalog=Master;")), qPrintable(shown));
    // The string shown in the memo masks the password as five asterisks, and the real password
    // appears nowhere in it.
    QVERIFY2(shown.contains(QLatin1String("pwd=*****;")), qPrintable(shown));
    QVERIFY(!shown.contains(testserver::password()));
}

void tst_ConnectionForm::testFailureShowsServerMessage()
{
    ScriptedInteraction ui;
    MainFormHarness h;
    const Panel p = open(h, false);
    // A wrong password gives exactly one Error box carrying the server's own text, and the memo
    // stays empty.
    p.useLogin(MainFormHarness::testServerName(), QStringLiteral("wrong"));
    p.get<QPushButton>("TestConButton")->click();
    QCOMPARE(ui.messages().size(), 1);
    QCOMPARE(ui.calls.first().type, ui::MsgType::Error);
    QVERIFY(ui.messages().first() != QLatin1String("Connection successful!"));
    QVERIFY(!ui.messages().first().isEmpty());
    QVERIFY(p.get<QPlainTextEdit>("SQLstrMemo")->toPlainText().isEmpty());
}

// Stop pressed the moment the test connection starts: a remark in the window's status line, no
// error box and no "Connection successful!".
void tst_ConnectionForm::stoppedTestSaysSoInTheStatusLine()
{
    ScriptedInteraction ui;
    MainFormHarness h;
    const Panel p = open(h, false);
    p.useLogin(MainFormHarness::testServerName(), testserver::password());
    // This runner calls cancel before work, as if Stop were pressed the moment the test began. It
    // is reset to an empty function right after the click, so later code gets the default runner.
    db::setBlockingRunner([](const std::function<void()> &work, const std::function<void()> &cancel) {
        cancel();
        work();
    });
    QTest::mouseClick(p.get<QPushButton>("TestConButton"), Qt::LeftButton);
    db::setBlockingRunner({});
    QCOMPARE(ui.messages(), QStringList());
    // The stop shows only in the main form's StatusNote label: no message box at all.
    QCOMPARE(h.form().findChild<QLabel *>(QStringLiteral("StatusNote"))->text(), QStringLiteral("Stopped by the user."));
    QVERIFY(p.get<QPlainTextEdit>("SQLstrMemo")->toPlainText().isEmpty());
}

void tst_ConnectionForm::serverChoiceListsDatabases()
{
    ScriptedInteraction ui;
    MainFormHarness h;
    const Panel p = open(h, false);
    auto *servers = p.get<QComboBox>("cboServers");
    // The server is added as an item, so activated(0) refers to it. The signal is emitted
    // directly, as a user's pick would emit it.
    servers->addItem(MainFormHarness::testServerName());
    p.useLogin(MainFormHarness::testServerName(), testserver::password());
    servers->setCurrentIndex(0);
    emit servers->activated(0);

    QCOMPARE(ui.messages(), QStringList());
    auto *databases = p.get<QComboBox>("cboDatabases");
    QStringList names;
    for (int i = 0; i < databases->count(); ++i)
        names << databases->itemText(i);
    // master is matched ignoring case, because the server may list it as "master".
    QVERIFY2(names.contains(QStringLiteral("Shop")) && names.contains(QStringLiteral("VORN")) &&
                 names.contains(QStringLiteral("master"), Qt::CaseInsensitive),
             qPrintable(names.join(u',')));

    // A server that refuses leaves the list as it was and reports the error.
    p.get<QLineEdit>("PasswordEdit")->setText(QStringLiteral("wrong"));
    // A second activation with a wrong password gives one error box and leaves the earlier list
    // untouched.
    emit servers->activated(0);
    QCOMPARE(ui.messages().size(), 1);
    QCOMPARE(databases->count(), names.size());
}

void tst_ConnectionForm::apply_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("listedInInstanceBox");
    QTest::newRow("server typed by hand") << MainFormHarness::testServerName() << false;
    // The LocalDB entry, in another case, is what the main form's instance box selects after
    // apply. A server typed by hand leaves that box at index -1.
    QTest::newRow("LocalDB entry, other case") << "(LocalDB)\\obellocaldb" << true;
}

void tst_ConnectionForm::apply()
{
    QFETCH(QString, server);
    QFETCH(bool, listedInInstanceBox);
    ScriptedInteraction ui;
    MainFormHarness h;
    const Panel p = open(h, false);
    // "(LocalDB)" in another case is an ordinary server name: it needs the sa login too.
    p.useLogin(server, testserver::password());
    auto *databases = p.get<QComboBox>("cboDatabases");
    databases->setCurrentIndex(databases->findText(QStringLiteral("VORN")));
    // ExitConnectionFormBtn applies the panel: it hides, and the connection moves to VORN.
    QTest::mouseClick(p.get<QToolButton>("ExitConnectionFormBtn"), Qt::LeftButton);

    QCOMPARE(ui.messages(), QStringList());
    QVERIFY(!p.dialog->isVisible());
    ConnectionController *c = p.form->connection();
    QVERIFY(c->connectionString().endsWith(QLatin1String("Initial Catalog=VORN;")));
    // The database object takes the controller's string.
    QCOMPARE(c->ADODatabase1().connectionString(), c->connectionString());
    QCOMPARE(c->currentDataBase(), QStringLiteral("VORN"));
    QCOMPARE(part<TXTreeView>(*p.form, "TreeView1")->topLevelItem(0)->text(0), server);
    // The tree's top item is named after the server and holds at least two children after
    // connecting.
    QVERIFY(part<TXTreeView>(*p.form, "TreeView1")->topLevelItem(0)->childCount() >= 2);
    auto *box = p.form->findChild<QComboBox *>(QStringLiteral("InstanceNamesCb"));
    if (listedInInstanceBox)
        QCOMPARE(box->currentText(), QString::fromLatin1(db::LocalDbEntry));
    else
        QCOMPARE(box->currentIndex(), -1);
}

void tst_ConnectionForm::cancelRestoresPreviousConnection()
{
    ScriptedInteraction ui;
    MainFormHarness h;
    const Panel p = open(h, true);
    ConnectionController *c = p.form->connection();
    const QString before = c->connectionString();
    const QString shortBefore = c->settings().fShortConStr;
    // Opening the panel emptied the tree, so the restore below must refill it.
    QCOMPARE(part<TXTreeView>(*p.form, "TreeView1")->topLevelItemCount(), 0); // emptied when the panel opened

    // Testing another server overwrites the connection fields ...
    p.useLogin(QStringLiteral("127.0.0.1,1"), QStringLiteral("x"));
    p.get<QPushButton>("TestConButton")->click();
    QCOMPARE(c->settings().SQLServerName, QStringLiteral("127.0.0.1,1"));
    ui.clear();

    // ... and cancelling goes back to the connection in effect, fields included.
    p.get<QPushButton>("CancelBtn")->click();
    QCOMPARE(ui.messages(), QStringList());
    QVERIFY(!p.dialog->isVisible());
    QCOMPARE(c->ADODatabase1().connectionString(), before);
    QCOMPARE(c->settings().fShortConStr, shortBefore);
    QCOMPARE(part<TXTreeView>(*p.form, "TreeView1")->topLevelItem(0)->text(0), MainFormHarness::testServerName());
    // The restored connection still works: switching to Shop changes the default database with no
    // error box.
    c->SelectDataBase(QStringLiteral("Shop"));
    QCOMPARE(ui.messages(), QStringList());
    QCOMPARE(c->ADODatabase1().defaultDatabase(), QStringLiteral("Shop"));
}

void tst_ConnectionForm::cancelWithoutConnectionKeepsPanel()
{
    ScriptedInteraction ui;
    MainFormHarness h;
    const Panel p = open(h, false);
    p.get<QPushButton>("CancelBtn")->click();
    // With no settings file there is no earlier connection, so Cancel gives one message and the
    // panel stays open.
    QCOMPARE(ui.messages().size(), 1); // there is nothing to go back to
    QVERIFY(p.dialog->isVisible());
}

void tst_ConnectionForm::populateServerList()
{
    ScriptedInteraction ui;
    MainFormHarness h;
    const Panel p = open(h, false);
    // The memo and the database choice are given values first, so their clearing can be seen.
    p.get<QPlainTextEdit>("SQLstrMemo")->setPlainText(QStringLiteral("old"));
    auto *databases = p.get<QComboBox>("cboDatabases");
    databases->setCurrentIndex(0);
    p.get<QPushButton>("PopulateServerListBtn")->click();
    auto *servers = p.get<QComboBox>("cboServers");
    QVERIFY(servers->count() >= 1);
    // The list ends with the LocalDB entry. The memo is emptied, the database choice is reset to
    // -1, the wait panel is hidden again and no message is shown.
    QCOMPARE(servers->itemText(servers->count() - 1), QString::fromLatin1(db::LocalDbEntry));
    QVERIFY(p.get<QPlainTextEdit>("SQLstrMemo")->toPlainText().isEmpty());
    QCOMPARE(databases->currentIndex(), -1);
    QVERIFY(!p.dialog->PleaseWaitPanel()->isVisible());
    QCOMPARE(ui.messages(), QStringList());
}

QTEST_MAIN(tst_ConnectionForm)
#include "tst_connectionform.moc"
