#pragma once

#include <QWidget>
#include <memory>

class QPlainTextEdit;
class QSplitter;
class QTableView;
namespace Ui {
class SQLEditForm;
}

// The results panel: the SQL entry on top, a splitter, and the result grid below.
class TSQLEditForm : public QWidget
{
    Q_OBJECT
public:
    explicit TSQLEditForm(QWidget *parent = nullptr);
    ~TSQLEditForm() override;

    QPlainTextEdit *SQLEntry() const;
    QSplitter *Splitter1() const;
    QTableView *DBGrid1() const;

    static constexpr int EntryHeight = 72;

private:
    std::unique_ptr<Ui::SQLEditForm> ui;
};
