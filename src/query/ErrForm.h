// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui {
class TErrForm;
}
class QPlainTextEdit;

// "SQL Errors": the failed batches of the last live run, and below them, under "Messages", what
// the server said besides errors. Created once and shown modeless; its text survives closing and
// is cleared only by the next run.
class TErrForm : public QDialog
{
    Q_OBJECT
public:
    explicit TErrForm(QWidget *parent = nullptr);
    ~TErrForm() override;

    void clearErrors();

    void appendLines(const QStringList &lines);   // below the error blocks so far
    // Shows the window without taking it modal and brings it to the front.
    void showErrors();
    QString text() const;
    QPlainTextEdit *memo() const;

private:
    void render();

    std::unique_ptr<Ui::TErrForm> ui;
    QStringList m_errorLines;
};
