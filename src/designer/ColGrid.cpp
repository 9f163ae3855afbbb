// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/ColGrid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

TColGrid::TColGrid(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame); // flat
    // Only rows scroll: the scroll bar value v stands for top data row v + 1 (see
    // scrollContentsBy), which keeps the title row and column 0 in place.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    // Tracking lets mouseMoveEvent run with no button held, which is how the resize cursor appears
    // over a title border.
    viewport()->setMouseTracking(true);
    setAutoFillBackground(true);
    viewport()->setAutoFillBackground(true);
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);
    // The scroll bar counts data rows, not pixels, so one step is one row.
    verticalScrollBar()->setSingleStep(1);
}

QString TColGrid::Cells(int col, int row) const
{
    if (row < 0 || row >= m_rows.size() || col < 0)
        return QString();
    // value() gives an empty string past the row's stored cells, so a row may hold fewer cells
    // than ColCount.
    return m_rows.at(row).value(col);
}

void TColGrid::setCells(int col, int row, const QString &text)
{
    if (row < 0 || row >= m_rows.size() || col < 0 || col >= ColCount())
        return;
    QStringList &cells = m_rows[row];
    // Rows grow only as far as written: setting column 1 of a blank row pads column 0 and makes
    // the row two cells long.
    while (cells.size() <= col)
        cells.append(QString());
    cells[col] = text;
    viewport()->update();
}

void TColGrid::setRowTexts(const QStringList &texts)
{
    // Three texts give four rows: row 0 keeps its title cell, and data row r gets texts[r-1] in
    // column 1 with column 0 empty.
    setRowCount(texts.size() + 1);
    for (int r = 1; r < RowCount(); ++r)
        m_rows[r] = QStringList{QString(), texts.at(r - 1)};
    viewport()->update();
}

void TColGrid::setRowCount(int rows)
{
    rows = qMax(rows, 0);
    m_rows.resize(rows);
    // After shrinking, the current row moves back to the last data row, but not below 1, the first
    // data row.
    if (m_row >= rows)
        m_row = qMax(rows - 1, 1);
    updateScrollBar();
    viewport()->update();
}

// ColCount is the length of m_widths, so the widths list decides the column count; new columns
// start 64 pixels wide and surplus cells are dropped.
void TColGrid::setColCount(int cols)
{
    cols = qMax(cols, 0);
    for (QStringList &cells : m_rows) {
        while (cells.size() > cols)
            cells.removeLast();
    }
    while (m_widths.size() < cols)
        m_widths.append(64);
    while (m_widths.size() > cols)
        m_widths.removeLast();
    viewport()->update();
}

void TColGrid::setColWidths(int col, int width)
{
    if (col < 0 || col >= m_widths.size())
        return;
    m_widths[col] = width;
    viewport()->update();
}

void TColGrid::setCurrent(int col, int row)
{
    // Row 0 and column 0 can never be current; a request outside the data cells leaves the current
    // cell unchanged.
    if (row < 1 || row >= RowCount() || col < 1 || col >= ColCount())
        return;
    m_col = col;
    m_row = row;
    scrollToCurrent();
    viewport()->update();
}

int TColGrid::VisibleRowCount() const
{
    // The title row takes one height and the rest rounds down: a 100-pixel viewport fits (100 -
    // 16) / 16 = 5 data rows.
    return qMax((viewport()->height() - DefaultRowHeight) / DefaultRowHeight, 0);
}

void TColGrid::setTopRow(int row)
{
    // The scroll bar clamps the value to its range, and the change reaches scrollContentsBy, which
    // updates m_topRow.
    verticalScrollBar()->setValue(row - 1);
}

int TColGrid::columnLeft(int col) const
{
    int x = 0;
    for (int c = 0; c < col && c < m_widths.size(); ++c) {
        // Hidden columns (width -1) add nothing, so the columns after them move left.
        if (m_widths.at(c) > 0)
            x += m_widths.at(c);
    }
    return x;
}

void TColGrid::MouseToCell(QPoint pos, int &col, int &row) const
{
    col = -1;
    row = -1;
    if (pos.x() < 0 || pos.y() < 0 || pos.x() >= viewport()->width() || pos.y() >= viewport()->height())
        return;
    int x = 0;
    for (int c = 0; c < m_widths.size(); ++c) {
        if (m_widths.at(c) <= 0)
            continue;
        if (pos.x() < x + m_widths.at(c)) {
            col = c;
            break;
        }
        x += m_widths.at(c);
    }
    // The title row lies at y < 16 whatever the scroll position; with top row 3, y = 40 gives row
    // 3 + (40 - 16) / 16 = 4.
    if (pos.y() < DefaultRowHeight) {
        row = 0;
    } else {
        const int r = m_topRow + (pos.y() - DefaultRowHeight) / DefaultRowHeight;
        if (r < RowCount())
            row = r;
    }
    // Either both parts are valid or both are -1: a point right of the columns or below the last
    // row gives (-1, -1).
    if (col < 0 || row < 0)
        col = row = -1;
}

