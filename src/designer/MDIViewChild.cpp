// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/MDIViewChild.h"

#include "ui/Interaction.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "designer/ColGrid.h"
#include "designer/DesignGeometry.h"
#include "designer/RubberBand.h"
#include "designer/SqlNames.h"
#include "schema/SchemaDrag.h"
#include "schema/SchemaText.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTreeWidgetItem>

using designer::NoLink;

namespace {

const QString ReportTitle = QStringLiteral("Report Fields");
const QString SortTitle = QStringLiteral("Sort Records By...");
const QColor TableColour(255, 255, 244);
const QColor ReportColour(221, 255, 255);
const QColor SortColour(236, 255, 236);

} // namespace

// The client area of the design panel: paints the links beneath its child grids, takes drops
// from the schema tree and keeps anchored grids in place when resized.
class DesignSurface : public QWidget
{
public:
    explicit DesignSurface(TMDIViewChild *owner) : m_owner(owner)
    {
        setObjectName(QStringLiteral("DesignSurface"));
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, QColor(247, 253, 253));
        setPalette(palette);
        setAcceptDrops(true);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_owner->DrawLinks(painter);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        m_owner->surfaceResized(event->size());
    }
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        event->setAccepted(m_owner->FormDragOver(event->mimeData(), event->source()));
    }
    void dragMoveEvent(QDragMoveEvent *event) override
    {
        event->setAccepted(m_owner->FormDragOver(event->mimeData(), event->source()));
    }
    void dropEvent(QDropEvent *event) override
    {
        bool taken = false;
        ui::guarded([&] { taken = m_owner->FormDragDrop(event->mimeData(), event->source()); });
        event->setAccepted(taken);
    }

private:
    TMDIViewChild *m_owner;
};

TMDIViewChild::TMDIViewChild(QWidget *parent) : QScrollArea(parent)
{
    auto *canvas = new DesignSurface(this);
    setWidget(canvas);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);

    // Only there to take the focus from a grid that is about to lose rows or go.
    m_edit1 = new QLineEdit(canvas);
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_edit1->setReadOnly(true);
    m_edit1->setFrame(false);
    m_edit1->setGeometry(0, 0, 13, 21);

    FGrabBox = new TMRubberBand(this);
    FGrabBox->setParent(canvas);
    FGrabBox->setColor(Qt::red);
    FGrabBox->setGrabColor(Qt::red);
    connect(FGrabBox, &TMRubberBand::boundsChanged, this, [this](QWidget *control) {
        if (auto *grid = qobject_cast<TColGrid *>(control))
            grid->noteSurfaceSize(surface()->size());
        surface()->update();
    });
}

TMDIViewChild::~TMDIViewChild()
{
    delete FGrabBox; // its panels live on the surface
    FGrabBox = nullptr;
}

