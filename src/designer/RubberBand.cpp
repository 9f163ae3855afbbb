// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/RubberBand.h"

#include "design/DesignGeometry.h"

#include <QMouseEvent>
#include <QPainter>

// Panels start at 10 by 10 until DrawBand or PlaceGrabs sets their geometry. WA_OpaquePaintEvent
// lets Qt skip clearing the background, because paintEvent fills every pixel of rect().
TMDesignPanel::TMDesignPanel(QWidget *parent) : QWidget(parent)
{
    resize(10, 10);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TMDesignPanel::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void TMDesignPanel::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), m_color);
}

// The panel passes itself along with the event, so one handler can serve all eight grabs and tell
// which one was pressed.
void TMDesignPanel::mousePressEvent(QMouseEvent *event)
{
    emit panelMouseDown(this, event);
}

void TMDesignPanel::mouseMoveEvent(QMouseEvent *event)
{
    emit panelMouseMove(this, event);
}

void TMDesignPanel::mouseReleaseEvent(QMouseEvent *event)
{
    emit panelMouseUp(this, event);
}

namespace {

// Entry i is the cursor of grab number i+1. The table is symmetric, so grab n and grab 9-n share a
// shape: 1 and 8, 2 and 7, 3 and 6, 4 and 5.
const Qt::CursorShape GrabCursors[8] = {Qt::SizeFDiagCursor, Qt::SizeHorCursor, Qt::SizeBDiagCursor,
                                        Qt::SizeVerCursor,   Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                        Qt::SizeHorCursor,   Qt::SizeFDiagCursor};

} // namespace

TMRubberBand::TMRubberBand(QObject *owner) : QObject(owner)
{
    // Panels are created without a parent and hidden. They stay off screen until setParent gives
    // them a window, and the destructor deletes them itself.
    const auto makePanel = [](const QString &name) {
        auto *panel = new TMDesignPanel;
        panel->setObjectName(name);
        panel->hide();
        return panel;
    };
    m_topBand = makePanel(QStringLiteral("TopBand"));
    m_leftBand = makePanel(QStringLiteral("LeftBand"));
    m_bottomBand = makePanel(QStringLiteral("BottomBand"));
    m_rightBand = makePanel(QStringLiteral("RightBand"));
    for (int i = 0; i < 8; ++i) {
        TMDesignPanel *grab = makePanel(QStringLiteral("Grab%1").arg(i + 1));
        grab->setCursor(GrabCursors[i]);
        // Only the left button starts a resize, and only its release ends one.
        connect(grab, &TMDesignPanel::panelMouseDown, this, [this](TMDesignPanel *g, QMouseEvent *e) {
            if (e->button() == Qt::LeftButton)
                GrabMouseDown(g, e->position().toPoint(), e->globalPosition().toPoint());
        });
        // Moves pass the global position, because the grab moves under the mouse and positions
        // relative to it would shift during the drag.
        connect(grab, &TMDesignPanel::panelMouseMove, this,
                [this](TMDesignPanel *, QMouseEvent *e) { GrabMouseMove(e->globalPosition().toPoint()); });
        connect(grab, &TMDesignPanel::panelMouseUp, this, [this](TMDesignPanel *, QMouseEvent *e) {
            if (e->button() == Qt::LeftButton)
                GrabMouseUp();
        });
        m_grabs[i] = grab;
    }
    // Colours are applied only after all twelve panels exist, because both setters walk the panel
    // arrays.
    setGrabColor(Qt::red);
    setColor(Qt::red);
}

TMRubberBand::~TMRubberBand()
{
    for (TMDesignPanel *panel : edges())
        delete panel;
    for (TMDesignPanel *grab : m_grabs)
        delete grab;
}

void TMRubberBand::setParent(QWidget *window)
{
    m_parent = window;
    // QWidget::setParent hides the widget, so the visibility is recorded first and restored only
    // when there is a window. Taking panels off with nullptr leaves them hidden and parentless.
    const auto place = [window](TMDesignPanel *panel) {
        const bool shown = !panel->isHidden();
        panel->setParent(window); // hides it
        if (window) {
            panel->setVisible(shown);
            panel->raise();
        }
    };
    for (TMDesignPanel *panel : edges())
        place(panel);
    for (TMDesignPanel *grab : m_grabs)
        place(grab);
}

void TMRubberBand::setColor(const QColor &color)
{
    m_color = color;
    for (TMDesignPanel *panel : edges())
        panel->setColor(color);
}

void TMRubberBand::setGrabColor(const QColor &color)
{
    m_grabColor = color;
    for (TMDesignPanel *grab : m_grabs)
        grab->setColor(color);
}

// Top and Left are read back from the panels as the last DrawBand placed them; hiding the band
// does not change them.
int TMRubberBand::Top() const
{
    return m_topBand->y();
}

int TMRubberBand::Left() const
{
    return m_leftBand->x();
}

