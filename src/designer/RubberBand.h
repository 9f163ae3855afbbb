// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <array>

// A small opaque panel filled with its colour: the band's edges and the grab handles.
class TMDesignPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TMDesignPanel(QWidget *parent = nullptr);

    QColor Color() const { return m_color; }
    void setColor(const QColor &color);

signals:
    void panelMouseDown(TMDesignPanel *panel, QMouseEvent *event);
    void panelMouseMove(TMDesignPanel *panel, QMouseEvent *event);
    void panelMouseUp(TMDesignPanel *panel, QMouseEvent *event);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QColor m_color{Qt::red};
};

// Moves and resizes one control at a time on a window: while the mouse drags, a thin outline (the
// band) shows the control's new place; around the selected control eight grab handles sit on
// the corners and edge middles and resize it when dragged. The control's own mouse events are
// passed in through MouseDown/MouseMove/MouseUp.
class TMRubberBand : public QObject
{
    Q_OBJECT
public:
    explicit TMRubberBand(QObject *owner = nullptr);
    ~TMRubberBand() override;

    QWidget *parent() const { return m_parent; }
    // Puts the edges and grabs on window, above all its other children; nullptr takes them off.
    void setParent(QWidget *window);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QColor GrabColor() const { return m_grabColor; }
    void setGrabColor(const QColor &color);
    int GrabSize() const { return m_grabSize; }
    void setGrabSize(int size) { m_grabSize = size; }
    int ShiftX() const { return m_shift.x(); }
    int ShiftY() const { return m_shift.y(); }
    void setShift(QPoint shift) { m_shift = shift; }
    int Top() const;
    int Left() const;

    void DrawBand(int left, int top, int width, int height);
    void HideBand();
    void SetBand(QWidget *control);
    void ShowGrabs(bool show);
    void PlaceGrabs(QWidget *control);

    // From the moved control's mouse events; pos relative to that control.
    void MouseDown(QWidget *control, QPoint pos);
    void MouseMove(QWidget *control, QPoint pos);
    void MouseUp(QWidget *control, QPoint pos);

    TMDesignPanel *grab(int number) const { return m_grabs.at(number - 1); } // 1 to 8
    bool moving() const { return m_dragit; }
    bool resizing() const { return m_dragGrab; }

signals:
    // A control was moved or resized by the user.
    void boundsChanged(QWidget *control);

private:
    void GrabMouseDown(TMDesignPanel *grab, QPoint pos, QPoint globalPos);
    void GrabMouseMove(QPoint globalPos);
    void GrabMouseUp();
    std::array<TMDesignPanel *, 4> edges() const { return {m_topBand, m_leftBand, m_bottomBand, m_rightBand}; }

    TMDesignPanel *m_topBand, *m_leftBand, *m_bottomBand, *m_rightBand;
    std::array<TMDesignPanel *, 8> m_grabs{};
    QPointer<QWidget> m_parent;
    QPoint m_mouseOff;
    bool m_dragit = false;
    QColor m_color{Qt::red};
    QRect m_origin;       // the control's bounds when the grabs were last placed
    int m_focusedGrab = 0;
    QRect m_end;          // the bounds being dragged during a resize
    int m_grabSize = 5;
    QColor m_grabColor{Qt::red};
    bool m_dragGrab = false;
    QPoint m_grabOff;
    QPoint m_grabPress;       // the press on the grab: where, relative to it and on the screen
    QPoint m_grabPressGlobal;
    QPointer<QWidget> m_shifted; // the control the grabs surround
    QPoint m_shift;
};
