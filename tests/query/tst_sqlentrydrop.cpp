// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ScriptedInteraction.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/DbError.h"
#include "common/ScratchDatabase.h"
#include "editor/SqlEditor.h"
#include "query/DataSource.h"
#include "query/SQLEditForm.h"
#include "query/SqlEntryDrop.h"
#include "schema/SchemaNode.h"
#include "schema/XTreeView.h"

#include <QMimeData>
#include <QPlainTextEdit>
#include <QtTest>

using namespace query;

// A table or view dragged from the schema tree onto the SQL entry becomes a SELECT over its
// ticked fields; the field list comes from the server without reading rows, and nothing but a
// table or view from the tree is taken.
class tst_SqlEntryDrop : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void statement_data();
    void statement();
    void fieldsFromServer_data();
    void fieldsFromServer();
    void missingObjectKeepsConnectionState();
    void dropOnEntry_data();
    void dropOnEntry();
    void failedDropKeepsText();

private:
    // Runs one statement on the shared connection and discards any result; initTestCase uses it to
    // build the schema the drops read.
    void exec(const QString &sql);
    ScratchDatabase m_database{QStringLiteral("GridDrop")};
    // Shared by every test function; each one expects it closed on entry and leaves it closed,
    // because the dropStatementFor tests check that the connection ends in the state it was found
    // in.
    db::Connection m_connection;
};

void tst_SqlEntryDrop::exec(const QString &sql)
{
    db::DataSet q(&m_connection);
    q.command().setText(sql);
    q.execute();
}

void tst_SqlEntryDrop::initTestCase()
{
    // The connection string must be set before the first exec, which opens the connection on
    // demand.
    m_connection.setConnectionString(m_database.connectionString());
    // The column name with a space, [my col], is what shows the double quotes added around names
    // in the quoted cases of fieldsFromServer.
    exec(QStringLiteral("CREATE TABLE dbo.Parts (id int NOT NULL PRIMARY KEY, name nvarchar(20) NULL, "
                        "[my col] int NULL)"));
    exec(QStringLiteral("INSERT INTO dbo.Parts VALUES (1, N'bolt', 2)"));
    exec(QStringLiteral("CREATE VIEW dbo.PartNames AS SELECT name FROM dbo.Parts"));
    // Closed so that fieldsFromServer and missingObjectKeepsConnectionState begin from a closed
    // connection.
    m_connection.close();
}

// Ticks pair with fields by position: with id, name, price and ticks true, false, true the list is
// "id, price". A field with no tick counts as unticked, and when nothing is ticked the statement
// selects * whether or not quoting is asked for.
void tst_SqlEntryDrop::statement_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QList<bool>>("ticks");
    QTest::addColumn<bool>("quoted");
    QTest::addColumn<QString>("expected");
    const QStringList three{"id", "name", "price"};
    QTest::newRow("nothing ticked") << three << QList<bool>{false, false, false} << false
                                    << "Select * from [dbo].[T]";
    QTest::newRow("nothing ticked, quoted")
        << three << QList<bool>{false, false, false} << true << "Select * from [dbo].[T]";
    QTest::newRow("two ticked") << three << QList<bool>{true, false, true} << false
                                << "Select id, price from [dbo].[T]";
    QTest::newRow("two ticked, quoted")
        << three << QList<bool>{false, true, true} << true << "Select \"name\", \"price\" from [dbo].[T]";
    QTest::newRow("all ticked") << three << QList<bool>{true, true, true} << false
                                << "Select id, name, price from [dbo].[T]";
    QTest::newRow("fields never listed count as not ticked")
        << three << QList<bool>{} << false << "Select * from [dbo].[T]";
    QTest::newRow("fewer ticks than fields")
        << three << QList<bool>{false, true} << false << "Select name from [dbo].[T]";
    // A double quote inside a name is doubled within the quotes, so a"b becomes "a""b".
    QTest::newRow("quotation mark in a name is doubled")
        << QStringList{"a\"b"} << QList<bool>{true} << true << "Select \"a\"\"b\" from [dbo].[T]";
}

void tst_SqlEntryDrop::statement()
{
    QFETCH(QStringList, fields);
    QFETCH(QList<bool>, ticks);
    QFETCH(bool, quoted);
    QFETCH(QString, expected);
    // The object name is passed already bracketed and appears unchanged after "from".
    QCOMPARE(dropStatement(QStringLiteral("[dbo].[T]"), fields, ticks, quoted), expected);
}

