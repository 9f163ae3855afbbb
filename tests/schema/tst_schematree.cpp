// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ScriptedInteraction.h"
#include "common/TestServer.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/DbError.h"
#include "schema/SchemaNode.h"
#include "schema/SchemaTree.h"
#include "schema/XTreeView.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QtTest>

using schema::NodeKind;

// The main window's side of the tree: switching both connections to a database the way the
// program does (an error box on failure, and the switch counts as done anyway).
class Host : public schema::SchemaTreeHost
{
public:
    // Host keeps both connections so that every switch reconnects each of them. It does not own
    // them: the test owns them, and cleanup resets host before either connection.
    Host(db::Connection *a, db::Connection *b) : ADODatabase1(a), QueryDB(b) {}

    // Reported by currentDataBase. init sets it to "master". SelectDataBase sets it after both
    // reconnect attempts, including failed ones.
    QString current;
    // Every name passed to SelectDataBase, in call order. Tests compare whole sequences, such as
    // {"VORN", "Shop", "VORN"}, to count switches.
    QStringList switches;
    // Counts hideIndicators calls. Tests compare it with a value read earlier, so calls from setup
    // do not matter.
    int indicatorHides = 0;

    QString currentDataBase() const override { return current; }
    void SelectDataBase(const QString &name) override
    {
        // Recorded before any reconnect, so a switch whose opens fail still appears in the list.
        switches << name;
        // The same treatment for both connections, ADODatabase1 first: close, point at the named
        // database, open.
        for (db::Connection *c : {ADODatabase1, QueryDB}) {
            c->close();
            c->setConnectionString(testserver::connectionString(name));
            try {
                // A failure goes to the message dialog instead of escaping. The
                // ScriptedInteraction records it, which is how the failed-switch test finds
                // "NoSuchDb" in its first message.
                c->open();
            } catch (const db::DbError &e) {
                ui::Interaction::instance().messageDlg(e.message(), ui::MsgType::Error,
                                                        QMessageBox::Ok);
            }
        }
        // The failed-switch test relies on this. current stays "NoSuchDb", so the next expansion
        // of that database finds it current and does not switch again.
        current = name;
    }
    void hideIndicators() override { ++indicatorHides; }

private:
    // Raw pointers into the test's connections; their lifetime is managed by tst_SchemaTree.
    db::Connection *ADODatabase1;
    db::Connection *QueryDB;
};

// Each slot runs on a fresh fixture: init builds the connections, host, tree and controller, and
// cleanup destroys them.
class tst_SchemaTree : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void expandingDatabaseFillsGroups();
    void clickingTableListsFields_data();
    void clickingTableListsFields();
    void secondClickDoesNotQueryAgain();
    void tableOfOtherDatabaseSwitchesFirst();
    void groupClickSwitchesToItsDatabase();
    void clickBesideItemsActsOnSelectedNode();
    void reExpandingResetsTicks();
    void captureCopiesFieldDetails();
    void unknownTableIsMarkedAndNotRetried();
    void blankTableIsMarkedWithoutQuery();
    void failedSwitchIsRetriedAtNextExpansion();

private:
    // Finds a database node by caption under the single top-level server item.
    QTreeWidgetItem *database(const QString &name) const;
    QTreeWidgetItem *child(QTreeWidgetItem *parent, const QString &text) const;
    // The group index follows init's order: 0 Tables, 1 Views, 2 Users.
    QTreeWidgetItem *expandAndFind(const QString &db, int group, const QString &text);
    void click(QTreeWidgetItem *item);
    static QStringList texts(QTreeWidgetItem *parent);
    static QList<TCheckState> states(QTreeWidgetItem *parent);

    // Stands in for dialogs. It is created first and destroyed last, so every message shown while
    // a test runs is recorded.
    std::unique_ptr<ScriptedInteraction> seam;
    std::unique_ptr<db::Connection> adoDatabase1, queryDB;
    // adoQuery1 reads through adoDatabase1 and spUsers through queryDB, matching the pair of
    // connections Host switches.
    std::unique_ptr<db::DataSet> adoQuery1, spUsers;
    std::unique_ptr<Host> host;
    std::unique_ptr<TXTreeView> tree;
    // Holds pointers to the tree, a connection, both data sets and the host. cleanup therefore
    // resets it before any of them.
    std::unique_ptr<schema::SchemaTree> controller;
};

