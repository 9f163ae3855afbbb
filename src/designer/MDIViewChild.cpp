// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/MDIViewChild.h"

#include "designer/ColGrid.h"
#include "designer/DesignGrids.h"
#include "designer/DesignSurface.h"
#include "designer/FieldQuery.h"
#include "designer/LinkPainter.h"
#include "designer/RubberBand.h"
#include "designer/SurfaceSelection.h"
#include "schema/SchemaDrag.h"
#include "ui/Interaction.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidgetItem>

using designer::DesignGrids;

TMDIViewChild::TMDIViewChild(QWidget *parent) : QScrollArea(parent)
{
    // The surface fills the scroll area until setScrollRanges fixes its size.
    m_surface = new designer::DesignSurface;
    setWidget(m_surface);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);

    // Only there to take the focus from a grid that is about to lose rows or go.
    m_edit1 = new QLineEdit(m_surface);
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_edit1->setReadOnly(true);
    m_edit1->setFrame(false);
    m_edit1->setGeometry(0, 0, 13, 21);

    // Created with the panel as parent, then moved onto the surface; ClearAll and
    // DeleteSelectedItem put it back there before hiding its grabs.
    m_band = new TMRubberBand(this);
    m_band->setParent(m_surface);
    m_band->setColor(Qt::red);
    m_band->setGrabColor(Qt::red);

    m_grids = new DesignGrids(m_surface, m_model, this);
    m_selection = new designer::SurfaceSelection(m_model, *m_grids, m_band, m_surface, this);
    const auto repaint = [this] { m_surface->update(); };
    // Every grid DesignGrids makes is watched by the selection, and its row-deletion request goes
    // to deleteEntry, which acts only for the fixed grids.
    connect(m_grids, &DesignGrids::gridAdded, this, [this](TColGrid *grid) {
        m_selection->watch(grid);
        connect(grid, &TColGrid::rowDeletionRequested, this, &TMDIViewChild::deleteEntry);
    });
    connect(m_grids, &DesignGrids::scrolled, this, repaint);
    connect(m_selection, &designer::SurfaceSelection::changed, this, repaint);
    // When the band changes a control's bounds, a grid is told the current surface size, and the
    // links are repainted either way.
    connect(m_band, &TMRubberBand::boundsChanged, this, [this](QWidget *control) {
        if (auto *grid = qobject_cast<TColGrid *>(control))
            grid->noteSurfaceSize(m_surface->size());
        m_surface->update();
    });

    // Painting and drops are routed back to this panel; each paint reads the model, the grids and
    // the selected link afresh.
    m_surface->paintLinks = [this](QPainter &painter) {
        designer::drawLinks(painter, m_model, *m_grids, m_selection->selectedLink());
    };
    m_surface->acceptsDrop = [this](const QMimeData *data, QObject *source) { return FormDragOver(data, source); };
    m_surface->drop = [this](const QMimeData *data, QObject *source) { return FormDragDrop(data, source); };
    connect(m_surface, &designer::DesignSurface::resized, this, &TMDIViewChild::surfaceResized);
}

TMDIViewChild::~TMDIViewChild()
{
    // Cleared first, so a paint arriving during destruction draws nothing.
    m_surface->paintLinks = nullptr;
    delete m_band; // its panels live on the surface
    // Nulled so that surfaceResized, which checks m_band, skips the grabs from here on.
    m_band = nullptr;
}

void TMDIViewChild::setScrollRanges(int horizontal, int vertical)
{
    // The surface stops following the viewport, so the given size sticks; negative sizes become 0.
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
    // Grabs are re-placed only while an item is selected and grab 1 is shown.
    for (TColGrid *grid : m_grids->all())
        grid->followSurface(size);
    if (m_band && SelectedItem() && !m_band->grab(1)->isHidden())
        m_band->PlaceGrabs(SelectedItem());
}

QList<TColGrid *> TMDIViewChild::grids() const
{
    return m_grids->all();
}

TColGrid *TMDIViewChild::FieldTable() const
{
    return m_grids->reportGrid();
}

TColGrid *TMDIViewChild::SortTable() const
{
    return m_grids->sortGrid();
}

TColGrid *TMDIViewChild::tableWindow(int number) const
{
    return m_grids->windowOf(number);
}

TColGrid *TMDIViewChild::SelectedItem() const
{
    return m_selection->selectedItem();
}

std::optional<design::FieldRef> TMDIViewChild::selectedLink() const
{
    return m_selection->selectedLink();
}

bool TMDIViewChild::PointerAction() const
{
    return m_selection->pointerAction();
}

void TMDIViewChild::setPointerAction(bool on)
{
    m_selection->setPointerAction(on);
}

void TMDIViewChild::setDataEntryType(int type)
{
    // Any type but 0 does nothing.
    if (type != 0)
        return;
    // The model's report and sort lists are emptied before the grids are reset, and the sort grid
    // becomes the selection.
    m_model.report().clear();
    m_model.sort().clear();
    m_grids->resetFixedGrids();
    m_selection->setSelectedItem(m_grids->sortGrid());
}

