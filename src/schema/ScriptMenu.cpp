// SPDX-License-Identifier: GPL-3.0-or-later
#include "schema/ScriptMenu.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "schema/ConnectedWork.h"
#include "schema/SchemaNode.h"
#include "schema/SchemaTree.h"
#include "schema/XTreeView.h"
#include "scripting/CatalogReader.h"
#include "scripting/DatabaseScript.h"
#include "ui/InputGate.h"
#include "ui/Interaction.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QSaveFile>
#include <QScopeGuard>

namespace schema {

namespace {

// The kind the menu offers forms for; a function's own kind does not change them.
scripting::ObjectKind objectKindOf(const QTreeWidgetItem *node)
{
    // Every function node maps to ScalarFunction, whatever the function returns, so all function
    // nodes get the same forms.
    switch (static_cast<NodeKind>(kindOf(node))) {
    case NodeKind::Table:
        return scripting::ObjectKind::Table;
    case NodeKind::View:
        return scripting::ObjectKind::View;
    case NodeKind::Procedure:
        return scripting::ObjectKind::Procedure;
    case NodeKind::Function:
        return scripting::ObjectKind::ScalarFunction;
    default:
        return scripting::ObjectKind::Other;
    }
}

void writeFile(const QString &fileName, const QString &text)
{
    QSaveFile file(fileName);
    // QSaveFile replaces fileName only on commit, so a failed open, write or commit leaves any
    // existing file as it was; the error thrown names the path and the reason.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw db::DbError(QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString()));
}

} // namespace

scripting::ObjectName nodeObjectName(const QTreeWidgetItem *node)
{
    const QString text = node ? node->text(0) : QString();
    const int dot = text.indexOf(QLatin1Char('.'));
    // A text without "." is taken to be in schema "dbo": "Orders" gives ("dbo", "Orders"), "a.b.c"
    // gives ("a", "b.c") and a null node gives ("dbo", "").
    if (dot < 0)
        return {QStringLiteral("dbo"), text};
    return {text.left(dot), text.mid(dot + 1)};
}

ScriptMenu::ScriptMenu(TXTreeView *tree, db::Connection *connection, SchemaTreeHost *host, QObject *parent)
    : QObject(parent), m_tree(tree), m_connection(connection), m_host(host)
{
    // Without CustomContextMenu the tree would not emit customContextMenuRequested, and no menu
    // would appear.
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree, &QWidget::customContextMenuRequested, this, &ScriptMenu::showMenu);
}

QString ScriptMenu::nodeDatabase(QTreeWidgetItem *node) const
{
    // Climbs to the nearest Database ancestor, the node itself included; a node with none, such as
    // the server, gives an empty string.
    while (node && !isKind(node, NodeKind::Database))
        node = node->parent();
    return node ? node->text(0) : QString();
}

void ScriptMenu::showMenu(const QPoint &position)
{
    // position is in viewport coordinates, the ones itemAt expects; a right-click on empty space
    // shows nothing.
    QTreeWidgetItem *node = m_tree->itemAt(position);
    if (!node)
        return;
    m_tree->setCurrentItem(node);
    // The previous menu is deleted later, not at once, in case it is still delivering an event;
    // because m_menu is a QPointer, it turns null once that menu is gone.
    if (m_menu)
        m_menu->deleteLater();
    m_menu = new QMenu(m_tree);
    m_menu->setObjectName(QStringLiteral("SchemaPopupMenu"));
    // Closing does not delete the menu, so menu() still reaches the last one shown until the next
    // popup replaces it.
    m_menu->setAttribute(Qt::WA_DeleteOnClose, false);
    if (isKind(node, NodeKind::Database)) {
        QAction *all = m_menu->addAction(tr("Script Database..."));
        // The database name is captured by value, so the action still works if the tree is rebuilt
        // before it fires.
        const QString database = node->text(0);
        connect(all, &QAction::triggered, this,
                [this, database] { ui::guarded([this, database] { scriptDatabase(database); }); });
    } else if (objectKindOf(node) != scripting::ObjectKind::Other) {
        addScriptMenu(m_menu, node);
    } else {
        return;
    }
    m_menu->popup(m_tree->viewport()->mapToGlobal(position));
}

