// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <functional>

class QMimeData;

namespace designer {

// The client area of the design panel: the grids sit on it, it paints the links beneath them,
// takes drops from the schema tree and reports its new size so that anchored grids follow.
class DesignSurface : public QWidget
{
    Q_OBJECT
public:
    explicit DesignSurface(QWidget *parent = nullptr);

    std::function<void(QPainter &)> paintLinks;
    std::function<bool(const QMimeData *, QObject *)> acceptsDrop;
    std::function<bool(const QMimeData *, QObject *)> drop;

signals:
    void resized(QSize size);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

} // namespace designer