void tst_SchemaTree::init()
{
    // Created before anything else so no real dialog can appear during setup.
    seam = std::make_unique<ScriptedInteraction>();
    adoDatabase1 = std::make_unique<db::Connection>();
    queryDB = std::make_unique<db::Connection>();
    // Both connections start on master to agree with host->current, so expanding master would need
    // no switch.
    adoDatabase1->setConnectionString(testserver::connectionString("master"));
    queryDB->setConnectionString(testserver::connectionString("master"));
    adoQuery1 = std::make_unique<db::DataSet>(adoDatabase1.get());
    spUsers = std::make_unique<db::DataSet>(queryDB.get());
    host = std::make_unique<Host>(adoDatabase1.get(), queryDB.get());
    host->current = "master";
    tree = std::make_unique<TXTreeView>();
    tree->setHeaderHidden(true);
    tree->resize(400, 700);
    // The controller exists before any node is added, so it sees every later expansion and click.
    controller = std::make_unique<schema::SchemaTree>(tree.get(), adoDatabase1.get(),
                                                      adoQuery1.get(), spUsers.get(), host.get());

    // What connecting builds: the server and its databases, each with its three groups.
    auto *server = new QTreeWidgetItem(tree.get(), {"127.0.0.1"});
    // Marks the root as the server node through KindRole, the same role addNode uses for the other
    // nodes.
    server->setData(0, schema::KindRole, schema::kindValue(NodeKind::Server));
    // "NoSuchDb" is the one name the failed-switch test expects the server to refuse.
    const QStringList names{"master", "Shop", "VORN", "NoSuchDb"};
    for (int i = 0; i < names.size(); ++i) {
        // The last argument is the database's position among its siblings. Adding the groups in
        // this order lets tests reach them as child(0), child(1) and child(2).
        QTreeWidgetItem *db = schema::addNode(server, names.at(i), NodeKind::Database, i);
        schema::addNode(db, "Tables", NodeKind::TablesGroup);
        schema::addNode(db, "Views", NodeKind::ViewsGroup);
        schema::addNode(db, "Users", NodeKind::UsersGroup);
    }
    // The server is expanded so the database rows have on-screen rectangles to click.
    server->setExpanded(true);
    tree->show();
    // Waits for exposure so that visualItemRect and the mouse clicks use real geometry.
    QVERIFY(QTest::qWaitForWindowExposed(tree.get()));
}

// Teardown runs in dependency order. The controller goes first, then the tree. Data sets go before
// the connections they read through, and the host goes before the connections it points at.
void tst_SchemaTree::cleanup()
{
    controller.reset();
    tree.reset();
    spUsers.reset();
    adoQuery1.reset();
    host.reset();
    queryDB.reset();
    adoDatabase1.reset();
    seam.reset();
}

QTreeWidgetItem *tst_SchemaTree::database(const QString &name) const
{
    // Item 0 is the server item built in init.
    return child(tree->topLevelItem(0), name);
}

QTreeWidgetItem *tst_SchemaTree::child(QTreeWidgetItem *parent, const QString &text) const
{
    // A null parent yields nullptr, so lookups can be chained without checks. The first child
    // whose caption matches exactly wins.
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        if (parent->child(i)->text(0) == text)
            return parent->child(i);
    }
    return nullptr;
}

QStringList tst_SchemaTree::texts(QTreeWidgetItem *parent)
{
    QStringList list;
    for (int i = 0; i < parent->childCount(); ++i)
        list << parent->child(i)->text(0);
    return list;
}

QList<TCheckState> tst_SchemaTree::states(QTreeWidgetItem *parent)
{
    QList<TCheckState> list;
    // Reads each child's box through itemState; csNone means the child has no box.
    for (int i = 0; i < parent->childCount(); ++i)
        list << TXTreeView::itemState(parent->child(i));
    return list;
}

void tst_SchemaTree::click(QTreeWidgetItem *item)
{
    // Scrolls first, because an item scrolled out of view has no usable rectangle to click.
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    // Flushes events the click posted, so the controller's response is finished before the caller
    // checks it.
    QCoreApplication::processEvents(); // the click is handled once the view is done with it
}

QTreeWidgetItem *tst_SchemaTree::expandAndFind(const QString &db, int group, const QString &text)
{
    QTreeWidgetItem *dbNode = database(db);
    // Expanding runs the controller's loading just as a user's expansion would. The groups must be
    // filled before a child is looked up in them.
    dbNode->setExpanded(true);
    QTreeWidgetItem *groupNode = dbNode->child(group);
    // The group is opened too, so the found node is visible and can be clicked.
    groupNode->setExpanded(true);
    return child(groupNode, text);
}

