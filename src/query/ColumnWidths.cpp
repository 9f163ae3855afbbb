#include "query/ColumnWidths.h"

#include <QHeaderView>
#include <QTableView>

namespace query {

int toggledColumnWidth(const db::Field &field, bool down, int currentWidth)
{
    if (down)
        return 100;
    switch (field.type) {
    case core::FieldType::ftWideString:
        return field.dataSize / 2 - 1;
    case core::FieldType::ftString:
        return field.dataSize - 1;
    default:
        return currentWidth;
    }
}

void applyColumnWidths(QTableView *grid, const QList<db::Field> &fields, bool down)
{
    QHeaderView *header = grid->horizontalHeader();
    const int count = qMin(header->count(), static_cast<int>(fields.size()));
    for (int i = 1; i < count; ++i)
        header->resizeSection(i, toggledColumnWidth(fields.at(i), down, header->sectionSize(i)));
}

} // namespace query
