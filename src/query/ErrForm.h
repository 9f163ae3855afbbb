#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TErrForm;
}
class QPlainTextEdit;

// "SQL Errors": the failed batches of the last live run. Created once and shown modeless; its
// text survives closing and is cleared only by the next run.
class TErrForm : public QDialog
{
    Q_OBJECT
public:
    explicit TErrForm(QWidget *parent = nullptr);
    ~TErrForm() override;

    void clearErrors();
    void appendLines(const QStringList &lines);
    // Shows the window without taking it modal and brings it to the front.
    void showErrors();
    QString text() const;
    QPlainTextEdit *memo() const;

private:
    std::unique_ptr<Ui::TErrForm> ui;
};
