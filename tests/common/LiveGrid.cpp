// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/LiveGrid.h"

#include "query/DataSource.h"
#include "query/SQLEditForm.h"
#include "runner/CellText.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTableView>
#include <QTest>

LiveGrid::LiveGrid(const QString &connectionString)
{
    m_connection.setConnectionString(connectionString);
    m_other.setConnectionString(connectionString);
    m_query = std::make_unique<db::DataSet>(&m_connection);
    m_source = std::make_unique<TDataSource>();
    m_source->SetDataSet(m_query.get());
    m_form = std::make_unique<TSQLEditForm>();
    m_form->bindResult(
        m_source.get(), &m_connection, [] { return true; }, [] { return false; });
    m_grid = m_form->findChild<QTableView *>(QStringLiteral("DBGrid1"));
}

LiveGrid::~LiveGrid()
{
    m_form.reset();
    m_source->SetDataSet(nullptr);
}

bool LiveGrid::show(QSize size)
{
    m_form->resize(size);
    m_form->show();
    return m_grid && QTest::qWaitForWindowExposed(m_form.get());
}

void LiveGrid::open(const QString &sql)
{
    m_query->close();
    m_query->command().setLockType(db::LockType::BatchOptimistic);
    m_query->command().setText(sql);
    m_query->open();
    QCoreApplication::processEvents();
}

QWidget *LiveGrid::openEditor(int row, int column)
{
    const QModelIndex cell = m_grid->model()->index(row, column);
    m_grid->setFocus();
    m_grid->scrollTo(cell);
    m_grid->setCurrentIndex(cell);
    QTest::keyClick(m_grid, Qt::Key_F2);
    QWidget *editor = QApplication::focusWidget();
    return editor != m_grid ? editor : nullptr;
}

void LiveGrid::typeText(QWidget *editor, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor, &press);
        QApplication::sendEvent(editor, &release);
    }
}

void LiveGrid::exec(const QString &sql)
{
    db::DataSet q(&m_other);
    q.command().setText(sql);
    q.execute();
}

QString LiveGrid::serverEditText(const QString &select)
{
    db::DataSet q(&m_other);
    q.command().setText(select);
    q.open();
    if (q.recordCount() != 1)
        return QStringLiteral("(%1 rows)").arg(q.recordCount());
    return q.isNull(0, 0) ? QStringLiteral("NULL") : editText(q.field(0), q.value(0, 0));
}