void TMDIViewChild::setScrollRanges(int horizontal, int vertical)
{
    setWidgetResizable(false);
    widget()->resize(qMax(horizontal, 0), qMax(vertical, 0));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

QSize TMDIViewChild::scrollRanges() const
{
    return widget()->size();
}

void TMDIViewChild::surfaceResized(QSize size)
{
    for (TColGrid *grid : grids())
        grid->followSurface(size);
    if (FSelectedItem && !FGrabBox->grab(1)->isHidden())
        FGrabBox->PlaceGrabs(FSelectedItem);
}

QList<TColGrid *> TMDIViewChild::grids() const
{
    QList<TColGrid *> out;
    for (const QPointer<TColGrid> &grid : m_grids) {
        if (grid)
            out.append(grid);
    }
    return out;
}

QList<designer::GridCells *> TMDIViewChild::cells() const
{
    QList<designer::GridCells *> out;
    for (TColGrid *grid : grids())
        out.append(grid);
    return out;
}

void TMDIViewChild::setPointerAction(bool on)
{
    FSelectedItem = nullptr;
    FPointerAction = on;
    if (!on)
        FGrabBox->ShowGrabs(false);
}

void TMDIViewChild::setDataEntryType(int type)
{
    FDataEntryType = type;
    if (type != 0)
        return;
    if (FFieldTable)
        resetFixedGrid(FFieldTable, false);
    else
        CreateFieldTable();
    if (FSortTable)
        resetFixedGrid(FSortTable, true);
    else
        CreateSortTable();
}

TColGrid *TMDIViewChild::newGrid()
{
    auto *grid = new TColGrid(surface());
    connect(grid, &TColGrid::gridMouseDown, this, &TMDIViewChild::GridMouseDown);
    connect(grid, &TColGrid::gridMouseMove, this, &TMDIViewChild::GridMouseMove);
    connect(grid, &TColGrid::gridMouseUp, this, &TMDIViewChild::GridMouseUp);
    m_grids.append(grid);
    return grid;
}

void TMDIViewChild::resetFixedGrid(TColGrid *grid, bool sort)
{
    const QSize area = surface()->size();
    grid->setRowCount(2);
    grid->setRows(1, {QString(), QString(), QString(), NoLink, NoLink, NoLink});
    grid->setCurrent(1, 1);
    if (sort)
        grid->setBoundsOnSurface(QRect(area.width() - 220, 20, 180, 100), area);
    else
        grid->setBoundsOnSurface(QRect(area.width() - 220, 120, 180, area.height() - 120), area);
    grid->setColWidths(1, 150);
    if (!sort)
        grid->setTopRow(1);
    FSelectedItem = grid;
}

void TMDIViewChild::CreateFieldTable()
{
    TColGrid *grid = newGrid();
    grid->setObjectName(QStringLiteral("FieldTable"));
    grid->setColCount(6);
    grid->setRowCount(2);
    grid->setColWidths(0, TColGrid::IndicatorWidth);
    for (int c = 2; c <= 5; ++c)
        grid->setColWidths(c, -1);
    grid->setRows(0, {QString(), ReportTitle, QString(), NoLink, NoLink, NoLink});
    grid->setAnchors(TColGrid::AnchorTop | TColGrid::AnchorRight | TColGrid::AnchorBottom);
    QPalette palette = grid->palette();
    palette.setColor(QPalette::Base, ReportColour);
    palette.setColor(QPalette::Window, ReportColour);
    grid->setPalette(palette);
    grid->viewport()->setPalette(palette);
    connect(grid, &TColGrid::topLeftChanged, this, [this] { surface()->update(); });
    resetFixedGrid(grid, false);
    grid->show();
    FFieldTable = grid;
}

void TMDIViewChild::CreateSortTable()
{
    TColGrid *grid = newGrid();
    grid->setObjectName(QStringLiteral("SortTable"));
    grid->setColCount(6);
    grid->setRowCount(2);
    grid->setColWidths(0, TColGrid::IndicatorWidth);
    for (int c = 2; c <= 5; ++c)
        grid->setColWidths(c, -1);
    grid->setRows(0, {QString(), SortTitle, QString(), NoLink, QStringLiteral("-2"), NoLink});
    grid->setAnchors(TColGrid::AnchorTop | TColGrid::AnchorRight);
    QPalette palette = grid->palette();
    palette.setColor(QPalette::Base, SortColour);
    palette.setColor(QPalette::Window, SortColour);
    grid->setPalette(palette);
    grid->viewport()->setPalette(palette);
    resetFixedGrid(grid, true);
    grid->show();
    FSortTable = grid;
}

TColGrid *TMDIViewChild::AddADataTable(const QString &APrefix, const QString &TableName)
{
    ++FIdent;
    TColGrid *grid = newGrid();
    grid->setObjectName(QStringLiteral("Table%1").arg(FIdent));
    FPlaceX += 20;
    FPlaceY += 20;
    grid->setColCount(7);
    grid->setRowCount(2);
    grid->setAnchors(TColGrid::AnchorLeft | TColGrid::AnchorTop | TColGrid::AnchorBottom);
    grid->setBoundsOnSurface(QRect(FPlaceX, FPlaceY, 180, surface()->height() - FPlaceY), surface()->size());
    grid->setColWidths(0, TColGrid::IndicatorWidth);
    grid->setColWidths(1, 150);
    for (int c = 2; c <= 6; ++c)
        grid->setColWidths(c, -1);
    // A field row removed by the keyboard would shift the rows the links point at.
    grid->setRowDeletion(false);
    QPalette palette = grid->palette();
    palette.setColor(QPalette::Base, TableColour);
    palette.setColor(QPalette::Window, TableColour);
    grid->setPalette(palette);
    grid->viewport()->setPalette(palette);
    connect(grid, &TColGrid::topLeftChanged, this, [this] { surface()->update(); });
    connect(grid, &TColGrid::gridKeyUp, this, &TMDIViewChild::TableKeyUp);

    // The fields, from a query that reads no rows, named in full so that a table of another
    // database than the connection's current one, or with odd characters in its name, works.
    QStringList names;
    try {
        if (!m_connection)
            throw std::runtime_error("no connection for the field query");
        const bool wasOpen = m_connection->isOpen();
        QString target = schema::BracketObjectName(TableName);
        if (!APrefix.isEmpty())
            target = schema::BracketObjectName(APrefix) + QLatin1Char('.') + target;
        try {
            db::DataSet query(m_connection);
            query.setCommandText(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(target));
            query.open();
            for (const db::Field &field : query.fields())
                names.append(field.name);
        } catch (...) {
            if (!wasOpen)
                m_connection->close();
            throw;
        }
        if (!wasOpen)
            m_connection->close();
    } catch (...) {
        m_grids.removeAll(grid);
        delete grid;
        throw;
    }

    grid->setRows(0, {QString(), TableName, APrefix, QString::number(FIdent), NoLink, NoLink});
    grid->setRowCount(names.size() + 1);
    for (int i = 0; i < names.size(); ++i)
        grid->setRows(i + 1, {QString(), names.at(i), QString(), QString(), NoLink, NoLink, NoLink});
    grid->setCurrent(1, 1);
    grid->show();
    FSelectedItem = grid;
    surface()->update();
    return grid;
}

bool TMDIViewChild::FormDragOver(const QMimeData *data, QObject *source) const
{
    return schema::draggedObject(data, source) != nullptr;
}

bool TMDIViewChild::FormDragDrop(const QMimeData *data, QObject *source)
{
    QTreeWidgetItem *object = schema::draggedObject(data, source);
    if (!object)
        return false;
    AddADataTable(schema::databaseOf(object), object->text(0));
    setPointerAction(true);
    emit selectModeRequested();
    return true;
}

void TMDIViewChild::ClearAll()
{
    endRowDrag();
    FGrabBox->setParent(surface());
    FGrabBox->ShowGrabs(false);
    const QList<TColGrid *> all = grids();
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        TColGrid *grid = *it;
        if (grid->hasFocus())
            m_edit1->setFocus();
        const QString title = grid->Cells(1, 0);
        if (title != SortTitle && title != ReportTitle)
            removeGrid(grid);
    }
    FSelectedTable.clear();
    FSelectedLine = -1;
    surface()->update();
}

