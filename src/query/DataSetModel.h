// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/FieldType.h"

#include <QAbstractTableModel>
#include <QPointer>

class TDataSource;

// The result grid's view of the data set behind a TDataSource. Nothing is copied: data() reads the
// data set on demand, so a million rows cost no more up front than ten. Memo fields show their
// text; binary fields show their kind ("(BLOB)"). Cells are editable where the data set allows it;
// a change goes into the data set's current record and is posted when the grid leaves the row.
// The vertical header marks the current record (browse, edit or insert).
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The most characters of a value a cell shows (then "..."): more than any cell is wide.
    static constexpr int MaxCellText = 2000;

    explicit DataSetModel(TDataSource *source, QObject *parent = nullptr);

    TDataSource *dataSource() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Why the column cannot take this entry (naming the column and its type), "" when it can.
    QString entryProblem(const QModelIndex &index, const QVariant &value) const;

    // Whether values of this kind can be typed into a cell.
    static bool isTypeEditable(core::FieldType type);

signals:
    // The data set refused an entry (not a number, a read-only field, ...): setData() answered
    // false and the cell keeps its value. The model shows nothing; the grid's owner decides.
    void editRefused(const QString &message);

private:
    void reset();
    void dataSetChanged();
    void rowsArrived(int first, int count);
    void recordMoved();
    void markRow(int row);

    QPointer<TDataSource> m_source;
    int m_rows = 0;
    int m_columns = 0;
    int m_markedRow = -1;
};