void tst_SchemaTree::expandingDatabaseFillsGroups()
{
    QTreeWidgetItem *shop = database("Shop");
    // Starts unloaded with empty groups, so any content afterwards comes from the expansion.
    QVERIFY(!shop->data(0, schema::LoadedRole).toBool());
    QCOMPARE(shop->child(0)->childCount(), 0);

    shop->setExpanded(true); // the user opens the node
    QVERIFY(seam->messages().isEmpty());
    // Exactly one switch, because the host was on master.
    QCOMPARE(host->switches, QStringList{"Shop"});
    QCOMPARE(tree->currentItem(), shop);
    QVERIFY(shop->data(0, schema::LoadedRole).toBool());

    // Other tests may add tables of their own meanwhile: the sample's must be there, in the
    // server's order.
    const QStringList tables = texts(shop->child(0));
    // Sample tables in the order the server lists them.
    const QStringList sample{"dbo.a.b", "dbo.AllTypes", "dbo.Customers", "dbo.Members",
                             "dbo.NoKey", "dbo.Orders", "dbo.Products", "sales.Regions"};
    QStringList sampleSeen;
    // Filtering keeps the tree's order. The comparison below therefore proves both that the sample
    // tables are present and that their relative order holds. For example, [dbo.a.b, dbo.Extra,
    // dbo.AllTypes, ...] filters to [dbo.a.b, dbo.AllTypes, ...].
    for (const QString &t : tables) {
        if (sample.contains(t))
            sampleSeen << t;
    }
    QCOMPARE(sampleSeen, sample);
    // Views land in the second group and never among the tables.
    QVERIFY(texts(shop->child(1)).contains("dbo.CustomerOrders"));
    QVERIFY(!tables.contains("dbo.CustomerOrders"));
    QVERIFY(!tables.contains("sys.tables")); // system tables are left out
    const QStringList users = texts(shop->child(2));
    QVERIFY2(users.contains("dbo") && users.contains("guest") && users.contains("clerk"),
             qPrintable(users.join(',')));
    // The controller also keeps the user names, matching the Users group exactly.
    QCOMPARE(controller->UserList, users);
    for (int g = 0; g < 3; ++g) {
        // The test expects the kinds of the three groups' children to be consecutive values
        // starting at Table's, in group order: Table, then +1 for Views, then +2 for Users.
        const int kind = schema::kindValue(NodeKind::Table) + g;
        for (int i = 0; i < shop->child(g)->childCount(); ++i) {
            QTreeWidgetItem *node = shop->child(g)->child(i);
            QCOMPARE(schema::kindOf(node), kind);
            // Every child's IndexRole equals its position in its group, and none has a box yet.
            QCOMPARE(node->data(0, schema::IndexRole).toInt(), i);
            QVERIFY(!node->data(0, schema::LoadedRole).toBool());
            QCOMPARE(TXTreeView::itemState(node), csNone);
        }
    }
    QVERIFY(!adoDatabase1->isOpen()); // connected only around the work

    // Loaded once per rebuild: collapsing and opening again adds nothing.
    shop->setExpanded(false);
    shop->setExpanded(true);
    QCOMPARE(shop->child(0)->childCount(), tables.size());
}

void tst_SchemaTree::clickingTableListsFields_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("tickAll");
    QTest::addColumn<QStringList>("fields");

    QTest::newRow("Customers, unticked")
            << "dbo.Customers" << false
            << QStringList{"CustomerID  ftInteger  4", "Name  ftWideString  100",
                           "City  ftWideString  50", "Email  ftString  100",
                           "CreditLimit  ftBCD  8", "CreatedAt  ftDateTime  8"};
    // An empty field list skips the caption comparison; this row checks only that the boxes start
    // ticked.
    QTest::newRow("tick-all button down") << "dbo.Orders" << true << QStringList();
    // The dot inside the name stays inside the brackets: [dbo].[a.b].
    QTest::newRow("table named with a dot")
            << "dbo.a.b" << false << QStringList{"id  ftInteger  4", "x.y  ftWideString  20"};
}

void tst_SchemaTree::clickingTableListsFields()
{
    QFETCH(QString, table);
    QFETCH(bool, tickAll);
    QFETCH(QStringList, fields);

    // Decides whether newly listed fields start ticked or unticked.
    controller->setCheckOn(tickAll);
    QTreeWidgetItem *node = expandAndFind("Shop", 0, table);
    QVERIFY(node);
    click(node);
    QCOMPARE(seam->messages(), QStringList());
    QVERIFY(node->data(0, schema::LoadedRole).toBool());
    // The click both loads the fields and opens the table node.
    QVERIFY(node->isExpanded());
    QVERIFY(node->childCount() > 0);
    if (!fields.isEmpty())
        QCOMPARE(texts(node), fields);
    // Every field gets a box, in one state decided by the tick-all setting.
    for (TCheckState state : states(node))
        QCOMPARE(state, tickAll ? csChecked : csUnchecked);
    for (int i = 0; i < node->childCount(); ++i)
        QCOMPARE(schema::kindOf(node->child(i)), schema::kindValue(NodeKind::Field));
    // The click handler hides the host's indicators at least once.
    QVERIFY(host->indicatorHides >= 1);
    QVERIFY(!adoDatabase1->isOpen());
}

