// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/DataSetCursor.h"

#include "db/DataSet.h"
#include "db/DataSetImpl.h"

namespace db {

// Moves the data set's current record through its CursorPosition. Each move checks that the data
// set is open, posts an edit in progress through checkBrowse, and tells recordMoved only when the
// position changed. Row counts come from recordCount, so pending inserts and deletes are included.
int DataSetCursor::recNo() const
{
    return m_set.d->position.current();
}

void DataSetCursor::setRecNo(int row)
{
    DataSet::Impl &d = *m_set.d;
    d.checkActive();
    // A pending edit or insert is posted before the move, so its row is in the changes when the
    // cursor leaves it.
    d.checkBrowse();
    // Without rows goTo changes nothing, so no signal goes out.
    if (d.position.goTo(row, m_set.recordCount()))
        d.notify(&DataSet::recordMoved);
}

void DataSetCursor::first()
{
    DataSet::Impl &d = *m_set.d;
    d.checkActive();
    d.checkBrowse();
    if (d.position.first(m_set.recordCount()))
        d.notify(&DataSet::recordMoved);
}

void DataSetCursor::last()
{
    DataSet::Impl &d = *m_set.d;
    d.checkActive();
    d.checkBrowse();
    if (d.position.last(m_set.recordCount()))
        d.notify(&DataSet::recordMoved);
}

void DataSetCursor::next()
{
    moveBy(1);
}

void DataSetCursor::prior()
{
    moveBy(-1);
}

int DataSetCursor::moveBy(int distance)
{
    DataSet::Impl &d = *m_set.d;
    d.checkActive();
    d.checkBrowse();
    bool changed = false;
    // The distance moved is returned even when the position did not change, for instance 0 at the
    // last row.
    const int moved = d.position.moveBy(distance, m_set.recordCount(), &changed);
    if (changed)
        d.notify(&DataSet::recordMoved);
    return moved;
}

bool DataSetCursor::bof() const
{
    return m_set.d->position.bof();
}

bool DataSetCursor::eof() const
{
    return m_set.d->position.eof();
}

bool DataSetCursor::isEmpty() const
{
    return m_set.recordCount() == 0;
}

} // namespace db
