// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class QPlainTextEdit;
namespace Ui {
class CnnForm;
}

// A small connection-string editor, one field per line; "Change" hands the joined string to the
// window's connection.
class TCnnForm : public QDialog
{
    Q_OBJECT
public:
    explicit TCnnForm(QWidget *parent = nullptr);
    ~TCnnForm() override;

    QPlainTextEdit *Memo1() const;

    // Run by "Change" with the memo's lines joined back into one string.
    void setChangeConnection(std::function<void(const QString &connStr)> changeConnection);

    // Every line break becomes ";" and the result the memo's single line.
    void GetMemoLines();
    // Each field of the string on a line of its own.
    void SetMemoLines(const QString &Astring);
    static QString getField(QString &Astr);

    void BitBtn1Click();

private:
    std::unique_ptr<Ui::CnnForm> ui;
    std::function<void(const QString &connStr)> m_changeConnection;
};