QRect TColGrid::CellRect(int col, int row) const
{
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount() || ColWidths(col) <= 0)
        return QRect(0, 0, 0, 0);
    int y = 0;
    if (row > 0) {
        // Data rows scrolled out of view give the null rectangle, just as hidden columns do.
        if (row < m_topRow || row >= m_topRow + VisibleRowCount())
            return QRect(0, 0, 0, 0);
        y = DefaultRowHeight * (1 + row - m_topRow);
    }
    return QRect(columnLeft(col), y, ColWidths(col), DefaultRowHeight);
}

void TColGrid::noteSurfaceSize(QSize surface)
{
    // Reads the current geometry, so it belongs after the grid is placed and before the surface
    // changes size.
    m_rightMargin = surface.width() - (x() + width());
    m_bottomMargin = surface.height() - (y() + height());
}

void TColGrid::setBoundsOnSurface(const QRect &bounds, QSize surface)
{
    setGeometry(bounds.x(), bounds.y(), qMax(bounds.width(), 0), qMax(bounds.height(), 0));
    m_rightMargin = surface.width() - (bounds.x() + bounds.width());
    m_bottomMargin = surface.height() - (bounds.y() + bounds.height());
}

void TColGrid::followSurface(QSize surface)
{
    QRect r = geometry();
    // Right and left anchored: the grid stretches; right only: it moves. Surface 800 wide, margin
    // 40, width 180 puts the left edge at 800 - 40 - 180 = 580.
    if (m_anchors & AnchorRight) {
        if (m_anchors & AnchorLeft)
            r.setWidth(surface.width() - m_rightMargin - r.x());
        else
            r.moveLeft(surface.width() - m_rightMargin - r.width());
    }
    if (m_anchors & AnchorBottom) {
        if (m_anchors & AnchorTop)
            r.setHeight(qMax(surface.height() - m_bottomMargin - r.y(), 0));
        else
            r.moveTop(surface.height() - m_bottomMargin - r.height());
    }
    setGeometry(r);
}

void TColGrid::updateScrollBar()
{
    // Only data rows scroll: 10 data rows with 4 visible give range 0..6, so the top row is at
    // most 7 and rows 7..10 show.
    const int dataRows = qMax(RowCount() - 1, 0);
    verticalScrollBar()->setPageStep(qMax(VisibleRowCount(), 1));
    verticalScrollBar()->setRange(0, qMax(dataRows - VisibleRowCount(), 0));
}

void TColGrid::scrollToCurrent()
{
    // Scrolls as little as possible: the current row becomes the top row when above the view, or
    // the last visible row when below it.
    if (m_row < m_topRow)
        setTopRow(m_row);
    else if (VisibleRowCount() > 0 && m_row >= m_topRow + VisibleRowCount())
        setTopRow(m_row - VisibleRowCount() + 1);
}

void TColGrid::scrollContentsBy(int, int)
{
    // dx and dy go unused; the grid repaints from m_topRow instead of moving pixels, and
    // topLeftChanged is emitted only when the top row really changes.
    const int top = verticalScrollBar()->value() + 1;
    if (top == m_topRow)
        return;
    m_topRow = top;
    viewport()->update();
    emit topLeftChanged(this);
}

void TColGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The visible row count depends on the height, so the scroll range follows every resize.
    updateScrollBar();
}

void TColGrid::wheelEvent(QWheelEvent *event)
{
    QAbstractScrollArea::wheelEvent(event);
}

