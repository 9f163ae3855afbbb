// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/ColumnWidths.h"

#include "core/ServerTypes.h"
#include "runner/CellText.h"

#include <QHeaderView>
#include <QTableView>

namespace query {

int toggledColumnWidth(const db::Field &field, bool down, int currentWidth)
{
    if (down)
        return 100;
    switch (field.type) {
    case core::FieldType::ftWideString:
        // A wide string counts two bytes per character: a dataSize of 42 gives 20, the same as a
        // narrow string of dataSize 21.
        return field.dataSize / 2 - 1;
    case core::FieldType::ftString:
        return field.dataSize - 1;
    default:
        return currentWidth;
    }
}

// Numbers, dates, times and Booleans are short and mean nothing when cut.
static bool neverCut(core::FieldType type)
{
    const core::TextRule rule = core::forField(type).text;
    return rule != core::TextRule::Text && rule != core::TextRule::Binary;
}

int initialColumnWidth(core::FieldType type, int titleWidth, int contentWidth)
{
    const int fit = qMax(titleWidth, contentWidth);
    if (neverCut(type))
        return fit;
    // A title wider than MaxTextWidth raises the cap: title 350 with content 900 gives 350, title
    // 80 with content 900 gives 300, and content 120 gives 120.
    return qMin(fit, qMax(MaxTextWidth, titleWidth));
}

bool textIsCut(const QString &text, int textWidth, int cellWidth)
{
    if (text.isEmpty())
        return false;
    // A value of more than one line counts as cut even when its width fits; an empty text never
    // does.
    return textWidth > cellWidth || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

void applyColumnWidths(QTableView *grid, const QList<db::Field> &fields, bool down)
{
    QHeaderView *header = grid->horizontalHeader();
    const int count = qMin(header->count(), static_cast<int>(fields.size()));
    // Starts at 1 so the first column keeps its width; count stops at the shorter of the header
    // and the field list.
    for (int i = 1; i < count; ++i)
        header->resizeSection(i, toggledColumnWidth(fields.at(i), down, header->sectionSize(i)));
}

} // namespace query
