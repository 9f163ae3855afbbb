// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/ResultGrid.h"

#include "db/DataSet.h"
#include "query/CellEditDelegate.h"
#include "query/ColumnWidths.h"
#include "query/DataSetModel.h"
#include "query/DataSource.h"
#include "query/FieldViewerOpener.h"
#include "query/GridFind.h"
#include "query/GridRecordSync.h"
#include "ui/Interaction.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QStyle>
#include <QToolTip>
#include <QTableView>

namespace query {

ResultGrid::ResultGrid(QTableView *grid, TDataSource *source, std::function<bool()> alive, QObject *parent)
    : QObject(parent), m_grid(grid), m_source(source), m_alive(std::move(alive))
{
    QAbstractItemModel *old = grid->model();
    auto *model = new DataSetModel(source, grid);
    grid->setModel(model);
    connect(model, &DataSetModel::editRefused, this, [](const QString &message) { ui::showError(message); });
    grid->setItemDelegate(new CellEditDelegate(model, grid));
    if (old && old->parent() == grid)
        old->deleteLater();
    new GridRecordSync(grid, source, this); // needs the model's selection model

    // A double click opens the viewers, so it does not start the cell editor.
    grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                          QAbstractItemView::SelectedClicked);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setShowGrid(true);
    grid->setTabKeyNavigation(true);
    grid->setWordWrap(false);
    grid->horizontalHeader()->setVisible(true);
    grid->horizontalHeader()->setSectionsMovable(true);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setHighlightSections(false);
    // The width toggle gives string columns one pixel per declared character, however narrow.
    grid->horizontalHeader()->setMinimumSectionSize(1);
    // The row indicator: fixed rows, so a million of them cost nothing to lay out.
    grid->verticalHeader()->setVisible(true);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(18);
    grid->verticalHeader()->setMinimumWidth(14);
    grid->installEventFilter(this);
    grid->viewport()->installEventFilter(this); // tool tips of cut values

    connect(grid, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { DBGrid1DblClick(index.column()); });
    connect(source, &TDataSource::afterPost, this, &ResultGrid::WriteBack);
    connect(source, &TDataSource::afterDelete, this, &ResultGrid::WriteBack);
    connect(source, &TDataSource::activeChanged, this, &ResultGrid::resultChanged);
    connect(source, &TDataSource::dataSetReplaced, this, &ResultGrid::resultChanged);
    connect(source, &TDataSource::rowsArrived, this, &ResultGrid::widenColumns);
    connect(source, &TDataSource::fetchEnded, this, [this] { emit statusMessage(readOnlyStatus()); });
}

void ResultGrid::DBGrid1DblClick(int column)
{
    if (!m_source || !m_grid)
        return;
    FieldViewerOpener *opener = FieldViewerOpener::instance();
    if (!opener)
        return;
    ui::guarded([&] { opener->openFieldViewer(m_grid->window(), m_source, column, m_alive && m_alive()); });
}

void ResultGrid::DeleteCurrentRecord()
{
    if (!m_source || !m_source->isActive())
        return;
    db::DataSet *ds = m_source->DataSet();
    if (!ds->editing().canModify() || ds->cursor().isEmpty())
        return;
    if (ui::Interaction::instance().messageDlg(QStringLiteral("Delete record?"), ui::MsgType::Confirmation,
                                                QMessageBox::Yes | QMessageBox::No,
                                                m_grid) != QMessageBox::Yes)
        return;
    ui::guarded([ds] {
        if (ds->editing().state() == db::DataSetState::Insert)
            ds->editing().cancelEdit(); // a row never posted is simply dropped
        else
            ds->editing().deleteRecord();
    });
}

TGridFind *ResultGrid::ShowFind()
{
    if (!m_grid)
        return nullptr;
    if (!m_find)
        m_find = new TGridFind(m_grid, m_source, m_grid->window());
    m_find->show();
    m_find->raise();
    m_find->activateWindow();
    return m_find;
}

void ResultGrid::WriteBack()
{
    if (!m_source || !m_source->isActive())
        return;
    db::DataSet *ds = m_source->DataSet();
    if (!ds->editing().hasPendingChanges())
        return;
    // A refusal leaves the changes pending in the grid, so nothing typed is lost.
    ui::guarded([ds] { ds->editing().updateBatch(); });
}

QString ResultGrid::readOnlyStatus() const
{
    if (!m_source || !m_source->isActive())
        return QString();
    const db::DataSet *ds = m_source->DataSet();
    if (ds->command().lockType() != db::LockType::BatchOptimistic || ds->editing().canModify())
        return QString();
    return QStringLiteral("Read-only: ") + ds->editing().readOnlyReason();
}

void ResultGrid::resultChanged()
{
    fitColumns();
    // Rows still arriving: fitted to the whole first piece, as later pieces will be.
    if (m_source && m_source->isActive() && m_source->DataSet()->isFetching())
        widenColumns(0, m_source->DataSet()->recordCount());
    emit statusMessage(readOnlyStatus());
}

void ResultGrid::fitColumns()
{
    if (!m_grid || !m_source || !m_source->isActive())
        return;
    const db::DataSet *ds = m_source->DataSet();
    QHeaderView *header = m_grid->horizontalHeader();
    const QAbstractItemView *view = m_grid; // where the content width is public
    const int count = qMin(header->count(), ds->fieldCount());
    for (int c = 0; c < count; ++c) {
        // Only the rows in view are measured, so a result of any size costs the same.
        const int width = initialColumnWidth(ds->field(c).type, header->sectionSizeHint(c),
                                             view->sizeHintForColumn(c));
        header->resizeSection(c, width);
    }
}

void ResultGrid::widenColumns(int first, int count)
{
    if (!m_grid || !m_source || !m_source->isActive())
        return;
    const db::DataSet *ds = m_source->DataSet();
    QHeaderView *header = m_grid->horizontalHeader();
    const int columns = qMin(header->count(), ds->fieldCount());
    for (int c = 0; c < columns; ++c) {
        const int row = ds->widestRow(c, first, count);
        if (row < 0)
            continue;
        // The same rule as a new result's: numbers, dates and times whole, texts up to the cap.
        const int content = m_grid->sizeHintForIndex(m_grid->model()->index(row, c)).width();
        const int width = initialColumnWidth(ds->field(c).type, header->sectionSizeHint(c), content);
        if (width > header->sectionSize(c))
            header->resizeSection(c, width);
    }
}

QString ResultGrid::cutCellText(const QModelIndex &index) const
{
    if (!m_grid || !index.isValid())
        return {};
    const QString text = index.data(Qt::DisplayRole).toString();
    // The delegate's own margins around the text, as it paints it.
    const int margin = m_grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_grid) + 1;
    const int needed = m_grid->fontMetrics().horizontalAdvance(text) + 2 * margin;
    if (!textIsCut(text, needed, m_grid->visualRect(index).width()))
        return {};
    // A memo may hold megabytes; the tip shows what fits on a screen.
    constexpr int MaxTipLength = 2000;
    return text.size() > MaxTipLength ? text.left(MaxTipLength) + QChar(0x2026) : text;
}

bool ResultGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (m_grid && watched == m_grid->viewport() && event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = m_grid->indexAt(help->pos());
        const QString full = cutCellText(index);
        if (full.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), full, m_grid->viewport(), m_grid->visualRect(index));
        return true;
    }
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_Delete) {
            DeleteCurrentRecord();
            return true;
        }
        if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_F) {
            ShowFind();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace query
