// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/DataSet.h"

#include "db/DataSetImpl.h"
#include "db/DbError.h"

// Moving through the rows, and the notifications that tell bound controls about it.
namespace db {

// --- navigation -----------------------------------------------------------------------------

int DataSet::recordCount() const
{
    // The count comes from the row changes laid over the stored rows, the same view that rowValue
    // reads through.
    return d->changes.rowCount();
}

int DataSet::recNo() const
{
    return d->position.current();
}

void DataSet::setRecNo(int row)
{
    d->checkActive();
    // checkActive runs first, so a closed data set throws before any edit in progress is posted.
    d->checkBrowse();
    // recordMoved goes out only when goTo reports a new position, and notify holds it back while
    // controls are disabled.
    if (d->position.goTo(row, recordCount()))
        d->notify(&DataSet::recordMoved);
}

void DataSet::first()
{
    d->checkActive();
    d->checkBrowse();
    if (d->position.first(recordCount()))
        d->notify(&DataSet::recordMoved);
}

void DataSet::last()
{
    d->checkActive();
    d->checkBrowse();
    if (d->position.last(recordCount()))
        d->notify(&DataSet::recordMoved);
}

void DataSet::next()
{
    moveBy(1);
}

void DataSet::prior()
{
    moveBy(-1);
}

int DataSet::moveBy(int distance)
{
    d->checkActive();
    d->checkBrowse();
    bool changed = false;
    // The distance actually moved is returned even when the position did not change; only the
    // changed flag decides whether recordMoved is sent.
    const int moved = d->position.moveBy(distance, recordCount(), &changed);
    if (changed)
        d->notify(&DataSet::recordMoved);
    return moved;
}

bool DataSet::bof() const
{
    return d->position.bof();
}

bool DataSet::eof() const
{
    return d->position.eof();
}

bool DataSet::isEmpty() const
{
    return recordCount() == 0;
}

// --- notifications --------------------------------------------------------------------------

void DataSet::disableControls()
{
    ++d->disabled;
}

void DataSet::enableControls()
{
    // An enableControls without a matching disableControls is ignored, so the counter never drops
    // below zero.
    if (d->disabled == 0)
        return;
    // Only the outermost enable sends anything, and it always sends one dataChanged, whether or
    // not a signal was held back. Example: disable, disable, enable leaves 1 and is silent; the
    // next enable reaches 0 and emits.
    if (--d->disabled == 0) {
        d->changedWhileDisabled = false;
        emit dataChanged();
    }
}

bool DataSet::controlsDisabled() const
{
    return d->disabled > 0;
}

DataSetState DataSet::Impl::state() const
{
    if (!active)
        return DataSetState::Inactive;
    // An inactive set reports Inactive whatever its edit buffer holds; an active one maps Edit and
    // Insert directly, and None falls through to Browse.
    switch (changes.editing()) {
    case RowChanges::Editing::Edit: return DataSetState::Edit;
    case RowChanges::Editing::Insert: return DataSetState::Insert;
    case RowChanges::Editing::None: break;
    }
    return DataSetState::Browse;
}

void DataSet::Impl::notify(void (DataSet::*signal)())
{
    // While disabled, the signal is not queued; only the flag is set, and the later dataChanged
    // from enableControls stands in for every missed signal.
    if (disabled > 0) {
        changedWhileDisabled = true;
        return;
    }
    emit(q->*signal)();
}

void DataSet::Impl::resetPosition()
{
    // The position is rebuilt for the current row count before bound controls are told that the
    // record moved.
    position.reset(changes.rowCount());
    notify(&DataSet::recordMoved);
}

void DataSet::Impl::checkActive() const
{
    if (!active)
        throw DbError(QStringLiteral("The data set is closed."));
}

} // namespace db