void tst_SqlEntryDrop::fieldsFromServer_data()
{
    // The node text is the tree's dotted form; the expected statement shows it bracketed as
    // [dbo].[Parts].
    QTest::addColumn<QString>("node");
    QTest::addColumn<QList<bool>>("ticks");
    QTest::addColumn<bool>("quoted");
    QTest::addColumn<QString>("expected");
    QTest::newRow("table, none ticked")
        << "dbo.Parts" << QList<bool>{false, false, false} << false << "Select * from [dbo].[Parts]";
    // Ticks true, false, true over id, name, my col pick id and my col, each in double quotes.
    QTest::newRow("table, two ticked, quoted") << "dbo.Parts" << QList<bool>{true, false, true} << true
                                               << "Select \"id\", \"my col\" from [dbo].[Parts]";
    QTest::newRow("view") << "dbo.PartNames" << QList<bool>{true} << false
                          << "Select name from [dbo].[PartNames]";
}

void tst_SqlEntryDrop::fieldsFromServer()
{
    QFETCH(QString, node);
    QFETCH(QList<bool>, ticks);
    QFETCH(bool, quoted);
    QFETCH(QString, expected);
    // Unlike dropStatement, this reads the object's field list from the server through the
    // connection.
    QCOMPARE(dropStatementFor(&m_connection, node, ticks, quoted), expected);
    QVERIFY(!m_connection.isOpen()); // closed again, as it was found
}

void tst_SqlEntryDrop::missingObjectKeepsConnectionState()
{
    // A name the server does not know throws db::DbError, and the closed connection is closed
    // again afterwards.
    QVERIFY_THROWS_EXCEPTION(db::DbError, dropStatementFor(&m_connection, "dbo.Gone", {true}, false));
    QVERIFY(!m_connection.isOpen());
    // Opened here so the second call meets a connection that is already open, which must still be
    // open after the throw.
    m_connection.open();
    QVERIFY_THROWS_EXCEPTION(db::DbError, dropStatementFor(&m_connection, "dbo.Gone", {true}, false));
    QVERIFY(m_connection.isOpen()); // someone else's open connection stays open
    m_connection.close();
}

void tst_SqlEntryDrop::dropOnEntry_data()
{
    // Which node becomes the tree's current item before the drop; Table, View, Field or Database.
    QTest::addColumn<int>("draggedKind"); // the tree's current node
    QTest::addColumn<bool>("fromTree");
    QTest::addColumn<bool>("treeMime");
    QTest::addColumn<QString>("expected"); // the entry's text afterwards
    const QString before = QStringLiteral("keep me");
    // Only the name field is ticked in the tree built below, so the statement lists that one
    // column.
    QTest::newRow("ticked table") << int(schema::NodeKind::Table) << true << true
                                  << "Select name from [dbo].[Parts]";
    // The view node gets no field children, so nothing is ticked and the statement selects *.
    QTest::newRow("view") << int(schema::NodeKind::View) << true << true << "Select * from [dbo].[PartNames]";
    QTest::newRow("column node") << int(schema::NodeKind::Field) << true << true << before;
    QTest::newRow("database node") << int(schema::NodeKind::Database) << true << true << before;
    // With a source other than the tree the drop is refused, even when the tree's MIME type is
    // present in the next row.
    QTest::newRow("text from elsewhere") << int(schema::NodeKind::Table) << false << false << before;
    QTest::newRow("tree's type, other source") << int(schema::NodeKind::Table) << false << true << before;
}