void TMDIViewChild::DeleteSelectedItem()
{
    if (!FSelectedTable.isEmpty() && FSelectedLine != -1) {
        for (TColGrid *grid : grids()) {
            if (designer::isTableWindow(*grid) && grid->Cells(3, 0) == FSelectedTable) {
                grid->setCells(4, FSelectedLine, NoLink);
                grid->setCells(5, FSelectedLine, NoLink);
            }
        }
    }
    if (FSelectedItem && designer::isFixedGrid(*FSelectedItem))
        FSelectedItem->DeleteCurrentRow();
    if (FSelectedItem) {
        FGrabBox->setParent(surface());
        FGrabBox->ShowGrabs(false);
        m_edit1->setFocus();
        if (designer::isTableWindow(*FSelectedItem)) {
            const auto answer = ui::Interaction::instance().messageBox(
                tr("This action will remove the selected grid.") + QStringLiteral("\r\n\r\n")
                    + tr("... is it OK to proceed ?"),
                tr("Please confirm!"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question);
            if (answer == QMessageBox::Yes) {
                removeGrid(FSelectedItem);
                FSelectedItem = nullptr;
                removeOrphanedEntries();
            }
        }
        RemoveDanglingLinks();
    }
    surface()->update();
}

void TMDIViewChild::removeGrid(TColGrid *grid)
{
    // Later, not now: the grid may be inside one of its own event handlers (Ctrl+D).
    m_grids.removeAll(grid);
    grid->hide();
    grid->deleteLater();
}

void TMDIViewChild::RemoveDanglingLinks()
{
    const QList<TColGrid *> all = grids();
    for (TColGrid *grid : all) {
        if (!designer::isTableWindow(*grid))
            continue;
        for (int r = 1; r < grid->RowCount(); ++r) {
            const QString target = grid->Cells(4, r);
            if (target == NoLink)
                continue;
            const bool exists = std::any_of(all.cbegin(), all.cend(), [&](TColGrid *other) {
                return designer::isTableWindow(*other) && other->Cells(3, 0) == target;
            });
            if (!exists) {
                grid->setCells(4, r, NoLink);
                grid->setCells(5, r, NoLink);
            }
        }
    }
}

void TMDIViewChild::removeOrphanedEntries()
{
    // Entries whose table has left the surface would name a table the statement no longer has.
    const QList<TColGrid *> all = grids();
    for (TColGrid *grid : all) {
        if (!designer::isFixedGrid(*grid))
            continue;
        for (int r = grid->RowCount() - 1; r >= 1; --r) {
            if (designer::isEmptyRow(*grid, r))
                continue;
            const bool onSurface = std::any_of(all.cbegin(), all.cend(), [&](TColGrid *table) {
                return designer::isTableWindow(*table)
                       && QString::compare(table->Cells(1, 0), grid->Cells(3, r), Qt::CaseInsensitive) == 0
                       && QString::compare(table->Cells(2, 0), grid->Cells(2, r), Qt::CaseInsensitive) == 0;
            });
            if (!onSurface)
                designer::DeleteRow(*grid, r);
        }
        grid->setCurrent(1, qMin(grid->Row(), grid->RowCount() - 1));
    }
}

void TMDIViewChild::DrawLinks(QPainter &painter)
{
    const QList<TColGrid *> all = grids();
    for (TColGrid *source : all) {
        if (!designer::isTableWindow(*source) || !source->isVisible())
            continue;
        for (int r = 1; r < source->RowCount(); ++r) {
            const QString targetNumber = source->Cells(4, r);
            if (targetNumber == NoLink)
                continue;
            for (TColGrid *target : all) {
                if (!designer::isTableWindow(*target) || target->Cells(3, 0) != targetNumber)
                    continue;
                const auto rowRect = [](TColGrid *grid, int row) {
                    QRect cell = grid->CellRect(0, row);
                    if (cell.top() == 0)
                        cell.moveTop(designer::hiddenRowOffset(grid->height(), row, [grid](int other) {
                            return grid->CellRect(0, other).top();
                        }));
                    return cell;
                };
                const int targetRow = source->Cells(5, r).toInt();
                const QLine line =
                    designer::linkLine(source->geometry(), rowRect(source, r), target->geometry(), rowRect(target, targetRow));
                const bool selected = source->Cells(3, 0) == FSelectedTable && r == FSelectedLine;
                painter.setPen(QPen(selected ? Qt::red : Qt::black, 2));
                painter.drawLine(line);
            }
        }
    }
}

void TMDIViewChild::GridMouseDown(TColGrid *grid, QMouseEvent *event)
{
    FSelectedTable.clear();
    FSelectedLine = -1;
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    int col, row;
    grid->MouseToCell(pos, col, row);
    if (!FPointerAction) {
        if (col > 0 && row > 0 && (designer::isTableWindow(*grid) || designer::isSortGrid(*grid))) {
            m_dragSource = grid;
            m_dragStart = event->globalPosition().toPoint();
            m_dragging = false;
        }
        return;
    }
    FSelectedItem = nullptr;
    FGrabBox->setParent(nullptr);
    FGrabBox->setParent(surface());
    if (row > 0 && designer::isTableWindow(*grid) && grid->Cells(4, row) != NoLink) {
        FSelectedTable = grid->Cells(3, 0);
        FSelectedLine = row;
        FGrabBox->ShowGrabs(false);
        surface()->update();
        return;
    }
    FSelectedItem = grid;
    FGrabBox->MouseDown(grid, pos);
}

TColGrid *TMDIViewChild::gridAt(QPoint globalPos) const
{
    QWidget *under = surface()->childAt(surface()->mapFromGlobal(globalPos));
    while (under && under != surface()) {
        if (auto *grid = qobject_cast<TColGrid *>(under))
            return grid;
        under = under->parentWidget();
    }
    return nullptr;
}

void TMDIViewChild::GridMouseMove(TColGrid *grid, QMouseEvent *event)
{
    if (m_dragSource && (event->buttons() & Qt::LeftButton)) {
        const QPoint global = event->globalPosition().toPoint();
        if (!m_dragging && (global - m_dragStart).manhattanLength() >= QApplication::startDragDistance()) {
            m_dragging = true;
            QGuiApplication::setOverrideCursor(Qt::DragCopyCursor);
        }
        if (m_dragging) {
            TColGrid *target = gridAt(global);
            QGuiApplication::changeOverrideCursor(target && GridDragOver(target, m_dragSource) ? Qt::DragCopyCursor
                                                                                               : Qt::ForbiddenCursor);
        }
    }
    FGrabBox->MouseMove(grid, event->position().toPoint());
}

void TMDIViewChild::endRowDrag()
{
    if (m_dragging)
        QGuiApplication::restoreOverrideCursor();
    m_dragging = false;
    m_dragSource = nullptr;
}

void TMDIViewChild::GridMouseUp(TColGrid *grid, QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_dragSource) {
        TColGrid *source = m_dragSource;
        const bool dropped = m_dragging;
        endRowDrag();
        if (dropped) {
            const QPoint global = event->globalPosition().toPoint();
            TColGrid *target = gridAt(global);
            if (target && GridDragOver(target, source))
                GridDragDrop(target, source, target->viewport()->mapFromGlobal(global));
        }
    }
    if (FPointerAction) {
        FGrabBox->MouseUp(grid, event->position().toPoint());
        if (!FSelectedItem)
            FGrabBox->ShowGrabs(false); // a link was selected: no grabs
    }
    surface()->update();
}

