#include "db/DataSet.h"

#include "db/DataSetImpl.h"
#include "db/DbError.h"

// Moving through the rows, and the notifications that tell bound controls about it.
namespace db {

// --- navigation -----------------------------------------------------------------------------

int DataSet::recordCount() const
{
    return static_cast<int>(d->rows.size());
}

int DataSet::recNo() const
{
    return d->current;
}

void DataSet::setRecNo(int row)
{
    d->checkActive();
    d->checkBrowse();
    if (d->rows.empty())
        return;
    d->setCurrent(qBound(0, row, recordCount() - 1), false, false);
}

void DataSet::first()
{
    d->checkActive();
    d->checkBrowse();
    d->setCurrent(d->rows.empty() ? -1 : 0, true, d->rows.empty());
}

void DataSet::last()
{
    d->checkActive();
    d->checkBrowse();
    d->setCurrent(recordCount() - 1, d->rows.empty(), true);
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
    const int count = recordCount();
    if (count == 0) {
        d->setCurrent(-1, true, true);
        return 0;
    }
    const int target = static_cast<int>(qBound<qint64>(0, qint64(d->current) + distance, qint64(count) - 1));
    const int moved = target - d->current;
    const bool hitEnd = distance > 0 && moved < distance;
    const bool hitStart = distance < 0 && moved > distance;
    d->setCurrent(target, hitStart, hitEnd);
    return moved;
}

bool DataSet::bof() const
{
    return d->bof;
}

bool DataSet::eof() const
{
    return d->eof;
}

bool DataSet::isEmpty() const
{
    return d->rows.empty();
}

// --- notifications --------------------------------------------------------------------------

void DataSet::disableControls()
{
    ++d->disabled;
}

void DataSet::enableControls()
{
    if (d->disabled == 0)
        return;
    if (--d->disabled == 0) {
        d->changedWhileDisabled = false;
        emit dataChanged();
    }
}

bool DataSet::controlsDisabled() const
{
    return d->disabled > 0;
}

void DataSet::Impl::notify(void (DataSet::*signal)())
{
    if (disabled > 0) {
        changedWhileDisabled = true;
        return;
    }
    emit(q->*signal)();
}

void DataSet::Impl::resetPosition()
{
    current = rows.empty() ? -1 : 0;
    bof = true;
    eof = rows.empty();
    notify(&DataSet::recordMoved);
}

void DataSet::Impl::setCurrent(int row, bool atBof, bool atEof)
{
    const bool changed = row != current || atBof != bof || atEof != eof;
    current = row;
    bof = atBof;
    eof = atEof;
    if (changed)
        notify(&DataSet::recordMoved);
}

void DataSet::Impl::checkActive() const
{
    if (!active)
        throw DbError(QStringLiteral("The data set is closed."));
}

} // namespace db
