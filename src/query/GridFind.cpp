// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/GridFind.h"

#include "db/DataSet.h"
#include "query/DataSource.h"
#include "runner/CellText.h"
#include "ui/Interaction.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace query {

QPoint findNextCell(const db::DataSet *ds, const QString &text, int row, int column, bool matchCase)
{
    // A missing or inactive data set, or an empty text, finds nothing, so an empty search box
    // never matches every cell.
    if (!ds || !ds->isActive() || text.isEmpty())
        return {-1, -1};
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const int columns = ds->fieldCount();
    // A negative row starts at row 0, and only on the start row are cells up to and including
    // column skipped. With row 2 and column 3, the scan checks (2,4) onward, then row 3 from
    // column 0. With row -1, no r equals -1, so every row starts at column 0.
    for (int r = qMax(row, 0); r < ds->recordCount(); ++r) {
        for (int c = r == row ? column + 1 : 0; c < columns; ++c) {
            if (ds->isNull(r, c))
                continue;
            // Matching uses cellText, the text the grid shows, not the raw value.
            if (cellText(ds->field(c), ds->value(r, c)).contains(text, cs))
                return {c, r};
        }
    }
    return {-1, -1};
}

TGridFind::TGridFind(QTableView *grid, TDataSource *source, QWidget *parent)
    : QDialog(parent), m_grid(grid), m_source(source)
{
    setObjectName(QStringLiteral("GridFind"));
    setWindowTitle(QStringLiteral("Find"));
    auto *form = new QFormLayout(this);
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("FindText"));
    form->addRow(QStringLiteral("Find what:"), m_text);
    m_matchCase = new QCheckBox(QStringLiteral("Match case"), this);
    m_matchCase->setObjectName(QStringLiteral("MatchCase"));
    form->addRow(m_matchCase);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton *next = buttons->addButton(QStringLiteral("Find Next"), QDialogButtonBox::ActionRole);
    next->setObjectName(QStringLiteral("FindNextBtn"));
    next->setDefault(true);
    form->addRow(buttons);
    // Find Next runs inside ui::guarded, like the other command slots.
    connect(next, &QPushButton::clicked, this, [this] { ui::guarded([this] { FindNext(); }); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
}

bool TGridFind::FindNext()
{
    // There is no wrap-around: past the last match it reports not found. A grid or source
    // destroyed since construction makes it return false.
    if (!m_grid || !m_source || !m_source->isActive())
        return false;
    // The search starts after the grid's current cell. With no current cell, (-1, -1) makes it
    // scan from the first cell of the first row.
    const QModelIndex current = m_grid->currentIndex();
    const QPoint found =
        findNextCell(m_source->DataSet(), m_text->text(), current.isValid() ? current.row() : -1,
                     current.isValid() ? current.column() : -1, m_matchCase->isChecked());
    // Only y is tested, because findNextCell returns -1 for both coordinates together.
    if (found.y() < 0) {
        ui::Interaction::instance().messageDlg(QStringLiteral("\"%1\" was not found.").arg(m_text->text()),
                                                ui::MsgType::Information, QMessageBox::Ok, this);
        return false;
    }
    // The data set's record and field numbers are used directly as model row and column, so the
    // grid's model must show the fields in the data set's order.
    m_grid->setCurrentIndex(m_grid->model()->index(found.y(), found.x()));
    return true;
}

} // namespace query