void tst_SchemaTree::secondClickDoesNotQueryAgain()
{
    QTreeWidgetItem *node = expandAndFind("Shop", 0, "dbo.Customers");
    // Counts queries run through adoQuery1, which is what the table click uses to read fields.
    QSignalSpy opens(adoQuery1.get(), &db::DataSet::opened);
    click(node);
    QCOMPARE(opens.size(), 1);
    // Ticks the second field by hand, to see whether the next click rebuilds the list.
    TXTreeView::setItemState(node->child(1), csChecked);
    // Moves the selection off the table so the second click selects it anew, as a user's click
    // would.
    tree->setCurrentItem(database("Shop"));
    click(node);
    // The node is already loaded, so no second query runs and the six fields stay.
    QCOMPARE(opens.size(), 1);
    QCOMPARE(node->childCount(), 6);
    QCOMPARE(TXTreeView::itemState(node->child(1)), csChecked); // a click keeps the ticks
}

void tst_SchemaTree::tableOfOtherDatabaseSwitchesFirst()
{
    // Expanding VORN switches to VORN; the switch list starts with it.
    QTreeWidgetItem *parts = expandAndFind("VORN", 0, "dbo.Parts");
    QVERIFY(parts);
    // Shop now becomes the current database, while Parts belongs to VORN.
    database("Shop")->setExpanded(true);
    QCOMPARE(host->current, QString("Shop"));
    // Checks the host at the moment the query opens, to prove the switch came before the read.
    QObject::connect(adoQuery1.get(), &db::DataSet::opened, this, [this] {
        QCOMPARE(host->current, QString("VORN")); // switched before the fields are read
    });
    click(parts);
    // VORN from the first expansion, Shop from the second, then VORN again for the click on Parts.
    QCOMPARE(host->switches, (QStringList{"VORN", "Shop", "VORN"}));
    QVERIFY(parts->childCount() > 0);
    QCOMPARE(seam->messages(), QStringList());
}

void tst_SchemaTree::groupClickSwitchesToItsDatabase()
{
    QTreeWidgetItem *vorn = database("VORN");
    vorn->setExpanded(true);
    // Clicking a group node switches to the database that owns it.
    click(database("Shop")->child(1)); // Shop's "Views"
    QCOMPARE(host->switches, (QStringList{"VORN", "Shop"}));
    click(database("Shop"));
    QCOMPARE(host->switches.size(), 2); // already current: no switch
    // Clicking a database node switches to it, after the click on Shop.
    click(vorn);
    QCOMPARE(host->switches.last(), QString("VORN"));
}

void tst_SchemaTree::clickBesideItemsActsOnSelectedNode()
{
    database("Shop")->setExpanded(true);
    // The selection sits on VORN while Shop is the current database.
    tree->setCurrentItem(database("VORN"));
    const int hides = host->indicatorHides;
    // The tree is 700 pixels tall and shows only a few rows, so this point lies below every item.
    // The handler then acts on the current item.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(200, tree->viewport()->height() - 5));
    QCoreApplication::processEvents();
    QCOMPARE(host->indicatorHides, hides + 1);
    // A click below the rows still switches to the selected node's database.
    QCOMPARE(host->switches.last(), QString("VORN"));
}

void tst_SchemaTree::reExpandingResetsTicks()
{
    QTreeWidgetItem *node = expandAndFind("Shop", 0, "dbo.Orders");
    click(node);
    // Ticks the first field before the table is collapsed.
    TXTreeView::setItemState(node->child(0), csChecked);
    node->setExpanded(false);
    // Reopening lists the fields again, dropping the hand-set tick.
    node->setExpanded(true);
    for (TCheckState state : states(node))
        QCOMPARE(state, csUnchecked);

    // With tick-all on, the next reopening ticks every field.
    controller->setCheckOn(true);
    node->setExpanded(false);
    node->setExpanded(true);
    for (TCheckState state : states(node))
        QCOMPARE(state, csChecked);
    // Reopening also makes the table the current item.
    QCOMPARE(tree->currentItem(), node);
}

