// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractScrollArea>
#include <QList>
#include <QStringList>

// A string grid for the designer: text cells addressed (column, row), one fixed title row (row 0)
// and one fixed indicator column (column 0) that stay in view while the data rows scroll; a
// column of width -1 is hidden. Nothing can be edited: the grid shows what its owner puts in.
// Mouse and key events are reported as signals after the grid has acted on them itself (a press
// on a data cell makes it the current cell first). Ctrl+Delete asks to delete the current row.
class TColGrid : public QAbstractScrollArea
{
    Q_OBJECT
public:
    static constexpr int DefaultRowHeight = 16;
    static constexpr int IndicatorWidth = 10;

    // How a grid follows the surface it sits on when that is resized: an edge anchored to the
    // surface keeps its distance to the surface's same edge.
    enum Anchor
    {
        AnchorLeft = 1,
        AnchorTop = 2,
        AnchorRight = 4,
        AnchorBottom = 8
    };

    explicit TColGrid(QWidget *parent = nullptr);

    // Cells; one beyond the last row or column reads empty.
    QString Cells(int col, int row) const;
    void setCells(int col, int row, const QString &text);
    int RowCount() const { return m_rows.size(); }
    void setRowCount(int rows);
    int ColCount() const { return m_widths.size(); }
    void setColCount(int cols);
    // Column 1 of the data rows, one row per text; the title row stays.
    void setRowTexts(const QStringList &texts);
    int ColWidths(int col) const { return m_widths.value(col, -1); }
    void setColWidths(int col, int width);

    // The current cell; the indicator marks its row.
    int Col() const { return m_col; }
    int Row() const { return m_row; }
    void setCurrent(int col, int row);
    int TopRow() const { return m_topRow; } // first data row in view
    void setTopRow(int row);
    int VisibleRowCount() const; // data rows that fit

    // (column, row) under pos (grid coordinates); -1 for each outside any cell.
    void MouseToCell(QPoint pos, int &col, int &row) const;
    // A cell's rectangle relative to the grid; a null rectangle (all zeros) when the cell's row or
    // column is out of view.
    QRect CellRect(int col, int row) const;
    // Whether Ctrl+Delete asks to delete the current row (on by default).
    void setRowDeletion(bool on) { m_rowDeletion = on; }

    void setAnchors(int anchors) { m_anchors = anchors; }
    int anchors() const { return m_anchors; }
    // Remembers the distances to the surface's edges that the anchors keep.
    void noteSurfaceSize(QSize surface);
    // Places the grid at bounds (a negative height shows as 0) and remembers the distances of
    // those bounds to the surface's edges.
    void setBoundsOnSurface(const QRect &bounds, QSize surface);
    // Follows a resized surface.
    void followSurface(QSize surface);

signals:
    void gridMouseDown(TColGrid *grid, QMouseEvent *event);
    void gridMouseMove(TColGrid *grid, QMouseEvent *event);
    void gridMouseUp(TColGrid *grid, QMouseEvent *event);
    void gridKeyUp(TColGrid *grid, QKeyEvent *event);
    void rowDeletionRequested(TColGrid *grid, int row);
    void topLeftChanged(TColGrid *grid);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    int columnLeft(int col) const;
    int columnAtBorder(QPoint pos) const; // column whose right border is under pos in the title row
    void updateScrollBar();
    void scrollToCurrent();

    QList<QStringList> m_rows;
    QList<int> m_widths;
    int m_col = 1;
    int m_row = 1;
    int m_topRow = 1;
    int m_anchors = AnchorLeft | AnchorTop;
    int m_rightMargin = 0;  // surface width - (left + width)
    int m_bottomMargin = 0; // surface height - (top + height)
    int m_sizingCol = -1;   // column being widened or narrowed by the mouse
    int m_sizingStart = 0;
    bool m_rowDeletion = true;
};