void tst_SqlEntryDrop::dropOnEntry()
{
    QFETCH(int, draggedKind);
    QFETCH(bool, fromTree);
    QFETCH(bool, treeMime);
    QFETCH(QString, expected);

    ScriptedInteraction ui;
    TDataSource source;
    TSQLEditForm form;
    form.bindResult(
        &source, &m_connection, [] { return false; }, [] { return false; });
    // Shown and exposed so that the entry's viewport can take the drag events sent at the end.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *entry = form.findChild<editor::SqlEditor *>(QStringLiteral("SQLEntry"));
    entry->setText(QStringLiteral("keep me"));

    TXTreeView tree;
    // A hand-built tree: server, database, Tables group, the Parts table with three unticked
    // fields, and the PartNames view.
    QTreeWidgetItem *server =
        schema::addNode(tree.invisibleRootItem(), "127.0.0.1", schema::NodeKind::Server);
    QTreeWidgetItem *database = schema::addNode(server, m_database.name(), schema::NodeKind::Database);
    QTreeWidgetItem *tables = schema::addNode(database, "Tables", schema::NodeKind::TablesGroup);
    QTreeWidgetItem *parts = schema::addNode(tables, "dbo.Parts", schema::NodeKind::Table);
    for (const char *f : {"id", "name", "my col"})
        TXTreeView::setItemState(schema::addNode(parts, f, schema::NodeKind::Field), csUnchecked);
    // Ticks the second field, "name", which is why the table row expects "Select name".
    TXTreeView::setItemState(parts->child(1), csChecked);
    QTreeWidgetItem *view =
        schema::addNode(tables, "dbo.PartNames", schema::NodeKind::View); // never expanded
    // Table is the default; the other kinds pick the view, the first field or the database node.
    QTreeWidgetItem *current = parts;
    if (draggedKind == int(schema::NodeKind::View))
        current = view;
    else if (draggedKind == int(schema::NodeKind::Field))
        current = parts->child(0);
    else if (draggedKind == int(schema::NodeKind::Database))
        current = database;
    tree.setCurrentItem(current);

    QMimeData mime;
    // Only the tree's own drag type is set; without it the data carries plain text, as a drop from
    // another program would.
    if (treeMime)
        mime.setData(TXTreeView::DragMimeType, QByteArray("x"));
    else
        mime.setText(QStringLiteral("DROP TABLE x"));
    // The form itself stands as a drag source that is not the tree.
    QObject *dragSource = fromTree ? static_cast<QObject *>(&tree) : static_cast<QObject *>(&form);
    // The drag-over answer must match what the drop does, and a drop is taken exactly when the
    // entry's text changes.
    const bool accepted = form.SQLEntryDragOver(&mime, dragSource);
    QCOMPARE(form.SQLEntryDragDrop(&mime, dragSource), accepted);
    QCOMPARE(entry->toPlainText(), expected);
    QCOMPARE(accepted, expected != QLatin1String("keep me"));
    QCOMPARE(ui.messages(), QStringList());

    // A real drop without a drag from the tree (text from another program) is refused by the
    // entry itself, not pasted.
    if (!fromTree && !treeMime) {
        // These events go straight to the viewport, so the entry's own drag handling decides; it
        // must neither accept the enter nor paste the text on drop.
        QWidget *target = entry->viewport();
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &enter);
        QVERIFY(!enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &drop);
        QCOMPARE(entry->toPlainText(), expected);
    }
}

void tst_SqlEntryDrop::failedDropKeepsText()
{
    // The object vanished after the tree listed it: the error box shows the server's words and
    // the entry keeps its text.
    ScriptedInteraction ui;
    // The form is never shown here; the drop handler is called directly.
    TDataSource source;
    TSQLEditForm form;
    form.bindResult(
        &source, &m_connection, [] { return false; }, [] { return false; });
    auto *entry = form.findChild<editor::SqlEditor *>(QStringLiteral("SQLEntry"));
    entry->setText(QStringLiteral("keep me"));
    TXTreeView tree;
    QTreeWidgetItem *server = schema::addNode(tree.invisibleRootItem(), "s", schema::NodeKind::Server);
    QTreeWidgetItem *tables = schema::addNode(schema::addNode(server, "d", schema::NodeKind::Database),
                                              "Tables", schema::NodeKind::TablesGroup);
    // dbo.Gone is listed in the tree but no such object exists on the server, so reading its
    // fields fails.
    tree.setCurrentItem(schema::addNode(tables, "dbo.Gone", schema::NodeKind::Table));
    QMimeData mime;
    mime.setData(TXTreeView::DragMimeType, QByteArray("x"));
    // The drop still counts as handled because a table node was dragged from the tree; the failure
    // shows up as a message, not as a refusal.
    QVERIFY(form.SQLEntryDragDrop(&mime, &tree));
    QCOMPARE(entry->toPlainText(), QStringLiteral("keep me"));
    // Exactly one box, and its text carries the server's words naming the missing object.
    QCOMPARE(ui.messages().size(), 1);
    QVERIFY2(ui.messages().first().contains(QStringLiteral("Gone")), qPrintable(ui.messages().first()));
    // The failed lookup also leaves the connection closed, as it found it.
    QVERIFY(!m_connection.isOpen());
}

QTEST_MAIN(tst_SqlEntryDrop)
#include "tst_sqlentrydrop.moc"
