// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/RunOutputView.h"

#include "editor/ErrorMarks.h"
#include "editor/SqlEditor.h"
#include "query/ResultCopyModel.h"
#include "runner/MessageText.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>

namespace query {

namespace {
constexpr const char *ResultNumber = "resultNumber"; // a result tab's place in the run
}

RunOutputView::RunOutputView(QTabWidget *tabs, QPlainTextEdit *messages, editor::SqlEditor *entry, QObject *parent)
    : QObject(parent), m_tabs(tabs), m_messages(messages), m_entry(entry)
{
    m_messages->setReadOnly(true);
    m_messages->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_messages->viewport()->installEventFilter(this);
}

void RunOutputView::clear()
{
    // Between the grid's tab and the messages' tab stand the last run's result sets.
    while (m_tabs->count() > 2) {
        QWidget *page = m_tabs->widget(1);
        m_tabs->removeTab(1);
        page->deleteLater();
    }
    m_messages->clear();
    if (m_entry)
        m_entry->errorMarks()->clear();
    m_resultSets = 0;
    m_gridNumber = 0;
    m_gridHolds = false;
}

void RunOutputView::add(const db::BatchItem &item)
{
    switch (item.kind) {
    case db::BatchItem::Kind::Message:
        append(messageLines(item.message));
        // An error's line is marked in the entry (its lines count from the entry's top).
        if (m_entry && item.message.level > 10 && item.message.line > 0)
            m_entry->errorMarks()->mark(item.message.line - 1, messageLines(item.message).join(QLatin1Char('\n')));
        break;
    case db::BatchItem::Kind::RowsAffected:
        append({rowsAffectedText(item.rows)});
        break;
    case db::BatchItem::Kind::ResultSet:
        if (!item.result) { // the grid's own rows
            m_gridNumber = ++m_resultSets;
            m_gridHolds = true;
        } else if (item.replacesKept) { // they came where the grid's were marked
            m_gridHolds = false;
            addResultTab(item.result, m_gridNumber);
        } else {
            addResultTab(item.result, ++m_resultSets);
        }
        break;
    }
}

void RunOutputView::showGrid()
{
    m_tabs->setCurrentIndex(0);
}

void RunOutputView::finish(const QDateTime &completed, qint64 elapsedMs)
{
    append({QString(), completionText(completed), elapsedText(elapsedMs)});
    if (m_gridHolds)
        m_tabs->setCurrentIndex(0);
    else if (m_tabs->count() > 2)
        m_tabs->setCurrentIndex(1);
    else
        m_tabs->setCurrentIndex(m_tabs->count() - 1);
}

void RunOutputView::addResultTab(const std::shared_ptr<const db::ResultCopy> &result, int number)
{
    auto *grid = new QTableView;
    grid->setObjectName(QStringLiteral("ResultGrid%1").arg(number));
    const QString title = QStringLiteral("Result %1").arg(number);
    grid->setAccessibleName(title);
    grid->setModel(new ResultCopyModel(result, grid));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setFrameShape(QFrame::NoFrame);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 4);
    grid->setProperty(ResultNumber, number);
    // In the run's order, before the messages.
    int at = 1;
    while (at < m_tabs->count() - 1 && m_tabs->widget(at)->property(ResultNumber).toInt() < number)
        ++at;
    m_tabs->insertTab(at, grid, title);
}

void RunOutputView::append(const QStringList &lines)
{
    for (const QString &line : lines)
        m_messages->appendPlainText(line);
}

bool RunOutputView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_messages->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        goToLineAt(m_messages->cursorForPosition(mouse->position().toPoint()).blockNumber());
    }
    return QObject::eventFilter(watched, event);
}

void RunOutputView::goToLineAt(int block)
{
    // The header names the line; its text stands on the next line.
    const QTextDocument *doc = m_messages->document();
    int line = headerLine(doc->findBlockByNumber(block).text());
    if (line == 0 && block > 0)
        line = headerLine(doc->findBlockByNumber(block - 1).text());
    if (line <= 0 || !m_entry)
        return;
    if (line > m_entry->lines())
        return;
    m_entry->setCursorPosition(line - 1, 0);
    m_entry->ensureLineVisible(line - 1);
    m_entry->window()->activateWindow(); // the error window may have been the active one
    m_entry->setFocus(Qt::OtherFocusReason);
}

} // namespace query
