// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/DataSet.h"

#include "db/ConnectionImpl.h"
#include "db/DataSetImpl.h"
#include "db/DbError.h"
#include "db/OdbcResultReader.h"

#include <QPointer>
#include <QThread>

namespace db {

// Runs a data set's command and keeps a client-side copy of its rows. A plain open reads the whole
// first result through the runner; a streamed open returns after the first block and later takes
// the remaining pieces from a RowStream on this object's thread until endFetch. Both paths fill
// fields, stored and changes, decide editability through describeSource, reset the position and
// then tell opened and stateChanged. Most signals pass through notify, which holds them back while
// controls are disabled; rowsArrived and fetchEnded are emitted directly.
const QString DataSet::ArrivingText =
        QStringLiteral("The rows are still arriving: changes can be made once they are all in.");

DataSet::DataSet(Connection *connection, QObject *parent)
    : QObject(parent), d(std::make_unique<Impl>(this))
{
    d->connection = connection;
}

DataSet::~DataSet()
{
    // A reading still running is stopped and finished before the rows it would post to go away.
    d->dropStream();
}

void DataSet::setConnection(Connection *connection)
{
    // Closed first, so no rows or stream stay tied to the old connection.
    close();
    d->connection = connection;
}

Connection *DataSet::connection() const
{
    return d->connection;
}

DataSetCommand &DataSet::command()
{
    return d->command;
}

const DataSetCommand &DataSet::command() const
{
    return d->command;
}

void DataSet::open()
{
    if (!openIfRows())
        throw DbError(QStringLiteral("The command did not return a result set."));
}

bool DataSet::openIfRows()
{
    // Opening an open data set does not run the command again.
    if (d->active)
        return true;
    if (!d->connection)
        throw DbError(QStringLiteral("The data set has no connection."));
    const QString sql = d->command.text();
    if (sql.trimmed().isEmpty())
        throw DbError(QStringLiteral("The command text is empty."));

    if (d->streaming)
        return d->openStreamed(sql);
    std::optional<ResultCopy> result = d->runner.readFirstResult(d->connection, sql);
    // The command ran but gave no result set: the data set stays closed and nothing is told.
    if (!result)
        return false;

    d->fields = result->fields;
    d->stored = StoredRows(std::move(result->types), std::move(result->store));
    // The change list starts with one untouched entry per row as read.
    d->changes.reset(d->stored.rowCount());
    d->fetchEnd = FetchEnd::Complete;
    d->fetchError.clear();
    // Done before active is set, so a throw here leaves the data set closed.
    d->describeSource(sql);
    d->active = true;
    d->resetPosition();
    d->notify(&DataSet::opened);
    d->notify(&DataSet::stateChanged);
    return true;
}

int DataSet::execute()
{
    if (!d->connection)
        throw DbError(QStringLiteral("The data set has no connection."));
    // Any open result and running stream end before the command runs, since the connection runs
    // one statement at a time.
    close();
    return d->runner.runForEffects(d->connection, d->command.text());
}

void DataSet::close()
{
    // Done before the active check, so that a stream is dropped even when the data set is already
    // marked closed.
    d->dropStream();
    if (!d->active)
        return;
    d->active = false;
    d->fields.clear();
    d->stored = StoredRows();
    d->changes.reset(0);
    d->readOnlyReason.clear();
    d->position.reset(0);
    d->notify(&DataSet::closed);
    d->notify(&DataSet::stateChanged);
}

bool DataSet::isActive() const
{
    return d->active;
}

void DataSet::cancel()
{
    d->runner.cancel();
}

void DataSet::setStreaming(bool on)
{
    d->streaming = on;
}

bool DataSet::isFetching() const
{
    return static_cast<bool>(d->stream);
}

void DataSet::stopFetch()
{
    if (!d->stream)
        return;
    d->stopAsked = true;
    d->stream->stop();
}

void DataSet::finishFetch()
{
    if (!d->stream)
        return;
    RowStream *stream = d->stream.get();
    try {
        runBlocking([stream] { stream->waitForEnd(); }, [stream] { stream->stop(); });
    } catch (const DbError &) {
        // The wait itself does not fail; what the reading ended with is its own.
    }
    // Checked again because the stream can be gone after the wait, for instance when a queued
    // takeRows already ended the reading.
    if (d->stream)
        d->takeRows();
}

DataSet::FetchEnd DataSet::fetchEnd() const
{
    return d->fetchEnd;
}

QString DataSet::fetchError() const
{
    return d->fetchError;
}

std::shared_ptr<const ResultCopy> DataSet::readRows() const
{
    if (!d->active)
        return nullptr;
    return std::make_shared<const ResultCopy>(ResultCopy{d->fields, d->stored.types(), d->stored.store()});
}

void DataSet::setListener(BatchListener listener)
{
    d->runner.setListener(std::move(listener));
}

int DataSet::fieldCount() const
{
    return static_cast<int>(d->fields.size());
}

const Field &DataSet::field(int index) const
{
    return d->fields.at(index);
}

const QList<Field> &DataSet::fields() const
{
    return d->fields;
}

int DataSet::fieldIndex(const QString &name) const
{
    // Linear and case-insensitive; with duplicate names the first field wins.
    for (qsizetype i = 0; i < d->fields.size(); ++i)
        if (d->fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

int DataSet::recordCount() const
{
    // Counts rows as changed (pending inserts and deletes included), whereas widestRow and stored
    // work on the rows as read.
    return d->changes.rowCount();
}

int DataSet::widestRow(int column, int first, int count) const
{
    // Bounds are checked against the rows as read, since widestRow looks at stored values only.
    if (column < 0 || column >= fieldCount() || first < 0 || count <= 0 || first + count > d->stored.rowCount())
        return -1;
    return d->stored.widestRow(column, first, count);
}

QVariant DataSet::value(int row, int column) const
{
    return d->rowValue(row, column);
}

bool DataSet::isNull(int row, int column) const
{
    const QVariant v = d->rowValue(row, column);
    // NULL can come back as an invalid QVariant or as a null one; both count.
    return !v.isValid() || v.isNull();
}

DataSetCursor &DataSet::cursor()
{
    return d->cursor;
}

const DataSetCursor &DataSet::cursor() const
{
    return d->cursor;
}

RecordValues DataSet::current() const
{
    return RecordValues(*this);
}

DataSetEditing &DataSet::editing()
{
    return d->editing;
}

const DataSetEditing &DataSet::editing() const
{
    return d->editing;
}

void DataSet::disableControls()
{
    ++d->disabled;
}

void DataSet::enableControls()
{
    if (d->disabled == 0)
        return;
    // Only the outermost enable sends dataChanged, once, whatever was held back in between; an
    // unmatched enable is ignored.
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
    switch (changes.editing()) {
    case RowChanges::Editing::Edit:
        return DataSetState::Edit;
    case RowChanges::Editing::Insert:
        return DataSetState::Insert;
    case RowChanges::Editing::None:
        break;
    }
    return DataSetState::Browse;
}

void DataSet::Impl::notify(void (DataSet::*signal)())
{
    // Held-back signals are not replayed; enableControls sends a single dataChanged instead.
    if (disabled > 0) {
        changedWhileDisabled = true;
        return;
    }
    emit(q->*signal)();
}

void DataSet::Impl::resetPosition()
{
    // Back to the first row, or -1 with bof and eof set when there are none.
    position.reset(changes.rowCount());
    notify(&DataSet::recordMoved);
}

void DataSet::Impl::describeSource(const QString &sql)
{
    // Cleared first, so that a read-only data set carries no source to write back to.
    source = ResultSource();
    if (command.lockType() == LockType::ReadOnly) {
        readOnlyReason = QStringLiteral("The query was opened read-only.");
        return;
    }
    source = describeResultSource(connection, sql, fields);
    readOnlyReason = source.readOnlyReason;
    // The fields are replaced by the described ones, so later lookups see the source columns and
    // read-only flags.
    fields = source.fields; // with their source columns, keys and read-only flags
}

bool DataSet::Impl::openStreamed(const QString &sql)
{
    // Woken on the reading thread; the rows are taken in on this one, from its event loop. A
    // data set that is gone has ended the reading before (dropStream), and Qt drops what was
    // posted to it.
    QPointer<DataSet> self(q);
    // Runs on the reading thread whenever rows are ready; it only posts, and the rows are taken in
    // on the data set's thread.
    auto reading = std::make_unique<RowStream>(runner, connection, sql, [self] {
        if (self)
            QMetaObject::invokeMethod(self.data(), [self] {
                if (self && self->d->stream)
                    self->d->takeRows();
            }, Qt::QueuedConnection);
    });
    RowStream *s = reading.get();
    s->start();
    try {
        runBlocking([s] { s->waitForFirstRows(); }, [s] { s->stop(); });
    } catch (...) {
        s->stop();
        s->finish();
        throw;
    }
    // The whole result fit into the first block: the stream is finished at once and the open
    // behaves like a plain one.
    const bool whole = s->ended();
    if (whole) {
        s->finish();
        if (s->error())
            throw *s->error();
        // The reading ended without a result set, which openIfRows reports as false.
        if (!s->result())
            return false;
    }
    fields = s->fields();
    stored = StoredRows(s->types());
    for (RowStore &piece : s->take())
        stored.appendRows(std::move(piece));
    changes.reset(stored.rowCount());
    // Complete describes the last finished reading; a running one sets its own end in endFetch.
    fetchEnd = FetchEnd::Complete;
    fetchError.clear();
    if (whole) {
        describeSource(sql);
    } else {
        source = ResultSource();
        // Editing stays off while rows arrive; endFetch describes the source once they are all in.
        readOnlyReason = ArrivingText;
        stream = std::move(reading);
        streamSql = sql;
        stopAsked = false;
        const std::thread::id reader = s->readingThread();
        // The hook does nothing on the reading thread itself, which is the one using the
        // connection. On the data set's thread it waits through finishFetch so the rows are taken
        // in; on another thread it only waits for the end.
        connection->impl()->settleReading = [self, reader] {
            if (!self || !self->d->stream || std::this_thread::get_id() == reader)
                return;
            if (QThread::currentThread() == self->thread())
                self->finishFetch();
            else
                self->d->stream->waitForEnd();
        };
    }
    active = true;
    resetPosition();
    notify(&DataSet::opened);
    notify(&DataSet::stateChanged);
    return true;
}

void DataSet::Impl::takeRows()
{
    const bool ended = stream->ended(); // first: every piece is in before the end is told
    const int before = stored.rowCount();
    for (RowStore &piece : stream->take())
        stored.appendRows(std::move(piece));
    const int after = stored.rowCount();
    if (after > before) {
        // New rows join the change list and clear eof, so next can move onto them.
        changes.grow(after);
        position.grew();
        // Emitted directly, so disableControls does not hold it back.
        emit q->rowsArrived(before, after - before);
    }
    if (ended)
        endFetch();
}

void DataSet::Impl::endFetch()
{
    // The stream is moved out first, so isFetching is false and the posted callback finds no
    // stream from here on.
    std::unique_ptr<RowStream> ended = std::move(stream);
    connection->impl()->settleReading = {};
    ended->finish();
    fetchError.clear();
    if (!ended->error()) {
        fetchEnd = FetchEnd::Complete;
    } else if (stopAsked || isStopped(*ended->error())) {
        // A cancel the driver took for a broken link still ends what the user stopped; the
        // next command connects afresh.
        fetchEnd = FetchEnd::Stopped;
    } else {
        fetchEnd = FetchEnd::Failed;
        fetchError = ended->error()->message();
    }
    // After a failure the rows stay read-only; otherwise the source is described now that every
    // row is in.
    if (fetchEnd == FetchEnd::Failed) {
        readOnlyReason = QStringLiteral("The rows are shown read-only: the batch that returned them failed.");
    } else {
        try {
            describeSource(streamSql);
        } catch (const DbError &e) {
            // A failure to describe the source does not undo the reading; it only keeps the rows
            // read-only, with the error as the reason.
            readOnlyReason = e.message();
        }
    }
    notify(&DataSet::stateChanged);
    emit q->fetchEnded();
}

void DataSet::Impl::dropStream()
{
    if (!stream)
        return;
    std::unique_ptr<RowStream> dropped = std::move(stream);
    connection->impl()->settleReading = {};
    // Stopped before it is finished, so finish does not wait for the rest of the rows.
    dropped->stop();
    dropped->finish();
}

void DataSet::Impl::checkActive() const
{
    if (!active)
        throw DbError(QStringLiteral("The data set is closed."));
}

} // namespace db