void ScriptMenu::addScriptMenu(QMenu *menu, QTreeWidgetItem *node)
{
    QMenu *scriptAs = menu->addMenu(tr("Script as"));
    scripting::CatalogObject object;
    object.kind = objectKindOf(node);
    const struct { const char *text; Destination destination; } destinations[] = {
        {"New Query Text", Destination::QueryText}, {"Clipboard", Destination::Clipboard}, {"File...", Destination::File}};
    const QString database = nodeDatabase(node);
    const scripting::ObjectName name = nodeObjectName(node);
    // One submenu per form, each with the three destinations, so a kind with three forms gives
    // nine actions.
    for (scripting::ScriptForm form : scripting::formsFor(object)) {
        QMenu *formMenu = scriptAs->addMenu(scripting::formCaption(form));
        for (const auto &d : destinations) {
            QAction *action = formMenu->addAction(tr(d.text));
            const Destination destination = d.destination;
            connect(action, &QAction::triggered, this, [this, database, name, form, destination] {
                ui::guarded([=] { scriptObject(database, name, form, destination); });
            });
        }
    }
}

void ScriptMenu::scriptObject(const QString &database, const scripting::ObjectName &name,
                              scripting::ScriptForm form, Destination destination)
{
    // The script is read through m_connection, so the connection must point at the node's database
    // first.
    if (database != m_host->currentDataBase())
        m_host->SelectDataBase(database);
    QString text;
    {
        const auto closeConnection = openForWork(m_connection);
        text = scripting::scriptObject(m_connection, name, form);
    }
    switch (destination) {
    case Destination::QueryText:
        // Without a putQueryText handler the script is dropped; the handler's answer is not used
        // here.
        if (m_destinations.putQueryText)
            m_destinations.putQueryText(text);
        break;
    case Destination::Clipboard:
        QGuiApplication::clipboard()->setText(text);
        break;
    case Destination::File: {
        ui::SaveFileQuestion question;
        question.caption = tr("Save Script");
        question.directory = m_lastFolder;
        question.fileName = name.name + QLatin1String(".sql");
        question.filter = QStringLiteral("SQL Files (*.sql);;All Files (*)");
        question.defaultSuffix = QStringLiteral("sql");
        const QString fileName = ui::Interaction::instance().askSaveFile(m_tree->window(), question);
        // An empty name means the user cancelled; nothing is written and the folder is not
        // remembered.
        if (fileName.isEmpty())
            return;
        // The folder is remembered before writing, so the next dialog opens there even if the
        // write throws.
        m_lastFolder = QFileInfo(fileName).absolutePath();
        writeFile(fileName, text);
        break;
    }
    }
}

void ScriptMenu::scriptDatabase(const QString &database)
{
    ui::SaveFileQuestion question;
    question.caption = tr("Script Database");
    question.directory = m_lastFolder;
    question.fileName = database + QLatin1String(".sql");
    question.filter = QStringLiteral("SQL Files (*.sql);;All Files (*)");
    question.defaultSuffix = QStringLiteral("sql");
    // The file is asked for before any work; cancelling leaves the database selection and the
    // connection untouched.
    const QString fileName = ui::Interaction::instance().askSaveFile(m_tree->window(), question);
    if (fileName.isEmpty())
        return;
    m_lastFolder = QFileInfo(fileName).absolutePath();
    if (database != m_host->currentDataBase())
        m_host->SelectDataBase(database);

    QString text;
    {
        if (m_destinations.startProgress)
            m_destinations.startProgress(tr("Scripting Database"));
        // The guard ends the progress display on every exit from the block, including a thrown
        // error or Stop.
        const auto endProgress = qScopeGuard([this] {
            if (m_destinations.endProgress)
                m_destinations.endProgress();
        });
        // Only "Stop" takes input while the script is read, so the tree cannot change under it.
        const ui::InputGate gate(m_destinations.stopButton ? m_destinations.stopButton() : nullptr);
        // Locals are destroyed in reverse order: the openForWork value goes first, then input is
        // let through again, then the progress display ends, all before the file is written.
        const auto closeConnection = openForWork(m_connection);
        text = scripting::scriptDatabase(m_connection, [this](int done, int total) {
            // Answers false once stepProgress reports Stop, and true otherwise, including when no
            // stepProgress is set.
            return !(m_destinations.stepProgress && m_destinations.stepProgress(done, total));
        });
    }
    writeFile(fileName, text); // only a whole script replaces the file
}

} // namespace schema