bool TMDIViewChild::GridDragOver(TColGrid *target, TColGrid *source) const
{
    if (!target || !source || !m_grids.contains(target) || !m_grids.contains(source))
        return false;
    if (designer::isTableWindow(*source))
        return true;
    return designer::isSortGrid(*source) && target == source;
}

void TMDIViewChild::GridDragDrop(TColGrid *target, TColGrid *source, QPoint pos)
{
    const int sourceRow = source->Row();
    int col, row;
    target->MouseToCell(pos, col, row);

    if (source != target && designer::isTableWindow(*target) && col > 0 && row > 0) {
        source->setCells(4, sourceRow, target->Cells(3, 0));
        source->setCells(5, sourceRow, QString::number(row));
        surface()->update();
    }

    if (source != target && designer::isFixedGrid(*target)) {
        const QString field = source->Cells(source->Col(), sourceRow);
        const QString entry = source->Cells(1, 0) + QLatin1Char('.') + field;
        if (!designer::HasRowText(*target, entry)) {
            const int at = row > 0 ? designer::InsertRowAt(*target, row) : designer::AppendRow(*target);
            target->setCells(1, at, entry);
            target->setCells(2, at, source->Cells(2, 0));
            target->setCells(3, at, source->Cells(1, 0));
            target->setCells(4, at, field);
        }
    }

    if (designer::isSortGrid(*source) && source == target) {
        const int to = row > 0 ? row : target->RowCount() - 1;
        designer::MoveRow(*target, sourceRow, to);
        target->setCurrent(target->Col(), to);
    }
}

void TMDIViewChild::TableKeyUp(TColGrid *, QKeyEvent *event)
{
    if ((event->modifiers() & Qt::ControlModifier)
        && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_D))
        ui::guarded([this] { DeleteSelectedItem(); });
}

void TMDIViewChild::CreateAliasNames()
{
    m_sql.CreateAliasNames(cells());
}

void TMDIViewChild::ProduceTableLinkSQL()
{
    m_sql.ProduceTableLinkSQL(cells());
}

void TMDIViewChild::ProduceOrderSQl()
{
    m_sql.ProduceOrderSQl(cells());
    if (FFieldTable)
        FFieldTable->viewport()->update();
}

void TMDIViewChild::ProduceSelectSQL()
{
    if (m_sql.ProduceSelectSQL(cells())) {
        emit editResultsRequested();
        return;
    }
    if (!designer::DesignSql::reportGrid(cells()))
        return;
    ui::Interaction::instance().messageBox(tr("No report fields showing!"), tr("Problem!"), QMessageBox::Ok,
                                            QMessageBox::NoIcon, window());
}