void TColGrid::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    const QPalette pal = palette();
    const QColor fixed(240, 240, 240);
    const QColor line(192, 192, 192);
    const int w = viewport()->width();

    const auto drawRow = [&](int row, int y) {
        int x = 0;
        for (int c = 0; c < ColCount(); ++c) {
            const int cw = ColWidths(c);
            if (cw <= 0)
                continue;
            const QRect cell(x, y, cw, DefaultRowHeight);
            // Title row and indicator column are shaded and never drawn as current.
            const bool isFixed = row == 0 || c == 0;
            const bool current = !isFixed && row == m_row && c == m_col;
            if (isFixed)
                p.fillRect(cell, fixed);
            else if (current)
                p.fillRect(cell, pal.color(QPalette::Highlight));
            p.setPen(line);
            p.drawLine(cell.topRight(), cell.bottomRight());
            p.drawLine(cell.bottomLeft(), cell.bottomRight());
            if (c == 0 && row == m_row && row > 0) {
                // The current-row marker: a small triangle pointing at the row.
                p.setPen(Qt::NoPen);
                p.setBrush(Qt::black);
                const int cy = y + DefaultRowHeight / 2;
                const QPoint tri[3] = {{2, cy - 4}, {7, cy}, {2, cy + 4}};
                p.drawPolygon(tri, 3);
                p.setBrush(Qt::NoBrush);
            }
            if (c > 0) {
                QFont f = font();
                f.setBold(row == 0);
                p.setFont(f);
                p.setPen(current ? pal.color(QPalette::HighlightedText) : QColor(Qt::black));
                // Text is cut with an ellipsis so it stays inside its cell; title row text is
                // bold.
                p.drawText(cell.adjusted(2, 0, -2, -1), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                           p.fontMetrics().elidedText(Cells(c, row), Qt::ElideRight, cell.width() - 4));
            }
            x += cw;
        }
        // Columns narrower than the viewport leave a gap; only the title row's gap is shaded.
        if (x < w && row == 0) {
            p.fillRect(QRect(x, y, w - x, DefaultRowHeight), fixed);
            p.setPen(line);
            p.drawLine(x, y + DefaultRowHeight - 1, w, y + DefaultRowHeight - 1);
        }
    };

    drawRow(0, 0);
    int y = DefaultRowHeight;
    // Data rows are drawn from m_topRow down, stopping at the last row or the viewport's bottom.
    for (int r = m_topRow; r < RowCount() && y < viewport()->height(); ++r, y += DefaultRowHeight)
        drawRow(r, y);
}

int TColGrid::columnAtBorder(QPoint pos) const
{
    // Title row only; a press within 2 pixels of a visible column's right edge hits it, and c > 0
    // keeps the indicator column's width fixed.
    if (pos.y() < 0 || pos.y() >= DefaultRowHeight)
        return -1;
    int x = 0;
    for (int c = 0; c < m_widths.size(); ++c) {
        if (m_widths.at(c) <= 0)
            continue;
        x += m_widths.at(c);
        if (c > 0 && qAbs(pos.x() - x) <= 2)
            return c;
    }
    return -1;
}

void TColGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const int border = columnAtBorder(event->position().toPoint());
        if (border >= 0) {
            // Widening or narrowing a column belongs to the grid alone.
            m_sizingCol = border;
            // Start is press x minus width, so width = x - start follows the mouse: a press at 150
            // on a 140-wide column gives start 10, and x = 170 gives width 160.
            m_sizingStart = event->position().toPoint().x() - ColWidths(border);
            event->accept();
            return;
        }
        int col, row;
        MouseToCell(event->position().toPoint(), col, row);
        // Presses on the title row or indicator column leave the current cell as it is but are
        // still reported.
        if (row > 0 && col > 0)
            setCurrent(col, row);
    }
    setFocus(Qt::MouseFocusReason);
    // Emitted after setCurrent, so receivers already see the new current cell.
    emit gridMouseDown(this, event);
}

void TColGrid::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_sizingCol >= 0) {
        // At least 4 pixels, so a dragged column can never reach width 0 or below, which would
        // hide it.
        setColWidths(m_sizingCol, qMax(pos.x() - m_sizingStart, 4));
        return;
    }
    if (event->buttons() == Qt::NoButton)
        viewport()->setCursor(columnAtBorder(pos) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
    emit gridMouseMove(this, event);
}

void TColGrid::mouseReleaseEvent(QMouseEvent *event)
{
    // A resize is never reported: its press returned before gridMouseDown and its release skips
    // gridMouseUp.
    if (m_sizingCol >= 0) {
        m_sizingCol = -1;
        return;
    }
    emit gridMouseUp(this, event);
}

void TColGrid::keyPressEvent(QKeyEvent *event)
{
    const int last = RowCount() - 1;
    switch (event->key()) {
    case Qt::Key_Delete:
        // Plain Delete goes on to the base class; Ctrl+Delete is consumed even when row deletion
        // is off.
        if (event->modifiers() & Qt::ControlModifier) {
            if (m_rowDeletion)
                emit rowDeletionRequested(this, m_row);
            return;
        }
        break;
    case Qt::Key_Up:
        // Up and Down stop at the first and last data rows; setCurrent scrolls the row into view.
        setCurrent(m_col, qMax(m_row - 1, 1));
        return;
    case Qt::Key_Down:
        setCurrent(m_col, qMin(m_row + 1, last));
        return;
    case Qt::Key_PageUp:
        setCurrent(m_col, qMax(m_row - qMax(VisibleRowCount(), 1), 1));
        return;
    case Qt::Key_PageDown:
        setCurrent(m_col, qMin(m_row + qMax(VisibleRowCount(), 1), last));
        return;
    case Qt::Key_Home:
        setCurrent(m_col, 1);
        return;
    case Qt::Key_End:
        setCurrent(m_col, last);
        return;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void TColGrid::keyReleaseEvent(QKeyEvent *event)
{
    // The key is reported first and then accepted, so the release goes no further.
    emit gridKeyUp(this, event);
    event->accept();
}
