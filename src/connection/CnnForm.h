#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class QPlainTextEdit;
namespace Ui {
class CnnForm;
}

// A small connection-string editor, one field per line. Its memo is also the program's hand-off
// place for a new connection: a caller puts the full string there and asks for a connection
// change, which empties it again once the connection is up.
class TCnnForm : public QDialog
{
    Q_OBJECT
public:
    explicit TCnnForm(QWidget *parent = nullptr);
    ~TCnnForm() override;

    QPlainTextEdit *Memo1() const;

    // Run by "Change" after the memo's lines are joined back into one string.
    void setChangeConnection(std::function<void()> changeConnection);

    // Every line break becomes ";" and the result the memo's single line.
    void GetMemoLines();
    // Each field of the string on a line of its own.
    void SetMemoLines(const QString &Astring);
    static QString getField(QString &Astr);

    void BitBtn1Click();

private:
    std::unique_ptr<Ui::CnnForm> ui;
    std::function<void()> m_changeConnection;
};
