// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "runner/RunReporter.h"

#include <QPointer>

class QLabel;
class QObject;
class QWidget;
class TErrForm;

namespace query {

class RunOutputView;

// The main window's side of a run: the "SQL Errors" window, the records label and the two tool
// bar indicators (tool buttons or their actions), with refusals and beeps through the
// application's modal seam.
class FormRunReporter : public RunReporter
{
public:
    // The status line's hint after a refusal: where read-only mode is switched off.
    static const QString ReadOnlyHintText;

    FormRunReporter(TErrForm *errForm, QLabel *RecordsLbl, QObject *Alarm1, QObject *Alarm2,
                    QWidget *dialogParent = nullptr);

    void setRecordsText(const QString &text) override;
    void setIndicator(Indicator indicator) override;
    void beep() override;
    void refuse(const QString &message) override;
    void clearErrors() override;
    void addErrorBlock(const QStringList &lines) override;
    void setNotice(const QString &text) override;
    void showError(const QString &message) override;
    void addNote(const QString &text) override;
    void runStarted() override;
    void addOutput(const db::BatchItem &item) override;
    void rowsShowing() override;
    void runEnded(const QDateTime &completed, qint64 elapsedMs) override;

    // Where the run's result sets and messages go (the results panel's tabs); none: dropped.
    void setOutputView(RunOutputView *view);

    // Where notices go (the status line's note); none: they are dropped.
    void setNoticeLabel(QLabel *label);

    // Shows or hides a tool button or a tool bar action.
    static void setShown(QObject *indicator, bool shown);

private:
    QPointer<TErrForm> m_errForm;
    QPointer<QLabel> m_records;
    QPointer<QLabel> m_notice;
    QPointer<QObject> m_alarm1;
    QPointer<QObject> m_alarm2;
    QPointer<QWidget> m_parent;
    QPointer<RunOutputView> m_output;
};

} // namespace query
