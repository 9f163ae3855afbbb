// SPDX-License-Identifier: GPL-3.0-or-later
#include "schema/SchemaIcons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace schema {

// Every pictogram is drawn on a 16 x 16 grid and scaled, so one drawing serves both sizes.
static void drawServer(QPainter &p)
{
    // Coordinates are in units of the grid that render's scale sets up; the .5 offsets put 1-unit
    // strokes on pixel centres at 16 px, which keeps antialiased lines sharp.
    p.setPen(QColor(70, 70, 80));
    p.setBrush(QColor(190, 195, 205));
    p.drawRoundedRect(QRectF(3.5, 1.5, 9, 13), 1, 1);
    p.setPen(QColor(90, 90, 100));
    for (double y : {4.5, 7.0, 9.5})
        p.drawLine(QPointF(5.5, y), QPointF(10.5, y));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 180, 60));
    p.drawEllipse(QPointF(10.5, 12.3), 1, 1);
}

static void drawDatabase(QPainter &p)
{
    const QColor body(230, 180, 60), edge(140, 95, 20);
    p.setPen(edge);
    p.setBrush(body);
    QPainterPath side;
    side.moveTo(2.5, 4);
    side.lineTo(2.5, 12.5);
    // QPainterPath::arcTo takes degrees: starting at 180 and sweeping 180 more traces the lower
    // half of the ellipse, the rounded bottom of the cylinder.
    side.arcTo(QRectF(2.5, 10.5, 11, 4), 180, 180);
    side.lineTo(13.5, 4);
    side.closeSubpath();
    p.drawPath(side);
    p.setBrush(body.lighter(125));
    p.drawEllipse(QRectF(2.5, 2, 11, 4));
    p.setBrush(Qt::NoBrush);
    // Unlike arcTo above, drawArc takes sixteenths of a degree, so 180 * 16 is a half turn; this
    // lower half arc marks a band across the middle.
    p.drawArc(QRectF(2.5, 6.5, 11, 4), 180 * 16, 180 * 16);
}

static void drawFolder(QPainter &p)
{
    p.setPen(QColor(150, 110, 20));
    p.setBrush(QColor(245, 205, 90));
    QPainterPath path;
    path.moveTo(1.5, 3.5);
    path.lineTo(6, 3.5);
    path.lineTo(7.5, 5);
    path.lineTo(14.5, 5);
    path.lineTo(14.5, 13.5);
    path.lineTo(1.5, 13.5);
    path.closeSubpath();
    p.drawPath(path);
    p.setBrush(QColor(250, 225, 130));
    p.drawRect(QRectF(1.5, 6.5, 13, 7));
}

static void drawGrid(QPainter &p, const QColor &header)
{
    p.setPen(QColor(80, 80, 90));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    // The header band is painted over the top of the white sheet; the caller's colour tells a
    // table from a view.
    p.setBrush(header);
    p.drawRect(QRectF(1.5, 2.5, 13, 3));
    p.setPen(QColor(150, 150, 160));
    p.drawLine(QPointF(2, 9.5), QPointF(14, 9.5));
    p.drawLine(QPointF(6, 6), QPointF(6, 13));
    p.drawLine(QPointF(10, 6), QPointF(10, 13));
}

static void drawView(QPainter &p)
{
    drawGrid(p, QColor(90, 170, 90));
    // A lens over the grid: a view looks at other tables.
    p.setPen(QPen(QColor(40, 60, 40), 1.4));
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawEllipse(QPointF(9.5, 9.5), 3.2, 3.2);
    p.drawLine(QPointF(11.8, 11.8), QPointF(14.8, 14.8));
}

static void drawUser(QPainter &p)
{
    p.setPen(QColor(50, 80, 130));
    p.setBrush(QColor(110, 150, 215));
    QPainterPath body;
    body.moveTo(2.5, 14.5);
    body.cubicTo(2.5, 9, 13.5, 9, 13.5, 14.5);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(QColor(240, 200, 160));
    p.drawEllipse(QPointF(8, 5.5), 3, 3);
}

static void drawColumn(QPainter &p)
{
    p.setPen(QColor(60, 90, 140));
    p.setBrush(QColor(200, 220, 245));
    p.drawRect(QRectF(5.5, 1.5, 5, 13));
    p.setBrush(QColor(70, 120, 200));
    p.drawRect(QRectF(5.5, 1.5, 5, 3));
}

// A procedure or function: a page with a bracket pair, in the routine's colour.
static void drawRoutine(QPainter &p, const QColor &colour)
{
    p.setPen(colour.darker(140));
    p.setBrush(colour.lighter(170));
    p.drawRoundedRect(QRectF(2.5, 1.5, 11, 13), 1.5, 1.5);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour.darker(120), 1.4));
    // The arc from 90 through 270 degrees is the opening bracket; the next, from -90 through 90,
    // is the closing one.
    p.drawArc(QRectF(4.5, 4, 4, 8), 90 * 16, 180 * 16);
    p.drawArc(QRectF(7.5, 4, 4, 8), -90 * 16, 180 * 16);
}

static QPixmap render(int kind, int size)
{
    QPixmap pixmap(size, size);
    // A new QPixmap's contents are undefined, so it is cleared to transparent before painting.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Scaling by size / 16 lets one 16-unit drawing fill every size: at 24 px the factor is 1.5,
    // at 32 px it is 2.
    p.scale(size / 16.0, size / 16.0);
    // A kind outside the enum matches no case and leaves the pixmap blank; nodeIcon rules such
    // kinds out first.
    switch (static_cast<NodeKind>(kind)) {
    case NodeKind::Server: drawServer(p); break;
    case NodeKind::Database: drawDatabase(p); break;
    case NodeKind::TablesGroup:
    case NodeKind::ViewsGroup:
    case NodeKind::UsersGroup:
    case NodeKind::ProceduresGroup:
    case NodeKind::FunctionsGroup: drawFolder(p); break;
    case NodeKind::Procedure: drawRoutine(p, QColor(150, 90, 190)); break;
    case NodeKind::Function: drawRoutine(p, QColor(40, 150, 130)); break;
    case NodeKind::Table: drawGrid(p, QColor(80, 130, 210)); break;
    case NodeKind::View: drawView(p); break;
    case NodeKind::User: drawUser(p); break;
    case NodeKind::Field: drawColumn(p); break;
    }
    return pixmap;
}

QIcon nodeIcon(int kind)
{
    // Kinds outside Server..Function, such as the -1 from kindOf, return a null QIcon without
    // touching the cache.
    if (kind < kindValue(NodeKind::Server) || kind > kindValue(NodeKind::Function))
        return {};
    // Function-local cache, filled on the first request for each kind; later calls return the
    // stored icon.
    static QHash<int, QIcon> cache;
    auto it = cache.find(kind);
    if (it == cache.end()) {
        QIcon icon;
        // Three sizes go into one QIcon so that a view can pick the closest rendition instead of
        // scaling a single bitmap.
        for (int size : {16, 24, 32})
            icon.addPixmap(render(kind, size));
        it = cache.insert(kind, icon);
    }
    return *it;
}

} // namespace schema
