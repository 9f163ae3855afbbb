// SPDX-License-Identifier: GPL-3.0-or-later
// tarnwell-tree-bench CONNECTION_STRING DATABASE
// Expands DATABASE in the schema tree the way a user opens it (the database node, then its
// tables) and prints the seconds from the click to the painted list, the CPU seconds this
// process spent meanwhile, and the table count.
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/DbError.h"
#include "schema/SchemaNode.h"
#include "schema/SchemaTree.h"
#include "schema/XTreeView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <sys/resource.h>

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The window's side of the tree: both connections already point at the one database.
class Host : public schema::SchemaTreeHost
{
public:
    explicit Host(QString database) : m_database(std::move(database)) {}
    QString currentDataBase() const override { return m_database; }
    void SelectDataBase(const QString &name) override { m_database = name; }
    void hideIndicators() override {}

private:
    QString m_database;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        err << "usage: tarnwell-tree-bench CONNECTION_STRING DATABASE\n";
        return 2;
    }
    const QString database = args.at(2);
    db::Connection schemaConnection, queryConnection;
    schemaConnection.setConnectionString(args.at(1));
    queryConnection.setConnectionString(args.at(1));
    schemaConnection.setLoginPrompt(false);
    queryConnection.setLoginPrompt(false);
    db::DataSet fields(&schemaConnection), users(&queryConnection);
    Host host(database);
    TXTreeView tree;
    tree.setHeaderHidden(true);
    tree.resize(400, 800);
    schema::SchemaTree controller(&tree, &schemaConnection, &fields, &users, &host);

    auto *server = new QTreeWidgetItem(&tree, {QStringLiteral("server")});
    server->setData(0, schema::KindRole, schema::kindValue(schema::NodeKind::Server));
    QTreeWidgetItem *node = schema::addNode(server, database, schema::NodeKind::Database, 0);
    schema::addNode(node, QStringLiteral("Tables"), schema::NodeKind::TablesGroup);
    schema::addNode(node, QStringLiteral("Views"), schema::NodeKind::ViewsGroup);
    schema::addNode(node, QStringLiteral("Users"), schema::NodeKind::UsersGroup);
    server->setExpanded(true);
    tree.show();
    try {
        queryConnection.open(); // logged in beforehand, as in the program
        QApplication::processEvents();
        const double cpuBefore = cpuSeconds();
        QElapsedTimer timer;
        timer.start();
        node->setExpanded(true);
        node->child(0)->setExpanded(true);
        tree.repaint();
        QApplication::processEvents();
        const double seconds = timer.nsecsElapsed() / 1e9;
        out << QString::number(seconds, 'f', 3) << ' ' << QString::number(cpuSeconds() - cpuBefore, 'f', 3)
            << ' ' << node->child(0)->childCount() << '\n';
    } catch (const db::DbError &e) {
        err << e.message() << '\n';
        return 1;
    }
    return 0;
}
