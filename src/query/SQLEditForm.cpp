// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/SQLEditForm.h"

#include "db/DataSet.h"
#include "editor/SqlEditor.h"
#include "editor/SqlEntryPane.h"
#include "query/ColumnWidths.h"
#include "query/DataSource.h"
#include "query/EntryText.h"
#include "query/ResultGrid.h"
#include "query/SqlEntryDrop.h"
#include "schema/SchemaDrag.h"
#include "ui/Interaction.h"
#include "ui_SQLEditForm.h"

#include <QDropEvent>
#include <QTreeWidgetItem>

TSQLEditForm::TSQLEditForm(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::SQLEditForm>())
{
    ui->setupUi(this);
    // The entry keeps its height when the panel grows; the grid takes the rest.
    ui->Splitter1->setStretchFactor(0, 0);
    ui->Splitter1->setStretchFactor(1, 1);
    ui->Splitter1->setSizes({EntryHeight, 10000});
    // Drops and clicks arrive at the scroll areas' viewports.
    ui->SQLEntryPane->editor()->viewport()->installEventFilter(this);
    ui->DBGrid1->viewport()->installEventFilter(this);
}

TSQLEditForm::~TSQLEditForm() = default;

editor::SqlEditor *TSQLEditForm::SQLEntry() const
{
    return ui->SQLEntryPane->editor();
}

editor::SqlEntryPane *TSQLEditForm::SQLEntryPane() const
{
    return ui->SQLEntryPane;
}

QSplitter *TSQLEditForm::Splitter1() const
{
    return ui->Splitter1;
}

QTableView *TSQLEditForm::DBGrid1() const
{
    return ui->DBGrid1;
}

QTabWidget *TSQLEditForm::ResultTabs() const
{
    return ui->ResultTabs;
}

QPlainTextEdit *TSQLEditForm::MessagesText() const
{
    return ui->MessagesText;
}

void TSQLEditForm::bindResult(TDataSource *DataSource1, db::Connection *ADODatabase1,
                              std::function<bool()> alive, std::function<bool()> quoted)
{
    m_source = DataSource1;
    m_connection = ADODatabase1;
    m_quoted = std::move(quoted);
    m_grid = new query::ResultGrid(ui->DBGrid1, DataSource1, std::move(alive), this);
    connect(m_grid, &query::ResultGrid::statusMessage, this, &TSQLEditForm::statusMessage);
}

void TSQLEditForm::ToggleGridBtnClick(bool down)
{
    if (!m_source || !m_source->isActive())
        return;
    query::applyColumnWidths(ui->DBGrid1, m_source->DataSet()->fields(), down);
}

void TSQLEditForm::dropObject(const QString &nodeText, const QList<bool> &ticks)
{
    if (!m_connection)
        return;
    const QString sql = query::dropStatementFor(m_connection, nodeText, ticks, m_quoted && m_quoted());
    history::replaceEntryText(SQLEntry(), sql);
}

bool TSQLEditForm::SQLEntryDragOver(const QMimeData *data, QObject *source) const
{
    return schema::draggedObject(data, source) != nullptr;
}

bool TSQLEditForm::SQLEntryDragDrop(const QMimeData *data, QObject *source)
{
    QTreeWidgetItem *object = schema::draggedObject(data, source);
    if (!object)
        return false;
    const QString text = object->text(0);
    const QList<bool> ticks = schema::fieldTicks(object);
    ui::guarded([&] { dropObject(text, ticks); });
    return true;
}

bool TSQLEditForm::eventFilter(QObject *watched, QEvent *event)
{
    const bool entry = watched == ui->SQLEntryPane->editor()->viewport();
    if (!entry && watched != ui->DBGrid1->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        emit indicatorsHideRequested();
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        if (!entry)
            break;
        auto *drop = static_cast<QDropEvent *>(event);
        const bool taken = event->type() == QEvent::Drop ? SQLEntryDragDrop(drop->mimeData(), drop->source())
                                                         : SQLEntryDragOver(drop->mimeData(), drop->source());
        // Text and files dragged from elsewhere are refused rather than pasted.
        if (taken)
            drop->acceptProposedAction();
        else
            drop->ignore();
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