void tst_SchemaTree::captureCopiesFieldDetails()
{
    QTreeWidgetItem *node = expandAndFind("Shop", 0, "dbo.Customers");
    // A known value that shows whether the click writes to the clipboard.
    QApplication::clipboard()->setText("before");
    click(node);
    QCOMPARE(QApplication::clipboard()->text(), QString("before")); // capture is off

    // Turns on copying of field details on click.
    controller->setFieldCapture(true);
    QSignalSpy opens(adoQuery1.get(), &db::DataSet::opened);
    tree->setCurrentItem(database("Shop"));
    click(node); // loaded already: queried for the clipboard only
    QCOMPARE(opens.size(), 1);
    // The tree still shows the six fields from the first load.
    QCOMPARE(node->childCount(), 6);
    // Wide strings are not halved here: nvarchar(100) shows 201.
    QCOMPARE(QApplication::clipboard()->text(),
             QString("CustomerID\tftInteger\t4\nName\tftWideString\t201\nCity\tftWideString\t101\n"
                     "Email\tftString\t100\nCreditLimit\tftBCD\t8\nCreatedAt\tftDateTime\t8\n"));
}

void tst_SchemaTree::unknownTableIsMarkedAndNotRetried()
{
    database("Shop")->setExpanded(true);
    QTreeWidgetItem *tables = database("Shop")->child(0);
    // A table the server does not have; 99 is just an unused index.
    QTreeWidgetItem *gone = schema::addNode(tables, "dbo.Gone", NodeKind::Table, 99);
    tables->setExpanded(true);
    click(gone);
    // The server's error text reaches the user unchanged.
    QCOMPARE(seam->messages(), QStringList{"Invalid object name 'dbo.Gone'."});
    // Marked loaded despite the failure, which is what stops a retry.
    QVERIFY(gone->data(0, schema::LoadedRole).toBool());
    QCOMPARE(gone->childCount(), 0);
    // The connection is closed even after the failed query.
    QVERIFY(!adoDatabase1->isOpen());

    tree->setCurrentItem(tables);
    click(gone);
    QCOMPARE(seam->messages().size(), 1); // not tried again
}

void tst_SchemaTree::blankTableIsMarkedWithoutQuery()
{
    database("Shop")->setExpanded(true);
    QTreeWidgetItem *tables = database("Shop")->child(0);
    // A name made only of spaces.
    QTreeWidgetItem *blank = schema::addNode(tables, "  ", NodeKind::Table, 99);
    tables->setExpanded(true);
    QSignalSpy opens(adoQuery1.get(), &db::DataSet::opened);
    tree->setCurrentItem(blank);
    // Calls the click handler directly, acting on the current item, without a mouse click.
    controller->TreeView1Click();
    QVERIFY(blank->data(0, schema::LoadedRole).toBool());
    QCOMPARE(blank->childCount(), 0);
    // No query runs for a blank name, yet the node is marked loaded.
    QCOMPARE(opens.size(), 0);
    QCOMPARE(seam->messages(), QStringList());
}

void tst_SchemaTree::failedSwitchIsRetriedAtNextExpansion()
{
    QTreeWidgetItem *bad = database("NoSuchDb");
    bad->setExpanded(true);
    // The switch reports its own failure; the lists then fail on that connection and reach
    // the error report.
    const QStringList first = seam->messages();
    // Three messages from one expansion, the first and last naming the database.
    QCOMPARE(first.size(), 3);
    QVERIFY2(first.at(0).contains("NoSuchDb"), qPrintable(first.at(0)));
    QVERIFY2(first.at(2).contains("NoSuchDb"), qPrintable(first.at(2)));
    QCOMPARE(host->current, QString("NoSuchDb"));
    // Stays unloaded, so the next expansion tries again.
    QVERIFY(!bad->data(0, schema::LoadedRole).toBool());
    QCOMPARE(bad->child(0)->childCount(), 0);

    bad->setExpanded(false);
    bad->setExpanded(true);
    // Reopening adds exactly one message, from the lists failing again on the unchanged
    // connection.
    QCOMPARE(seam->messages().size(), 4); // tried again, same connection, no new switch
    QCOMPARE(host->switches, QStringList{"NoSuchDb"});

    // A good database afterwards works normally.
    database("VORN")->setExpanded(true);
    // VORN holds only the table Parts.
    QCOMPARE(texts(database("VORN")->child(0)), QStringList{"dbo.Parts"});
}

QTEST_MAIN(tst_SchemaTree)
#include "tst_schematree.moc"