void TMRubberBand::DrawBand(int left, int top, int width, int height)
{
    // m_parent is a QPointer, so this also returns once the window has been destroyed.
    if (!m_parent)
        return; // a panel without a window would become a window of its own
    const design::BandEdges e = design::bandEdges(QRect(left, top, width, height), m_shift);
    m_topBand->setGeometry(e.top);
    m_leftBand->setGeometry(e.left);
    m_bottomBand->setGeometry(e.bottom);
    m_rightBand->setGeometry(e.right);
    // The panels are raised on every draw, so controls raised since the last draw cannot cover the
    // band.
    for (TMDesignPanel *panel : edges()) {
        panel->show();
        panel->raise();
    }
}

void TMRubberBand::HideBand()
{
    for (TMDesignPanel *panel : edges())
        panel->hide();
}

void TMRubberBand::SetBand(QWidget *control)
{
    DrawBand(control->x(), control->y(), control->width(), control->height());
}

void TMRubberBand::ShowGrabs(bool show)
{
    if (!m_parent)
        return;
    for (TMDesignPanel *grab : m_grabs) {
        grab->setVisible(show);
        if (show)
            grab->raise();
    }
}

void TMRubberBand::PlaceGrabs(QWidget *control)
{
    // m_origin is the fixed reference for a resize: resizedBounds and GrabMouseUp compare against
    // it, not against the control's current geometry.
    m_shifted = control;
    m_origin = control->geometry();
    for (int i = 0; i < 8; ++i) {
        const QPoint at = design::grabPosition(i + 1, m_origin, m_grabSize, m_shift);
        m_grabs[i]->setGeometry(at.x(), at.y(), m_grabSize, m_grabSize);
    }
    ShowGrabs(true);
}

void TMRubberBand::MouseDown(QWidget *control, QPoint pos)
{
    SetBand(control);
    // pos is relative to the control, which stays put until MouseUp. With the control at (100,50)
    // and a press at (10,5), the offset is (90,45). A move to (30,25) then draws the band at
    // (120,70).
    m_mouseOff = control->pos() - pos;
    m_dragit = true;
    ShowGrabs(false);
}

void TMRubberBand::MouseMove(QWidget *control, QPoint pos)
{
    if (!m_dragit)
        return;
    const QPoint at = pos + m_mouseOff;
    DrawBand(at.x(), at.y(), control->width(), control->height());
}

void TMRubberBand::MouseUp(QWidget *control, QPoint pos)
{
    if (m_dragit) {
        m_dragit = false;
        const QPoint at = pos + m_mouseOff;
        // An unchanged position emits nothing. Whether or not a drag happened, the band is hidden
        // and the grabs are placed around the control.
        if (at != control->pos()) {
            control->move(at);
            emit boundsChanged(control);
        }
    }
    HideBand();
    PlaceGrabs(control);
}

void TMRubberBand::GrabMouseDown(TMDesignPanel *grab, QPoint pos, QPoint globalPos)
{
    m_focusedGrab = 0;
    for (int i = 0; i < 8; ++i) {
        if (m_grabs[i] == grab)
            m_focusedGrab = i + 1;
    }
    // This returns without a drag when the panel is not one of the grabs, or when the surrounded
    // control has been destroyed.
    if (m_focusedGrab == 0 || !m_shifted)
        return;
    // The pressed grab stays shown and follows the mouse: a hidden widget would lose the mouse.
    for (TMDesignPanel *other : m_grabs)
        other->setVisible(other == grab);
    m_dragGrab = true;
    // Starting from m_origin means a press and release without movement leaves the geometry equal,
    // so GrabMouseUp emits nothing.
    m_end = m_origin;
    m_grabOff = design::grabOffset(grab->pos(), pos, m_grabSize, m_shift);
    m_grabPress = pos;
    m_grabPressGlobal = globalPos;
}

void TMRubberBand::GrabMouseMove(QPoint globalPos)
{
    if (!m_dragGrab)
        return;
    // The mouse as if on the grab where it was pressed.
    const QPoint pos = m_grabPress + (globalPos - m_grabPressGlobal);
    const QPoint centre = pos + m_grabOff;
    m_end = design::resizedBounds(m_focusedGrab, m_origin, centre);
    DrawBand(m_end.x(), m_end.y(), m_end.width(), m_end.height());
    // m_focusedGrab is at least 1 here, because m_dragGrab is only set after the zero check.
    TMDesignPanel *grab = m_grabs[m_focusedGrab - 1];
    // The grab is centred on the new edge point. With the default size 5, its corner sits 2 pixels
    // up and left of centre, before the shift.
    grab->move(centre - QPoint(m_grabSize / 2, m_grabSize / 2) + m_shift);
    grab->raise();
}

void TMRubberBand::GrabMouseUp()
{
    if (!m_dragGrab)
        return;
    // The grabs are shown again before the geometry changes. PlaceGrabs then moves them to the new
    // bounds and makes those the next m_origin. If the control is gone, the grabs keep their old
    // places.
    ShowGrabs(true);
    HideBand();
    m_dragGrab = false;
    if (m_shifted) {
        if (m_shifted->geometry() != m_end) {
            m_shifted->setGeometry(m_end);
            emit boundsChanged(m_shifted);
        }
        PlaceGrabs(m_shifted);
    }
}
