// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/FormRunReporter.h"

#include "query/ErrForm.h"
#include "query/RunOutputView.h"
#include "ui/Interaction.h"

#include <QAction>
#include <QLabel>

namespace query {

const QString FormRunReporter::ReadOnlyHintText = QStringLiteral(
        "Read-only mode runs one SELECT: click \"Read-only\" on the status bar or use SQL Options to "
        "run other statements.");

FormRunReporter::FormRunReporter(TErrForm *errForm, QLabel *RecordsLbl, QObject *Alarm1,
                                 QObject *Alarm2, QWidget *dialogParent)
    : m_errForm(errForm), m_records(RecordsLbl), m_alarm1(Alarm1), m_alarm2(Alarm2),
      m_parent(dialogParent)
{
}

void FormRunReporter::setShown(QObject *indicator, bool shown)
{
    // A QAction is no QWidget, so each kind is shown through its own setter; any other object is
    // left as it is.
    if (auto *action = qobject_cast<QAction *>(indicator))
        action->setVisible(shown);
    else if (auto *widget = qobject_cast<QWidget *>(indicator))
        widget->setVisible(shown);
}

void FormRunReporter::setRecordsText(const QString &text)
{
    if (m_records)
        m_records->setText(text);
}

void FormRunReporter::setIndicator(Indicator indicator)
{
    // Alarm1 shows only for Alarm and Alarm2 only for Fine; any other Indicator value hides both.
    setShown(m_alarm1, indicator == Indicator::Alarm);
    setShown(m_alarm2, indicator == Indicator::Fine);
}

void FormRunReporter::beep()
{
    ui::Interaction::instance().beep();
}

void FormRunReporter::refuse(const QString &message)
{
    ui::Interaction::instance().messageDlg(message, ui::MsgType::Error, QMessageBox::Ok,
                                            m_parent);
    // The hint is set after the message call returns, so each refusal leaves the status line
    // pointing at the read-only switch.
    setNotice(ReadOnlyHintText);
}

void FormRunReporter::clearErrors()
{
    if (m_errForm)
        m_errForm->clearErrors();
}

void FormRunReporter::addErrorBlock(const QStringList &lines)
{
    if (!m_errForm)
        return;
    // The window is shown before the lines go in; each block lands below the earlier ones and
    // stays until clearErrors.
    m_errForm->showErrors();
    m_errForm->appendLines(lines);
}

void FormRunReporter::addNote(const QString &text)
{
    if (!m_errForm)
        return;
    m_errForm->showErrors();
    // The empty string adds a blank line after the note: note "X" appends "X" and "", so the next
    // block starts one line lower.
    m_errForm->appendLines({text, QString()});
}

void FormRunReporter::runStarted()
{
    // Every output call is dropped while no view is set, and also after the view is destroyed,
    // since the QPointer then reads null.
    if (m_output)
        m_output->clear();
}

void FormRunReporter::addOutput(const db::BatchItem &item)
{
    if (m_output)
        m_output->add(item);
}

void FormRunReporter::rowsShowing()
{
    if (m_output)
        m_output->showGrid();
}

void FormRunReporter::runEnded(const QDateTime &completed, qint64 elapsedMs)
{
    if (m_output)
        m_output->finish(completed, elapsedMs);
}

void FormRunReporter::setOutputView(RunOutputView *view)
{
    m_output = view;
}

void FormRunReporter::showError(const QString &message)
{
    // Goes through the application's shared error display, not the "SQL Errors" window.
    ui::showError(message);
}

void FormRunReporter::setNoticeLabel(QLabel *label)
{
    m_notice = label;
}

void FormRunReporter::setNotice(const QString &text)
{
    if (m_notice)
        m_notice->setText(text);
}

} // namespace query