TColGrid *TMDIViewChild::AddADataTable(const QString &APrefix, const QString &TableName)
{
    // A failed drop still moves the place on, as it still uses up a number.
    m_place += QPoint(20, 20);
    // Example: the first window goes at (20, 20), 180 wide and down to the surface's bottom; the
    // next at (40, 40). A failed query skips the model's number and rethrows, so neither a table
    // nor a window is made.
    QStringList fields;
    try {
        fields = designer::tableFields(m_connection, APrefix, TableName);
    } catch (...) {
        m_model.skipNumber();
        throw;
    }
    const design::Table &table = m_model.addTable(APrefix, TableName, fields);
    TColGrid *grid = m_grids->addTableWindow(
        table, QRect(m_place.x(), m_place.y(), 180, m_surface->height() - m_place.y()));
    // Key-ups in the window go to tableKeyUp; the new window becomes the selection.
    connect(grid, &TColGrid::gridKeyUp, this, [this](TColGrid *, QKeyEvent *event) { tableKeyUp(event); });
    m_selection->setSelectedItem(grid);
    m_surface->update();
    return grid;
}

bool TMDIViewChild::FormDragOver(const QMimeData *data, QObject *source) const
{
    return schema::draggedObject(data, source) != nullptr;
}

bool TMDIViewChild::FormDragDrop(const QMimeData *data, QObject *source)
{
    // draggedObject decides both acceptance and the drop, so only what was accepted while dragging
    // is dropped. An exception from AddADataTable leaves before the mode change and the signal.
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
    // Any row drag ends and the grabs come off before the windows go, and focus leaves a grid
    // about to be removed for the read-only edit.
    m_selection->endRowDrag();
    m_band->setParent(m_surface);
    m_band->ShowGrabs(false);
    const QList<TColGrid *> all = grids();
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        if ((*it)->hasFocus())
            m_edit1->setFocus();
    }
    // A selected table window is deselected before removal; a selected fixed grid stays selected.
    if (m_grids->kind(SelectedItem()) == DesignGrids::Kind::Table)
        m_selection->setSelectedItem(nullptr);
    // The windows go before the model's tables, and the selected link is cleared after both.
    m_grids->removeTableWindows();
    m_model.removeAllTables();
    m_selection->clearSelectedLink();
    m_surface->update();
}

void TMDIViewChild::DeleteSelectedItem()
{
    if (const std::optional<design::FieldRef> link = m_selection->selectedLink())
        m_model.unlink(*link); // the link stays selected, as a link of nothing
    TColGrid *selected = SelectedItem();
    // An entry of a fixed grid is its current row. A table window goes only after the user answers
    // Yes, the model's table first, since it is found from the grid before the grid is removed.
    const DesignGrids::Kind kind = m_grids->kind(selected);
    if (kind == DesignGrids::Kind::Report || kind == DesignGrids::Kind::Sort)
        deleteEntry(selected, selected->Row());
    if (selected) {
        m_band->setParent(m_surface);
        m_band->ShowGrabs(false);
        m_edit1->setFocus();
        if (kind == DesignGrids::Kind::Table) {
            const auto answer = ui::Interaction::instance().messageBox(
                tr("This action will remove the selected grid.") + QStringLiteral("\r\n\r\n")
                    + tr("... is it OK to proceed ?"),
                tr("Please confirm!"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question);
            if (answer == QMessageBox::Yes) {
                m_model.removeTable(m_grids->tableOf(selected));
                m_grids->remove(selected);
                m_selection->setSelectedItem(nullptr);
                m_grids->refreshLists();
                // Refreshing can shorten the fixed grids, so each current row is clamped: current
                // row 4 of 4 rows becomes 3.
                for (TColGrid *fixed : {FieldTable(), SortTable()})
                    fixed->setCurrent(1, qMin(fixed->Row(), fixed->RowCount() - 1));
            }
        }
    }
    m_surface->update();
}

void TMDIViewChild::deleteEntry(TColGrid *grid, int row)
{
    const DesignGrids::Kind kind = m_grids->kind(grid);
    if (kind != DesignGrids::Kind::Report && kind != DesignGrids::Kind::Sort)
        return;
    (kind == DesignGrids::Kind::Report ? m_model.report() : m_model.sort()).removeAt(row - 1);
    m_grids->refreshLists();
}

void TMDIViewChild::tableKeyUp(QKeyEvent *event)
{
    // Ctrl+Delete and Ctrl+D both delete the selection.
    if ((event->modifiers() & Qt::ControlModifier)
        && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_D))
        ui::guarded([this] { DeleteSelectedItem(); });
}

QString TMDIViewChild::generateSql(const design::SqlOptions &options)
{
    // The grids are refreshed after generation; hasSelectList picks between asking for the results
    // panel and the message box, and the text is returned either way.
    const design::GeneratedSql sql = design::generateSql(m_model, options);
    m_grids->refreshLists();
    if (sql.hasSelectList)
        emit editResultsRequested();
    else
        ui::Interaction::instance().messageBox(tr("No report fields showing!"), tr("Problem!"), QMessageBox::Ok,
                                                QMessageBox::NoIcon, window());
    return sql.text();
}
